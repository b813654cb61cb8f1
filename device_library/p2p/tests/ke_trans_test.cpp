/*
 * Checks how commands, replies, media frames, talk frames and raw data are laid out on a session's
 * channels. Each test first queues bytes, time-outs or errors on a fake transport, then calls the
 * function and compares its result with what was written or read. Expected messages are mostly
 * built with Frame(), while one test spells the header out byte by byte so that the layout does
 * not rest on that helper alone. The last test differs: it sends a command while a child process
 * is exiting.
 */
#include "ke_trans.h"

#include "fake_transport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

using namespace pallox;
using pallox::testing::FakeTransport;
using pallox::testing::Frame;

namespace {

constexpr int kSession = 7;

class KeTransTest : public ::testing::Test {
protected:
    // The reply timeout is shared by the whole process. A test that raises it would otherwise
    // change the waits that SilentDeviceEndsTheReplyWaitAfterTheReplyTimeout counts.
    ~KeTransTest() override { SetCommandReplyTimeoutMs(15000); }
    FakeTransport net_;
};

TEST_F(KeTransTest, CommandGoesOutAsOneFrameWithLittleEndianHeader) {
    // The result is the payload length, 20, without the 12 header bytes.
    ASSERT_EQ(SendCommand(kSession, kCodeKeepAlive, R"({"pro":"check_user"})"), 20);
    EXPECT_EQ(net_.Written(kSession, 0), Frame(0x80A1, R"({"pro":"check_user"})"));
    // Header and payload go out in a single write, not one after the other.
    EXPECT_EQ(net_.writeCalls, 1);
    // 20 is 0x14 in the first four bytes, and the code 0x80A1 follows as A1 80. The explicit 12 is
    // needed because the literal contains zero bytes.
    EXPECT_EQ(net_.Written(kSession, 0).substr(0, 12), std::string("\x14\0\0\0\xA1\x80\0\0\0\0\0\0", 12));
}

TEST_F(KeTransTest, EmptyCommandSendsTheHeaderOnly) {
    EXPECT_EQ(SendCommand(kSession, kCodeCommand, ""), 0);
    EXPECT_EQ(net_.Written(kSession, 0), Frame(0x80A0, ""));
}

TEST_F(KeTransTest, BacklogAboveLimitHoldsTheWholeCommandBack) {
    // The limit itself still lets a command through; only one byte more holds it back, and then
    // not even the header may be written.
    net_.SetBacklog(kSession, 0, kWriteBacklogLimit + 1);
    EXPECT_EQ(SendCommand(kSession, kCodeCommand, "{}"), kErrChannelBusy);
    EXPECT_EQ(net_.Written(kSession, 0), "");
    net_.SetBacklog(kSession, 0, kWriteBacklogLimit);
    EXPECT_EQ(SendCommand(kSession, kCodeCommand, "{}"), 2);
    EXPECT_EQ(net_.Written(kSession, 0), Frame(0x80A0, "{}"));
}

TEST_F(KeTransTest, ReplyOfExactlyTheBufferSizeFillsItWithoutTerminator) {
    net_.Feed(kSession, 0, Frame(0x1234, "abcdefgh"));
    // The ninth byte is a guard: it must still be '#' after eight bytes were read. A caller who
    // wants a C string has to keep one byte back and end the text itself.
    char buffer[9];
    std::memset(buffer, '#', sizeof buffer);
    uint32_t code = 0;
    EXPECT_EQ(ReadCommandReply(kSession, &code, buffer, 8), 8);
    EXPECT_EQ(std::string(buffer, 9), "abcdefgh#");
    EXPECT_EQ(code, 0x1234u);
}

TEST_F(KeTransTest, OversizedReplyIsDroppedAndTheNextReplyStillReads) {
    net_.Feed(kSession, 0, Frame(1, "abcdefghi"));
    net_.Feed(kSession, 0, Frame(2, "ok"));
    char buffer[8] = {};
    uint32_t code = 0;
    // The nine bytes do not fit into eight, yet they must be taken off the channel, or the next
    // read would start in the middle of this reply.
    EXPECT_EQ(ReadCommandReply(kSession, &code, buffer, 8), kErrFrameTooLarge);
    EXPECT_EQ(ReadCommandReply(kSession, &code, buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "ok");
    EXPECT_EQ(code, 2u);
}

TEST_F(KeTransTest, ZeroLengthReplyLeavesTheBufferUntouched) {
    net_.Feed(kSession, 0, Frame(5, ""));
    char buffer[4] = {'x', 'y', 'z', 'w'};
    uint32_t code = 0;
    EXPECT_EQ(ReadCommandReply(kSession, &code, buffer, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), "xyzw");
    EXPECT_EQ(code, 5u);
}

TEST_F(KeTransTest, ReplyArrivingInPiecesAfterTimeOutsWithinTheWaitIsAccepted) {
    // Raised because three time-outs come before the reply is whole, and the usual 15000 is used
    // up after two, 10000 and 5000.
    SetCommandReplyTimeoutMs(40000);
    std::string frame = Frame(0, R"({"result":0})");
    net_.FeedResult(kSession, 0, kPpcsTimeout);
    // The 24-byte message is cut after 5 bytes, inside the header, and after 15, three bytes into
    // the JSON, so both parts have to be put together across time-outs.
    net_.Feed(kSession, 0, frame.substr(0, 5));
    net_.FeedResult(kSession, 0, kPpcsTimeout);
    net_.Feed(kSession, 0, frame.substr(5, 10));
    net_.FeedResult(kSession, 0, kPpcsTimeout);
    net_.Feed(kSession, 0, frame.substr(15));
    char buffer[64] = {};
    EXPECT_EQ(ReadCommandReply(kSession, nullptr, buffer, 63), 12);
    EXPECT_STREQ(buffer, R"({"result":0})");
    EXPECT_EQ(net_.TimedOutReads().size(), 3u);
}

TEST_F(KeTransTest, SilentDeviceEndsTheReplyWaitAfterTheReplyTimeout) {
    char buffer[16];
    EXPECT_EQ(ReadCommandReply(kSession, nullptr, buffer, 16), kPpcsTimeout);
    std::vector<unsigned> waits = net_.TimedOutReads();
    EXPECT_EQ(std::accumulate(waits.begin(), waits.end(), 0u), CommandReplyTimeoutMs());
    // The wait is split into reads of at most 10000, and the last one gets only what is left of
    // the 15000.
    EXPECT_EQ(waits, (std::vector<unsigned>{10000, 5000}));
}

TEST_F(KeTransTest, SessionErrorEndsTheReply) {
    net_.Feed(kSession, 0, std::string("\x05\0\0", 3));
    // The error is passed on as it is, although part of a header has already been read.
    net_.FeedResult(kSession, 0, -12);
    char buffer[16];
    EXPECT_EQ(ReadCommandReply(kSession, nullptr, buffer, 16), -12);
}

TEST_F(KeTransTest, MediaFrameSplitsFrameInfoFromData) {
    std::string info(16, '\x01');
    // The declared length is 20: 16 bytes of frame info and 4 of data. Only the 4 are returned,
    // and the info goes to its own buffer.
    net_.Feed(kSession, 1, Frame(0x22, info + "DATA"));
    char data[8];
    uint8_t frameInfo[16];
    uint32_t code = 0;
    EXPECT_EQ(ReadMediaFrame(kSession, 1, &code, data, 8, frameInfo), 4);
    EXPECT_EQ(std::string(data, 4), "DATA");
    EXPECT_EQ(code, 0x22u);
    EXPECT_EQ(frameInfo[15], 1);
}

TEST_F(KeTransTest, MediaFramesThatDoNotFitAreDroppedWithoutLosingStep) {
    std::string info(16, '\0');
    // Nine data bytes are one too many for the buffer, and the next message, with 5 bytes, is too
    // short to hold the frame info. Both give the same error and are skipped by their declared
    // length, so the third reads normally.
    net_.Feed(kSession, 4, Frame(1, info + "123456789"));
    net_.Feed(kSession, 4, Frame(3, "short"));
    net_.Feed(kSession, 4, Frame(1, info + "ok"));
    char data[8];
    uint8_t frameInfo[16];
    EXPECT_EQ(ReadMediaFrame(kSession, 4, nullptr, data, 8, frameInfo), kErrFrameTooLarge);
    EXPECT_EQ(ReadMediaFrame(kSession, 4, nullptr, data, 8, frameInfo), kErrFrameTooLarge);
    EXPECT_EQ(ReadMediaFrame(kSession, 4, nullptr, data, 8, frameInfo), 2);
    EXPECT_EQ(std::string(data, 2), "ok");
}

// Bytes that are no message boundary: a length no frame can have (a camera sending garbage), or a
// stall inside a message. Reading on cannot get back in step, so the read ends at once and says so.
TEST_F(KeTransTest, MediaChannelOutOfStepIsReportedWithoutReadingOn) {
    const std::string info(16, '\0');
    auto header = [](uint32_t length) {
        std::string bytes(12, '\0');
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(length >> (8 * i));
        return bytes;
    };
    // A time-out is harmless only before a message has begun. After the first byte of a header it
    // means that the place in the stream is lost.
    struct Case {
        const char* name;
        std::vector<std::string> feed;  // "" stands for a time-out
        int result;
    } cases[] = {
        {"garbage length", {std::string(12, '\xCA') + "more garbage"}, kErrLostSync},
        {"one byte beyond the largest frame", {header(kMaxMediaFrameLength + 17) + info}, kErrLostSync},
        {"stall inside the header", {header(20).substr(0, 5), ""}, kErrLostSync},
        {"stall inside the frame info", {header(20) + info.substr(0, 3), ""}, kErrLostSync},
        {"stall inside the data", {header(20) + info + "ab", ""}, kErrLostSync},
        {"stall before a message", {""}, kPpcsTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTransport scripted;
        for (const std::string& step : c.feed) {
            if (step.empty())
                scripted.FeedResult(kSession, 1, kPpcsTimeout);
            else
                scripted.Feed(kSession, 1, step);
        }
        // Waits behind each script, so a read that carried on after a stall would find bytes to
        // take.
        scripted.Feed(kSession, 1, "NEXT");
        char data[8];
        uint8_t frameInfo[16];
        const int calls = scripted.CallCount();
        EXPECT_EQ(ReadMediaFrame(kSession, 1, nullptr, data, 8, frameInfo), c.result);
        EXPECT_LE(scripted.CallCount() - calls, 4);  // no draining of what was declared
    }
}

TEST_F(KeTransTest, MediaReadEndsAtTheFirstTimeOut) {
    char data[8];
    uint8_t frameInfo[16];
    EXPECT_EQ(ReadMediaFrame(kSession, 1, nullptr, data, 8, frameInfo), kPpcsTimeout);
    // Unlike a command reply, a media read does not wait again until a total is used up.
    EXPECT_EQ(net_.TimedOutReads().size(), 1u);
}

TEST_F(KeTransTest, TalkFrameCarriesTagThreeAndTheFrameInfo) {
    uint8_t info[16] = {9};
    // The result counts the 3 sound bytes only, though 19 bytes of payload go out with the frame
    // info.
    EXPECT_EQ(SendTalkFrame(kSession, "pcm", 3, info), 3);
    EXPECT_EQ(net_.Written(kSession, 3), Frame(1, std::string(reinterpret_cast<char*>(info), 16) + "pcm", 3));
}

TEST_F(KeTransTest, WriteChannelRespectsTheBacklog) {
    net_.SetBacklog(kSession, 6, kWriteBacklogLimit + 1);
    // A full backlog gives 0 here, not an error as for a command, and the bytes go out without any
    // header.
    EXPECT_EQ(WriteChannel(kSession, 6, "abc", 3), 0);
    net_.SetBacklog(kSession, 6, 0);
    EXPECT_EQ(WriteChannel(kSession, 6, "abc", 3), 3);
    EXPECT_EQ(net_.Written(kSession, 6), "abc");
}

}  // namespace

// A task for the end of the process, run after the program's static objects (the library's parts
// linked into it among them) have been destroyed, as a thread still in a transfer while the
// program exits finds them.
void (*gAtExitTask)() = nullptr;
// The task is a plain pointer because an object with a destructor would itself be gone by now. It
// stays null in ordinary runs, so nothing happens then.
__attribute__((destructor)) void RunAtExitTask() {
    if (gAtExitTask) gAtExitTask();
}

// A program ended while a transfer runs (by a signal, or by returning from main) destroys its
// static objects under the transfer's thread: the transport must still be there.
TEST(KeTransExitTest, TransferWhileTheProcessExitsFindsTheTransport) {
    // The body runs in a child process, so the task is set there and not in the test program. Exit
    // code 2 would mean that the task never ran, 1 that the send succeeded; a crash ends in a
    // signal and fails as well.
    EXPECT_EXIT(
        {
            gAtExitTask = [] {
                // A session that does not exist: the call reaches the transport and fails.
                std::_Exit(SendCommand(-1, kCodeKeepAlive, "{}") < 0 ? 0 : 1);
            };
            std::exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}
