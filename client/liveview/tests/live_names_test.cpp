/*
 * Checks the functions that turn device names, record types and times into file paths, and devices
 * into playback arguments. The cases are mostly tables of input and expected text, compared
 * exactly, with one fixed time shared by the path tests. Names are cleaned of path characters
 * before they enter a path, and long ones are cut to a byte limit. An empty result is how these
 * functions refuse input, so several cases expect an empty string.
 */
#include "live_names.h"

#include <gtest/gtest.h>

#include "codepage.h"
#include "wall_fixture.h"

namespace liveview {
namespace {

// Fields in their order: year, month, day of week, day, hour, minute, second, milliseconds.
const SYSTEMTIME kTime{2026, 12, 0, 10, 4, 18, 48, 0};

TEST(LiveNames, RecordTypeFolders) {
    // Codes 0, 3, 6 and 8 lie between named ones yet have no folder; -1 and 12 test both ends of
    // the range.
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L""}, {1, L"Auto"},   {2, L"Motion"},  {3, L""},       {6, L""},  {7, L"Io"},
        {8, L""}, {9, L"Manual"}, {10, L"Normal"}, {11, L"Alarm"}, {12, L""}, {-1, L""}};
    for (const auto& [code, folder] : cases) EXPECT_EQ(RecordTypeFolder(code), folder) << code;
}

TEST(LiveNames, PathComponentsLoseWhatCouldLeaveTheirFolder) {
    // A single dot survives, as in "1.2", but in a run of two or more each dot becomes an
    // underscore. So "..\..\" turns into 2 + 1 + 2 + 1 = 6 underscores. The text with an embedded
    // null is built with its length, 8, because a plain literal would stop at "nul".
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Lobby", L"Lobby"},
        {L"Front door 1.2", L"Front door 1.2"},
        {L"..\\..\\etc", L"______etc"},
        {L"a/b:c\\d", L"a_b_c_d"},
        {L"..", L"__"},
        {L"x...y", L"x___y"},
        {std::wstring(L"nul\0byte", 8), L"nul_byte"},
        {L"line\nbreak", L"line_break"},
        {L"大门摄像机", L"大门摄像机"},
        {L"", L""},
    };
    for (const auto& [text, safe] : cases) EXPECT_EQ(SanitisePathComponent(text), safe) << px::ToUtf8(text);
}

TEST(LiveNames, RecordPaths) {
    struct Case {
        const char* name;
        wchar_t drive;
        int type;
        std::wstring device, uid, path;
    };
    // Type 9 selects the Manual folder, then come the day folder and a file name of device, UID
    // and time. Types 3 and 12 have no folder and give no path. The 300-character UID is refused
    // rather than cut, since a shortened UID would no longer identify the camera.
    const Case cases[] = {
        {"manual", L'D', 9, L"Lobby", L"CAM0001",
         L"D:\\Record\\Manual\\2026-12-10\\Lobby(CAM0001)_2026_12_10_04_18_48.h265"},
        {"schedule", L'E', 1, L"Gate", L"CAM0002",
         L"E:\\Record\\Auto\\2026-12-10\\Gate(CAM0002)_2026_12_10_04_18_48.h265"},
        {"alarm input", L'D', 7, L"Gate", L"CAM0002",
         L"D:\\Record\\Io\\2026-12-10\\Gate(CAM0002)_2026_12_10_04_18_48.h265"},
        {"path characters", L'D', 2, L"..\\..\\x", L"a/b",
         L"D:\\Record\\Motion\\2026-12-10\\______x(a_b)_2026_12_10_04_18_48.h265"},
        {"no folder for the code", L'D', 3, L"Lobby", L"CAM0001", L""},
        {"code beyond the table", L'D', 12, L"Lobby", L"CAM0001", L""},
        {"UID alone too long", L'D', 9, L"Lobby", std::wstring(300, L'u'), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeRecordPath(c.drive, c.type, c.device, c.uid, kTime), c.path);
    }
}

TEST(LiveNames, LongNamesAreShortenedByWholeCharactersToAFileName) {
    // Each of these characters takes three bytes in UTF-8, so a limit counted in characters would
    // let through a name that is too long in bytes.
    const std::wstring name(200, L'门');  // 600 bytes in UTF-8
    const std::wstring path = MakeRecordPath(L'D', 9, name, L"CAM0001", kTime);
    ASSERT_FALSE(path.empty());
    const std::wstring fileName = path.substr(path.rfind(L'\\') + 1);
    EXPECT_LE(px::ToUtf8(fileName).size(), kMaxFileNameBytes);
    // Shortening keeps the start of the device name, and the UID, time and extension must survive
    // whole.
    EXPECT_EQ(fileName.substr(0, 3), L"门门门");
    EXPECT_TRUE(fileName.ends_with(L"(CAM0001)_2026_12_10_04_18_48.h265"));

    // The last argument, 5, ends up as the final number of the file name.
    const std::wstring snapshot = MakeSnapshotPath(L"D:\\Snapshot\\", name, kTime, 5);
    ASSERT_FALSE(snapshot.empty());
    EXPECT_LE(px::ToUtf8(snapshot.substr(snapshot.rfind(L'\\') + 1)).size(), kMaxFileNameBytes);
    EXPECT_TRUE(snapshot.ends_with(L"_2026_12_10_04_18_48_5.jpg"));
}

TEST(LiveNames, SnapshotPaths) {
    struct Case {
        const char* name;
        std::wstring folder, device, path;
    };
    // A folder without a closing backslash gets one. In "../x:y" the two dots, the slash and the
    // colon each become an underscore, giving "___x_y". An empty or overlong folder yields no
    // path.
    const Case cases[] = {
        {"default folder", L"D:\\Snapshot\\", L"Lobby",
         L"D:\\Snapshot\\2026-12-10\\Lobby_2026_12_10_04_18_48_77.jpg"},
        {"folder without backslash", L"D:\\Shots", L"Lobby",
         L"D:\\Shots\\2026-12-10\\Lobby_2026_12_10_04_18_48_77.jpg"},
        {"path characters", L"D:\\Snapshot\\", L"../x:y",
         L"D:\\Snapshot\\2026-12-10\\___x_y_2026_12_10_04_18_48_77.jpg"},
        {"no folder", L"", L"Lobby", L""},
        {"folder above the limit", L"D:\\" + std::wstring(1100, L'f'), L"Lobby", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeSnapshotPath(c.folder, c.device, kTime, 77), c.path);
    }
    // One-digit months and days are padded to two, which keeps day folders in date order when
    // sorted by name.
    EXPECT_EQ(SnapshotDayFolder(L"D:\\Snapshot\\", SYSTEMTIME{2027, 1, 0, 2, 0, 0, 0, 0}),
              L"D:\\Snapshot\\2027-01-02\\");
}

TEST(LiveNames, PlaybackArgumentsNameTheCameraAndChannel) {
    test::FakeDevice camera(30, L"Lobby", nullptr);
    camera.SetChannelNum(0);
    test::FakeDevice channel(50, L"Channel 2", nullptr);
    channel.SetType(kDeviceChannel);
    channel.SetChannelNum(2);
    // The channel's own id, 50, must not appear in the argument: playback is addressed by the
    // parent's id, 40, plus the channel number. A camera uses its own id.
    channel.SetParentId(40);
    test::FakeDevice server(70, L"Server", nullptr);
    server.SetType(kDeviceDvs);
    EXPECT_EQ(PlaybackArgument(&camera), L"-Soft-ID=30&CHANNEL=0");
    EXPECT_EQ(PlaybackArgument(&channel), L"-Soft-ID=40&CHANNEL=2");
    // A server device names no single picture source, so it gives an empty argument, as a null
    // pointer does.
    EXPECT_EQ(PlaybackArgument(&server), L"");
    EXPECT_EQ(PlaybackArgument(nullptr), L"");
}

}  // namespace
}  // namespace liveview
