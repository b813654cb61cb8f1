/*
 * Runs one client's session with a simulated camera. RunCommands reads requests, lets
 * HandleCommand change the camera state and name an effect, sends the reply, and has Apply start
 * or stop the worker thread behind that effect. Live video, playback, talk, upload and download
 * each have a worker, and all share the link. Closing the link or requesting a stop is what ends a
 * worker early. Faults set on the camera can delay, damage or replace replies and pictures on the
 * way out.
 */
#include "camsim/session.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>

#include "camsim/camera.h"
#include "camsim/log.h"
#include "camsim/ptz_report.h"
#include "camsim/sdclip.h"
#include "camsim/wire.h"

namespace camsim {
namespace {

// Bounds the buffer for a command or talk frame, as the length comes from the client.
constexpr uint32_t kMaxRequestBytes = 64 * 1024;
// Beyond this much unsent video the picture is dropped up to the next key frame, as a camera
// does with a slow viewer; sound beyond its own limit is dropped frame by frame.
constexpr int64_t kMaxQueuedVideo = 512 * 1024;
constexpr int64_t kMaxQueuedAudio = 32 * 1024;
constexpr int kTransferChunk = 5120;
// Beyond this the oldest talk frame is dropped, so a long call does not fill the memory.
constexpr size_t kMaxTalkFramesKept = 10000;
// The receivers of the protocol hold at most 1 MB of picture data.
constexpr uint32_t kOversizeFrame = 0x100000 + 1;
constexpr uint32_t kOversizeReply = 8192;

std::vector<uint8_t> Garbage(size_t size) {
    // Seeded by the size, so the same size gives the same bytes in every run. The values lie
    // between 0x80 and 0xFE.
    std::minstd_rand random(static_cast<unsigned>(size));
    std::vector<uint8_t> bytes(size);
    for (auto& byte : bytes) byte = static_cast<uint8_t>(random() % 0x7F + 0x80);  // never JSON
    return bytes;
}

// Pads a reply object with a "padding" member to `size` bytes; a reply already too long for that
// stays as it is.
void PadReply(std::vector<uint8_t>& payload, size_t size) {
    const std::string open = ",\"padding\":\"";
    const size_t overhead = open.size() + 1;  // the closing quote, the brace moved behind it
    if (payload.empty() || payload.back() != '}' || payload.size() + overhead > size) return;
    payload.pop_back();
    // The brace just removed is counted back in by the -1. A reply of 20 bytes padded to 100 keeps
    // 19, adds 12 to open the member, 67 times 'x' and 2 to close: 100.
    const std::string padding = open + std::string(size - payload.size() - overhead - 1, 'x') + "\"}";
    payload.insert(payload.end(), padding.begin(), padding.end());
}

// The "cmd" of a request; -1 when it has none.
int CommandOf(const std::vector<uint8_t>& request) {
    // The request has no terminating zero, so its length is passed. Text that is not JSON gives a
    // null object, which the calls below accept, and so ends as -1.
    cJSON* json = cJSON_ParseWithLength(reinterpret_cast<const char*>(request.data()), request.size());
    const cJSON* cmd = cJSON_GetObjectItemCaseSensitive(json, "cmd");
    const int number = cJSON_IsNumber(cmd) ? cmd->valueint : -1;
    cJSON_Delete(json);
    return number;
}

// The reply with the command's faults applied; `stall` takes a fault's stall.
std::string ApplyCommandFaults(const std::vector<CommandFault>& faults, int cmd, std::string reply,
                               int& stall) {
    // Faults for the same command build on each other in list order, and the last one with a stall
    // decides it. A reply that is not JSON keeps its text, but the stall still counts.
    for (const CommandFault& fault : faults) {
        if (fault.cmd != cmd) continue;
        if (fault.stall_ms) stall = *fault.stall_ms;
        cJSON* json = cJSON_Parse(reply.c_str());
        if (!json) continue;
        if (fault.result)
            cJSON_ReplaceItemInObjectCaseSensitive(json, "result", cJSON_CreateNumber(*fault.result));
        if (!fault.drop.empty()) cJSON_DeleteItemFromObjectCaseSensitive(json, fault.drop.c_str());
        if (!fault.set_name.empty()) {
            // Adding does not replace an existing member, so the old one goes first to avoid a
            // double name. If set_json does not parse, the member is simply gone.
            cJSON_DeleteItemFromObjectCaseSensitive(json, fault.set_name.c_str());
            if (cJSON* value = cJSON_Parse(fault.set_json.c_str()))
                cJSON_AddItemToObject(json, fault.set_name.c_str(), value);
        }
        char* printed = cJSON_PrintUnformatted(json);
        reply = printed;
        cJSON_free(printed);
        cJSON_Delete(json);
    }
    return reply;
}

// False means that the link failed, on which the senders give up.
bool WriteAll(DeviceLink& link, int channel, const std::vector<uint8_t>& bytes) {
    return link.Write(channel, bytes.data(), static_cast<int>(bytes.size())) >= 0;
}

}  // namespace

// The workers start inside the constructor and use the members, so the command thread comes last,
// after the id is set. The camera must outlive the session, which keeps a reference to it.
Session::Session(Camera& camera, std::unique_ptr<DeviceLink> link, uint64_t id)
    : camera_(camera), link_(std::move(link)) {
    state_.id = id;
    const int dropAfter = camera_.faults_.drop_after_ms;
    if (dropAfter > 0) {
        const int64_t at = camera_.clock_.NowMs() + dropAfter;
        dropper_ = std::jthread([this, at](std::stop_token stop) {
            // Closing the link makes the command loop's read fail, and that loop then does the
            // usual cleanup.
            if (camera_.clock_.WaitUntil(at, stop)) link_->Close();
        });
    }
    commands_ = std::jthread([this](std::stop_token stop) { RunCommands(stop); });
}

Session::~Session() {
    // Comes before the joins, so that a worker blocked in a read or write returns.
    link_->Close();
    // Each jthread member asks its worker to stop and joins it on destruction.
}

// The session's main loop, run on its own thread. It ends when the client leaves, a message has a
// bad length, a reply cannot be sent or a stop is requested; the cleanup behind the loop serves
// all these cases.
void Session::RunCommands(std::stop_token stop) {
    std::vector<uint8_t> request;
    bool clientEnded = false;
    for (;;) {
        MessageHeader header;
        const MessageRead read =
            ReadMessage(*link_, kChannelCommand, 0, kMaxRequestBytes, header, request, stop);
        if (read == MessageRead::kBadLength) {
            Log(camera_.config_.did + ": request of " + std::to_string(header.length) +
                " bytes, closing the session");
        }
        if (read != MessageRead::kOk) {
            clientEnded = read == MessageRead::kEnded;
            break;
        }
        if (camera_.config_.log_commands && header.code == kCodeCommand)
            Report(camera_.config_.did + " " + std::string(request.begin(), request.end()));
        // The faults in effect when the command came.
        int stall = camera_.faults_.stall_ms;
        const MessageFault replyFault = camera_.faults_.reply;
        std::optional<PtzEvent> ptzTaken;
        Outcome outcome = camera_.Update([&](CameraState& state) {
            CommandContext context{camera_.config_, camera_.table_, state,
                                   state_,          camera_.sd_,    camera_.clock_.NowMs()};
            context.refuse_stream = camera_.faults_.refuse_stream;
            context.alternate_codec = camera_.faults_.alternate_codec;
            context.alternate_size = camera_.faults_.alternate_size;
            // The log growing during the call shows that this very command moved the camera; the
            // event is copied out so that it can be reported after the update.
            const size_t ptzBefore = state.ptz_log.size();
            Outcome handled =
                HandleCommand(context, {reinterpret_cast<const char*>(request.data()), request.size()});
            if (state.ptz_log.size() > ptzBefore) ptzTaken = state.ptz_log.back();
            return handled;
        });
        // Printed before the reply goes (or never goes, when replies stall).
        if (ptzTaken) Report(PtzReportLine(camera_.config_.did, *ptzTaken));
        // What a command stops has stopped when its reply arrives; what it starts, starts after.
        const bool stops = std::holds_alternative<effect::StopLive>(outcome.effect) ||
                           std::holds_alternative<effect::StopPlayback>(outcome.effect) ||
                           std::holds_alternative<effect::TogglePlayback>(outcome.effect) ||
                           std::holds_alternative<effect::StopTalk>(outcome.effect);
        // Apply joins the worker here, so a stopped stream sends nothing after the reply. A pause
        // toggles without a join.
        if (stops) Apply(std::move(outcome.effect));
        if (!camera_.faults_.commands.empty() && header.code == kCodeCommand)
            outcome.reply =
                ApplyCommandFaults(camera_.faults_.commands, CommandOf(request), outcome.reply, stall);
        // When this fails, an effect that would start something is never applied. A reply held
        // back for good counts as sent, so its stream still starts.
        if (!SendReply(header.code, outcome.reply, stall, replyFault, stop)) break;
        if (!stops) Apply(std::move(outcome.effect));
    }
    // A client may hang up right after the last bytes of an upload: they are received first, as
    // closing the link here would drop what it has not read yet.
    if (clientEnded && upload_.joinable()) upload_.join();
    link_->Close();
    // Stops and joins the upload worker, so that it adds nothing once its uploads are released
    // below.
    upload_ = {};
    camera_.Update([&](CameraState& state) {
        for (auto& [name, upload] : state.uploads) {
            // Session 0 marks the upload as held by nobody; the bytes received stay, so a later
            // session can resume it.
            if (upload.session == state_.id) upload.session = 0;
        }
    });
    // Set last, when the link is closed and the uploads are released.
    finished_ = true;
}

// Returns false when the session has to end: on a failed write, a stop during the stall, or a
// reply cut short on purpose. A positive stall delays the reply by that many milliseconds, and the
// next request is not read until then.
bool Session::SendReply(uint32_t code, const std::string& reply, int stall, MessageFault fault,
                        std::stop_token stop) {
    if (stall < 0) return true;  // the reply never comes; the session goes on
    if (stall > 0 && !camera_.clock_.WaitUntil(camera_.clock_.NowMs() + stall, stop)) return false;

    std::vector<uint8_t> payload(reply.begin(), reply.end());
    // Garbage never ends in a brace, so the padding steps below leave it alone.
    if (fault == MessageFault::kGarbage) payload = Garbage(256);
    if (fault == MessageFault::kOversize) PadReply(payload, payload.size() + kOversizeReply);
    // Still one JSON object, filling a receiver's buffer to its last byte.
    if (const int exact = camera_.faults_.reply_exact_bytes; exact > 0 && code == kCodeCommand)
        PadReply(payload, exact);
    const auto header = EncodeHeader({static_cast<uint32_t>(payload.size()), code, 0});
    std::vector<uint8_t> message(header.begin(), header.end());
    if (fault == MessageFault::kTruncated) {
        // The header promises the whole reply; half of it comes, then the session ends.
        message.insert(message.end(), payload.begin(), payload.begin() + payload.size() / 2);
        // A payload of 300 bytes is announced as 300 and sent as 150.
        WriteAll(*link_, kChannelCommand, message);
        return false;
    }
    message.insert(message.end(), payload.begin(), payload.end());
    return WriteAll(*link_, kChannelCommand, message);
}

// Carries out the effect of a command on the session's workers. Assigning an empty jthread asks
// the old worker to stop and waits for it, so a stop takes as long as the worker needs to notice.
void Session::Apply(Effect effect) {
    std::visit(
        [this](auto&& action) {
            using Action = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Action, effect::StartLive>) {
                live_ = {};  // the previous stream ends before the new one starts
                live_ = std::jthread([this, live = action](std::stop_token stop) { StreamLive(stop, live); });
            } else if constexpr (std::is_same_v<Action, effect::StopLive>) {
                live_ = {};
            } else if constexpr (std::is_same_v<Action, effect::StartPlayback>) {
                // A separate step, because the line that starts the new thread would build it
                // before the assignment ends the old one, and both would send at once.
                playback_ = {};
                {
                    std::lock_guard lock(pauseMutex_);
                    // Reset between the old playback and the new one, so that a playback left
                    // paused does not hold up the next.
                    paused_ = false;
                }
                playback_ = std::jthread(
                    [this, playback = action](std::stop_token stop) { PlayRecordings(stop, playback); });
            } else if constexpr (std::is_same_v<Action, effect::TogglePlayback>) {
                std::lock_guard lock(pauseMutex_);
                paused_ = !paused_;
                pauseChanged_.notify_all();
            } else if constexpr (std::is_same_v<Action, effect::StopPlayback>) {
                playback_ = {};
            } else if constexpr (std::is_same_v<Action, effect::StartTalk>) {
                // A second start keeps the receiver that is already there.
                if (!talk_.joinable()) {
                    talk_ = std::jthread([this](std::stop_token stop) { ReceiveTalk(stop); });
                }
            } else if constexpr (std::is_same_v<Action, effect::StopTalk>) {
                talk_ = {};
            } else if constexpr (std::is_same_v<Action, effect::ReceiveUpload>) {
                // The old receiver ends first, since two of them would take turns reading one
                // channel and mix up the bytes.
                upload_ = {};
                upload_ = std::jthread(
                    [this, upload = action](std::stop_token stop) { ReceiveUpload(stop, upload); });
            } else if constexpr (std::is_same_v<Action, effect::SendDownload>) {
                download_ = {};
                download_ = std::jthread(
                    [this, download = action](std::stop_token stop) { SendDownload(stop, download); });
            }
        },
        std::move(effect));
}

// Sends one picture, or a media fault in its place. Returns false only when the link fails; a
// dropped picture counts as success. The caller keeps skipping between calls, as dropping lasts
// over many pictures.
bool Session::SendVideo(const std::vector<uint8_t>& data, bool key, uint16_t codec, uint32_t timestamp,
                        int channel, bool& skipping) {
    // The exchange takes the fault away, so it hits one picture only, whichever session sends
    // next.
    switch (camera_.faults_.media.exchange(MessageFault::kNone)) {
        case MessageFault::kGarbage: return WriteAll(*link_, channel, Garbage(64));
        case MessageFault::kOversize: {
            const std::vector<uint8_t> big(kOversizeFrame, 0);
            return WriteAll(*link_, channel, BuildMediaMessage(kCodeVideoFrame, {codec, 0, timestamp}, big));
        }
        case MessageFault::kTruncated: {
            // A payload length below the 16 bytes of frame information.
            std::vector<uint8_t> message(kMessageHeaderSize + 8, 0);
            const auto header = EncodeHeader({8, kCodeVideoFrame, 0});
            std::copy(header.begin(), header.end(), message.begin());
            return WriteAll(*link_, channel, message);
        }
        case MessageFault::kNone: break;
    }
    if (link_->Queued(channel) > kMaxQueuedVideo) skipping = true;
    if (skipping) {
        // Pictures between key frames build on earlier ones, so after a gap only a key frame can
        // be shown. Sending resumes on a key frame that finds the queue at 512 KB or less; with
        // 600 KB still waiting, that key frame is dropped too.
        if (!key || link_->Queued(channel) > kMaxQueuedVideo) return true;
        skipping = false;
    }
    const FrameInfo info{codec, static_cast<uint8_t>(key ? kFrameFlagKey : 0), timestamp};
    return WriteAll(*link_, channel, BuildMediaMessage(kCodeVideoFrame, info, data));
}

// Sends the media loops in real time until a stop or a link failure. The due time of each frame is
// also its timestamp, so a late send does not shift the stream.
void Session::StreamLive(std::stop_token stop, effect::StartLive live) {
    std::shared_ptr<const VideoLoop> video;
    std::shared_ptr<const AudioLoop> audio;
    try {
        video = camera_.media_.Video(live.video);
        if (live.audio != AudioCodec::kNone) audio = camera_.media_.Audio(live.audio);
    } catch (const std::exception& error) {
        Log(camera_.config_.did + ": no stream: " + error.what());
        // The client already has its reply, so closing the link is how it learns that no stream
        // will come.
        link_->Close();
        return;
    }
    // An empty loop counts as no audio; below, the frame number is taken modulo the loop's size.
    if (audio && audio->frames.empty()) audio.reset();
    bool skipping = false;
    Clock& clock = camera_.clock_;
    const int64_t start = clock.NowMs();
    const uint16_t videoCodec = FrameCodecOf(live.video.codec);
    const uint16_t audioCodec = FrameCodecOf(live.audio);
    int64_t pictures = 0;
    int64_t sounds = 0;
    for (;;) {
        // Both run on one timeline, so their timestamps agree.
        const int64_t pictureDue = start + pictures * 1000 / live.video.fps;
        // Without audio the due time is never reached, and each turn picks a picture.
        const int64_t soundDue =
            audio ? start + sounds * audio->samples_per_frame * 1000 / audio->sample_rate : INT64_MAX;
        const bool picture = pictureDue <= soundDue;
        if (!clock.WaitUntil(picture ? pictureDue : soundDue, stop)) return;
        bool sent = true;
        if (picture) {
            const auto& unit = video->units[pictures % video->units.size()];
            sent = SendVideo(unit.data, unit.key, videoCodec, static_cast<uint32_t>(pictureDue),
                             kChannelVideo, skipping);
            ++pictures;
        } else {
            const auto& frame = audio->frames[sounds % audio->frames.size()];
            if (link_->Queued(kChannelAudio) <= kMaxQueuedAudio) {
                sent = WriteAll(*link_, kChannelAudio,
                                BuildMediaMessage(kCodeAudioFrame,
                                                  {audioCodec, 0, static_cast<uint32_t>(soundDue)}, frame));
            }
            // Counts dropped sound too, so the frames after it keep their place on the timeline.
            ++sounds;
        }
        if (!sent) return;
    }
}

bool Session::WaitWhilePaused(std::stop_token stop) {
    std::unique_lock lock(pauseMutex_);
    // Returns true once playback is not paused and false when a stop arrives during the pause, so
    // a paused playback can still be ended.
    return pauseChanged_.wait(lock, stop, [this] { return !paused_; });
}

// Plays the recordings one after another at their own speed, with video and audio on the same
// channel. A file that cannot be opened is logged and skipped, and the others still play.
void Session::PlayRecordings(std::stop_token stop, effect::StartPlayback playback) {
    Clock& clock = camera_.clock_;
    bool skipping = false;
    for (size_t index = 0; index < playback.recordings.size(); ++index) {
        const SdRecording& recording = playback.recordings[index];
        std::optional<ClipReader> reader;
        try {
            reader.emplace(camera_.sd_.PathOf(recording.name));
        } catch (const std::exception& error) {
            Log(camera_.config_.did + ": skipping " + recording.name + ": " + error.what());
            continue;
        }
        // The offset belongs to the first recording alone; if that one is skipped, the next still
        // starts at its beginning.
        if (index == 0 && playback.offset_ms > 0) reader->Seek(playback.offset_ms);
        // Timestamps count from the requested day's midnight; each file starts at once after the
        // previous one, gaps between recordings are not waited for.
        const int64_t fileBase = (recording.start - playback.day_start) * 1000;
        const uint16_t videoCodec = FrameCodecOf(reader->ClipVideoCodec());
        const uint16_t audioCodec = FrameCodecOf(reader->ClipAudioCodec());
        bool started = false;
        int64_t anchorClock = 0, anchorMs = 0;
        while (auto packet = reader->Next()) {
            if (!started) {
                // Sound before the first key frame is dropped as well.
                if (!packet->video || !packet->key) continue;  // start on a key frame
                started = true;
                anchorClock = clock.NowMs();
                // After a seek the first packet may lie at 2000 ms. It goes out at once, and a
                // packet at 2040 ms follows 40 ms later.
                anchorMs = packet->ms;
            }
            if (!clock.WaitUntil(anchorClock + (packet->ms - anchorMs), stop)) return;
            // A pause holds the packet that is due; the time paused shifts the rest.
            const int64_t pausedAt = clock.NowMs();
            if (!WaitWhilePaused(stop)) return;
            // After a pause of 5 seconds the anchor moves by 5000 ms, so the packets held up do
            // not rush out together.
            anchorClock += clock.NowMs() - pausedAt;
            const auto timestamp = static_cast<uint32_t>(fileBase + packet->ms);
            const bool sent =
                packet->video
                    ? SendVideo(packet->data, packet->key, videoCodec, timestamp, kChannelPlayback, skipping)
                    : WriteAll(*link_, kChannelPlayback,
                               BuildMediaMessage(kCodeAudioFrame, {audioCodec, 0, timestamp}, packet->data));
            if (!sent) return;
        }
    }
}

void Session::ReceiveTalk(std::stop_token stop) {
    std::vector<uint8_t> payload;
    for (;;) {
        MessageHeader header;
        // The minimum length makes sure that the frame information cut off below is really there.
        const MessageRead read =
            ReadMessage(*link_, kChannelTalk, kFrameInfoSize, kMaxRequestBytes, header, payload, stop);
        if (read == MessageRead::kBadLength) {
            Log(camera_.config_.did + ": bad talk frame, closing the session");
            link_->Close();
        }
        if (read != MessageRead::kOk) return;
        camera_.Update([&](CameraState& state) {
            auto& kept = state.talk_payloads;
            if (kept.size() == kMaxTalkFramesKept) kept.erase(kept.begin());
            // Only the sound is kept, without its frame information.
            kept.emplace_back(payload.begin() + kFrameInfoSize, payload.end());
        });
    }
}

// Receives the raw bytes of a file into the camera state, from the given offset on. Ownership is
// checked again with each chunk, because another session can take over the same upload at any
// moment.
void Session::ReceiveUpload(std::stop_token stop, effect::ReceiveUpload upload) {
    // Adds bytes while the file is still this session's; false once another session took it.
    const auto append = [&](const uint8_t* data, int size, bool start) {
        return camera_.Update([&](CameraState& state) {
            Upload& held = state.uploads[upload.name];
            if (held.session != state_.id) return false;
            if (start) {
                held.declared_size = upload.size;
                // Cuts off what lies behind the resume point: with 12000 bytes held and an offset
                // of 10240, the last 1760 are received again.
                held.bytes.resize(upload.offset);
            }
            held.bytes.insert(held.bytes.end(), data, data + size);
            return true;
        });
    };
    uint8_t chunk[kTransferChunk] = {};
    // Adds no bytes, but checks ownership and sets the resume point before anything is read.
    bool ours = append(chunk, 0, true);
    uint64_t have = upload.offset;
    while (ours && have < upload.size && !stop.stop_requested()) {
        // Never asks for more than the file still lacks, so the last read of a 12000 byte file
        // after 10240 is 1760 bytes.
        int size = static_cast<int>(std::min<uint64_t>(kTransferChunk, upload.size - have));
        // The short timeout lets the loop notice a stop request while the client is silent.
        const int result = link_->Read(kChannelUpload, chunk, &size, 200);
        // Stored before the result is looked at, so bytes that arrive together with a timeout or
        // an error are not lost.
        ours = append(chunk, size, false);
        have += static_cast<uint64_t>(size);
        if (result != 0 && result != kLinkTimeout) return;  // the part received stays for a resume
    }
    // An incomplete upload never reaches the folder. One resumed at its full size skips the loop
    // and is written again.
    if (ours && have == upload.size && !camera_.config_.upload_folder.empty()) WriteUpload(upload.name);
    if (!ours) {
        // Its client gets a clear end instead of writing into a session nobody reads.
        Log(camera_.config_.did + ": " + upload.name +
            " was taken over by another session, closing this one");
        link_->Close();
    }
}

// The whole file, under a temporary name first, so that a reader never sees part of it.
void Session::WriteUpload(const std::string& name) {
    // Copies the bytes, so the slow file writing happens outside the camera state.
    const auto bytes =
        camera_.Inspect([&](const CameraState& state) { return state.uploads.at(name).bytes; });
    const std::string path = camera_.config_.upload_folder + "/" + name;
    {
        std::ofstream file(path + ".part", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The stream remembers earlier failures, so this one check covers opening, writing and
        // flushing.
        if (!file.flush()) {
            Log(camera_.config_.did + ": cannot write " + path);
            return;
        }
    }
    // The block above has closed the file by now. Both names are in one folder, so the rename
    // replaces an older file in a single step.
    if (std::rename((path + ".part").c_str(), path.c_str()) != 0) {
        Log(camera_.config_.did + ": cannot write " + path);
        return;
    }
    Report(camera_.config_.did + " uploaded " + name + " " + std::to_string(bytes.size()));
}

// Sends download.size raw bytes of the file from the offset on, without message headers.
void Session::SendDownload(std::stop_token stop, effect::SendDownload download) {
    std::ifstream file(download.path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(download.offset));
    uint64_t left = download.size;
    std::vector<uint8_t> chunk(kTransferChunk);
    // A file that did not open leaves the stream in a failed state, so the loop is skipped and the
    // log line below tells of it.
    while (left > 0 && !stop.stop_requested() && file) {
        file.read(reinterpret_cast<char*>(chunk.data()),
                  static_cast<std::streamsize>(std::min<uint64_t>(kTransferChunk, left)));
        // The last read may come up short and set the end flag; the bytes it did get are still
        // sent before the loop ends.
        const auto got = static_cast<int>(file.gcount());
        if (got <= 0) break;
        if (link_->Write(kChannelDownload, chunk.data(), got) < 0) return;
        left -= static_cast<uint64_t>(got);
    }
    if (left > 0) Log(camera_.config_.did + ": " + download.path + " ended early");
}

}  // namespace camsim
