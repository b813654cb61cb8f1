// The memory card's record queries: the requests as the camera reads them, the replies as
// cameras send them (good, garbage, cut, out of range), and the exchange within the bytes
// the library may fill.
#include "common/record_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace record_queries;

// A login that is too long is sent as an empty text and not cut short, and a quote in it is
// escaped so that the JSON stays valid.
TEST(RecordQueryRequestTest, MembersInTheirOrderWithLoginsThatDoNotFitSentEmpty) {
    EXPECT_EQ(RecordDateRequest(L"admin", L"pa\"ss"),
              R"({"pro":"get_record_date","cmd":115,"user":"admin","pwd":"pa\"ss"})");
    EXPECT_EQ(RecordFileListRequest(L"admin", L"admin", 2024, 1, 5),
              R"({"pro":"get_record_file_list","cmd":116,"user":"admin","pwd":"admin",)"
              R"("start_time":"2024-01-05 00:00:00","end_time":"2024-01-05 23:59:59"})");
    // 31 bytes and a terminator fit the user's 32; 32 do not. Multi-byte text counts its bytes.
    const std::wstring user31(31, L'u'), user32(32, L'u'), password64(64, L'p');
    EXPECT_NE(RecordDateRequest(user31.c_str(), L"").find("\"user\":\"" + std::string(31, 'u') + "\""),
              std::string::npos);
    EXPECT_NE(RecordDateRequest(user32.c_str(), password64.c_str()).find(R"("user":"","pwd":"")"),
              std::string::npos);
    // U+6C34 takes 3 bytes in UTF-8, so 16 characters make 48 bytes and don't fit. The null
    // password is accepted as well.
    EXPECT_NE(RecordDateRequest(std::wstring(16, L'\x6C34').c_str(), nullptr).find(R"("user":"")"),
              std::string::npos);
    // Padding to a width counts the minus sign: -1 becomes "-001" as a four-digit year and "-1" as
    // a two-digit month or day.
    EXPECT_NE(RecordFileListRequest(L"", L"", -1, -1, -1).find(R"("start_time":"-001--1--1 00:00:00")"),
              std::string::npos)
        << "an unknown day goes as its -1 parts";
}

// Passes the length explicitly, as the parser works on a buffer and a size, not on a terminated
// string.
std::vector<RecordDate> Dates(const std::string& reply) {
    return ParseRecordDateReply(reply.data(), reply.size());
}
std::vector<CardRecording> Names(const std::string& reply) {
    return ParseRecordFileListReply(reply.data(), reply.size());
}

TEST(RecordDateReplyTest, OnlyCalendarDaysOfAnAcceptedReplyCount) {
    // The members are looked up by index, so their order in the JSON doesn't matter. Index 1 lacks
    // its zeros and index 2 is no real day; both are dropped without losing index 3.
    EXPECT_EQ(Dates(R"({"result":0,"count":4,"date[0]":"2024-01-05","date[2]":"2024-02-30",)"
                    R"("date[1]":"2024-1-5","date[3]":"2024-02-29"})"),
              (std::vector<RecordDate>{{2024, 1, 5}, {2024, 2, 29}}))
        << "missing members are skipped, partial and impossible dates too";
    struct Case {
        const char* reply;
        const char* why;
    };
    // Apart from the garbage and the array, the replies carry a date entry that is otherwise
    // plausible, so it is the stated defect that must empty the result.
    const Case refused[] = {
        {R"({"result":-1,"count":1,"date[0]":"2024-01-05"})", "an error result"},
        {R"({"count":1,"date[0]":"2024-01-05"})", "no result"},
        {R"({"result":0,"count":0,"date[0]":"2024-01-05"})", "count 0"},
        {R"({"result":0,"count":255,"date[0]":"2024-01-05"})", "count above 254"},
        {R"({"result":0,"count":1.5,"date[0]":"2024-01-05"})", "a count that is not whole"},
        {R"({"result":0,"count":"1","date[0]":"2024-01-05"})", "a count that is text"},
        {R"({"result":0,"count":1,"date[0]":"2024-01-05")", "cut JSON"},
        {"\x01\xFF garbage", "not JSON"},
        {R"(["result",0])", "not an object"},
        {R"({"result":0,"count":1,"date[0]":20240105})", "a date that is a number"},
    };
    for (const Case& c : refused) EXPECT_TRUE(Dates(c.reply).empty()) << c.why;
    // A null reply gives an empty list even with a length above 0.
    EXPECT_TRUE(ParseRecordDateReply(nullptr, 10).empty());
}

TEST(RecordDateReplyTest, TheReplyIsReadWithinItsLength) {
    const std::string reply = R"({"result":0,"count":1,"date[0]":"2024-01-05"})";
    // The brace is still in memory just past the given length, so a parser that read on to the
    // terminator would accept this reply.
    EXPECT_TRUE(ParseRecordDateReply(reply.data(), reply.size() - 1).empty()) << "the closing brace cut off";
    EXPECT_EQ(ParseRecordDateReply(reply.data(), reply.size()).size(), 1u);
}

TEST(CardRecordingNameTest, TheCardPatternWithCheckedFields) {
    struct Case {
        const char* name;
        bool parses;
        CardRecording recording;
    };
    // The fields are the day, the start, the length in seconds and one more number. 235000 becomes
    // 86400 - 600 = 85800 seconds after midnight, and a length must lie from 1 to 86400. The
    // pattern is matched whole and in lower case, so a suffix such as ".part" is refused.
    const Case cases[] = {
        {"20240105_235000_1200_1_n.avi", true, {20240105, 86400 - 600, 1200, 1}},
        {"20240106_000000_1_3_n.avi", true, {20240106, 0, 1, 3}},
        {"20240229_120000_86400_0_n.avi", true, {20240229, 43200, 86400, 0}},
        {"20230229_120000_60_0_n.avi", false, {}},  // no such day
        {"20240105_240000_60_0_n.avi", false, {}},  // no such hour
        {"20240105_126000_60_0_n.avi", false, {}},
        {"20240105_120000_0_0_n.avi", false, {}},  // no length
        {"20240105_120000_86401_0_n.avi", false, {}},
        {"20240105_120000_60_0_n.AVI", false, {}},
        {"20240105_120000_60_0_n.avi.part", false, {}},
        {"20240105_120000_60_0.avi", false, {}},
        {"2024015_120000_60_0_n.avi", false, {}},
        {"20240105_12000_60_0_n.avi", false, {}},
        {"20240105_120000_-60_0_n.avi", false, {}},
        {"20240105_120000__0_n.avi", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // The sevens show whether a refused name leaves the caller's recording untouched.
        CardRecording recording{7, 7, 7, 7};
        EXPECT_EQ(ParseCardRecordingName(c.name, recording), c.parses) << c.name;
        EXPECT_EQ(recording, (c.parses ? c.recording : CardRecording{7, 7, 7, 7})) << c.name;
    }
}

// Entries keep the reply's order and aren't sorted by day. A name off the pattern is skipped,
// which also keeps paths out of the result. 080000 gives 8 * 3600 = 28800.
TEST(RecordFileListReplyTest, NamesOfTheCardPatternInReplyOrder) {
    EXPECT_EQ(Names(R"({"result":0,"count":3,"name[0]":"20240106_080000_600_3_n.avi",)"
                    R"("name[1]":"../../etc/passwd","name[2]":"20240105_235000_1200_1_n.avi"})"),
              (std::vector<CardRecording>{{20240106, 28800, 600, 3}, {20240105, 85800, 1200, 1}}));
    for (const char* refused : {R"({"result":0,"count":0})",
                                R"({"result":0,"count":65535,"name[0]":"20240106_080000_600_3_n.avi"})",
                                R"({"result":1,"count":1,"name[0]":"20240106_080000_600_3_n.avi"})"})
        EXPECT_TRUE(Names(refused).empty()) << refused;
    // 65534 is the largest accepted count, so the last index is 65533. The entries missing before
    // it are passed over, and one recording remains.
    std::string many = R"({"result":0,"count":65534)";
    many += R"(,"name[65533]":"20240106_080000_600_3_n.avi"})";
    EXPECT_EQ(Names(many).size(), 1u) << "the last index of the largest count";
}

// A scripted NET_KEConfig: the request it got, the room it was given, and what it answers.
struct Exchange {
    // Send is handed over as a plain function pointer and can't carry an object, so it finds the
    // running exchange here. A test must set the pointer before a query and clear it afterwards.
    static Exchange*& Current() {
        static Exchange* current = nullptr;
        return current;
    }
    static bool Send(int deviceId, const char* request, char* reply, int replySize) {
        Exchange& self = *Current();
        self.deviceId = deviceId;
        self.request = request;
        self.room = replySize;
        // The loop includes index replySize on purpose: the query reports one byte less than its
        // buffer holds, and that last byte has to be zero as the terminator.
        for (int i = 0; i <= replySize; ++i)
            if (reply[i] != '\0') ADD_FAILURE() << "the buffer was not zeroed";
        if (!self.answers) return false;
        // Copies no more than the room given and adds no terminator, so the caller's zeroed last
        // byte has to end the text.
        std::memcpy(reply, self.reply.data(),
                    std::min<size_t>(self.reply.size(), static_cast<size_t>(replySize)));
        return true;
    }
    int deviceId = 0;
    std::string request;
    int room = 0;
    bool answers = true;
    std::string reply;
};

TEST(RecordQueryExchangeTest, TheLibraryMayFillAllButTheLastByteAndAFullBufferStillReads) {
    Exchange exchange;
    Exchange::Current() = &exchange;
    // Padding that fills the room the library was given, exactly: no terminator came with it.
    const std::string body = R"({"result":0,"count":1,"date[0]":"2024-01-05","pad":")";
    // The padding is the room, kRecordDateReplySize - 1, less the body and the 2 characters that
    // close the string and the object, so the reply fills the room exactly.
    exchange.reply = body + std::string(kRecordDateReplySize - 1 - body.size() - 2, 'x') + "\"}";
    ASSERT_EQ(exchange.reply.size(), static_cast<size_t>(kRecordDateReplySize - 1));
    EXPECT_EQ(QueryRecordDates(&Exchange::Send, 30, L"admin", L"pw"),
              (std::vector<RecordDate>{{2024, 1, 5}}));
    EXPECT_EQ(exchange.deviceId, 30);
    EXPECT_EQ(exchange.room, kRecordDateReplySize - 1);
    EXPECT_EQ(exchange.request, RecordDateRequest(L"admin", L"pw"));

    exchange.reply = R"({"result":0,"count":1,"name[0]":"20240105_235000_1200_1_n.avi"})";
    // The query is for 6 January, yet the recording of the 5th is kept: it starts at 23:50 and
    // lasts 1200 seconds, so it runs until 00:10 on the 6th.
    EXPECT_EQ(QueryRecordFileList(&Exchange::Send, 30, L"admin", L"pw", 2024, 1, 6).size(), 1u);
    EXPECT_EQ(exchange.room, kRecordFileListReplySize - 1);
    // From here on the exchange fails, and the valid reply still stored in it must not come
    // through.
    exchange.answers = false;
    EXPECT_TRUE(QueryRecordFileList(&Exchange::Send, 30, L"admin", L"pw", 2024, 1, 6).empty());
    // Without a send function the query gives an empty list and calls nothing.
    EXPECT_TRUE(QueryRecordDates(nullptr, 30, L"admin", L"pw").empty());
    // The exchange is a local object, so the shared pointer is cleared before it goes out of
    // scope.
    Exchange::Current() = nullptr;
}

}  // namespace
