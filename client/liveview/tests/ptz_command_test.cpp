// The "ptz_control" command text (keys, order, which codes carry speed and preset, fields that do
// not fit), the numbers typed into the panels' edits, and what a reply says.
#include "ptz_command.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using liveview::BuildPtzCommand;
using liveview::ParseDecimalText;
using liveview::PtzReply;
using liveview::ReadPtzReply;

// The whole text is compared, so the order of the keys counts too. UINT_MAX must come out as
// 4294967295: a signed conversion would print -1.
TEST(PtzCommand, KeysInOrderWithSpeedAndPresetByCode) {
    const std::string head = R"({"pro":"ptz_control","cmd":137,"user":"admin","pwd":"pw",)";
    struct Case {
        int code;
        std::string tail;
    };
    // Codes 172 and 173 carry only the preset, 174 carries speed and preset, and the stop (175)
    // carries a speed like the moves.
    const Case cases[] = {
        {160, R"("ptz_cmd":160,"speed":31})"},
        {171, R"("ptz_cmd":171,"speed":31})"},
        {172, R"("ptz_cmd":172,"preset_num":4294967295})"},
        {173, R"("ptz_cmd":173,"preset_num":4294967295})"},
        {174, R"("ptz_cmd":174,"speed":31,"preset_num":4294967295})"},
        {175, R"("ptz_cmd":175,"speed":31})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildPtzCommand(L"admin", L"pw", c.code, 31, UINT_MAX), head + c.tail) << c.code;
}

// An overlong login field is dropped whole, never cut: 32 characters are too many for the user,
// while a password of 63 still goes out in full.
TEST(PtzCommand, LoginThatDoesNotFitItsFieldIsSentEmpty) {
    EXPECT_EQ(BuildPtzCommand(std::wstring(32, L'u').c_str(), std::wstring(63, L'p').c_str(), 175, 1, 1),
              R"({"pro":"ptz_control","cmd":137,"user":"","pwd":")" + std::string(63, 'p') +
                  R"(","ptz_cmd":175,"speed":1})");
    // One character more, 64, empties the password. The user beside it stays, as each field is
    // judged by itself.
    EXPECT_EQ(BuildPtzCommand(L"admin", std::wstring(64, L'p').c_str(), 175, 1, 1),
              R"({"pro":"ptz_control","cmd":137,"user":"admin","pwd":"","ptz_cmd":175,"speed":1})");
}

TEST(PtzCommand, TypedNumbers) {
    struct Case {
        const wchar_t* text;
        std::optional<long long> number;
    };
    // The whole text has to be the number: a leading blank or a trailing letter spoils it, while
    // leading zeros are fine. The last three rows sit at the edge of long long, where one above
    // LLONG_MAX gives no number instead of wrapping or stopping at the limit.
    const Case cases[] = {{L"", std::nullopt},
                          {L"-", std::nullopt},
                          {L"0", 0},
                          {L"007", 7},
                          {L"-5", -5},
                          {L"12a", std::nullopt},
                          {L" 3", std::nullopt},
                          {L"9223372036854775807", LLONG_MAX},
                          {L"9223372036854775808", std::nullopt},
                          {L"99999999999999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ParseDecimalText(c.text), c.number) << std::wstring(c.text).size();
    EXPECT_EQ(ParseDecimalText(nullptr), std::nullopt);
}

TEST(PtzCommand, WhatARepliesSays) {
    struct Case {
        bool exchanged;
        std::string reply;
        PtzReply outcome;
        int result;
    };
    // In the first row the exchange failed, so even a good reply text in the buffer is not read.
    // JSON without a "result" counts as a refusal with -1, and a missing closing brace makes the
    // text no JSON at all.
    const Case cases[] = {{false, R"({"result":0})", PtzReply::kFailed, 99},
                          {true, R"({"pro":"ptz_control","cmd":137,"result":0})", PtzReply::kDone, 0},
                          {true, R"({"result":1})", PtzReply::kRefused, 1},
                          {true, R"({"cmd":137})", PtzReply::kRefused, -1},
                          {true, "\xC3\x28garbage", PtzReply::kNotJson, 99},
                          {true, "", PtzReply::kNotJson, 99},
                          {true, R"({"result":0)", PtzReply::kNotJson, 99}};
    for (const Case& c : cases) {
        // 99 is in none of the replies, so finding it afterwards shows that the result was left
        // untouched.
        int result = 99;
        EXPECT_EQ(ReadPtzReply(c.exchanged, c.reply.data(), c.reply.size(), &result), c.outcome) << c.reply;
        EXPECT_EQ(result, c.result) << c.reply;
    }
}

}  // namespace
