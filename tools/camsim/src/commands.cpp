/*
 * Answers one JSON request of the camera protocol with one JSON reply. HandleCommand parses the
 * text, checks the login where the command needs one, and passes a Call either to a handler from
 * kCommands or to the generic code for a settings group. Handlers read and change the CameraState
 * directly and add their own members to the reply. Work that goes on after the reply, such as
 * streaming or file transfer, is not done here but described in an Effect, which is returned to
 * the caller only when the command succeeded.
 */
#include "camsim/commands.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "camsim/civil_time.h"

namespace camsim {
namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Gives nothing for a missing member, another type, a fraction or a value outside int: 5.0 is read
// as 5, 5.5 is turned down. Callers that must tell missing from malformed have to look the member
// up themselves.
std::optional<int> IntMember(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    if (!cJSON_IsNumber(item)) return std::nullopt;
    const double value = item->valuedouble;
    // The range is tested on the double, because casting one that does not fit in an int is
    // undefined.
    if (value != std::floor(value) || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// A missing member and one that is not a string look the same to the caller; an empty string is a
// value. The text is copied, so it does not depend on the request tree.
std::optional<std::string> TextMember(const cJSON* object, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    if (!cJSON_IsString(item)) return std::nullopt;
    return std::string(item->valuestring);
}

// One command's work: fills the reply's own members and the effect, returns "result".
struct Call {
    CommandContext& context;
    // HandleCommand owns both JSON trees and keeps them until the reply is printed; handlers must
    // not delete them.
    const cJSON* request;
    cJSON* reply;
    // Stays at its default when a handler wants nothing done after the reply.
    Effect effect;

    CameraState& State() { return context.state; }
};

using Handler = int (*)(Call&);

// ---- identity and accounts ----

bool LoginAccepted(const CameraState& state, const cJSON* request) {
    // Name and password must both be strings and match the same account, with case counting.
    const auto user = TextMember(request, "user");
    const auto password = TextMember(request, "pwd");
    if (!user || !password) return false;
    return std::any_of(state.accounts.begin(), state.accounts.end(), [&](const Account& account) {
        return account.user == *user && account.password == *password;
    });
}

// The login check in HandleCommand has already done the work by the time this runs.
int CheckUser(Call&) { return kResultOk; }

// Lists names only, under flat keys such as "user[0]", in stored order, so the first account is
// always user[0].
void ReportAccounts(Call& call) {
    const auto& accounts = call.State().accounts;
    cJSON_AddNumberToObject(call.reply, "count", static_cast<double>(accounts.size()));
    for (size_t i = 0; i < accounts.size(); ++i) {
        const std::string key = "user[" + std::to_string(i) + "]";
        cJSON_AddStringToObject(call.reply, key.c_str(), accounts[i].user.c_str());
    }
}

// The limit of 31 counts bytes, not characters, so a name in UTF-8 may hold fewer letters.
bool ValidAccountName(const std::optional<std::string>& name) {
    return name && !name->empty() && name->size() <= 31;
}

bool ValidAccountPassword(const std::optional<std::string>& password) {
    return password && password->size() <= 63;
}

// Returns end() for an unknown name. The iterator points into state.accounts and is invalid after
// an account is added or erased.
std::vector<Account>::iterator FindAccount(CameraState& state, const std::string& name) {
    return std::find_if(state.accounts.begin(), state.accounts.end(),
                        [&](const Account& account) { return account.user == name; });
}

int GetUsers(Call& call) {
    ReportAccounts(call);
    return kResultOk;
}

int AddUser(Call& call) {
    const auto name = TextMember(call.request, "newuser");
    const auto password = TextMember(call.request, "newpwd");
    auto& accounts = call.State().accounts;
    // The order of the tests matters: *name may be read only after ValidAccountName has shown that
    // it is there. Refusing a name already taken keeps names unique, which FindAccount relies on.
    if (!ValidAccountName(name) || !ValidAccountPassword(password) || accounts.size() >= kMaxAccounts ||
        FindAccount(call.State(), *name) != accounts.end()) {
        return kResultFailed;
    }
    accounts.push_back({*name, *password});
    ReportAccounts(call);
    return kResultOk;
}

int DeleteUser(Call& call) {
    const auto name = TextMember(call.request, "deluser");
    if (!name) return kResultFailed;
    auto& accounts = call.State().accounts;
    const auto found = FindAccount(call.State(), *name);
    // The super user (the first account) cannot be deleted.
    if (found == accounts.end() || found == accounts.begin()) return kResultFailed;
    accounts.erase(found);
    ReportAccounts(call);
    return kResultOk;
}

// Replaces name and password together, in place, so the account keeps its position and the first
// one stays the super user.
int EditUser(Call& call) {
    const auto target = TextMember(call.request, "edituser");
    const auto name = TextMember(call.request, "newuser");
    const auto password = TextMember(call.request, "newpwd");
    if (!target || !ValidAccountName(name) || !ValidAccountPassword(password)) return kResultFailed;
    auto& accounts = call.State().accounts;
    const auto found = FindAccount(call.State(), *target);
    const auto clash = FindAccount(call.State(), *name);
    // Finding the new name on the edited account itself is no clash; that is how a password is
    // changed under an unchanged name.
    if (found == accounts.end() || (clash != accounts.end() && clash != found)) return kResultFailed;
    *found = {*name, *password};
    ReportAccounts(call);
    return kResultOk;
}

// ---- settings table ----

const SettingsGroup* FindGroup(const std::vector<SettingsGroup>& table, int cmd, bool* isSet) {
    for (const auto& group : table) {
        // A set_cmd of 0 marks a group without a set command, so a request numbered 0 must not
        // match through it. The first matching group wins, and isSet is written only on a match.
        if (group.get_cmd == cmd || (group.set_cmd != 0 && group.set_cmd == cmd)) {
            *isSet = group.set_cmd == cmd;
            return &group;
        }
    }
    return nullptr;
}

// Adds a group's stored values to the reply under their field ids. Fields without an id, hidden
// ones and those with no stored value are left out without an error.
void ReportGroup(Call& call, const SettingsGroup& group) {
    for (const auto& field : group.fields) {
        if (field.id.empty() || field.hidden) continue;
        const auto it = call.State().settings.find(SettingKey(group.name, field.id));
        if (it == call.State().settings.end()) continue;
        const std::string key(field.id);
        if (const int* number = std::get_if<int>(&it->second)) {
            cJSON_AddNumberToObject(call.reply, key.c_str(), *number);
        } else {
            cJSON_AddStringToObject(call.reply, key.c_str(), std::get<std::string>(it->second).c_str());
        }
        // A field with a list key also reports its choices: key "res" with two choices adds
        // "res_sum" 2, "res[0]" and "res[1]".
        if (!field.list_key.empty()) {
            const std::string list(field.list_key);
            cJSON_AddNumberToObject(call.reply, (list + "_sum").c_str(),
                                    static_cast<double>(field.choices.size()));
            for (size_t i = 0; i < field.choices.size(); ++i) {
                cJSON_AddStringToObject(call.reply, (list + "[" + std::to_string(i) + "]").c_str(),
                                        field.choices[i].c_str());
            }
        }
    }
    // The local time is worked out from the clock for each reply, because it is not a stored
    // setting.
    if (group.name == "time") {
        const int64_t local = CameraLocalSeconds(call.State(), call.context.clock_ms);
        cJSON_AddStringToObject(call.reply, "date_time", FormatDateTime(FromSeconds(local)).c_str());
    }
    if (group.name == "wifi") {
        const std::string ssid = TextSetting(call.State(), "wifi", "ssid");
        const auto& networks = call.context.config.wifi_networks;
        // Only the network name is compared with the configured networks.
        const bool joined = std::any_of(networks.begin(), networks.end(),
                                        [&](const WifiNetwork& network) { return network.ssid == ssid; });
        // An absent "connected" means not joined.
        if (joined) cJSON_AddNumberToObject(call.reply, "connected", 1);
    }
}

// Checks every field first, so that a request with one bad value changes nothing.
int ApplyGroup(Call& call, const SettingsGroup& group) {
    // Values wait here until the whole group has passed; an early return from the first loop
    // therefore leaves the state as it was.
    std::vector<std::pair<std::string, SettingValue>> changes;
    for (const auto& field : group.fields) {
        // A field without a set key is read-only. A member missing from the request keeps its
        // current value, so a request may name just the fields it changes.
        if (field.set_key.empty()) continue;
        const std::string key(field.set_key);
        const cJSON* item = cJSON_GetObjectItemCaseSensitive(call.request, key.c_str());
        if (item == nullptr) continue;
        // The type of the initial value decides which JSON type is accepted, so a setting keeps
        // its type for the code that reads it.
        if (std::holds_alternative<int>(field.initial)) {
            const auto value = IntMember(call.request, key.c_str());
            if (!value || *value < field.min || *value > field.max) return kResultFailed;
            // A number field without an id goes by its set key, which lets the second loop
            // recognize "utc_date_time".
            changes.emplace_back(std::string(field.id.empty() ? field.set_key : field.id), *value);
        } else {
            const auto value = TextMember(call.request, key.c_str());
            if (!value || static_cast<int>(value->size()) > field.max_length) return kResultFailed;
            // An empty list of choices allows any text within max_length.
            if (!field.choices.empty() &&
                std::find(field.choices.begin(), field.choices.end(), *value) == field.choices.end()) {
                return kResultFailed;
            }
            changes.emplace_back(std::string(field.id), *value);
        }
    }
    for (auto& [field, value] : changes) {
        // With clock_ms at 5000, a value of 1700000000 stores the offset 1699999995;
        // CameraLocalSeconds adds the 5 seconds back.
        if (field == "utc_date_time") {
            // Sets the camera's clock; not a stored setting.
            call.State().utc_offset_s = std::get<int>(value) - call.context.clock_ms / 1000;
            continue;
        }
        call.State().settings[SettingKey(group.name, field)] = std::move(value);
    }
    return kResultOk;
}

// ---- Wi-Fi scan, memory card, reset, PTZ ----

int ScanWifi(Call& call) {
    // Reports the configured networks as parallel lists: the same index in "ssid", "encryption"
    // and "signal" belongs to one network.
    const auto& networks = call.context.config.wifi_networks;
    cJSON_AddNumberToObject(call.reply, "count", static_cast<double>(networks.size()));
    for (size_t i = 0; i < networks.size(); ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        cJSON_AddStringToObject(call.reply, ("ssid" + index).c_str(), networks[i].ssid.c_str());
        cJSON_AddNumberToObject(call.reply, ("encryption" + index).c_str(), networks[i].encryption);
        cJSON_AddNumberToObject(call.reply, ("signal" + index).c_str(), networks[i].signal);
    }
    return kResultOk;
}

// Handlers get the card's recordings through here rather than from the card itself, so that a
// formatted card looks empty to listing, playback, download and the free-space sum alike.
std::vector<SdRecording> VisibleRecordings(Call& call) {
    if (call.State().sd_formatted) return {};
    return call.context.sd.List();
}

int GetSd(Call& call) {
    constexpr int kStatusAbsent = 0, kStatusNormal = 1;
    // A missing card is a valid answer with zero sizes, not a failed command.
    if (!call.context.sd.Present()) {
        cJSON_AddNumberToObject(call.reply, "status", kStatusAbsent);
        cJSON_AddNumberToObject(call.reply, "total_size", 0);
        cJSON_AddNumberToObject(call.reply, "free_size", 0);
        return kResultOk;
    }
    uint64_t used = 0;
    for (const auto& recording : VisibleRecordings(call)) used += recording.bytes;
    const int64_t total = call.context.config.sd_capacity_mb;
    // The shift turns bytes into whole units of 1048576, rounded down: 1572864 bytes on a card of
    // 100 count as 1 and leave 99. The lower bound of 0 covers a folder that holds more than the
    // configured capacity.
    const int64_t freeMb = std::max<int64_t>(0, total - static_cast<int64_t>(used >> 20));
    // A card formatted through the camera is in order whatever it reported before.
    const int status = call.State().sd_formatted ? kStatusNormal : call.context.config.sd_status;
    cJSON_AddNumberToObject(call.reply, "status", status);
    cJSON_AddNumberToObject(call.reply, "total_size", static_cast<double>(total));
    cJSON_AddNumberToObject(call.reply, "free_size", static_cast<double>(freeMb));
    return kResultOk;
}

// Formatting hides the card's recordings from the protocol; the folder is left untouched.
int SetSd(Call& call) {
    // A missing or malformed "format" compares unequal to 1 and fails as well.
    if (IntMember(call.request, "format") != 1 || !call.context.sd.Present()) return kResultFailed;
    call.State().sd_formatted = true;
    return kResultOk;
}

int Reset(Call& call) {
    const auto resetWifi = IntMember(call.request, "reset_wifi");
    // An absent value differs from both 0 and 1, so the member is required.
    if (resetWifi != 0 && resetWifi != 1) return kResultFailed;
    CameraState& state = call.State();
    const CameraState factory = FactoryState(call.context.config);
    auto settings = factory.settings;
    // With 0 the current values under "wifi." replace the factory ones. They must be copied before
    // state.settings is overwritten below.
    if (resetWifi == 0) {
        for (const auto& [key, value] : state.settings) {
            if (key.starts_with("wifi.")) settings[key] = value;
        }
    }
    state.settings = std::move(settings);
    state.accounts = factory.accounts;
    // Uploads, the formatted mark of the card, the clock offset and the PTZ log outlive a reset.
    state.ptz_presets.clear();
    return kResultOk;
}

int PtzControl(Call& call) {
    constexpr int kFirst = 160, kStorePreset = 172, kClearPreset = 173, kGotoPreset = 174, kLast = 175;
    const auto command = IntMember(call.request, "ptz_cmd");
    if (!command || *command < kFirst || *command > kLast) return kResultFailed;
    // A speed or preset of -1 in the log means that the command carried none.
    PtzEvent event{*command, -1, -1};
    // Presence is tested apart from the value, because IntMember gives nothing for both a missing
    // and a malformed speed, and only the malformed one is an error.
    if (cJSON_GetObjectItemCaseSensitive(call.request, "speed") != nullptr) {
        const auto speed = IntMember(call.request, "speed");
        if (!speed || *speed < 1 || *speed > 63) return kResultFailed;
        event.speed = *speed;
    }
    if (*command >= kStorePreset && *command <= kGotoPreset) {
        const auto preset = IntMember(call.request, "preset_num");
        if (!preset || *preset < 1 || *preset > 255) return kResultFailed;
        event.preset = *preset;
        auto& presets = call.State().ptz_presets;
        // Going to a preset that was never stored fails and is not logged, while clearing one that
        // does not exist succeeds.
        if (*command == kGotoPreset && !presets.contains(*preset)) return kResultFailed;
        if (*command == kStorePreset) presets.insert(*preset);
        if (*command == kClearPreset) presets.erase(*preset);
    }
    call.State().ptz_log.push_back(event);
    return kResultOk;
}

// ---- recordings on the card ----

int GetRecordDates(Call& call) {
    std::vector<int64_t> days;
    for (const auto& recording : VisibleRecordings(call)) {
        // The end is exclusive, so a recording from 86000 to 86400 counts for day 0 only. One that
        // runs past midnight counts for each day it touches.
        for (int64_t day = recording.start / 86400; day <= (recording.end() - 1) / 86400; ++day) {
            // Drops only repeats that directly follow each other; the sort and unique below take
            // care of the rest.
            if (days.empty() || days.back() != day) days.push_back(day);
        }
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // The list is in ascending order, so cutting at the front keeps the latest days.
    if (days.size() > kMaxRecordDays) days.erase(days.begin(), days.end() - kMaxRecordDays);
    cJSON_AddNumberToObject(call.reply, "count", static_cast<double>(days.size()));
    for (size_t i = 0; i < days.size(); ++i) {
        cJSON_AddStringToObject(call.reply, ("date[" + std::to_string(i) + "]").c_str(),
                                FormatDate(FromSeconds(days[i] * 86400)).c_str());
    }
    return kResultOk;
}

int GetRecordFiles(Call& call) {
    const auto startText = TextMember(call.request, "start_time");
    const auto endText = TextMember(call.request, "end_time");
    const auto start = startText ? ParseDateTime(*startText) : std::nullopt;
    const auto end = endText ? ParseDateTime(*endText) : std::nullopt;
    if (!start || !end) return kResultFailed;
    int count = 0;
    // Added before the names so that it comes ahead of them in the reply, and corrected once the
    // number is known.
    cJSON* countItem = cJSON_AddNumberToObject(call.reply, "count", 0);
    for (const auto& recording : VisibleRecordings(call)) {
        // Matches beyond the limit are left out, and "count" gives the names listed rather than
        // all matches.
        if (count == kMaxRecordFiles) break;
        // Keeps recordings that overlap the range. For 10:00:00 to 11:00:00, one ending at
        // 10:00:00 is left out, but one starting at 11:00:00 is included.
        if (recording.start > ToSeconds(*end) || recording.end() <= ToSeconds(*start)) continue;
        cJSON_AddStringToObject(call.reply, ("name[" + std::to_string(count) + "]").c_str(),
                                recording.name.c_str());
        ++count;
    }
    cJSON_SetNumberValue(countItem, count);
    return kResultOk;
}

int GetRecordStream(Call& call) {
    if (call.context.refuse_stream) return kResultRefused;
    const auto text = TextMember(call.request, "start_time");
    const auto start = text ? ParseDateTime(*text) : std::nullopt;
    if (!start) return kResultFailed;
    const int64_t at = ToSeconds(*start);
    effect::StartPlayback playback;
    for (auto& recording : VisibleRecordings(call)) {
        // Takes every recording that ends after the wanted time, so playback can run on into the
        // later ones. Moving them is fine because the list is a temporary of this loop.
        if (recording.end() > at) playback.recordings.push_back(std::move(recording));
    }
    if (playback.recordings.empty()) return kResultFailed;
    // Offset into the first recording, in milliseconds: a wanted time of 1000 in a recording from
    // 940 gives 60000. If the time lies in a gap before a recording from 1200, it is 0 and
    // playback begins at that recording's start.
    playback.offset_ms = std::max<int64_t>(0, at - playback.recordings.front().start) * 1000;
    // Midnight of the wanted day, so 90000 gives 86400.
    playback.day_start = at - at % 86400;
    call.effect = std::move(playback);
    return kResultOk;
}

// The same command pauses and resumes, since the effect is a toggle.
int PauseRecordStream(Call& call) {
    call.effect = effect::TogglePlayback{};
    return kResultOk;
}

int StopRecordStream(Call& call) {
    call.effect = effect::StopPlayback{};
    return kResultOk;
}

// ---- live stream and talk ----

VideoFormat StreamFormat(Call& call, int streamIndex) {
    // Index 0 reads the settings of the main stream, any other index those of the sub stream.
    const CameraState& state = call.State();
    const bool main = streamIndex == 0;
    VideoFormat format;
    format.codec = ParseCameraCodecText(TextSetting(state, "media", main ? "main_code" : "sub_code"))
                       .value_or(call.context.config.codec);
    const auto size =
        ParseSize(TextSetting(state, "media", main ? "main_current_resolution" : "sub_current_resolution"));
    // A size that cannot be parsed falls back to the configured main size, for the sub stream too.
    format.width = size ? size->first : call.context.config.main_width;
    format.height = size ? size->second : call.context.config.main_height;
    format.fps = call.context.config.fps;
    return format;
}

int Stream(Call& call) {
    const auto video = IntMember(call.request, "video");
    const auto audio = IntMember(call.request, "audio");
    // Tested ahead of refuse_stream, so a running stream can still be stopped while new ones are
    // refused.
    if (video == -1) {
        call.effect = effect::StopLive{};
        return kResultOk;
    }
    if (video != 0 && video != 1) return kResultFailed;
    if (call.context.refuse_stream) return kResultRefused;
    effect::StartLive live;
    live.stream_index = *video;
    live.video = StreamFormat(call, *video);
    // Counts accepted starts of either stream, whether or not an alternate option is on. The first
    // start sees 0 and is even; the second is odd and gets the changed format.
    const bool oddStart = call.State().stream_starts++ % 2 == 1;
    if (oddStart && call.context.alternate_codec) {
        live.video.codec = live.video.codec == VideoCodec::kH264 ? VideoCodec::kHevc : VideoCodec::kH264;
    }
    if (oddStart && call.context.alternate_size) {
        // 1 - *video picks the other stream, 0 for 1 and 1 for 0; only its size is taken, not its
        // codec.
        const VideoFormat other = StreamFormat(call, 1 - *video);
        live.video.width = other.width;
        live.video.height = other.height;
    }
    // Sound needs both the request and the setting; otherwise live.audio keeps its default.
    if (audio == 1 && IntSetting(call.State(), "media", "audio_input_enbale") == 1) {
        live.audio = call.context.config.audio;
    }
    call.effect = live;
    return kResultOk;
}

int TalkStart(Call& call) {
    // Talk fails while audio output is switched off in the settings.
    if (IntSetting(call.State(), "media", "audio_output_enbale") != 1) return kResultFailed;
    call.effect = effect::StartTalk{};
    return kResultOk;
}

int TalkStop(Call& call) {
    call.effect = effect::StopTalk{};
    return kResultOk;
}

// ---- file transfer ----

bool ValidFileName(const std::optional<std::string>& name) {
    // Accepts 1 to 255 bytes forming a bare name: with separators and the dot entries ruled out,
    // it cannot point to another folder.
    return name && !name->empty() && name->size() <= 255 && *name != "." && *name != ".." &&
           name->find_first_of("/\\") == std::string::npos;
}

std::optional<uint64_t> SizeMember(const cJSON* request, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(request, key);
    // Stops just short of 2^53, about 9.007e15, above which a double no longer holds every whole
    // number.
    if (!cJSON_IsNumber(item) || item->valuedouble < 0 ||
        item->valuedouble != std::floor(item->valuedouble) || item->valuedouble > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(item->valuedouble);
}

int UploadRequest(Call& call) {
    const auto name = TextMember(call.request, "filename");
    const auto size = SizeMember(call.request, "filesize");
    if (!ValidFileName(name) || !size || *size > kMaxUploadBytes) return kResultFailed;
    // A partial upload of the same file continues where it broke off.
    uint64_t offset = 0;
    // With 300 of 1000 bytes held, the same name and size resume at 300. A different size or a
    // file already complete starts again at 0.
    const auto held = call.State().uploads.find(*name);
    if (held != call.State().uploads.end() && held->second.declared_size == *size &&
        held->second.bytes.size() < *size) {
        offset = held->second.bytes.size();
    }
    // The file is this session's from now on: what an earlier session still receives of it would
    // land behind the offset answered here.
    call.State().uploads[*name].session = call.context.session.id;
    // Remembered so that UploadFile can check the transfer against the offset answered here; a
    // newer request in the session replaces it.
    call.context.session.upload = SessionState::PendingUpload{*name, *size, offset};
    cJSON_AddNumberToObject(call.reply, "offsize", static_cast<double>(offset));
    return kResultOk;
}

int UploadFile(Call& call) {
    const auto& pending = call.context.session.upload;
    const auto name = TextMember(call.request, "filename");
    const auto size = SizeMember(call.request, "filesize");
    const auto offset = SizeMember(call.request, "offset");
    // All three members must repeat what UploadRequest agreed on, and a missing one compares
    // unequal. A mismatch leaves the pending upload in place for another try.
    if (!pending || name != pending->name || size != pending->size || offset != pending->offset) {
        return kResultFailed;
    }
    call.effect = effect::ReceiveUpload{pending->name, pending->size, pending->offset};
    // Each agreed request starts one transfer. The effect is filled first, because pending refers
    // to the very value cleared here.
    call.context.session.upload.reset();
    return kResultOk;
}

int DownloadRequest(Call& call) {
    const auto name = TextMember(call.request, "filename");
    const auto offset = SizeMember(call.request, "offset");
    if (!name || !offset) return kResultFailed;
    const auto recordings = VisibleRecordings(call);
    // The name must match a listed recording exactly, and only then is a path made from it.
    const auto found = std::find_if(recordings.begin(), recordings.end(),
                                    [&](const SdRecording& recording) { return recording.name == *name; });
    // An offset equal to the file's size is allowed and gives a download of 0 bytes.
    if (found == recordings.end() || *offset > found->bytes) return kResultFailed;
    const uint64_t rest = found->bytes - *offset;
    // "filesize" is what remains to be sent, not the whole file: 1000 bytes from offset 400 report
    // 600.
    cJSON_AddNumberToObject(call.reply, "filesize", static_cast<double>(rest));
    call.effect = effect::SendDownload{call.context.sd.PathOf(*name), *offset, rest};
    return kResultOk;
}

// ---- dispatch ----

struct CommandEntry {
    int cmd;
    bool login;  // false for the commands that carry no user and password
    Handler handle;
};

// These entries take precedence over settings groups with the same number. Numbers must be unique,
// since the search stops at the first match.
constexpr CommandEntry kCommands[] = {
    {100, true, CheckUser},
    {103, true, GetUsers},
    {104, true, AddUser},
    {105, true, DeleteUser},
    {106, true, EditUser},
    {109, true, GetSd},
    {110, true, SetSd},
    {111, true, Stream},
    {113, true, ScanWifi},
    {115, true, GetRecordDates},
    {116, true, GetRecordFiles},
    {117, true, GetRecordStream},
    {119, true, PauseRecordStream},
    {120, true, StopRecordStream},
    {129, false, TalkStart},
    {130, false, TalkStop},
    {131, true, Reset},
    {137, true, PtzControl},
    {204, true, UploadRequest},
    {205, false, UploadFile},
    {206, true, DownloadRequest},
};

std::string Print(cJSON* object) {
    char* text = cJSON_PrintUnformatted(object);
    // Copies the text before the buffer from cJSON is freed; if printing failed, an empty object
    // is returned instead.
    std::string printed = text != nullptr ? text : "{}";
    cJSON_free(text);
    return printed;
}

// Returns a view into the caller's buffer, empty if nothing but blanks was sent.
std::string_view Trimmed(std::string_view text) {
    // Leading blanks and control characters, and a terminator some senders include.
    while (!text.empty() && static_cast<unsigned char>(text.front()) >= 1 &&
           static_cast<unsigned char>(text.front()) <= 32) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == '\0' || static_cast<unsigned char>(text.back()) <= 32)) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

Outcome HandleCommand(CommandContext& context, std::string_view requestText) {
    const std::string_view text = Trimmed(requestText);
    // A view need not end in a zero byte, so the length is passed along. Text that does not parse
    // gives null, which the object test below turns away.
    JsonPtr request(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
    JsonPtr reply(cJSON_CreateObject(), cJSON_Delete);
    std::optional<std::string> pro;
    std::optional<int> cmd;
    if (cJSON_IsObject(request.get())) {
        pro = TextMember(request.get(), "pro");
        cmd = IntMember(request.get(), "cmd");
    }
    // "pro" and "cmd" are echoed before any check, so that failed and refused replies carry them
    // too.
    if (pro) cJSON_AddStringToObject(reply.get(), "pro", pro->c_str());
    if (cmd) cJSON_AddNumberToObject(reply.get(), "cmd", *cmd);
    // Starts as failed and is overwritten below, which keeps it ahead of the members that handlers
    // add.
    cJSON* result = cJSON_AddNumberToObject(reply.get(), "result", kResultFailed);
    Outcome outcome;
    if (!cmd) {
        outcome.reply = Print(reply.get());
        return outcome;
    }

    const int number = cmd.value_or(0);
    Call call{context, request.get(), reply.get(), {}};
    int code = kResultFailed;
    const auto* entry = std::find_if(std::begin(kCommands), std::end(kCommands),
                                     [&](const CommandEntry& e) { return e.cmd == number; });
    bool isSet = false;
    const SettingsGroup* group = FindGroup(context.table, number, &isSet);
    const bool known = entry != std::end(kCommands) || group != nullptr;
    // Only a kCommands entry can do without a login; settings groups always need one.
    const bool needsLogin = entry == std::end(kCommands) || entry->login;
    // An unknown number fails before the login is looked at, so bad credentials are reported as
    // refused only for known commands.
    if (!known) {
        code = kResultFailed;
    } else if (needsLogin && !LoginAccepted(context.state, request.get())) {
        code = kResultRefused;
    } else if (entry != std::end(kCommands)) {
        code = entry->handle(call);
    } else if (isSet) {
        code = ApplyGroup(call, *group);
    } else {
        ReportGroup(call, *group);
        code = kResultOk;
    }
    cJSON_SetNumberValue(result, code);
    outcome.reply = Print(reply.get());
    // A handler may have filled the effect before failing; it must not take place then.
    if (code == kResultOk) outcome.effect = std::move(call.effect);
    return outcome;
}

}  // namespace camsim
