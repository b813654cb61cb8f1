// The reader of LAN-discovery replies and the record a search result becomes: what a camera on
// the LAN may send, well-formed or not.
#include "search_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case gives a whole reply and the fields expected from it; a field the reply lacks reads as
// an empty string, a port as 0. In "one quote is kept" the lone quote before AA stays in the
// value, while x"y"z yields only y, the text between its pair of quotes.
TEST(SearchReply, ReadsEveryKeyWithTheQuoteAndLineRules) {
    const struct {
        const char* name;
        std::string reply;
        std::string mac, p2pId, ip;
        // Leading blanks and a plus sign are accepted, so " +80" gives 80. Words, negative
        // numbers, 65536 and numbers too long for 32 bits all give 0.
        int32_t videoPort, webPort;
    } cases[] = {
        {"quoted MAC", "MacAddress=\"00:11:22:33:44:55\"\nP2PID=ABC\n", "00:11:22:33:44:55", "ABC", "", 0, 0},
        {"last line without a line feed", "P2PID=ABC\nIPAddress=10.0.0.2", "", "ABC", "", 0, 0},
        {"one quote is kept", "MacAddress=\"AA\nP2PID=x\"y\"z\n", "\"AA", "y", "", 0, 0},
        {"the first occurrence counts", "P2PID=one\nP2PID=two\n", "", "one", "", 0, 0},
        {"empty values", "MacAddress=\nP2PID=\"\"\n", "", "", "", 0, 0},
        {"ports", "VideoPort=8554\nWEBPort= +80\n", "", "", "", 8554, 80},
        {"ports that are no port", "VideoPort=http\nWEBPort=-80\n", "", "", "", 0, 0},
        {"a port beyond 32 bits", "VideoPort=99999999999999\nWEBPort=65536\n", "", "", "", 0, 0},
        {"lines without '='", "MacAddress\nP2PID ABC\nIPAddress=1.2.3.4\n", "", "", "1.2.3.4", 0, 0},
        {"keys inside values", "P2PID=IPAddress=9\nIPAddress=1.1.1.1\n", "", "IPAddress=9", "9", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchResultEntry entry = ParseSearchReply(c.reply.c_str());
        EXPECT_EQ(entry.macAddress, c.mac);
        EXPECT_EQ(entry.p2pId, c.p2pId);
        EXPECT_EQ(entry.ipAddress, c.ip);
        EXPECT_EQ(entry.videoPort, c.videoPort);
        EXPECT_EQ(entry.webPort, c.webPort);
        // A freshly parsed entry starts with the mark at 0, whatever the reply held.
        EXPECT_EQ(entry.stale, 0);
    }
}

// The parser itself sets no length limit and converts no bytes; sizes are enforced only when
// SearchedRecordOf builds the record. The bytes here are not valid UTF-8 and must still come back
// unchanged.
TEST(SearchReply, KeepsLongAndForeignBytesWhole) {
    const std::string longLine(4096, 'x');
    const std::string bytes = "\xff\xfe\xc3(\x80";
    const SearchResultEntry entry =
        ParseSearchReply(("SerialNumber=" + longLine + "\nDeviceType=" + bytes + "\n").c_str());
    EXPECT_EQ(entry.serialNumber, longLine);
    EXPECT_EQ(entry.deviceType, bytes);
    // A null reply is accepted and reads like an empty one.
    EXPECT_EQ(ParseSearchReply(nullptr).p2pId, "");
    EXPECT_EQ(ParseSearchReply("").macAddress, "");
}

// One id fills both name and uid, but the two fields have different room, so a long id can survive
// in one and be dropped from the other.
TEST(SearchReply, TheRecordNamesTheCameraByItsIdAndLeavesWhatDoesNotFitEmpty) {
    SearchResultEntry entry;
    entry.p2pId = "CAMS-000001-SIMUL";
    entry.userName = "admin";
    entry.password = "pw";
    entry.videoPort = 554;
    entry.webPort = 80;
    SearchedDeviceRecord record = SearchedRecordOf(entry);
    EXPECT_STREQ(record.name, "CAMS-000001-SIMUL");
    EXPECT_STREQ(record.uid, "CAMS-000001-SIMUL");
    EXPECT_STREQ(record.user, "admin");
    EXPECT_STREQ(record.password, "pw");
    EXPECT_EQ(record.videoPort, 554u);
    EXPECT_EQ(record.webPort, 80u);
    EXPECT_EQ(record.deviceType, 3);
    EXPECT_EQ(record.webConnectMode, 0);
    EXPECT_EQ(record.addressInName, 0);
    EXPECT_EQ(record.address, 0u);

    const struct {
        const char* name;
        size_t length;
        // The member pointer lets one loop lengthen a different field in each case.
        std::string SearchResultEntry::*field;
        bool kept;
    } cases[] = {
        {"user of 31", 31, &SearchResultEntry::userName, true},
        {"user of 32", 32, &SearchResultEntry::userName, false},
        {"password of 63", 63, &SearchResultEntry::password, true},
        {"password of 64", 64, &SearchResultEntry::password, false},
        {"id of 127", 127, &SearchResultEntry::p2pId, true},
        {"id of 128", 128, &SearchResultEntry::p2pId, false},
        {"id of 254", 254, &SearchResultEntry::p2pId, false},
        {"id of 255", 255, &SearchResultEntry::p2pId, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a copy of the valid entry, so only the field under test changes.
        SearchResultEntry sized = entry;
        sized.*c.field = std::string(c.length, 'a');
        record = SearchedRecordOf(sized);
        const char* field = c.field == &SearchResultEntry::userName   ? record.user
                            : c.field == &SearchResultEntry::password ? record.password
                                                                      : record.name;
        EXPECT_EQ(std::string(field), c.kept ? sized.*c.field : "");
        // An id of 127 fits both fields; 128 and 254 leave name empty but keep uid; 255 empties
        // both. Nothing is ever cut short to fit.
        if (c.field == &SearchResultEntry::p2pId) {
            EXPECT_EQ(std::string(record.uid), c.length < 255 ? sized.p2pId : "")
                << "the host field holds 254";
        }
    }
}

}  // namespace
