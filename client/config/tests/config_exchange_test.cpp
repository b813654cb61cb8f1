// The command exchange: the request envelope, the camera a device's commands go to, and the
// reading of replies within the bytes received.
#include "config_exchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "codepage.h"
#include "core/device_kinds.h"

namespace {

// Print is compared as one whole string, so the test pins the member order, the absence of spaces
// and the unescaped UTF-8 text. An empty login still sends "user" and "pwd", as empty strings.
TEST(ConfigRequest, TheEnvelopeComesFirstThenTheMembersInTheirOrderUnformatted) {
    ConfigTarget target;
    target.user = "admin";
    target.password = "pa ss";
    ConfigRequest request("set_alarm", 108, target);
    // Each call appends a member after the envelope and returns the request, which is what allows
    // the chain. -1 goes out as a plain number.
    request.Number("enable", 1).Text("name", "摄像机").Number("level", -1);
    EXPECT_EQ(
        request.Print(),
        R"({"pro":"set_alarm","cmd":108,"user":"admin","pwd":"pa ss","enable":1,"name":"摄像机","level":-1})");
    EXPECT_EQ(ConfigRequest("get_user", 103, ConfigTarget()).Print(),
              R"({"pro":"get_user","cmd":103,"user":"","pwd":""})");
}

TEST(ConfigTarget, ACameraIsItsOwnTargetAChannelsIsItsCameraAndLongLoginsGoEmpty) {
    CTUTKCamera camera;
    camera.SetID(40);
    camera.SetHost(L"PXAB-000123-CDEF");
    // 31 bytes of user and 63 of password are the longest that still pass; the same fields with
    // one byte more are tried at the end of the test.
    camera.SetUser(std::wstring(31, L'u').c_str());
    camera.SetPassword(std::wstring(63, L'p').c_str());
    CChannel channel;
    channel.SetID(41);
    ASSERT_TRUE(channel.SetParent(&camera));
    CChannel orphan;
    orphan.SetID(42);

    const struct {
        const char* name;
        const CIDevice* device;
        std::optional<int> id;
    } cases[] = {{"camera", &camera, 40},
                 {"channel", &channel, 40},
                 {"channel without camera", &orphan, {}},
                 {"no device", nullptr, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ConfigTarget> target = ResolveConfigTarget(c.device);
        ASSERT_EQ(target.has_value(), c.id.has_value());
        if (!target) continue;
        EXPECT_EQ(target->deviceId, *c.id);
        EXPECT_EQ(target->uid, "PXAB-000123-CDEF");
        EXPECT_EQ(target->user, std::string(31, 'u'));
        EXPECT_EQ(target->password, std::string(63, 'p'));
    }
    // One byte over the limit empties the field instead of cutting it. The channel is asked here
    // although the camera was changed, so a login is read from the parent at each call.
    camera.SetUser(std::wstring(32, L'u').c_str());
    camera.SetPassword(std::wstring(64, L'p').c_str());
    EXPECT_EQ(ResolveConfigTarget(&channel)->user, "");
    EXPECT_EQ(ResolveConfigTarget(&channel)->password, "");
    // A character of several bytes counts by its bytes.
    EXPECT_EQ(FieldText(std::wstring(11, L'用').c_str(), 31), "");
    // Ten of these characters are 30 bytes in UTF-8 and fit into 31, while eleven are 33 and do
    // not.
    EXPECT_EQ(FieldText(std::wstring(10, L'用').c_str(), 31), px::ToUtf8(std::wstring(10, L'用')));
}

// The name "result" matches in any case and 0.0 counts as the integer 0. A string "0", a fraction,
// an array or a cut object all mean failure.
TEST(ConfigReply, SuccessIsAResultOfTheInteger0AndNothingElse) {
    const struct {
        const char* reply;
        bool succeeded;
    } cases[] = {
        {R"({"result":0})", true},
        {R"({"RESULT":0,"x":1})", true},
        {R"({"result":0.0})", true},
        {R"({"result":1})", false},
        {R"({"result":-1})", false},
        {R"({"result":"0"})", false},
        {R"({"result":0.5})", false},
        {R"({"other":0})", false},
        {R"([0])", false},
        {R"({"result":0)", false},
        {"not json", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(ConfigReply(c.reply, std::strlen(c.reply)).Succeeded(), c.succeeded);
    }
    // A reply built from nothing has no result, so a missing answer reads as a failure.
    EXPECT_FALSE(ConfigReply().Succeeded());
}

TEST(ConfigReply, IntegersAndTextsAreReadWithinTheirFields) {
    const std::string text =
        R"({"result":0,"Count":3,"half":0.5,"big":3000000000,"word":"7","name":"camsim-lab",)"
        R"("long":")" +
        std::string(128, 'x') + R"(","fits":")" + std::string(127, 'x') + R"(","bad":"@","cn":"中文"})";
    // A member whose bytes are not UTF-8 (a lone 0xFF) reads as empty.
    std::string withInvalid = text;
    // The marker is replaced after the text is built, which keeps the source literals valid UTF-8.
    // The first '@' is the one in "bad".
    withInvalid[withInvalid.find('@')] = '\xff';
    const ConfigReply reply(withInvalid.data(), withInvalid.size());
    EXPECT_EQ(reply.GetInt("count"), 3) << "names without case";
    EXPECT_EQ(reply.GetInt("half"), -1);
    // 3000000000 is above the int maximum of 2147483647. It reads as -1, just as an absent member
    // does, so callers cannot tell the two apart.
    EXPECT_EQ(reply.GetInt("big"), -1);
    EXPECT_EQ(reply.GetInt("word"), -1);
    EXPECT_EQ(reply.GetInt("absent"), -1);
    EXPECT_EQ(reply.GetText("NAME", 128), CString(L"camsim-lab"));
    EXPECT_EQ(reply.GetText("long", 128), CString()) << "128 characters need 129 with the terminator";
    EXPECT_EQ(reply.GetText("fits", 128), CString(std::wstring(127, L'x').c_str()));
    EXPECT_EQ(reply.GetText("bad", 128), CString());
    // The limit counts wide characters and the terminator: two characters need 3, though they take
    // six bytes in UTF-8.
    EXPECT_EQ(reply.GetText("cn", 3), CString(L"中文"));
    EXPECT_EQ(reply.GetText("cn", 2), CString());
    // A number or an absent member gives no value at all, while a string that does not fit gives
    // an empty one. Callers can therefore keep an old text in the first case and clear it in the
    // second.
    EXPECT_FALSE(reply.GetText("count", 128).has_value());
    EXPECT_FALSE(reply.GetText("absent", 128).has_value());
}

TEST(ConfigReply, AReplyFillingItsBufferIsParsedByItsLengthNeverBeyond) {
    // Exactly 4096 bytes, no terminator: the bytes after the buffer are never read (the heap
    // copy ends there, so AddressSanitizer sees any read past it).
    std::string body = R"({"result":0,"pad":")";
    // The opening is 19 bytes and the closing quote and brace are 2, so 4075 letters fill the
    // 4096.
    body += std::string(kConfigReplySize - body.size() - 2, 'p') + "\"}";
    ASSERT_EQ(body.size(), static_cast<size_t>(kConfigReplySize));
    // A std::string would keep a terminator behind its last byte and hide a read past the end;
    // this array has none.
    const std::unique_ptr<char[]> buffer(new char[kConfigReplySize]);
    std::memcpy(buffer.get(), body.data(), kConfigReplySize);
    EXPECT_TRUE(ConfigReply(buffer.get(), kConfigReplySize).Succeeded());
    // Cut one byte short it is no JSON.
    EXPECT_FALSE(ConfigReply(buffer.get(), kConfigReplySize - 1).Succeeded());
}

}  // namespace
