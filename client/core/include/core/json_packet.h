// CJsonPacket: the owner of one cJSON document and of its printed text, used to build device
// commands (the caller creates the root, adds the strings with cJSON and the numbers here, and
// prints it into `text`) and to read the "result" of their replies.
#pragma once

#include <cstddef>

#include "wintypes.h"

struct cJSON;

class CJsonPacket {
public:
    CJsonPacket() = default;
    ~CJsonPacket() { Clear(); }
    CJsonPacket(const CJsonPacket&) = delete;
    CJsonPacket& operator=(const CJsonPacket&) = delete;

    // Adds a number member to the root; nothing without a root.
    void AddNumber(const char* name, int value);
    // Parses the first `length` bytes of `reply` (the reply need not be terminated) into the
    // root. FALSE, the wrapper unchanged, when it already has a root or the text is not JSON.
    BOOL Parse(const char* reply, size_t length);
    // The member's value as an integer; -1 when there is no root, no such member, or the
    // member is not a number.
    int GetInt(const char* name) const;
    // Frees the text and the document; the wrapper is empty afterwards.
    void Clear();

    // The document and its unformatted print, both owned by the wrapper (the text is freed
    // with free()).
    cJSON* root = nullptr;
    char* text = nullptr;
};
