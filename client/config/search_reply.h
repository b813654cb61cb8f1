// What one LAN-discovery reply says of a camera, read from the reply's "Key=value\n" lines, and
// the record a checked search result hands to the device registry.
#pragma once

#include <cstdint>
#include <string>

#include "core/device_registry.h"

// One row of the search dialog: the camera's answer. Texts are 8-bit, in the system code page,
// as the camera sent them.
struct SearchResultEntry {
    std::string serialNumber;
    std::string p2pId;
    std::string deviceType;  // the model text
    std::string userName;
    std::string password;
    std::string ipAddress;
    std::string macAddress;
    std::string videoPortText;  // as received, for the list
    int32_t videoPort = 0;
    int32_t webPort = 0;
    uint8_t stale = 0;  // 1: not heard since the current search round began
};

// Reads a reply. A key's value runs from just behind its first occurrence to the next "\n"; a
// key that is missing, or whose value has no "\n" behind it, leaves the field empty (a port 0).
// A value holding two double quotes is the text between the first two. Ports are decimal; a
// text that is no number from 0 to 65535 gives 0. Never reads past the terminator.
SearchResultEntry ParseSearchReply(const char* reply);

// The registry's record of a checked result: a camera named and addressed by its P2P ID, with
// its video and web ports and its login. A text that does not fit its field stays empty.
SearchedDeviceRecord SearchedRecordOf(const SearchResultEntry& entry);
