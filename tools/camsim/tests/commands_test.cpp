// The command handlers as a pure function: every command answered, settings read back,
// logins refused, bad values refused without a change, and the effects on the session.
#include "camsim/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "camsim/wifi_networks.h"
#include "support/protocol_client.h"
#include "support/test_folder.h"

namespace camsim {
namespace {

using testing::IntOf;
using testing::Json;
using testing::ParseJson;
using testing::TextOf;

// The login name is fixed to "admin" and only the password varies, so tests that log in under
// another name call ProtocolClient::Request directly. The members argument is a bare fragment of
// JSON members without braces.
std::string Request(const std::string& pro, int cmd, const std::string& members = "",
                    const std::string& password = "admin") {
    return testing::ProtocolClient::Request(pro, cmd, members, "admin", password);
}

// GoogleTest builds a new fixture for each test, so settings, accounts and session carry over
// between the Run calls of one test but not into the next. Tests rely on this when they set a
// value and then read it back.
class CamsimCommands : public ::testing::Test {
protected:
    // Plain tests pass no folder and so have no card; CamsimCardCommands passes one. The folder is
    // read back from sd_ because sdFolder has been moved from by then, and it must be in config_
    // before the table and the factory state are built from it.
    explicit CamsimCommands(std::string sdFolder = "") : sd_(std::move(sdFolder)) {
        config_.sd_folder = sd_.Folder();
        table_ = BuildSettingsTable(config_);
        state_ = FactoryState(config_);
    }

    // Builds the context anew for each call, so a test can change config_ or a fault switch
    // between two calls and the next request sees it. What a handler changes shows in state_
    // afterwards, where several tests read it without going through a get command.
    Outcome Run(const std::string& request, int64_t clockMs = 0) {
        CommandContext context{config_, table_, state_, session_, sd_, clockMs};
        context.refuse_stream = refuseStream_;
        context.alternate_codec = alternateCodec_;
        context.alternate_size = alternateSize_;
        return HandleCommand(context, request);
    }

    // A missing reply is reported with EXPECT because the ASSERT macros return without a value and
    // cannot be used in a function that returns one. The request is printed to tell which table
    // entry failed.
    Json Reply(const std::string& request, int64_t clockMs = 0) {
        auto json = ParseJson(Run(request, clockMs).reply);
        EXPECT_NE(json, nullptr) << request;
        return json;
    }

    // The temporary returned by Reply lives until the end of the full expression, so the raw
    // pointer stays valid while IntOf reads it. Storing only the pointer would leave it dangling.
    int Result(const std::string& request) { return IntOf(Reply(request).get(), "result"); }

    CameraConfig config_;
    SdCard sd_;
    std::vector<SettingsGroup> table_;
    CameraState state_;
    SessionState session_;
    // Fault switches, off by default; Run copies them into the context, so a change counts from
    // the next request on.
    bool refuseStream_ = false;
    bool alternateCodec_ = false;
    bool alternateSize_ = false;
};

// ---- every command of the configuration subsystems is answered ----

struct AnsweredCase {
    // The command number and pro travel together in a request, and the reply is expected to repeat
    // both.
    int cmd;
    const char* pro;
    const char* members;
};

TEST_F(CamsimCommands, EveryConfigurationCommandIsAnswered) {
    // The entries share one state and run from top to bottom, so order matters: guest must be
    // added before it is renamed to guest2, and guest2 must exist before delete_user names it.
    // Commands 127 and 128 carry the same pro, get_media_parms; 127 reads and 128 sets.
    const AnsweredCase cases[] = {
        {101, "get_parms", ""},
        {103, "get_user", ""},
        {104, "add_user", R"("newuser":"guest","newpwd":"g")"},
        {106, "edit_user", R"("edituser":"guest","newuser":"guest2","newpwd":"g2")"},
        {105, "delete_user", R"("deluser":"guest2")"},
        {107, "get_alarm", ""},
        {108, "set_alarm", R"("enable":1)"},
        {109, "get_sd", ""},
        {112, "get_wifi", ""},
        {113, "scan_wifi", ""},
        {114, "set_wifi", R"("ssid":"camsim-lab","passwd":"pw","encryption":10)"},
        {121, "get_record_parms", ""},
        {122, "set_record_parms", R"("enable":0)"},
        {125, "get_time_parms", ""},
        {126, "set_time_parms", R"("tz_offset_min":-480,"utc_date_time":1700000000)"},
        {127, "get_media_parms", ""},
        {128, "get_media_parms", R"("audio_input_enbale":1)"},
        {131, "reset", R"("reset_wifi":0)"},
        {135, "get_video_mode", ""},
        {136, "set_video_mode", R"("video_mode":1)"},
        {137, "ptz_control", R"("ptz_cmd":160,"speed":31)"},
    };
    for (const auto& c : cases) {
        const auto reply = Reply(Request(c.pro, c.cmd, c.members));
        EXPECT_EQ(IntOf(reply.get(), "result"), kResultOk) << c.pro;
        // The number has to be checked as well as the pro, because the replies to 127 and 128
        // could not be told apart by the pro alone.
        EXPECT_EQ(IntOf(reply.get(), "cmd"), c.cmd) << c.pro;
        EXPECT_EQ(TextOf(reply.get(), "pro"), c.pro);
    }
    // Without a card there is nothing to format.
    EXPECT_EQ(Result(Request("set_sd", 110, R"("format":1)")), kResultFailed);
}

// ---- a set is read back by the next get ----

struct ReadBackCase {
    // One set request, the get that follows it, and the fields to compare. Keys of the reply that
    // are not listed go unchecked.
    const char* name;
    // The requests are owned strings because Request returns a temporary; a const char* taken from
    // it would dangle by the time the loop runs.
    std::string set;
    std::string get;
    std::vector<std::pair<const char*, int>> numbers;
    std::vector<std::pair<const char*, const char*>> texts;
};

// The time case compares to the second because both requests run with the clock at 0, so no time
// passes between set and get. The offset is negative east of Greenwich: with -480 the local time
// is UTC plus 480 minutes, so midnight UTC reads back as 08:00:00.
TEST_F(CamsimCommands, SetIsReadBackByGet) {
    const ReadBackCase cases[] = {
        {"alarm",
         Request(
             "set_alarm", 108,
             R"("enable":1,"level":4,"audio_out":1,"record":1,"msg_push":1,"start_min":30,"stop_min":5,"start_hour":8,"stop_hour":18)"),
         Request("get_alarm", 107),
         {{"enable", 1},
          {"level", 4},
          {"audio_out", 1},
          {"record", 1},
          {"msg_push", 1},
          {"start_hour", 8},
          {"start_min", 30},
          {"stop_hour", 18},
          {"stop_min", 5}},
         {}},
        {"record",
         Request(
             "set_record_parms", 122,
             R"("enable":0,"record_duration":300,"cover":0,"chno":2,"start_min":15,"stop_min":45,"start_hour":1,"stop_hour":22)"),
         Request("get_record_parms", 121),
         {{"enable", 0},
          {"record_duration", 300},
          {"cover", 0},
          {"chno", 2},
          {"start_hour", 1},
          {"start_min", 15},
          {"stop_hour", 22},
          {"stop_min", 45}},
         {}},
        {"media",
         Request(
             "get_media_parms", 128,
             R"("audio_input_enbale":0,"audio_output_enbale":0,"main_code":"H265","main_resolution":"640x360","sub_code":"H265","sub_resolution":"320x180")"),
         Request("get_media_parms", 127),
         {{"audio_input_enbale", 0}, {"audio_output_enbale", 0}, {"main_resolution_sum", 3}},
         {{"main_code", "H265"},
          {"main_current_resolution", "640x360"},
          {"sub_code", "H265"},
          {"sub_current_resolution", "320x180"},
          {"main_resolution[0]", "1280x720"}}},
        {"time",
         // 2024-01-01 00:00:00 UTC, shown in GMT+8
         Request("set_time_parms", 126, R"("tz_offset_min":-480,"utc_date_time":1704067200)"),
         Request("get_time_parms", 125),
         {{"tz_offset_min", -480}},
         {{"date_time", "2024-01-01 08:00:00"}}},
        {"wifi",
         Request("set_wifi", 114, R"("ssid":"camsim-lab","passwd":"secret","encryption":10)"),
         Request("get_wifi", 112),
         {{"encryption", 10}, {"connected", 1}},
         {{"ssid", "camsim-lab"}}},
        {"video mode",
         Request("set_video_mode", 136, R"("video_mode":2)"),
         Request("get_video_mode", 135),
         {{"video_mode", 2}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused set ends the test here, since the comparisons below would otherwise run
        // against the previous values and report misleading differences.
        ASSERT_EQ(Result(c.set), kResultOk);
        const auto reply = Reply(c.get);
        for (const auto& [key, value] : c.numbers) EXPECT_EQ(IntOf(reply.get(), key), value) << key;
        for (const auto& [key, value] : c.texts) EXPECT_EQ(TextOf(reply.get(), key), value) << key;
    }
    // The Wi-Fi password is kept but never read back.
    EXPECT_EQ(cJSON_GetObjectItem(Reply(Request("get_wifi", 112)).get(), "passwd"), nullptr);
}

// Nothing is set before these reads, so the replies show what FactoryState derives from an
// unchanged CameraConfig. The stream test starts from the same formats, so a changed default has
// to be followed there too.
TEST_F(CamsimCommands, DefaultsFollowTheCameraConfiguration) {
    const auto media = Reply(Request("get_media_parms", 127));
    EXPECT_EQ(TextOf(media.get(), "main_current_resolution"), "1280x720");
    EXPECT_EQ(TextOf(media.get(), "sub_current_resolution"), "640x360");
    EXPECT_EQ(TextOf(media.get(), "main_code"), "H264");
    const auto parms = Reply(Request("get_parms", 101));
    // Compared with the configuration rather than a literal, so the check holds for whatever DID
    // the default configuration carries.
    EXPECT_EQ(TextOf(parms.get(), "p2pid"), config_.did);
    // Not joined to a network: "connected" is absent.
    EXPECT_EQ(cJSON_GetObjectItem(Reply(Request("get_wifi", 112)).get(), "connected"), nullptr);
}

// ---- refusals ----

TEST_F(CamsimCommands, WrongLoginIsRefusedAndChangesNothing) {
    // The first four carry a wrong password, the fifth has no login, and the last gives the
    // password as a number instead of a string. The set_alarm, stream and add_user entries would
    // change the state or start a stream if the login were not checked first.
    const std::string wrong[] = {
        Request("check_user", 100, "", "nope"),
        Request("set_alarm", 108, R"("enable":1)", "nope"),
        Request("stream", 111, R"("video":0,"audio":1)", "nope"),
        Request("add_user", 104, R"("newuser":"x","newpwd":"y")", "nope"),
        R"({"pro":"get_alarm","cmd":107})",  // no login at all
        R"({"pro":"get_alarm","cmd":107,"user":"admin","pwd":1})",
    };
    for (const auto& request : wrong) {
        const Outcome outcome = Run(request);
        // A bad login gives kResultRefused, while bad values give kResultFailed; the two must stay
        // distinct because the tests tell the causes apart by them.
        EXPECT_EQ(IntOf(ParseJson(outcome.reply).get(), "result"), kResultRefused) << request;
        // The monostate alternative means that the session is asked to do nothing. Without this
        // check a refused stream request could still start the stream.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(outcome.effect)) << request;
    }
    // Reads the state directly, so that the check does not depend on another command working. The
    // one account left is the admin of the factory state.
    EXPECT_EQ(IntSetting(state_, "alarm", "enable"), 0);
    EXPECT_EQ(state_.accounts.size(), 1u);
    // Six refused attempts do not lock the account: the right password works straight afterwards.
    EXPECT_EQ(Result(Request("check_user", 100)), kResultOk);
}

TEST_F(CamsimCommands, TalkCarriesNoLogin) {
    // These requests are written out by hand because Request would add a user and a password to
    // them.
    EXPECT_TRUE(std::holds_alternative<effect::StartTalk>(Run(R"({"pro":"talk_start","cmd":129})").effect));
    EXPECT_TRUE(std::holds_alternative<effect::StopTalk>(Run(R"({"pro":"talk_stop","cmd":130})").effect));
    // With the loudspeaker off the camera does not take sound.
    ASSERT_EQ(Result(Request("get_media_parms", 128, R"("audio_output_enbale":0)")), kResultOk);
    // The same request that gave StartTalk above now gets kResultFailed, not kResultRefused,
    // because the cause is a setting and not the login.
    EXPECT_EQ(Result(R"({"pro":"talk_start","cmd":129})"), kResultFailed);
}

TEST_F(CamsimCommands, BadValuesAreRefusedWholly) {
    // Five entries put a good member before the bad one, such as enable 1 before level 7, so a
    // handler that stored members as it read them would leave a trace. The others cover a string
    // and a fraction where a whole number is needed, an SSID of 33 characters where Wi-Fi allows
    // 32 bytes, an offset of 15 hours and an unknown video mode.
    const std::string bad[] = {
        Request("set_alarm", 108, R"("enable":1,"level":7)"),
        Request("set_alarm", 108, R"("enable":1,"start_hour":24)"),
        Request("set_alarm", 108, R"("enable":1,"stop_min":-1)"),
        Request("set_alarm", 108, R"("enable":"1")"),
        Request("set_alarm", 108, R"("enable":1.5)"),
        Request("get_media_parms", 128, R"("audio_input_enbale":0,"main_resolution":"999x999")"),
        Request("get_media_parms", 128, R"("audio_input_enbale":0,"main_code":"MJPEG")"),
        Request("set_wifi", 114, R"("ssid":"123456789012345678901234567890123")"),
        Request("set_time_parms", 126, R"("tz_offset_min":900)"),
        Request("set_video_mode", 136, R"("video_mode":3)"),
    };
    for (const auto& request : bad) EXPECT_EQ(Result(request), kResultFailed) << request;
    // Both values are still those from before the loop. A 1 for the alarm or a 0 for the
    // microphone would mean that a refused request had been applied in part.
    EXPECT_EQ(IntSetting(state_, "alarm", "enable"), 0);
    EXPECT_EQ(IntSetting(state_, "media", "audio_input_enbale"), 1);
}

TEST_F(CamsimCommands, MalformedRequestsGetAFailureReply) {
    // Covers text that is no JSON object, a missing command, an unknown command with a good login,
    // and a command number given as a string. The entries without a command also lack a login and
    // still get kResultFailed, so the command is judged before the login.
    const std::string malformed[] = {"",
                                     "not json",
                                     "[1,2]",
                                     R"({"pro":"get_alarm"})",
                                     R"({"pro":"nothing","cmd":999,"user":"admin","pwd":"admin"})",
                                     R"({"cmd":"107"})"};
    for (const auto& request : malformed) {
        const auto reply = ParseJson(Run(request).reply);
        // Even an empty request must be answered with a reply that parses; the result can be read
        // only after that holds.
        ASSERT_NE(reply, nullptr) << request;
        EXPECT_EQ(IntOf(reply.get(), "result"), kResultFailed) << request;
    }
    // Some senders count the terminating NUL; leading blanks are skipped as well.
    EXPECT_EQ(Result(std::string(" \n") + Request("get_alarm", 107) + std::string(1, '\0')), kResultOk);
}

// ---- accounts ----

TEST_F(CamsimCommands, AccountsChangeTheLogin) {
    // The new account is appended after admin, so the count becomes 2 and the zero-based entry
    // user[1] is guest.
    auto reply = Reply(Request("add_user", 104, R"("newuser":"guest","newpwd":"g1")"));
    EXPECT_EQ(IntOf(reply.get(), "count"), 2);
    EXPECT_EQ(TextOf(reply.get(), "user[1]"), "guest");
    // The new login counts from the next request on, with no reconnect or restart in between.
    EXPECT_EQ(Result(testing::ProtocolClient::Request("get_alarm", 107, "", "guest", "g1")), kResultOk);

    // Keeps the name admin and changes only the password. Naming the account itself is thus not
    // taken for a duplicate, unlike renaming guest to admin further down.
    EXPECT_EQ(Result(Request("edit_user", 106, R"("edituser":"admin","newuser":"admin","newpwd":"new")")),
              kResultOk);
    EXPECT_EQ(Result(Request("get_alarm", 107)), kResultRefused);
    // From here on the admin requests must pass "new" as the password; with the default they would
    // be refused for the login and prove nothing about the command.
    EXPECT_EQ(Result(Request("get_alarm", 107, "", "new")), kResultOk);

    // Duplicates, the super user's deletion and a ninth account are refused.
    EXPECT_EQ(Result(Request("add_user", 104, R"("newuser":"guest","newpwd":"x")", "new")), kResultFailed);
    // The login is right here, so kResultFailed comes from the account rules and not from the
    // password.
    EXPECT_EQ(Result(Request("delete_user", 105, R"("deluser":"admin")", "new")), kResultFailed);
    EXPECT_EQ(
        Result(Request("edit_user", 106, R"("edituser":"guest","newuser":"admin","newpwd":"x")", "new")),
        kResultFailed);
    // Starts at 2 because admin and guest already take two places. The loop adds u2, u3 and so on
    // until kMaxAccounts is reached, which makes the add after it the first one too many.
    for (int i = 2; i < kMaxAccounts; ++i) {
        // Splices the number into the raw strings: for i = 2 the result is
        // "newuser":"u2","newpwd":"p".
        const std::string members = R"("newuser":"u)" + std::to_string(i) + R"(","newpwd":"p")";
        EXPECT_EQ(Result(Request("add_user", 104, members, "new")), kResultOk);
    }
    EXPECT_EQ(Result(Request("add_user", 104, R"("newuser":"ninth","newpwd":"p")", "new")), kResultFailed);

    reply = Reply(Request("delete_user", 105, R"("deluser":"guest")", "new"));
    // Deleting frees a place, so the full list shrinks by one.
    EXPECT_EQ(IntOf(reply.get(), "count"), kMaxAccounts - 1);
    // The same login worked near the start of the test, so the refusal comes from the deletion.
    EXPECT_EQ(Result(testing::ProtocolClient::Request("get_alarm", 107, "", "guest", "g1")), kResultRefused);
}

TEST_F(CamsimCommands, ResetRestoresTheFactoryState) {
    // Three changes of different kinds are made first: a setting, the Wi-Fi network and the login.
    // Each takes its own course in the resets below.
    ASSERT_EQ(Result(Request("set_alarm", 108, R"("enable":1)")), kResultOk);
    ASSERT_EQ(Result(Request("set_wifi", 114, R"("ssid":"camsim-lab","encryption":10)")), kResultOk);
    ASSERT_EQ(Result(Request("edit_user", 106, R"("edituser":"admin","newuser":"root","newpwd":"r")")),
              kResultOk);

    // The request has to log in as root, because admin was renamed just before and no longer
    // exists at this point.
    ASSERT_EQ(Result(testing::ProtocolClient::Request("reset", 131, R"("reset_wifi":0)", "root", "r")),
              kResultOk);
    EXPECT_EQ(IntSetting(state_, "alarm", "enable"), 0);
    // With reset_wifi 0 the network outlives the reset, while the alarm setting and the accounts
    // go back to the factory values.
    EXPECT_EQ(TextSetting(state_, "wifi", "ssid"), "camsim-lab");
    EXPECT_EQ(Result(Request("check_user", 100)), kResultOk);  // the configured login again

    // Logs in as admin again, which works only because the first reset restored the accounts. This
    // time the network is cleared as well.
    ASSERT_EQ(Result(Request("reset", 131, R"("reset_wifi":1)")), kResultOk);
    EXPECT_EQ(TextSetting(state_, "wifi", "ssid"), "");
    // 0 and 1 are accepted above; 2 is refused instead of being read as yes.
    EXPECT_EQ(Result(Request("reset", 131, R"("reset_wifi":2)")), kResultFailed);
}

TEST_F(CamsimCommands, ScanListsTheConfiguredNetworksAndConnectedFollowsThem) {
    // Replaces the list after the fixture has built its table and state, so the handlers must read
    // config_ at the time of the request. Each entry is SSID, encryption code and signal. The
    // values 101 and -1 and the two-byte letter in the SSID must come through the reply unchanged.
    config_.wifi_networks = {{"fl\xC3\xBCr-2", 6, 101}, {"open", 1, -1}};
    auto reply = Reply(Request("scan_wifi", 113));
    ASSERT_EQ(IntOf(reply.get(), "count"), 2);
    EXPECT_EQ(TextOf(reply.get(), "ssid[0]"), "fl\xC3\xBCr-2");
    EXPECT_EQ(IntOf(reply.get(), "encryption[0]"), 6);
    EXPECT_EQ(IntOf(reply.get(), "signal[0]"), 101);
    EXPECT_EQ(IntOf(reply.get(), "signal[1]"), -1);

    // "connected" only for a network of the list.
    ASSERT_EQ(Result(Request("set_wifi", 114, R"("ssid":"open","encryption":1)")), kResultOk);
    // The network is in the list, so the camera counts as joined.
    EXPECT_EQ(IntOf(Reply(Request("get_wifi", 112)).get(), "connected"), 1);
    // Setting a network that is not in the list still succeeds; that it cannot be reached shows
    // only in the next get_wifi.
    ASSERT_EQ(Result(Request("set_wifi", 114, R"("ssid":"camsim-lab","encryption":10)")), kResultOk);
    // The field thus has three forms: absent with no network set, 1 when the network is in the
    // list, and -1000 when it is not.
    EXPECT_EQ(IntOf(Reply(Request("get_wifi", 112)).get(), "connected"), -1000);

    // An empty list is a valid configuration: the scan succeeds with count 0 and no entries.
    config_.wifi_networks.clear();
    reply = Reply(Request("scan_wifi", 113));
    EXPECT_EQ(IntOf(reply.get(), "count"), 0);
    EXPECT_EQ(TextOf(reply.get(), "ssid[0]"), "");
}

TEST(CamsimWifiNetworks, ParsedFromLinesOfTabSeparatedFields) {
    // The first line ends in CR LF and the second in LF alone; the CR must not become part of the
    // signal, or 82 would no longer parse as a number.
    const auto networks = ParseWifiNetworks("camsim-lab\t10\t82\r\nb\xC3\xA4r\t1\t-1\n");
    ASSERT_EQ(networks.size(), 2u);
    EXPECT_EQ(networks[0].ssid, "camsim-lab");
    EXPECT_EQ(networks[0].encryption, 10);
    EXPECT_EQ(networks[0].signal, 82);
    EXPECT_EQ(networks[1].ssid, "b\xC3\xA4r");
    EXPECT_EQ(networks[1].signal, -1);
    // Empty text gives an empty list, not an error.
    EXPECT_TRUE(ParseWifiNetworks("").empty());

    const struct {
        const char* text;
        const char* error;
    } refused[] = {
        {"lab\t10\n\n", "line 1: not SSID<tab>code<tab>signal"},
        {"a\t1\t2\n\t1\t2\n", "line 2: empty SSID"},
        {"lab\tten\t82", "line 1: code and signal must be whole numbers"},
        {"lab\t10\t82\t3", "line 1: code and signal must be whole numbers"},
        {"lab\t10\t99999999999", "line 1: code and signal must be whole numbers"},
        {"l\xC3\t10\t82", "line 1: the SSID is not UTF-8"},
        {"l\xFF\t10\t82", "line 1: the SSID is not UTF-8"},
    };
    for (const auto& c : refused) {
        // Uses try and catch instead of EXPECT_THROW because the wording of the message is
        // compared too. If the parser returns normally, ADD_FAILURE reports the text it accepted.
        try {
            ParseWifiNetworks(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::runtime_error& error) {
            // One side is made a std::string so that the characters are compared and not two
            // pointers.
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
    // A file that cannot be read is an error, unlike an empty list of networks.
    EXPECT_THROW(ReadWifiNetworks("/nonexistent/networks.txt"), std::runtime_error);
}

TEST_F(CamsimCommands, PtzPresetsAndLog) {
    // The five requests follow preset 5 through its life: 174 fails while the preset is not
    // stored, succeeds after 172 stores it, and fails again after 173 removes it.
    EXPECT_EQ(Result(Request("ptz_control", 137, R"("ptz_cmd":174,"speed":31,"preset_num":5)")),
              kResultFailed);
    EXPECT_EQ(Result(Request("ptz_control", 137, R"("ptz_cmd":172,"preset_num":5)")), kResultOk);
    EXPECT_EQ(Result(Request("ptz_control", 137, R"("ptz_cmd":174,"speed":31,"preset_num":5)")), kResultOk);
    EXPECT_EQ(Result(Request("ptz_control", 137, R"("ptz_cmd":173,"preset_num":5)")), kResultOk);
    EXPECT_EQ(Result(Request("ptz_control", 137, R"("ptz_cmd":174,"speed":31,"preset_num":5)")),
              kResultFailed);
    EXPECT_EQ(Result(Request("ptz_control", 137, R"("ptz_cmd":175,"speed":31)")), kResultOk);
    // 159 and 176 lie just outside the accepted 160 and 175. The others go over the speed, use
    // preset 0, or leave out the preset that 172 needs.
    for (const char* bad : {R"("ptz_cmd":159)", R"("ptz_cmd":176)", R"("ptz_cmd":160,"speed":64)",
                            R"("ptz_cmd":172,"preset_num":0)", R"("ptz_cmd":172)"}) {
        EXPECT_EQ(Result(Request("ptz_control", 137, bad)), kResultFailed) << bad;
    }
    // Only accepted commands are logged: 172, 174, 173 and 175. The two refused calls of 174 and
    // the five bad requests leave no entry, so index 1 is the 174 that succeeded.
    ASSERT_EQ(state_.ptz_log.size(), 4u);
    EXPECT_EQ(state_.ptz_log[1].command, 174);
    EXPECT_EQ(state_.ptz_log[1].speed, 31);
    EXPECT_EQ(state_.ptz_log[1].preset, 5);
    // The last entry is 175, which was sent without a preset; -1 marks that.
    EXPECT_EQ(state_.ptz_log[3].preset, -1);
}

// ---- live stream ----

TEST_F(CamsimCommands, StreamChoosesItsFormatFromTheSettings) {
    // std::get throws if the outcome holds another effect, so this line also checks that the
    // stream starts. Video 0 selects the main stream and audio 1 asks for sound.
    auto live = std::get<effect::StartLive>(Run(Request("stream", 111, R"("video":0,"audio":1)")).effect);
    EXPECT_EQ(live.stream_index, 0);
    EXPECT_EQ(live.video, (VideoFormat{VideoCodec::kH264, 1280, 720, 25}));
    EXPECT_EQ(live.audio, AudioCodec::kAlaw);

    // Video 1 selects the sub stream with its own size, and audio -1 asks for a stream without
    // sound.
    live = std::get<effect::StartLive>(Run(Request("stream", 111, R"("video":1,"audio":-1)")).effect);
    EXPECT_EQ(live.video, (VideoFormat{VideoCodec::kH264, 640, 360, 25}));
    EXPECT_EQ(live.audio, AudioCodec::kNone);

    ASSERT_EQ(Result(Request("get_media_parms", 128,
                             R"("audio_input_enbale":0,"main_code":"H265","main_resolution":"640x360")")),
              kResultOk);
    // The same request as at the start now gives another format, because the format is worked out
    // from the settings at the time of the request.
    live = std::get<effect::StartLive>(Run(Request("stream", 111, R"("video":0,"audio":1)")).effect);
    EXPECT_EQ(live.video, (VideoFormat{VideoCodec::kHevc, 640, 360, 25}));
    EXPECT_EQ(live.audio, AudioCodec::kNone);  // microphone off

    EXPECT_TRUE(std::holds_alternative<effect::StopLive>(
        Run(Request("stream", 111, R"("video":-1,"audio":-1)")).effect));
    // Streams 0 and 1 exist and -1 stops; any other index here must fail and not fall back to one
    // of them.
    EXPECT_EQ(Result(Request("stream", 111, R"("video":2,"audio":1)")), kResultFailed);
}

TEST_F(CamsimCommands, StreamFaults) {
    // The login is right and the values are good, so the refusals below come from this switch
    // alone. It gives the same result code as a wrong login.
    refuseStream_ = true;
    EXPECT_EQ(Result(Request("stream", 111, R"("video":0,"audio":1)")), kResultRefused);
    // Refused even though this fixture has no card to play from: the switch wins over the search
    // for a recording.
    EXPECT_EQ(Result(Request("get_record_stream", 117, R"("start_time":"2024-01-05 10:00:00")")),
              kResultRefused);
    refuseStream_ = false;

    // With both switches on, the codec and the size change together on every second start. Run
    // builds a new context for each call, so the count of starts must be kept outside it.
    alternateCodec_ = alternateSize_ = true;
    std::vector<VideoFormat> formats;
    for (int i = 0; i < 3; ++i) {
        formats.push_back(
            std::get<effect::StartLive>(Run(Request("stream", 111, R"("video":0,"audio":1)")).effect).video);
    }
    EXPECT_EQ(formats[0], (VideoFormat{VideoCodec::kH264, 1280, 720, 25}));
    EXPECT_EQ(formats[1], (VideoFormat{VideoCodec::kHevc, 640, 360, 25}));
    EXPECT_EQ(formats[2], formats[0]);
}

// ---- uploads ----

TEST_F(CamsimCommands, UploadResumesWhereItBrokeOff) {
    // The offsize in the reply tells the client where to go on sending; for a file not yet begun
    // it is 0.
    auto reply = Reply(Request("upload_file_request", 204, R"("filename":"fw.bin","filesize":1000)"));
    EXPECT_EQ(IntOf(reply.get(), "offsize"), 0);
    // upload_file must repeat what was negotiated on this session.
    EXPECT_EQ(Result(R"({"pro":"upload_file","cmd":205,"filename":"fw.bin","filesize":1000,"offset":10})"),
              kResultFailed);
    // Negotiates again after the mismatch, so the next step does not depend on whether the first
    // agreement survived it.
    reply = Reply(Request("upload_file_request", 204, R"("filename":"fw.bin","filesize":1000)"));
    // The upload_file request carries no login; it is accepted on the strength of the name, size
    // and offset agreed just before on the same session.
    auto upload = std::get<effect::ReceiveUpload>(
        Run(R"({"pro":"upload_file","cmd":205,"filename":"fw.bin","filesize":1000,"offset":0})").effect);
    EXPECT_EQ(upload.name, "fw.bin");
    EXPECT_EQ(upload.size, 1000u);

    // Puts 400 of 1000 bytes into the state by hand, which spares the test a real transfer that is
    // cut off.
    state_.uploads["fw.bin"] = {1000, std::vector<uint8_t>(400)};  // a broken-off upload
    reply = Reply(Request("upload_file_request", 204, R"("filename":"fw.bin","filesize":1000)"));
    EXPECT_EQ(IntOf(reply.get(), "offsize"), 400);
    // The offset must be the 400 just announced; the effect carries it on, so that the receiver
    // appends after the bytes already held.
    upload = std::get<effect::ReceiveUpload>(
        Run(R"({"pro":"upload_file","cmd":205,"filename":"fw.bin","filesize":1000,"offset":400})").effect);
    EXPECT_EQ(upload.offset, 400u);
    // Another size is another file: it starts over.
    reply = Reply(Request("upload_file_request", 204, R"("filename":"fw.bin","filesize":2000)"));
    EXPECT_EQ(IntOf(reply.get(), "offsize"), 0);

    // Names with either kind of slash or with no characters are refused, as are a negative size
    // and one of 1e12 bytes. In the raw string the two backslashes are JSON for a single one.
    for (const char* bad : {R"("filename":"../x","filesize":1)", R"("filename":"a\\b","filesize":1)",
                            R"("filename":"","filesize":1)", R"("filename":"x","filesize":-1)",
                            R"("filename":"x","filesize":1e12)"}) {
        EXPECT_EQ(Result(Request("upload_file_request", 204, bad)), kResultFailed) << bad;
    }
}

// ---- the memory card ----

class CamsimCardCommands : public CamsimCommands {
protected:
    // Static because it runs before the base class is constructed, when there is no fixture object
    // to call it on. Each test gets its own folder, which matters because some of them format the
    // card.
    static std::string MakeCard() {
        const std::filesystem::path folder = testing::FreshTestFolder("camsim-card");
        // The sizes are part of the tests: the 2 MiB file decides the free space reported by
        // get_sd, and the 100-byte file is the one downloaded. The third field of a name is the
        // length in seconds, so 1200 from 23:50 ends at 00:10 the next day.
        const std::pair<const char*, size_t> files[] = {
            {"20240104_235000_1200_1_n.avi", 3000},  // from the evening before into the 5th
            {"20240105_100000_600_0_n.avi", 2 << 20}, {"20240105_120000_60_0_n.avi", 100},
            {"20240107_080000_60_0_n.avi", 100},      {"notes.txt", 10},
            {"20240105_1000_600_0_n.avi", 10},  // not a recording name
        };
        for (const auto& [name, size] : files) {
            // The temporary stream is closed at the end of the statement, so each file is complete
            // before the card is read.
            std::ofstream(folder / name) << std::string(size, 'r');
        }
        return folder.string();
    }

    CamsimCardCommands() : CamsimCommands(MakeCard()) {}
};

TEST_F(CamsimCardCommands, DaysAndFilesOfTheCard) {
    auto reply = Reply(Request("get_record_date", 115));
    // Four recordings fall on three days, since two start on the 5th. The other two files add no
    // day.
    ASSERT_EQ(IntOf(reply.get(), "count"), 3);
    EXPECT_EQ(TextOf(reply.get(), "date[0]"), "2024-01-04");
    EXPECT_EQ(TextOf(reply.get(), "date[1]"), "2024-01-05");
    EXPECT_EQ(TextOf(reply.get(), "date[2]"), "2024-01-07");

    // A recording belongs to the range if it overlaps it, not just if it starts in it. The one
    // from the evening of the 4th is therefore listed first for the 5th.
    reply = Reply(Request("get_record_file_list", 116,
                          R"("start_time":"2024-01-05 00:00:00","end_time":"2024-01-05 23:59:59")"));
    ASSERT_EQ(IntOf(reply.get(), "count"), 3);
    EXPECT_EQ(TextOf(reply.get(), "name[0]"), "20240104_235000_1200_1_n.avi");
    EXPECT_EQ(TextOf(reply.get(), "name[2]"), "20240105_120000_60_0_n.avi");

    // The recording of 10:00 lasts 600 seconds and ends at 10:10, before this range begins, so
    // only the one of 12:00 remains.
    reply = Reply(Request("get_record_file_list", 116,
                          R"("start_time":"2024-01-05 11:00:00","end_time":"2024-01-05 12:30:00")"));
    EXPECT_EQ(IntOf(reply.get(), "count"), 1);
    EXPECT_EQ(Result(Request("get_record_file_list", 116, R"("start_time":" 00:00:00","end_time":"x")")),
              kResultFailed);

    reply = Reply(Request("get_sd", 109));
    EXPECT_EQ(IntOf(reply.get(), "status"), 1);
    EXPECT_EQ(IntOf(reply.get(), "total_size"), 30436);
    // The files add up to a little over 2 MiB, and the free size is 2 below the total: sizes are
    // counted in whole MiB and the rest is dropped.
    EXPECT_EQ(IntOf(reply.get(), "free_size"), 30434);

    ASSERT_EQ(Result(Request("set_sd", 110, R"("format":1)")), kResultOk);
    EXPECT_EQ(IntOf(Reply(Request("get_record_date", 115)).get(), "count"), 0);
    // Formatting removes the recordings, so the free size equals the total again.
    EXPECT_EQ(IntOf(Reply(Request("get_sd", 109)).get(), "free_size"), 30436);
}

TEST_F(CamsimCardCommands, ACardReportsItsConfiguredStatusUntilFormatted) {
    // Set after construction, so the handler must look at the configuration when the request
    // arrives.
    config_.sd_status = 2;  // not formatted
    EXPECT_EQ(IntOf(Reply(Request("get_sd", 109)).get(), "status"), 2);
    ASSERT_EQ(Result(Request("set_sd", 110, R"("format":1)")), kResultOk);
    // The test leaves sd_status at 2, yet the reply now says 1: a format overrides the configured
    // status.
    EXPECT_EQ(IntOf(Reply(Request("get_sd", 109)).get(), "status"), 1);
}

TEST_F(CamsimCardCommands, PlaybackAndDownloadRequests) {
    auto playback = std::get<effect::StartPlayback>(
        Run(Request("get_record_stream", 117, R"("start_time":"2024-01-05 10:05:00")")).effect);
    // Of the four recordings, the one from the evening of the 4th is over before the requested
    // time and is left out.
    ASSERT_EQ(playback.recordings.size(), 3u);  // this one and those after it
    EXPECT_EQ(playback.recordings[0].name, "20240105_100000_600_0_n.avi");
    // 10:05:00 lies five minutes into the recording that starts at 10:00:00, which makes 300000
    // ms.
    EXPECT_EQ(playback.offset_ms, 300000);
    EXPECT_EQ(playback.day_start, ToSeconds({2024, 1, 5}));
    // No recording runs at this time or starts after it, so there is nothing to play.
    EXPECT_EQ(Result(Request("get_record_stream", 117, R"("start_time":"2024-01-08 00:00:00")")),
              kResultFailed);
    EXPECT_TRUE(
        std::holds_alternative<effect::TogglePlayback>(Run(Request("set_record_stream_pause", 119)).effect));
    EXPECT_TRUE(
        std::holds_alternative<effect::StopPlayback>(Run(Request("set_record_stream_stop", 120)).effect));

    const std::string name = "20240105_120000_60_0_n.avi";
    auto outcome = Run(Request("download_file_request", 206,
                               R"("filename":")" + name + R"(","offset":40,"year":2024,"month":1,"date":5)"));
    // The reply gives the bytes still to come and not the size of the file: 100 bytes less the
    // offset of 40 leaves 60.
    EXPECT_EQ(IntOf(ParseJson(outcome.reply).get(), "filesize"), 60);
    const auto download = std::get<effect::SendDownload>(outcome.effect);
    EXPECT_EQ(download.offset, 40u);
    EXPECT_EQ(download.size, 60u);
    EXPECT_EQ(download.path, sd_.PathOf(name));
    // Offset 101 lies beyond the 100 bytes of the file, notes.txt is on the card but is no
    // recording, and the last name carries a path. The entries are wrapped in std::string because
    // all elements of the list must have one type for it to be deduced.
    for (const std::string& bad :
         {R"("filename":")" + name + R"(","offset":101)", std::string(R"("filename":"notes.txt","offset":0)"),
          std::string(R"("filename":"../20240105_120000_60_0_n.avi","offset":0)")}) {
        EXPECT_EQ(Result(Request("download_file_request", 206, bad)), kResultFailed) << bad;
    }
}

// A card with a name prefix lists and serves every recording under the prefixed name only.
TEST(CamsimCardPrefix, RecordingsAreListedAndServedUnderThePrefixedName) {
    const std::filesystem::path folder = testing::FreshTestFolder("camsim-card-prefix");
    const std::string name = "20240105_120000_60_0_n.avi";
    std::ofstream(folder / name) << "r";
    // One folder serves all three cards, because the prefix exists only in the names and not on
    // disk.
    for (const std::string prefix : {"../../", "..\\..\\", "x"}) {
        const SdCard card(folder.string(), prefix);
        const auto recordings = card.List();
        ASSERT_EQ(recordings.size(), 1u) << prefix;
        EXPECT_EQ(recordings[0].name, prefix + name);
        // The prefix is taken off before the path is formed, so even "../../" leads to the file
        // inside the card's folder.
        EXPECT_EQ(card.PathOf(prefix + name), (folder / name).string());
        EXPECT_EQ(card.PathOf(name), "") << "the bare name is not the card's";
    }
}

}  // namespace
}  // namespace camsim
