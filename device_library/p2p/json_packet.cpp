/*
 * Wraps one cJSON tree that the packet owns: a new packet starts as an empty object to fill and
 * print, and Parse replaces the tree with a received one. After a failed parse or a move there is
 * no tree, and the getters return -1, the same as for a missing or non-numeric value.
 */
#include "json_packet.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace pallox {

CJsonPacket::CJsonPacket() : root_(cJSON_CreateObject()) {}

CJsonPacket::~CJsonPacket() { cJSON_Delete(root_); }

CJsonPacket::CJsonPacket(CJsonPacket&& other) noexcept : root_(other.root_), errorAt_(other.errorAt_) {
    // Without this both destructors would free the same tree.
    other.root_ = nullptr;
}

CJsonPacket CJsonPacket::Command(const char* name, int number) {
    CJsonPacket packet;
    packet.AddString("pro", name);
    packet.AddNumber("cmd", number);
    return packet;
}

void CJsonPacket::AddString(const char* key, std::string_view value) {
    // The copy supplies the terminating NUL that a string_view need not have.
    cJSON_AddItemToObject(root_, key, cJSON_CreateString(std::string(value).c_str()));
}

void CJsonPacket::AddNumber(const char* key, double value) { cJSON_AddNumberToObject(root_, key, value); }

std::string CJsonPacket::Print() const {
    std::unique_ptr<char, decltype(&free)> text(cJSON_PrintUnformatted(root_), &free);
    return text ? std::string(text.get()) : std::string();
}

bool CJsonPacket::Parse(const char* text) {
    cJSON_Delete(root_);
    root_ = nullptr;
    errorAt_ = nullptr;
    while (*text >= 1 && *text <= 32) ++text;
    const char* end = nullptr;
    root_ = cJSON_ParseWithOpts(text, &end, false);
    // This points into the caller's text, so it may be read only while that buffer lives.
    if (!root_) errorAt_ = end ? end : text;
    return root_ != nullptr;
}

int64_t CJsonPacket::GetInt64(const char* key) const {
    const cJSON* item = root_ ? cJSON_GetObjectItemCaseSensitive(root_, key) : nullptr;
    if (!cJSON_IsNumber(item) || !std::isfinite(item->valuedouble)) return -1;
    double v = item->valuedouble;
    // Casting a double outside the int64_t range is undefined; 9.2e18 lies just below the limit of
    // about 9.223e18.
    if (v >= 9.2e18 || v <= -9.2e18) return -1;
    return static_cast<int64_t>(v);
}

int CJsonPacket::GetInt(const char* key) const {
    const cJSON* item = root_ ? cJSON_GetObjectItemCaseSensitive(root_, key) : nullptr;
    return cJSON_IsNumber(item) ? item->valueint : -1;
}

int ReplyResult(const CJsonPacket& reply) { return reply.GetInt("result"); }

}  // namespace pallox
