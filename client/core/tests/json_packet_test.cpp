/*
 * Pins down how the JSON wrapper reads replies and builds requests. Reading goes through Parse,
 * which fills root, and GetInt, which answers -1 where no number can be had; building sets root by
 * hand, adds numbers and prints into text. One wrapper holds one document, so Parse on a filled
 * one fails and keeps what is there.
 */
#include "core/json_packet.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(JsonPacketTest, GetIntGivesMinusOneForAnythingButANumber) {
    const std::string reply =
        R"({"result":0,"code":-5,"text":"5","real":3.7,"object":{"result":1},"none":null,"yes":true,"big":1e12})";
    CJsonPacket packet;
    ASSERT_TRUE(packet.Parse(reply.c_str(), reply.size()));
    const std::pair<const char*, int> cases[] = {
        {"result", 0}, {"code", -5}, {"text", -1},     {"real", 3},     {"object", -1},
        {"none", -1},  {"yes", -1},  {"big", INT_MAX}, {"missing", -1}, {nullptr, -1},
    };
    // Fractions are cut, so 3.7 reads as 3, and 1e12 stops at INT_MAX instead of wrapping.
    for (const auto& [name, value] : cases) EXPECT_EQ(packet.GetInt(name), value) << (name ? name : "null");
    EXPECT_EQ(CJsonPacket().GetInt("result"), -1) << "no root";
}

TEST(JsonPacketTest, ParseReadsOnlyTheGivenBytes) {
    // A reply buffer filled to its end, without a terminator.
    const std::string text = R"({"result":7})";
    std::vector<char> buffer(text.begin(), text.end());
    CJsonPacket packet;
    ASSERT_TRUE(packet.Parse(buffer.data(), buffer.size()));
    EXPECT_EQ(packet.GetInt("result"), 7);

    CJsonPacket cut;
    // One byte less drops the closing brace, so the parse fails and root stays null.
    EXPECT_FALSE(cut.Parse(buffer.data(), buffer.size() - 1));
    EXPECT_EQ(cut.root, nullptr);
}

TEST(JsonPacketTest, ParseFillsAnEmptyWrapperOnly) {
    CJsonPacket packet;
    EXPECT_FALSE(packet.Parse("not json", 8));
    EXPECT_EQ(packet.root, nullptr);
    EXPECT_FALSE(packet.Parse(nullptr, 0));
    // The failed attempts above left root null, so this parse is accepted.
    ASSERT_TRUE(packet.Parse(R"({"result":1})", 12));
    EXPECT_FALSE(packet.Parse(R"({"result":2})", 12));
    EXPECT_EQ(packet.GetInt("result"), 1);
}

TEST(JsonPacketTest, ARequestIsBuiltOnTheRootAndClearedWithItsText) {
    CJsonPacket request;
    request.AddNumber("cmd", 137);  // no root yet: nothing
    request.root = cJSON_CreateObject();
    cJSON_AddStringToObject(request.root, "pro", "ptz_control");
    request.AddNumber("cmd", 137);
    request.AddNumber("speed", -3);
    request.text = cJSON_PrintUnformatted(request.root);
    EXPECT_STREQ(request.text, R"({"pro":"ptz_control","cmd":137,"speed":-3})");
    request.Clear();
    EXPECT_EQ(request.root, nullptr);
    EXPECT_EQ(request.text, nullptr);
}

}  // namespace
