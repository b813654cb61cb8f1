// The fixed records through which a recorder-side device (an NVR or an RTSP server) reports its
// channels and presets. No device class of this program fills them; a class that talks to such a
// device does, and the channel synchronisation reads them. Their texts are 8-bit and need not be
// terminated: readers bound them by their field sizes (FixedFieldText).
#pragma once

#include <cstddef>
#include <cstdint>

#include "cstring.h"

// A channel number that no entry of a real report carries.
constexpr int32_t kNoChannelNumber = 1000;

constexpr int kNvrChannelEntries = 24;
constexpr int kServerChannelEntries = 200;
constexpr int kNvrPresetEntries = 128;

struct NvrChannelEntry {
    uint8_t reserved = 0;
    char name[128] = {};
    char host[255] = {};
    int32_t reserved2 = 0;
    int32_t channelNum = kNoChannelNumber;  // 1..24
};

struct NvrChannelTable {
    uint8_t reserved = 0;
    char session[10] = {};  // in: the device's session text, out: the new one
    int32_t rtspPort = 0;
    int32_t count = 0;  // valid entries
    NvrChannelEntry entries[kNvrChannelEntries];
};

// What an RTSP server reports for one channel.
enum ServerChannelAction : int32_t {
    kServerChannelUpdate = 0,
    kServerChannelAdd = 1,
    kServerChannelDelete = 2,
};

struct ServerChannelEntry {
    int32_t action = kServerChannelUpdate;
    uint8_t state = 0;  // a ConnectState value
    char name[128] = {};
    char host[255] = {};
    int32_t reserved = 0;
    int32_t channelNum = kNoChannelNumber;
};

struct ServerChannelTable {
    int32_t reserved = 0;
    int32_t count = 0;
    ServerChannelEntry entries[kServerChannelEntries];
};

// The channel numbers of a server's channel objects, handed to it with the request.
struct ServerChannelList {
    int32_t count = 0;
    int32_t channelNums[kServerChannelEntries] = {};
};

struct NvrPresetEntry {
    int32_t number = 0;
    char name[128] = {};
};

struct NvrPresetTable {
    int32_t count = 0;
    NvrPresetEntry entries[kNvrPresetEntries];
};

// The text of a fixed 8-bit field: up to its first NUL or its end, converted from the system
// code page; empty when it is not valid text.
CString FixedFieldText(const char* field, size_t size);
template <size_t N>
CString FixedFieldText(const char (&field)[N]) {
    return FixedFieldText(field, N);
}
