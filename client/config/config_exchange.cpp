/*
 * Builds the JSON commands for a camera and reads its replies. A caller resolves the target, which
 * copies identity and login out of the device, builds a ConfigRequest from it, prints that and
 * passes the text to the current sender; the received bytes then go into a ConfigReply, whose
 * getters turn absent or unsuitable members into fixed fallback values.
 */
#include "config_exchange.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cmath>
#include <utility>

#include "Pallox.h"
#include "codepage.h"
#include "core/device.h"

namespace {

// The function-local static is created on first use, so the sender is ready even for a caller
// running during static initialisation.
ConfigSender& SenderSlot() {
    static ConfigSender sender = [](int deviceId, const char* request, char* reply, int replySize) {
        return NET_KEConfig(deviceId, request, reply, replySize);
    };
    return sender;
}

// Malformed bytes do not survive the conversion to wide text and back, so a difference shows them.
bool IsUtf8(const std::string& bytes) { return px::ToUtf8(px::FromUtf8(bytes)) == bytes; }

}  // namespace

std::optional<ConfigTarget> ResolveConfigTarget(const CIDevice* device) {
    if (device && device->GetType() == kDeviceChannel) device = device->GetParent();
    // This one test covers both a null device and a channel whose parent is null.
    if (!device) return std::nullopt;
    ConfigTarget target;
    target.deviceId = device->GetID();
    target.uid = FieldText(device->GetHost(), kUidBytes);
    target.user = FieldText(device->GetUser(), kUserBytes);
    target.password = FieldText(device->GetPassword(), kPasswordBytes);
    return target;
}

std::string FieldText(LPCWSTR text, int maxBytes) {
    if (!text) return {};
    std::string utf8 = px::ToUtf8(text);
    // The limit counts bytes, not characters: with 31 allowed, 16 two-byte letters need 32 and
    // give "".
    if (static_cast<int>(utf8.size()) > maxBytes) return {};
    return utf8;
}

const ConfigSender& CurrentConfigSender() { return SenderSlot(); }

ScopedConfigSender::ScopedConfigSender(ConfigSender sender) : previous_(std::move(SenderSlot())) {
    SenderSlot() = std::move(sender);
}

// Nested replacements unwind correctly because each puts back the sender it found.
ScopedConfigSender::~ScopedConfigSender() { SenderSlot() = std::move(previous_); }

void JsonDeleter::operator()(cJSON* json) const { cJSON_Delete(json); }

ConfigRequest::ConfigRequest(const char* pro, int cmd, const ConfigTarget& target)
    : root_(cJSON_CreateObject()), command_(cmd) {
    Text("pro", pro);
    Number("cmd", cmd);
    Text("user", target.user);
    Text("pwd", target.password);
}

ConfigRequest& ConfigRequest::Number(const char* name, int value) {
    cJSON_AddNumberToObject(root_.get(), name, value);
    return *this;
}

ConfigRequest& ConfigRequest::Text(const char* name, const std::string& utf8) {
    cJSON_AddStringToObject(root_.get(), name, utf8.c_str());
    return *this;
}

std::string ConfigRequest::Print() const {
    char* printed = cJSON_PrintUnformatted(root_.get());
    std::string text = printed ? printed : "";
    // The printed text was allocated by cJSON and must be released with its own function, after
    // the copy is made.
    cJSON_free(printed);
    return text;
}

ConfigReply::ConfigReply(const char* bytes, size_t length) : root_(cJSON_ParseWithLength(bytes, length)) {}

bool ConfigReply::Succeeded() const {
    const cJSON* result = root_ ? cJSON_GetObjectItem(root_.get(), "result") : nullptr;
    // The double is compared because cJSON's integer field is truncated: a result of 0.5 would
    // read as 0 there.
    return cJSON_IsNumber(result) && result->valuedouble == 0.0;
}

int ConfigReply::GetInt(const char* name) const {
    const cJSON* member = root_ ? cJSON_GetObjectItem(root_.get(), name) : nullptr;
    if (!cJSON_IsNumber(member)) return -1;
    const double value = member->valuedouble;
    // The range is checked before the cast, since converting a double outside int's range is
    // undefined. 3.0 gives 3, 2.5 gives -1.
    if (value != std::floor(value) || value < INT_MIN || value > INT_MAX) return -1;
    return static_cast<int>(value);
}

std::optional<CString> ConfigReply::GetText(const char* name, int fieldChars) const {
    const cJSON* member = root_ ? cJSON_GetObjectItem(root_.get(), name) : nullptr;
    if (!cJSON_IsString(member)) return std::nullopt;
    const std::string bytes = member->valuestring;
    if (!IsUtf8(bytes)) return CString();
    const std::wstring wide = px::FromUtf8(bytes);
    // One character is reserved for the terminator: a field of 32 takes a text of 31.
    if (static_cast<int>(wide.size()) + 1 > fieldChars) return CString();
    return CString(wide.c_str());
}
