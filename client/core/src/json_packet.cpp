/*
 * Holds one cJSON tree at a time, to which numbers are added or from which they are read; Parse
 * refuses a second tree until Clear has run.
 */
#include "core/json_packet.h"

#include <cjson/cJSON.h>

#include <cstdlib>

void CJsonPacket::AddNumber(const char* name, int value) {
    if (root && name) cJSON_AddItemToObject(root, name, cJSON_CreateNumber(value));
}

BOOL CJsonPacket::Parse(const char* reply, size_t length) {
    if (root || !reply) return FALSE;
    root = cJSON_ParseWithLength(reply, length);
    return root ? TRUE : FALSE;
}

// A missing or non-numeric member gives -1, just as a stored -1 does.
int CJsonPacket::GetInt(const char* name) const {
    if (!root || !name) return -1;
    const cJSON* member = cJSON_GetObjectItem(root, name);
    return cJSON_IsNumber(member) ? member->valueint : -1;
}

void CJsonPacket::Clear() {
    std::free(text);
    text = nullptr;
    cJSON_Delete(root);
    root = nullptr;
}
