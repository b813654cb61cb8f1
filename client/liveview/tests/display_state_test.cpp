/*
 * Checks how tiles, layouts and device ids are turned into ini text and back. A tile is stored as
 * one number, position times 256 plus monitor, so 1281 is position 5 on monitor 1. The first two
 * tests give the decoders single values, good and bad. The file tests save a snapshot or write the
 * ini text by hand, then look at the raw keys or load the state again. Within one test the file
 * carries over from save to save, which lets the second save show what it keeps and what it
 * removes.
 */
#include "display_state.h"

#include <gtest/gtest.h>

#include "codepage.h"
#include "profile.h"
#include "px_base_testing/temp_tree.h"

namespace liveview {
namespace {

TEST(DisplayState, LiveViewValues) {
    struct Case {
        const wchar_t* value;
        int monitors;
        int position, monitor;  // -1: no tile
    };
    const Case cases[] = {
        {L"0", 1, 0, 0},       {L"1281", 2, 5, 1},    {L"8960", 1, 35, 0},  {L"1281", 1, -1, -1},
        {L"9216", 1, -1, -1},  // position 36: no tile
        {L"65535", 2, -1, -1}, {L"65536", 1, -1, -1}, {L"-1", 1, -1, -1},   {L"-256", 1, -1, -1},
        {L"", 1, -1, -1},      {L"12abc", 1, -1, -1}, {L" 256", 1, -1, -1}, {L"99999999999", 1, -1, -1},
    };
    // The monitor has to exist: 1281 names monitor 1, so it decodes with two monitors and is
    // refused with one.
    for (const Case& c : cases) {
        SCOPED_TRACE(px::ToUtf8(c.value));
        const std::optional<TilePlace> place = DecodeLiveView(c.value, c.monitors);
        ASSERT_EQ(place.has_value(), c.position >= 0);
        if (!place) continue;
        EXPECT_EQ(place->position, c.position);
        EXPECT_EQ(place->monitor, c.monitor);
        // Only accepted values get here, so std::stoi is never handed the empty or oversized texts
        // of the table, on which it would throw.
        EXPECT_EQ(EncodeLiveView(place->position, place->monitor), std::stoi(c.value));
    }
}

TEST(DisplayState, IdsAndLayouts) {
    // An id must be a positive number that fits an int and fills the whole text. 2147483647 is the
    // largest that fits, and "1e3" is refused instead of being read as 1.
    const std::pair<const wchar_t*, std::optional<int>> ids[] = {
        {L"10", 10},          {L"2147483647", 2147483647}, {L"2147483648", std::nullopt},
        {L"0", std::nullopt}, {L"-10", std::nullopt},      {L"1e3", std::nullopt},
        {L"", std::nullopt}};
    for (const auto& [value, id] : ids) EXPECT_EQ(DecodeDeviceId(value), id) << px::ToUtf8(value);

    // A layout that is not usable falls back to 9. 4294967300 is 2^32 + 4, so a conversion that
    // wrapped to 32 bits would wrongly give 4.
    const std::pair<const wchar_t*, int> layouts[] = {
        {L"4", 4}, {L"72", 72}, {L"36", 36}, {L"7", 9}, {L"-4", 9}, {L"x", 9}, {L"", 9}, {L"4294967300", 9}};
    for (const auto& [value, layout] : layouts) EXPECT_EQ(DecodeLayout(value), layout) << px::ToUtf8(value);
}

class DisplayFile : public testing::Test {
protected:
    // Reads the file through the Windows call and not through LoadDisplayState, so that saving is
    // checked by itself. A missing key gives "(none)".
    std::wstring Read(const wchar_t* section, const wchar_t* key) {
        wchar_t buffer[64] = {};
        GetPrivateProfileStringW(section, key, L"(none)", buffer, 64, ini_.c_str());
        return buffer;
    }

    px::test::TempTree tree_;
    // Uses tree_, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::wstring ini_ = px::FromUtf8((tree_ / "config.ini").string());
};

TEST_F(DisplayFile, SavedStateReadsBack) {
    DisplaySnapshot state;
    state.layouts = {4};
    state.devices = {{true, 10, TilePlace{3, 0}, true},
                     {true, 20, std::nullopt, false},
                     {true, 30, TilePlace{kNoTilePosition, 0}, false}};
    ASSERT_TRUE(SaveDisplayState(ini_, state, true));

    EXPECT_EQ(Read(L"DISPLAY", L"Layout0"), L"4");
    EXPECT_EQ(Read(L"Device 1", L"ID"), L"10");
    // Position 3 on monitor 0 is 3 * 256 + 0 = 768.
    EXPECT_EQ(Read(L"Device 1", L"Live view"), L"768");
    EXPECT_EQ(Read(L"Device 1", L"Manual record"), L"1");
    EXPECT_EQ(Read(L"Device 2", L"Live view"), L"(none)");
    EXPECT_EQ(Read(L"Device 2", L"Manual record"), L"(none)");
    // kNoTilePosition is written like a position, 36 * 256 = 9216, which is refused on loading.
    EXPECT_EQ(Read(L"Device 3", L"Live view"), L"9216");

    const LoadedDisplay loaded = LoadDisplayState(ini_, 1, 3);
    EXPECT_EQ(loaded.layouts, std::vector<int>{4});
    ASSERT_EQ(loaded.placements.size(), 1u);  // device 30 has no tile to go back to
    EXPECT_EQ(loaded.placements[0].id, 10);
    EXPECT_EQ(loaded.placements[0].tile.position, 3);
}

TEST_F(DisplayFile, ASaveWithoutRecordStatesKeepsThemAndDropsStaleSections) {
    DisplaySnapshot first;
    first.layouts = {9};
    first.devices = {{true, 10, TilePlace{0, 0}, true},
                     {true, 20, TilePlace{1, 0}, false},
                     {true, 30, TilePlace{2, 0}, false}};
    ASSERT_TRUE(SaveDisplayState(ini_, first, true));

    DisplaySnapshot second;
    second.layouts = {16};
    // The second entry has no device and there is no third, so sections 2 and 3 left by the first
    // save must both go.
    second.devices = {{true, 10, std::nullopt, false}, {false, 0, std::nullopt, false}};
    ASSERT_TRUE(SaveDisplayState(ini_, second, false));

    EXPECT_EQ(Read(L"Device 1", L"Manual record"), L"1");  // not a record save
    EXPECT_EQ(Read(L"Device 1", L"Live view"), L"(none)");
    EXPECT_EQ(Read(L"Device 2", L"ID"), L"(none)");  // entry without a device
    EXPECT_EQ(Read(L"Device 3", L"ID"), L"(none)");  // beyond the map
    EXPECT_TRUE(LoadDisplayState(ini_, 1, 3).placements.empty());
}

TEST_F(DisplayFile, HandEditedValuesAreSkipped) {
    // Sections 1, 3 and 6 have a bad tile value and section 2 a bad id, although its tile would be
    // valid. With two monitors 257 is position 1 on monitor 1, and 8960 is position 35 on monitor
    // 0.
    tree_.Write("config.ini",
                "[DISPLAY]\nLayout0=72\nLayout1=abc\n"
                "[Device 1]\nID=10\nLive view=-1\n"
                "[Device 2]\nID=-20\nLive view=256\n"
                "[Device 3]\nID=30\nLive view=99999\n"
                "[Device 4]\nID=40\nLive view=257\n"
                "[Device 5]\nID=50\nLive view=8960\n"
                "[Device 6]\nID=60\nLive view=12x\n"
                "[Device 7]\nID=70\nLive view=512\n");
    const LoadedDisplay loaded = LoadDisplayState(ini_, 2, 6);
    EXPECT_EQ(loaded.layouts, (std::vector<int>{72, 9}));
    ASSERT_EQ(loaded.placements.size(), 2u);  // section 7 lies beyond the six entries
    EXPECT_EQ(loaded.placements[0].id, 40);
    EXPECT_EQ(loaded.placements[0].tile.position, 1);
    EXPECT_EQ(loaded.placements[0].tile.monitor, 1);
    EXPECT_EQ(loaded.placements[1].id, 50);
    EXPECT_EQ(loaded.placements[1].tile.position, 35);

    // A file that does not exist loads like an empty one: layout 9 for the single monitor and no
    // placements.
    const LoadedDisplay missing = LoadDisplayState(px::FromUtf8((tree_ / "absent.ini").string()), 1, 4);
    EXPECT_EQ(missing.layouts, std::vector<int>{9});
    EXPECT_TRUE(missing.placements.empty());
}

}  // namespace
}  // namespace liveview
