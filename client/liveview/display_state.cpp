/*
 * Saves and loads pane layouts and device placements as text in an INI file. Saving numbers the
 * snapshot's entries from 1 and writes or deletes keys in each entry's section. Loading walks the
 * same numbering and passes each value through a strict decoder, so a bad value costs only its own
 * layout or placement. Both directions share the key and section builders, which therefore have to
 * change together with the stored format.
 */
#include "display_state.h"

#include <array>
#include <climits>
#include <cstdint>

#include "common/helpers.h"
#include "profile.h"
#include "tile_geometry.h"

namespace liveview {

std::wstring ProgramConfigIni() { return std::wstring(GetAppPath().GetString()) + L"Data\\config.ini"; }

namespace {

constexpr wchar_t kDisplaySection[] = L"DISPLAY";
constexpr wchar_t kIdKey[] = L"ID";
constexpr wchar_t kLiveViewKey[] = L"Live view";
constexpr wchar_t kManualRecordKey[] = L"Manual record";
constexpr int kMaxLiveView = 0xFFFF;

// Plain decimal digits (no sign, no blanks) up to `limit`.
std::optional<int64_t> ParseDecimal(std::wstring_view text, int64_t limit) {
    // Ten digits are enough for INT_MAX and cannot overflow int64_t, so the limit can wait until
    // after the loop. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    int64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + (c - L'0');
    }
    if (value > limit) return std::nullopt;
    return value;
}

std::wstring LayoutKey(int monitor) { return L"Layout" + std::to_wstring(monitor); }
std::wstring DeviceSection(int number) { return L"Device " + std::to_wstring(number); }

std::optional<std::wstring> ReadValue(const std::wstring& iniPath, const std::wstring& section, LPCWSTR key) {
    std::array<wchar_t, 256> buffer{};
    // A missing key reads as the default, which no stored value can equal (it holds a line break).
    constexpr wchar_t kMissing[] = L"\n";
    // A value beyond 255 characters arrives truncated. A key that is present but empty gives an
    // empty string, not nullopt, and ParseDecimal then refuses it.
    GetPrivateProfileStringW(section.c_str(), key, kMissing, buffer.data(), buffer.size(), iniPath.c_str());
    if (std::wstring_view(buffer.data()) == L"\n") return std::nullopt;
    return std::wstring(buffer.data());
}

}  // namespace

// The monitor must stay below 256, or it carries into the position: position 1 with monitor 256
// gives 512, which decodes as position 2 on monitor 0.
int EncodeLiveView(int position, int monitor) { return position * 256 + monitor; }

std::optional<TilePlace> DecodeLiveView(std::wstring_view value, int monitorCount) {
    const std::optional<int64_t> number = ParseDecimal(value, kMaxLiveView);
    if (!number) return std::nullopt;
    // For example, "1282" is 5 x 256 + 2, so position 5 on monitor 2, which needs a monitorCount
    // of at least 3. "9216" gives position 36, the kNoTilePosition marker, and is refused below.
    const TilePlace place{static_cast<int>(*number / 256), static_cast<int>(*number % 256)};
    if (place.position >= kTileCount || place.monitor >= monitorCount) return std::nullopt;
    return place;
}

std::optional<int> DecodeDeviceId(std::wstring_view value) {
    const std::optional<int64_t> number = ParseDecimal(value, INT_MAX);
    if (!number || *number == 0) return std::nullopt;
    return static_cast<int>(*number);
}

int DecodeLayout(std::wstring_view value) {
    const std::optional<int64_t> number = ParseDecimal(value, INT_MAX);
    return number ? OfferedLayoutOr9(static_cast<int>(*number)) : kDefaultLayout;
}

bool SaveDisplayState(const std::wstring& iniPath, const DisplaySnapshot& state, bool saveRecord) {
    const LPCWSTR file = iniPath.c_str();
    bool written = true;
    // An empty optional becomes a null pointer, which makes the API delete the key. The &= keeps
    // an earlier failure in the result while later writes still go ahead.
    auto write = [&](const std::wstring& section, LPCWSTR key, const std::optional<std::wstring>& value) {
        written &=
            WritePrivateProfileStringW(section.c_str(), key, value ? value->c_str() : nullptr, file) != 0;
    };
    for (size_t monitor = 0; monitor < state.layouts.size(); ++monitor)
        write(kDisplaySection, LayoutKey(static_cast<int>(monitor)).c_str(),
              std::to_wstring(state.layouts[monitor]));

    int number = 0;
    for (const SavedDevice& device : state.devices) {
        // The number advances for entries without a device too, so section numbers keep matching
        // the positions in the map.
        const std::wstring section = DeviceSection(++number);
        if (!device.present) {
            // A null key name deletes the whole section, including its manual record mark, even
            // when saveRecord is false.
            WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, file);
            continue;
        }
        // A negative id is stored as a large unsigned number, -1 as 4294967295, which
        // DecodeDeviceId refuses because it exceeds INT_MAX.
        write(section, kIdKey, std::to_wstring(static_cast<unsigned>(device.id)));
        std::optional<std::wstring> liveView;
        if (device.liveView)
            liveView = std::to_wstring(EncodeLiveView(device.liveView->position, device.liveView->monitor));
        // Written even when empty, so that a device whose live view has closed loses the placement
        // of an earlier save.
        write(section, kLiveViewKey, liveView);
        // Without saveRecord the key keeps whatever the file already holds.
        if (saveRecord)
            write(section, kManualRecordKey,
                  device.manualRecord ? std::optional<std::wstring>(L"1") : std::nullopt);
    }
    // Sections an earlier save wrote for a longer map: they run on from the last entry.
    for (int stale = number + 1; ReadValue(iniPath, DeviceSection(stale), kIdKey); ++stale)
        WritePrivateProfileStringW(DeviceSection(stale).c_str(), nullptr, nullptr, file);
    return written;
}

LoadedDisplay LoadDisplayState(const std::wstring& iniPath, int monitorCount, int entryCount) {
    LoadedDisplay loaded;
    for (int monitor = 0; monitor < monitorCount; ++monitor) {
        const std::optional<std::wstring> value =
            ReadValue(iniPath, kDisplaySection, LayoutKey(monitor).c_str());
        loaded.layouts.push_back(value ? DecodeLayout(*value) : kDefaultLayout);
    }
    for (int number = 1; number <= entryCount; ++number) {
        const std::wstring section = DeviceSection(number);
        const std::optional<std::wstring> id = ReadValue(iniPath, section, kIdKey);
        const std::optional<int> deviceId = id ? DecodeDeviceId(*id) : std::nullopt;
        // A section without a usable id is passed over and does not end the loop, since entries
        // without a device leave gaps in the numbering.
        if (!deviceId) continue;
        const std::optional<std::wstring> liveView = ReadValue(iniPath, section, kLiveViewKey);
        const std::optional<TilePlace> place =
            liveView ? DecodeLiveView(*liveView, monitorCount) : std::nullopt;
        // The id is not looked up here, so the caller has to match it to a device.
        if (place) loaded.placements.push_back({*deviceId, *place});
    }
    return loaded;
}

}  // namespace liveview
