// record, remote and info: recording a live stream or a remote playback into a record file,
// and reading one back.
#include "cli.h"
#include "live_client.h"
#include "pool_messages.h"
#include "record_damage.h"

#include "Pallox.h"
#include "record_reader.h"
#include "wintypes.h"

#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace cli {
namespace {

// How long beyond the file length the stream may take to come and reach a key frame.
constexpr int kConnectAllowanceSeconds = 30;

const char* RecordEventName(int value) {
    static const char* const kNames[] = {"recording started",
                                         "recording stopped",
                                         "alarm recording started",
                                         "alarm recording stopped",
                                         "recording ended at its length",
                                         "alarm recording ended",
                                         "recording write failed",
                                         "alarm recording write failed"};
    return value >= 0 && value < 8 ? kNames[value] : "?";
}

// What the event callback saw; the main thread waits on it.
struct Watch {
    std::mutex lock;
    std::condition_variable changed;
    std::chrono::steady_clock::time_point start;  // taken before the recording is asked for
    int seconds = 0;                              // its length
    bool refused = false;
    bool gaveUp = false;
    uint32_t linkFailure = 0;  // why the last connection attempt failed (NET_LINK_*)
    bool started[2] = {};      // the normal and the alarm file have begun
    bool failed = false;       // a file could not be written
    bool ended = false;        // the file reached its length
    bool formatCut = false;    // the stream's format changed before that
    std::chrono::steady_clock::duration cutAfter{};
} gWatch;

void OnClientEvent(NET_CLIENT, int kind, int value, uint32_t) {
    std::lock_guard lock(gWatch.lock);
    const char* name = kind == 1 ? ClientStateName(value) : RecordEventName(value);
    if (kind == 1 && value == 6) gWatch.refused = true;
    if (kind == 1 && value == 5) gWatch.gaveUp = true;
    if (kind == 6 && (value == 0 || value == 2)) gWatch.started[value / 2] = true;
    if (kind == 6 && (value == 6 || value == 7)) gWatch.failed = true;
    if (kind == NET_EVENT_LINK_FAILURE) {
        gWatch.linkFailure = static_cast<uint32_t>(value);
        std::printf("link %d %s\n", value, LinkFailureText(gWatch.linkFailure));
        std::fflush(stdout);
        return;
    }
    // The library ends a file with 4 at its length and at a change of the stream's format; only
    // the first comes once the length has passed.
    if (kind == 6 && value == 4) {
        const auto ran = std::chrono::steady_clock::now() - gWatch.start;
        if (ran >= std::chrono::seconds(gWatch.seconds)) {
            gWatch.ended = true;
        } else {
            gWatch.formatCut = true;
            gWatch.cutAfter = ran;
            name = "recording cut: the stream's format changed";
        }
    }
    // The stop of a file that never began (no key frame came) stopped no recording.
    const bool quiet = kind == 6 && (value == 1 || value == 3) && !gWatch.started[value / 2];
    if (kind == 1 || kind == 6) {
        if (!quiet) std::printf("%s %d %s\n", kind == 1 ? "state" : "record", value, name);
    } else {
        std::printf("event %d %d\n", kind, value);
    }
    std::fflush(stdout);
    gWatch.changed.notify_all();
}

// The event callback, and one retry after a second: a tool gives up soon on a refusal, and a lost
// stream comes back quickly.
void StartLibrary() {
    NET_Startup(0, 0, OnClientEvent, 0);
    NET_SetWaitTime(5, 1, 1);
}

bool ParseSeconds(const char* text, int* seconds) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 24 * 3600) return false;
    *seconds = static_cast<int>(value);
    return true;
}

// Why a recording could not begin, from the library's last error.
std::string CannotRecordInto(const char* path) {
    if (GetLastError() == ERROR_FILENAME_EXCED_RANGE)
        return std::string("cannot record into ") + path + ": the path is longer than " +
               std::to_string(NET_MAX_RECORD_PATH) + " bytes";
    return std::string("cannot create ") + path;
}

// Records a started client into a file of `seconds`: the length limit ends it. Fails when the
// stream never came (bounded wait), the client gave up, a file could not be written, or the
// stream's format changed before the length was reached.
int RecordClient(NET_CLIENT client, int seconds, const char* path, int alarmSeconds, const char* alarmPath) {
    if (!client) return Fail("the client could not be started");
    {
        std::lock_guard lock(gWatch.lock);
        gWatch.start = std::chrono::steady_clock::now();
        gWatch.seconds = seconds;
    }
    SetLastError(ERROR_SUCCESS);
    if (!NET_ClientStartRecord(client, path, seconds)) {
        NET_ClientStop(client);
        return Fail(CannotRecordInto(path));
    }
    if (alarmSeconds > 0 && !NET_ClientStartAlarmRecord(client, alarmPath, alarmSeconds)) {
        NET_ClientStop(client);
        return Fail(CannotRecordInto(alarmPath));
    }
    {
        std::unique_lock lock(gWatch.lock);
        gWatch.changed.wait_for(lock, std::chrono::seconds(seconds + kConnectAllowanceSeconds), [] {
            return gWatch.ended || gWatch.formatCut || gWatch.gaveUp || gWatch.failed;
        });
    }
    NET_ClientStop(client);
    std::lock_guard lock(gWatch.lock);
    if (gWatch.ended) return 0;
    if (gWatch.formatCut) {
        const auto ran = std::chrono::duration_cast<std::chrono::seconds>(gWatch.cutAfter);
        return Fail("the stream's format changed after about " + std::to_string(ran.count()) + " s of " +
                    std::to_string(seconds) + ": " + path + " holds the recording up to then");
    }
    if (gWatch.failed) return Fail("the record file could not be written");
    if (gWatch.gaveUp) {
        if (gWatch.refused) return Fail("the camera refused the stream");
        return Fail(std::string("the stream could not be opened") +
                    (gWatch.linkFailure ? std::string(": ") + LinkFailureText(gWatch.linkFailure) : ""));
    }
    return Fail("no recording of full length within " + std::to_string(seconds + kConnectAllowanceSeconds) +
                " s");
}

int Record(std::span<char*> args) {
    if (args.size() < 5) return Fail("record needs UID USER PASSWORD SECONDS PATH");
    int seconds = 0, alarmSeconds = 0;
    if (!ParseSeconds(args[3], &seconds) || seconds == 0) return Fail("SECONDS must be a positive number");
    uint32_t streamIndex = 0;
    for (size_t i = 5; i < args.size(); ++i) {
        if (std::strcmp(args[i], "--stream") == 0 && i + 1 < args.size()) {
            if (!ParseStreamName(args[++i], &streamIndex)) return Fail("--stream takes main or sub");
        } else if (std::strcmp(args[i], "--alarm") == 0 && i + 1 < args.size()) {
            if (!ParseSeconds(args[++i], &alarmSeconds)) return Fail("--alarm takes SECONDS");
        } else {
            return Fail(std::string("unknown option ") + args[i]);
        }
    }
    StartLibrary();
    ClientStartParams params = LiveClientParams(args[0], args[1], args[2], streamIndex);
    std::string alarmPath = std::string(args[4]) + ".alarm.h265";
    return RecordClient(NET_ClientStart(&params), seconds, args[4], alarmSeconds, alarmPath.c_str());
}

int Remote(std::span<char*> args) {
    if (args.size() != 6) return Fail("remote needs UID USER PASSWORD START_TIME SECONDS PATH");
    int seconds = 0;
    if (!ParseSeconds(args[4], &seconds) || seconds == 0) return Fail("SECONDS must be a positive number");
    StartLibrary();
    ClientStartParams params = LiveClientParams(args[0], args[1], args[2], 0);
    return RecordClient(NET_TUTKRemoteReplay(&params, args[3], 0), seconds, args[5], 0, nullptr);
}

int Info(std::span<char*> args) {
    using namespace pallox::record;
    if (args.size() != 1) return Fail("info needs FILE");
    RecordReader reader;
    switch (reader.Open(args[0])) {
        case RecordReader::OpenResult::kCannotOpen: return Fail(std::string("cannot open ") + args[0]);
        case RecordReader::OpenResult::kNotRecord:
            return Fail(std::string(args[0]) + " is not a record file");
        case RecordReader::OpenResult::kOk: break;
    }
    const StreamInfo& info = reader.Info();
    std::printf("video codec %u\naudio codec %u\nsize %ux%u\nframe rate %u\naudio format %u\n",
                info.videoCodec, info.audioCodec, info.width, info.height, info.frameRate, info.audioFormat);
    uint64_t video = 0, keys = 0, audio = 0, bytes = 0;
    uint32_t first = 0, last = 0;
    // The frames as the player and clip export read them, damage passed over.
    FrameWalk walk = reader.Walk();
    walk.Seek(kFileHeaderSize, reader.FramesEnd());
    FrameHeader frame;
    while (walk.Next(&frame, nullptr)) {
        if (frame.audio) {
            ++audio;
        } else {
            if (video == 0) first = frame.timestamp;
            last = frame.timestamp;
            ++video;
            keys += frame.IsKeyFrame();
        }
        bytes += frame.length;
    }
    std::printf("video frames %" PRIu64 " (key %" PRIu64 ")\naudio frames %" PRIu64 "\ndata bytes %" PRIu64
                "\nvideo time %u ms\n",
                video, keys, audio, bytes, last - first);
    std::printf("index %s, %zu entries\n", reader.IndexFromTail() ? "from the file" : "rebuilt by scanning",
                reader.Index().size());
    for (const IndexEntry& e : reader.Index()) std::printf("  %" PRId64 " %u\n", e.offset, e.timestamp);
    std::vector<Gap> skipped = walk.Skipped();
    // Without a usable tail, what follows the last frame is damage too (a cut frame, a broken tail).
    if (!reader.IndexFromTail() && reader.FramesEnd() < reader.FileSize())
        skipped.push_back({reader.FramesEnd(), reader.FileSize()});
    PrintDamage(stdout, skipped);
    return 0;
}

}  // namespace

std::vector<Subcommand> StreamSubcommands() {
    return {{"record", "UID USER PASSWORD SECONDS PATH [--stream main|sub] [--alarm SECONDS]", Record},
            {"remote", "UID USER PASSWORD START_TIME SECONDS PATH", Remote},
            {"info", "FILE", Info}};
}

}  // namespace cli
