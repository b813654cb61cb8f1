// A camera serving sessions over in-memory links, on virtual time: paced live media, talk
// frames kept, uploads and downloads that resume, playback of the card with pause, and
// each fault mode as a client sees it.
#include "camsim/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "camsim/camera.h"
#include "camsim/sdclip.h"
#include "support/decoder.h"
#include "support/memory_link.h"
#include "support/protocol_client.h"
#include "support/test_folder.h"

namespace camsim {
namespace {

using testing::IntOf;
using testing::ProtocolClient;
using testing::TextOf;

constexpr int64_t kStart = 5000;  // virtual clock at the start of each test
constexpr int kWait = 10000;      // bound of real-time waits, never reached when all is well

// A camera and its clients in one process, joined by memory links. A test may still change config_
// until its first call of SimulatedCamera or Connect, which builds the camera from it.
class CamsimSession : public ::testing::Test {
protected:
    CamsimSession() {
        config_.main_width = 160;
        config_.main_height = 96;
        config_.sub_width = 128;
        config_.sub_height = 72;
        config_.fps = 10;
        config_.audio = AudioCodec::kAlaw;
        // An emptied folder, so that clips or files of an earlier test do not show up on this
        // camera's card.
        config_.sd_folder = testing::FreshTestFolder("camsim-session");
    }

    // Builds the camera on first use and returns the same one from then on, so several sessions of
    // a test share its state: uploads, settings and faults.
    Camera& SimulatedCamera() {
        if (!camera_)
            camera_ = std::make_unique<Camera>(config_, media_, clock_, FaultSettings{}, 1704067200);
        return *camera_;
    }

    // A new session to the camera; the client's end.
    ProtocolClient& Connect() {
        // The device end moves into the camera and the client end stays here, where a test can
        // close it through links_.back() to break the connection.
        auto [device, client] = testing::MakeMemoryLinks();
        SimulatedCamera().Serve(std::move(device));
        links_.push_back(std::move(client));
        // The client refers to the link, not to the vector's slot. Both are held by unique_ptr, so
        // the references that tests keep stay valid when a later Connect makes the vectors grow.
        clients_.push_back(std::make_unique<ProtocolClient>(*links_.back()));
        return *clients_.back();
    }

    // -1000 stands for no reply at all, which keeps a lost session apart from a result the camera
    // sent.
    int Result(ProtocolClient& client, const std::string& request) {
        const auto reply = client.Command(request);
        return reply ? IntOf(reply.get(), "result") : -1000;
    }

    // Returns fewer messages than asked when one fails to arrive, so callers check the size before
    // they index.
    std::vector<testing::MediaMessage> ReadMedia(ProtocolClient& client, int channel, int count) {
        std::vector<testing::MediaMessage> messages;
        for (int i = 0; i < count; ++i) {
            auto message = client.ReadMedia(channel);
            if (!message) break;
            messages.push_back(std::move(*message));
        }
        return messages;
    }

    // Members are destroyed in reverse order: the clients before the links they use, then the
    // camera, and last the media and the clock that the camera was built with.
    VirtualClock clock_{kStart};
    MediaLibrary media_{{2, ""}};
    CameraConfig config_;
    std::unique_ptr<Camera> camera_;
    std::vector<std::unique_ptr<DeviceLink>> links_;
    std::vector<std::unique_ptr<ProtocolClient>> clients_;
};

TEST_F(CamsimSession, LiveStreamIsPacedOnTheClockUntilStopped) {
    ProtocolClient& client = Connect();
    ASSERT_EQ(Result(client, ProtocolClient::Request("stream", 111, R"("video":0,"audio":1)")), 0);
    // The stream must be waiting on the clock before time moves, so that its first frame is
    // stamped with kStart.
    ASSERT_TRUE(clock_.AwaitWaiters(1, kWait));
    // Frames are due at both ends of the second: 1000 / 100 + 1 = 11 pictures and 1000 / 20 + 1 =
    // 51 sound frames.
    clock_.Advance(1000);

    // The same encoded loop the camera plays, so frames can be compared byte for byte. Index 10 is
    // read below, so at 10 frames a second the loop has to be longer than one second.
    const auto loop = media_.Video({VideoCodec::kH264, 160, 96, 10});
    const auto video = ReadMedia(client, 1, 11);
    ASSERT_EQ(video.size(), 11u);
    for (int n = 0; n < 11; ++n) {
        EXPECT_EQ(video[n].header.code, kCodeVideoFrame);
        EXPECT_EQ(video[n].info.codec, kFrameCodecH264);
        EXPECT_EQ(video[n].info.flags, n % 10 == 0 ? kFrameFlagKey : 0);
        EXPECT_EQ(video[n].info.timestamp_ms, kStart + 100 * n);
        EXPECT_EQ(video[n].data, loop->units[n].data);
    }
    const auto audio = ReadMedia(client, 2, 51);
    ASSERT_EQ(audio.size(), 51u);
    for (int n = 0; n < 51; ++n) {
        EXPECT_EQ(audio[n].header.code, kCodeAudioFrame);
        EXPECT_EQ(audio[n].info.codec, kFrameCodecAlaw);
        EXPECT_EQ(audio[n].info.flags, 0);  // no rate index: receivers use the codec's rate
        EXPECT_EQ(audio[n].info.timestamp_ms, kStart + 20 * n);
        // Four leading bytes and 160 A-law samples of one byte each, which is 20 ms.
        EXPECT_EQ(audio[n].data.size(), 164u);
    }
    // Nothing is sent ahead of time.
    ASSERT_TRUE(clock_.AwaitWaiters(1, kWait));
    EXPECT_TRUE(client.TakeAvailable(1).empty());
    EXPECT_TRUE(client.TakeAvailable(2).empty());

    // -1 turns off the pictures and the sound. The session itself stays open, as the login after
    // the next second shows.
    ASSERT_EQ(Result(client, ProtocolClient::Request("stream", 111, R"("video":-1,"audio":-1)")), 0);
    clock_.Advance(1000);
    EXPECT_EQ(Result(client, ProtocolClient::Request("check_user", 100)), 0);
    EXPECT_TRUE(client.TakeAvailable(1).empty());
    EXPECT_TRUE(client.TakeAvailable(2).empty());
}

TEST_F(CamsimSession, SubStreamAndHevcDecodeAtTheirSizes) {
    ProtocolClient& client = Connect();
    // Switches the sub stream to H.265. It comes before the stream command so that the stream
    // starts with the new codec.
    ASSERT_EQ(Result(client, ProtocolClient::Request("get_media_parms", 128, R"("sub_code":"H265")")), 0);
    ASSERT_EQ(Result(client, ProtocolClient::Request("stream", 111, R"("video":1,"audio":-1)")), 0);
    ASSERT_TRUE(clock_.AwaitWaiters(1, kWait));
    // Pictures at 0, 100, 200 and 300 ms: four of them.
    clock_.Advance(300);
    testing::VideoDecoder decoder(VideoCodec::kHevc);
    const auto frames = ReadMedia(client, 1, 4);
    ASSERT_EQ(frames.size(), 4u);
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.info.codec, kFrameCodecHevc);
        const auto picture = decoder.Decode(frame.data);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 128);
        EXPECT_EQ(picture->height, 72);
    }
}

TEST_F(CamsimSession, StreamSwitchesToTheOtherStreamOnTheSameSession) {
    ProtocolClient& client = Connect();
    // One decoder for each stream: the two have different sizes, and the second starts afresh with
    // its own key frame.
    testing::VideoDecoder mainDecoder(VideoCodec::kH264), subDecoder(VideoCodec::kH264);
    ASSERT_EQ(Result(client, ProtocolClient::Request("stream", 111, R"("video":0,"audio":-1)")), 0);
    // The first picture is due the moment the stream starts, so it arrives without advancing the
    // clock.
    auto frame = client.ReadMedia(1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(mainDecoder.Decode(frame->data)->width, 160);
    ASSERT_EQ(Result(client, ProtocolClient::Request("stream", 111, R"("video":1,"audio":-1)")), 0);
    frame = client.ReadMedia(1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->info.flags, kFrameFlagKey);  // the new stream starts on a key frame
    EXPECT_EQ(subDecoder.Decode(frame->data)->width, 128);
}

// One talk message of 160 equal bytes, so a test can tell by the value which frame it was. With 28
// bytes of framing in front it is 188 bytes long.
std::vector<uint8_t> TalkFrame(uint8_t fill) {
    return BuildMediaMessage(1, {kFrameCodecTalkAlaw, 0x04, 0}, std::vector<uint8_t>(160, fill),
                             kReservedTalk);
}

TEST_F(CamsimSession, TalkFramesAreKept) {
    ProtocolClient& client = Connect();
    ASSERT_EQ(Result(client, R"({"pro":"talk_start","cmd":129})"), 0);
    for (uint8_t fill : {1, 2, 3}) {
        const auto frame = TalkFrame(fill);
        ASSERT_EQ(frame.size(), 188u);
        ASSERT_TRUE(client.Write(3, frame));
    }
    // Write does not wait for the camera to take the frames. They have to be counted before
    // talk_stop is sent, or the stop could overtake them.
    ASSERT_TRUE(
        SimulatedCamera().WaitFor([](const CameraState& s) { return s.talk_payloads.size() == 3; }, kWait));
    ASSERT_EQ(Result(client, R"({"pro":"talk_stop","cmd":130})"), 0);
    // After talk_stop the camera no longer listens.
    ASSERT_TRUE(client.Write(3, TalkFrame(4)));
    // Another command and its reply, giving the camera a chance to take in frame 4 wrongly before
    // its state is looked at.
    EXPECT_EQ(Result(client, ProtocolClient::Request("check_user", 100)), 0);
    SimulatedCamera().Inspect([](const CameraState& s) {
        ASSERT_EQ(s.talk_payloads.size(), 3u);
        // Frame i was filled with i + 1, so this checks the order as well as the content.
        for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(s.talk_payloads[i], std::vector<uint8_t>(160, i + 1));
    });
}

// The i / 251 term shifts the sequence a little every 251 bytes, so it does not repeat every 256.
// Byte 256 is 1792 + 1 = 1793, stored as 1, where byte 0 is 0. Data written at a wrong offset
// therefore does not compare equal.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// The command that starts the transfer at `offset`. The bytes themselves follow on channel 6.
std::string UploadFile(size_t size, size_t offset) {
    return R"({"pro":"upload_file","cmd":205,"filename":"fw.bin","filesize":)" + std::to_string(size) +
           R"(,"offset":)" + std::to_string(offset) + "}";
}

TEST_F(CamsimSession, UploadResumesOnANewSession) {
    const auto firmware = Pattern(20000);
    // Waits until the camera holds exactly this many bytes of the file. It looks the name up with
    // find, since the entry may not exist yet when the wait begins.
    const auto held = [this](size_t bytes) {
        return SimulatedCamera().WaitFor(
            [&](const CameraState& s) {
                const auto it = s.uploads.find("fw.bin");
                return it != s.uploads.end() && it->second.bytes.size() == bytes;
            },
            kWait);
    };
    {
        ProtocolClient& first = Connect();
        auto reply = first.Command(
            ProtocolClient::Request("upload_file_request", 204, R"("filename":"fw.bin","filesize":20000)"));
        ASSERT_EQ(IntOf(reply.get(), "offsize"), 0);
        ASSERT_EQ(Result(first, UploadFile(20000, 0)), 0);
        ASSERT_TRUE(first.Write(6, {firmware.begin(), firmware.begin() + 12000}));
        // The camera must have the 12000 bytes before the link closes, so that the size offered to
        // the next session is certain.
        ASSERT_TRUE(held(12000));
        links_.back()->Close();  // the connection breaks
    }
    ProtocolClient& second = Connect();
    auto reply = second.Command(
        ProtocolClient::Request("upload_file_request", 204, R"("filename":"fw.bin","filesize":20000)"));
    // The camera remembers the partial file across sessions and answers with the place to go on
    // from.
    ASSERT_EQ(IntOf(reply.get(), "offsize"), 12000);
    ASSERT_EQ(Result(second, UploadFile(20000, 12000)), 0);
    // The remaining 8000 bytes. The comparison below covers the whole file, so a gap or an overlap
    // at byte 12000 would show.
    ASSERT_TRUE(second.Write(6, {firmware.begin() + 12000, firmware.end()}));
    ASSERT_TRUE(held(20000));
    SimulatedCamera().Inspect(
        [&](const CameraState& s) { EXPECT_EQ(s.uploads.at("fw.bin").bytes, firmware); });
}

TEST_F(CamsimSession, UploadKeepsWhatTheClientSentBeforeItHungUp) {
    const auto firmware = Pattern(60000);
    ProtocolClient& client = Connect();
    ASSERT_EQ(Result(client, ProtocolClient::Request("upload_file_request", 204,
                                                     R"("filename":"fw.bin","filesize":60000)")),
              0);
    ASSERT_EQ(Result(client, UploadFile(60000, 0)), 0);
    // All 60000 bytes go out in one write and the link closes right after it, so the camera has to
    // read what is still queued before it treats the session as ended.
    ASSERT_TRUE(client.Write(6, firmware));
    links_.back()->Close();  // at once, as a client does after its last write
    // A session of 0 means that no session holds the upload any more, so nothing further will be
    // added and the bytes can be compared.
    ASSERT_TRUE(SimulatedCamera().WaitFor(
        [](const CameraState& s) { return s.uploads.at("fw.bin").session == 0; }, kWait));
    SimulatedCamera().Inspect(
        [&](const CameraState& s) { EXPECT_EQ(s.uploads.at("fw.bin").bytes, firmware); });
}

// A transfer given up for a new one may still have bytes on their way: they must not land in
// the file behind the new session's, and the old session ends.
TEST_F(CamsimSession, UploadTakenOverByANewSessionTakesNoMoreFromTheOld) {
    const auto firmware = Pattern(20000);
    const auto request =
        ProtocolClient::Request("upload_file_request", 204, R"("filename":"fw.bin","filesize":20000)");
    ProtocolClient& first = Connect();
    // Taken now because links_.back() will be the second session's link after the next Connect.
    DeviceLink& firstLink = *links_.back();
    ASSERT_EQ(Result(first, request), 0);
    ASSERT_EQ(Result(first, UploadFile(20000, 0)), 0);
    ASSERT_TRUE(first.Write(6, {firmware.begin(), firmware.begin() + 12000}));
    ASSERT_TRUE(SimulatedCamera().WaitFor(
        [](const CameraState& s) { return s.uploads.at("fw.bin").bytes.size() == 12000; }, kWait));

    ProtocolClient& second = Connect();
    // The same request from another session takes the upload over: the answer offers byte 12000,
    // and from here on the first session may add nothing.
    auto reply = second.Command(request);
    ASSERT_EQ(IntOf(reply.get(), "offsize"), 12000);
    // Late bytes of the given-up transfer; the camera may have ended its session already.
    (void)first.Write(6, {firmware.begin() + 12000, firmware.begin() + 15000});
    uint8_t byte = 0;
    int size = 1;
    // Nothing is sent on channel 7 in this test, so the read can end in two ways: a timeout, if
    // the camera kept the session, or an error, once it has closed it. Only the error passes.
    const int read = firstLink.Read(7, &byte, &size, kWait);
    EXPECT_TRUE(read < 0 && read != kLinkTimeout) << read;

    ASSERT_EQ(Result(second, UploadFile(20000, 12000)), 0);
    ASSERT_TRUE(second.Write(6, {firmware.begin() + 12000, firmware.end()}));
    // At least 20000 rather than exactly: if the 3000 late bytes did get in, the size could pass
    // 20000, and the comparison below would then report it instead of this wait running out.
    ASSERT_TRUE(SimulatedCamera().WaitFor(
        [](const CameraState& s) { return s.uploads.at("fw.bin").bytes.size() >= 20000; }, kWait));
    SimulatedCamera().Inspect(
        [&](const CameraState& s) { EXPECT_EQ(s.uploads.at("fw.bin").bytes, firmware); });
}

TEST_F(CamsimSession, DownloadStartsAtTheRequestedOffset) {
    const std::string name = "20240105_100000_60_0_n.avi";
    const auto content = Pattern(30000);
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the client asks for it. Its content is a plain pattern and not a playable clip,
    // as a download only copies bytes.
    std::ofstream(config_.sd_folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    ProtocolClient& client = Connect();
    // Two downloads on one session: the whole file, then its end, where 30000 - 25000 leaves 5000
    // bytes.
    for (int offset : {0, 25000}) {
        auto reply = client.Command(ProtocolClient::Request("download_file_request", 206,
                                                            R"("filename":")" + name + R"(","offset":)" +
                                                                std::to_string(offset) +
                                                                R"(,"year":2024,"month":1,"date":5)"));
        ASSERT_EQ(IntOf(reply.get(), "result"), 0);
        // The reply counts the bytes that will follow from the offset on, not the size of the
        // file, so it is also the number to read from channel 7.
        const int size = IntOf(reply.get(), "filesize");
        ASSERT_EQ(size, 30000 - offset);
        std::vector<uint8_t> received(static_cast<size_t>(size));
        ASSERT_TRUE(client.ReadBytes(7, received.data(), size));
        EXPECT_EQ(received, std::vector<uint8_t>(content.begin() + offset, content.end()));
    }
}

TEST_F(CamsimSession, PlaybackOfTheCardPausesAndStops) {
    const auto video = media_.Video({VideoCodec::kH264, 160, 96, 10});
    const auto audio = media_.Audio(AudioCodec::kAlaw);
    WriteSdClip(config_.sd_folder, {2024, 1, 5, 10, 0, 0}, 3, 0, *video, *audio);
    ProtocolClient& client = Connect();
    ASSERT_EQ(Result(client, ProtocolClient::Request("get_record_stream", 117,
                                                     R"("start_time":"2024-01-05 10:00:01")")),
              0);
    // Playback frames are stamped with the time of day: 10:00:01 is 36001 seconds, or 36001000 ms.
    const uint32_t second = (10 * 3600 + 1) * 1000;  // milliseconds of the day
    // Pictures and sound of the playback share channel 4. This returns the next picture and checks
    // the sound frames it passes on the way; it returns nothing when no message comes.
    const auto nextVideo = [&]() -> std::optional<testing::MediaMessage> {
        for (;;) {
            auto message = client.ReadMedia(4);
            if (!message || message->header.code != kCodeAudioFrame) return message;
            EXPECT_EQ(message->info.codec, kFrameCodecAlaw);
            EXPECT_EQ(message->data.size(), 164u);
        }
    };
    // The key frame at the requested second first, then in real time.
    auto frame = nextVideo();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->info.flags, kFrameFlagKey);
    EXPECT_EQ(frame->info.timestamp_ms, second);
    clock_.Advance(500);
    // The five pictures that became due in the 500 ms, at +100 to +500.
    for (uint32_t ms = 100; ms <= 500; ms += 100) {
        frame = nextVideo();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->info.timestamp_ms, second + ms);
    }

    // The same command pauses and resumes: the first one stops the playback and the second, below,
    // lets it go on.
    ASSERT_EQ(Result(client, ProtocolClient::Request("set_record_stream_pause", 119)), 0);
    clock_.Advance(1000);
    EXPECT_EQ(Result(client, ProtocolClient::Request("check_user", 100)), 0);
    // A full second has passed on the clock and a command has been answered, yet nothing was sent
    // while paused.
    EXPECT_TRUE(client.TakeAvailable(4).empty());

    ASSERT_EQ(Result(client, ProtocolClient::Request("set_record_stream_pause", 119)), 0);
    frame = nextVideo();
    ASSERT_TRUE(frame);
    // Playback goes on where it stopped. The next picture is +600 and not +1600, so the paused
    // second is not skipped.
    EXPECT_EQ(frame->info.timestamp_ms, second + 600);

    ASSERT_EQ(Result(client, ProtocolClient::Request("set_record_stream_stop", 120)), 0);
    // Throws away frames sent before the stop took effect, so that whatever is found after the
    // next two seconds would be new.
    client.TakeAvailable(4);
    clock_.Advance(2000);
    EXPECT_EQ(Result(client, ProtocolClient::Request("check_user", 100)), 0);
    EXPECT_TRUE(client.TakeAvailable(4).empty());
}

// ---- faults ----

TEST_F(CamsimSession, ReplyFaults) {
    ProtocolClient& client = Connect();
    const std::string request = ProtocolClient::Request("get_parms", 101);

    // The faults are changed in place on the running camera and apply from the next reply, so one
    // session can go through several of them.
    SimulatedCamera().InjectedFaults().reply = MessageFault::kGarbage;
    auto reply = client.Exchange(request);
    ASSERT_TRUE(reply);
    // The message is framed correctly and arrives whole; only its payload is not JSON.
    EXPECT_EQ(testing::ParseJson(std::string(reply->payload.begin(), reply->payload.end())), nullptr);

    SimulatedCamera().InjectedFaults().reply = MessageFault::kOversize;
    reply = client.Exchange(request);
    ASSERT_TRUE(reply);
    // Longer than a 4096-byte receive buffer but still valid JSON, as the parse below confirms.
    EXPECT_GT(reply->payload.size(), 4096u);
    const auto parsed = testing::ParseJson(std::string(reply->payload.begin(), reply->payload.end()));
    EXPECT_EQ(IntOf(parsed.get(), "result"), 0);

    // Exactly a receiver's buffer, still one object; a reply longer than asked stays whole.
    SimulatedCamera().InjectedFaults().reply = MessageFault::kNone;
    // 4096 is more than the reply needs, so it is filled up to that size. 64 is less than the
    // reply, which then must not be cut.
    for (const int exact : {4096, 64}) {
        SimulatedCamera().InjectedFaults().reply_exact_bytes = exact;
        reply = client.Exchange(request);
        ASSERT_TRUE(reply);
        if (exact == 4096) {
            EXPECT_EQ(reply->payload.size(), 4096u);
        }
        EXPECT_GT(reply->payload.size(), 64u);
        const auto exactReply = testing::ParseJson(std::string(reply->payload.begin(), reply->payload.end()));
        EXPECT_EQ(IntOf(exactReply.get(), "result"), 0) << exact;
    }
    SimulatedCamera().InjectedFaults().reply_exact_bytes = 0;

    // Comes last because this fault ends the session, and the client has no further use
    // afterwards.
    SimulatedCamera().InjectedFaults().reply = MessageFault::kTruncated;
    EXPECT_FALSE(client.Exchange(request));  // half a reply, then the session ends
}

TEST_F(CamsimSession, CommandFaultsChangeOnlyTheirCommandsReplies) {
    // Two faults name command 107, and both must show in its one reply: the result is changed and
    // a member is gone.
    CommandFault result, drop, set, stall;
    result.cmd = drop.cmd = 107;
    result.result = 5;
    drop.drop = "enable";
    set.cmd = 101;
    set.set_name = "firmware";
    // Puts an object where a client expects text, to exercise its handling of wrong types.
    set.set_json = R"({"not":"text"})";
    stall.cmd = 109;
    stall.stall_ms = -1;
    SimulatedCamera().InjectedFaults().commands = {result, drop, set, stall};
    ProtocolClient& client = Connect();

    const auto alarm = client.Command(ProtocolClient::Request("get_alarm", 107));
    ASSERT_TRUE(alarm);
    EXPECT_EQ(IntOf(alarm.get(), "result"), 5);
    EXPECT_EQ(cJSON_GetObjectItem(alarm.get(), "enable"), nullptr);
    EXPECT_NE(cJSON_GetObjectItem(alarm.get(), "level"), nullptr) << "the rest stays";

    const auto parms = client.Command(ProtocolClient::Request("get_parms", 101));
    ASSERT_TRUE(parms);
    EXPECT_EQ(IntOf(parms.get(), "result"), 0);
    EXPECT_TRUE(cJSON_IsObject(cJSON_GetObjectItem(parms.get(), "firmware")));

    // get_sd never answers; the next command's reply is the first on the channel.
    const std::string sd = ProtocolClient::Request("get_sd", 109);
    // Framed and written by hand, because client.Command would wait for a reply that never comes.
    const auto header = EncodeHeader({static_cast<uint32_t>(sd.size()), kCodeCommand, 0});
    std::vector<uint8_t> message(header.begin(), header.end());
    message.insert(message.end(), sd.begin(), sd.end());
    ASSERT_TRUE(client.Write(0, message));
    const auto next = client.Command(ProtocolClient::Request("get_video_mode", 135));
    ASSERT_TRUE(next);
    // Had get_sd been answered, its reply would be read here first, with cmd 109.
    EXPECT_EQ(IntOf(next.get(), "cmd"), 135);
}

// A fault and how its message is recognised. The lambdas in the table capture nothing, so they
// convert to plain function pointers.
struct MediaFaultCase {
    MessageFault fault;
    bool (*seen)(const testing::RawMessage&);
};

TEST_F(CamsimSession, MediaFaultsReplaceTheNextPicture) {
    // The faults are told apart by the length in the header: above 16 MiB for garbage, 16 +
    // 1048577 = 1048593 for oversize, which is one byte more than 1 MiB of data behind 16 bytes,
    // and 8 for truncated, too short even for those 16 bytes.
    const MediaFaultCase cases[] = {
        {MessageFault::kGarbage, [](const testing::RawMessage& m) { return m.header.length > (16u << 20); }},
        {MessageFault::kOversize,
         [](const testing::RawMessage& m) { return m.header.length == 16 + 0x100001; }},
        {MessageFault::kTruncated, [](const testing::RawMessage& m) { return m.header.length == 8; }},
    };
    for (const auto& c : cases) {
        // A new session for each case, since a receiver cannot find the next message after a wrong
        // length.
        ProtocolClient& client = Connect();
        // Set before the stream starts, so that its very first picture is the one replaced.
        SimulatedCamera().InjectedFaults().media = c.fault;
        ASSERT_EQ(Result(client, ProtocolClient::Request("stream", 111, R"("video":0,"audio":-1)")), 0);
        const auto message = client.ReadMessage(1);
        ASSERT_TRUE(message);
        EXPECT_TRUE(c.seen(*message)) << static_cast<int>(c.fault);
        EXPECT_EQ(SimulatedCamera().InjectedFaults().media, MessageFault::kNone);  // once only
        links_.back()->Close();
    }
}

TEST_F(CamsimSession, DropAfterClosesTheSessionOnTime) {
    SimulatedCamera().InjectedFaults().drop_after_ms = 3000;
    ProtocolClient& client = Connect();
    EXPECT_EQ(Result(client, ProtocolClient::Request("check_user", 100)), 0);
    // The camera must have its closing time set on the clock before the clock moves.
    ASSERT_TRUE(clock_.AwaitWaiters(1, kWait));
    // One millisecond short of the limit the session still answers. The single step below reaches
    // 3000 and closes it.
    clock_.Advance(2999);
    EXPECT_EQ(Result(client, ProtocolClient::Request("check_user", 100)), 0);
    clock_.Advance(1);
    uint8_t byte = 0;
    EXPECT_FALSE(client.ReadBytes(0, &byte, 1));  // returns as the session closes
    EXPECT_FALSE(client.Exchange(ProtocolClient::Request("check_user", 100)));
}

TEST_F(CamsimSession, StalledRepliesComeLateOrNever) {
    ProtocolClient& client = Connect();
    SimulatedCamera().InjectedFaults().stall_ms = 500;
    const std::string request = ProtocolClient::Request("get_parms", 101);
    const auto header = EncodeHeader({static_cast<uint32_t>(request.size()), kCodeCommand, 0});
    std::vector<uint8_t> message(header.begin(), header.end());
    message.insert(message.end(), request.begin(), request.end());
    // Written without waiting, as the reply is held until the virtual clock moves and this thread
    // is the one that moves it.
    ASSERT_TRUE(client.Write(0, message));
    // Once the camera waits on the clock, the request has been taken and the delay has begun, so
    // the empty channel really means a late reply.
    ASSERT_TRUE(clock_.AwaitWaiters(1, kWait));
    EXPECT_TRUE(client.TakeAvailable(0).empty());
    clock_.Advance(500);
    const auto reply = client.ReadMessage(0);
    ASSERT_TRUE(reply);

    // -1: no reply at all; the camera still acts on the commands.
    SimulatedCamera().InjectedFaults().stall_ms = -1;
    ASSERT_TRUE(client.Write(0, message));
    const std::string set = ProtocolClient::Request("set_alarm", 108, R"("enable":1)");
    const auto setHeader = EncodeHeader({static_cast<uint32_t>(set.size()), kCodeCommand, 0});
    std::vector<uint8_t> setMessage(setHeader.begin(), setHeader.end());
    setMessage.insert(setMessage.end(), set.begin(), set.end());
    ASSERT_TRUE(client.Write(0, setMessage));
    // With no reply to wait for, the changed setting is the sign that the camera carried the
    // command out.
    ASSERT_TRUE(SimulatedCamera().WaitFor(
        [](const CameraState& s) { return IntSetting(s, "alarm", "enable") == 1; }, kWait));
    SimulatedCamera().InjectedFaults().stall_ms = 0;
    const auto next = client.Command(ProtocolClient::Request("get_alarm", 107));
    ASSERT_TRUE(next);
    // Had either stalled command been answered after all, its reply, with cmd 101 or 108, would
    // come first.
    EXPECT_EQ(IntOf(next.get(), "cmd"), 107);  // the first reply on the channel
}

// Each PTZ command the camera takes is one line on standard output, before its reply; refused
// ones print nothing, and a stalled reply does not hold the line back.
TEST_F(CamsimSession, TakenPtzCommandsArePrintedOneLineEach) {
    ProtocolClient& client = Connect();
    const auto ptz = [](const std::string& members) {
        return ProtocolClient::Request("ptz_control", 137, members);
    };
    ::testing::internal::CaptureStdout();
    // Four of these five are taken. The one with 159 is refused, which still brings a reply but no
    // line in the output.
    for (const char* members :
         {R"("ptz_cmd":160,"speed":31)", R"("ptz_cmd":175,"speed":31)", R"("ptz_cmd":159)",
          R"("ptz_cmd":172,"preset_num":5)", R"("ptz_cmd":174,"speed":1,"preset_num":5)"})
        ASSERT_TRUE(client.Command(ptz(members))) << members;
    SimulatedCamera().InjectedFaults().stall_ms = -1;
    const std::string stalled = ptz(R"("ptz_cmd":173,"preset_num":5)");
    const auto header = EncodeHeader({static_cast<uint32_t>(stalled.size()), kCodeCommand, 0});
    std::vector<uint8_t> message(header.begin(), header.end());
    message.insert(message.end(), stalled.begin(), stalled.end());
    ASSERT_TRUE(client.Write(0, message));
    // The log counts the four taken commands and the stalled one, 4 + 1 = 5. Only then is the
    // stall lifted, so that it does apply to the command with 173.
    ASSERT_TRUE(SimulatedCamera().WaitFor([](const CameraState& s) { return s.ptz_log.size() == 5; }, kWait));
    SimulatedCamera().InjectedFaults().stall_ms = 0;
    ASSERT_TRUE(client.Command(ptz(R"("ptz_cmd":168,"speed":63)")));
    const std::string did = config_.did;
    // The line is printed before the reply, so when the last command returns its line has already
    // been captured. A member the request left out is shown as "-".
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              did + " ptz_cmd=160 speed=31 preset=-\n" + did + " ptz_cmd=175 speed=31 preset=-\n" + did +
                  " ptz_cmd=172 speed=- preset=5\n" + did + " ptz_cmd=174 speed=1 preset=5\n" + did +
                  " ptz_cmd=173 speed=- preset=5\n" + did + " ptz_cmd=168 speed=63 preset=-\n");
}

TEST_F(CamsimSession, OversizeRequestEndsTheSession) {
    ProtocolClient& client = Connect();
    // A header that announces 1 MiB, with no payload after it. The camera has to refuse by the
    // length alone instead of waiting for the bytes.
    const auto header = EncodeHeader({1u << 20, kCodeCommand, 0});
    ASSERT_TRUE(client.Write(0, {header.begin(), header.end()}));
    uint8_t byte = 0;
    EXPECT_FALSE(client.ReadBytes(0, &byte, 1));
}

}  // namespace
}  // namespace camsim
