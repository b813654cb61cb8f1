// snapshot: one JPEG of a camera's live picture. A live client without a window decodes the
// stream, and NET_ClientCapturePicture asks for the next picture it shows, the first one, to be
// written. The library writes and closes the file on its display thread; inotify tells when.
#include "cli.h"
#include "live_client.h"
#include "pool_messages.h"

#include "Pallox.h"
#include "volumes.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr auto kPictureWait = std::chrono::seconds(30);

// The client's end, from the event callback on library threads to the waiting thread: the state
// value (refused or gave up) as one byte; and why the last connection attempt failed.
int gFailurePipe[2] = {-1, -1};
std::atomic<uint32_t> gLinkFailure{0};

void OnSnapshotEvent(NET_CLIENT, int kind, int value, uint32_t) {
    if (kind == NET_EVENT_LINK_FAILURE) {
        gLinkFailure.store(static_cast<uint32_t>(value));
        std::printf("link %d %s\n", value, LinkFailureText(static_cast<uint32_t>(value)));
        std::fflush(stdout);
        return;
    }
    if (kind != 1) return;
    std::printf("state %d %s\n", value, ClientStateName(value));
    std::fflush(stdout);
    if (value == 5 || value == 6) {
        const char byte = static_cast<char>(value);
        [[maybe_unused]] ssize_t written = write(gFailurePipe[1], &byte, 1);
    }
}

// A whole JPEG file: the start marker, and the end marker that cannot occur inside the coded data.
bool IsCompleteJpeg(const fs::path& path, size_t* bytes) {
    std::error_code ignored;
    if (!fs::is_regular_file(path, ignored)) return false;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), {}};
    *bytes = data.size();
    return data.size() >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[data.size() - 2] == 0xFF &&
           data.back() == 0xD9;
}

// Waits until `file` was written and closed, the client failed, or the time is up; the error,
// empty on success.
std::string WaitForFile(const fs::path& file, size_t* bytes) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, file.parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        if (watch >= 0) close(watch);
        return "cannot watch " + file.parent_path().string();
    }
    const auto deadline = std::chrono::steady_clock::now() + kPictureWait;
    std::string error;
    // A whole file may have come before the watch began.
    bool closed = IsCompleteJpeg(file, bytes);
    while (!closed && error.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waits[2] = {{watch, POLLIN, 0}, {gFailurePipe[0], POLLIN, 0}};
        if (left.count() <= 0 || poll(waits, 2, static_cast<int>(left.count())) <= 0) {
            error = "no picture within " + std::to_string(kPictureWait.count()) + " s";
        } else if (waits[1].revents & POLLIN) {
            char state = 0;
            [[maybe_unused]] ssize_t got = read(gFailurePipe[0], &state, 1);
            const uint32_t link = gLinkFailure.load();
            error = state == 6 ? "the camera refused the stream"
                               : std::string("the stream could not be opened") +
                                     (link ? std::string(": ") + LinkFailureText(link) : "");
        } else {
            alignas(inotify_event) char events[4096];
            const ssize_t length = read(watch, events, sizeof events);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                closed = closed || (event->len > 0 && file.filename() == event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    close(watch);
    if (!error.empty()) return error;
    return IsCompleteJpeg(file, bytes) ? "" : "the snapshot could not be written to " + file.string();
}

int Snapshot(std::span<char*> args) {
    if (args.size() != 4) return Fail("snapshot needs UID USER PASSWORD OUT.jpg");
    const char* target = args[3];
    // Checked before an older snapshot is removed: the library refuses a longer path.
    if (std::strlen(target) > NET_MAX_SNAPSHOT_PATH)
        return Fail(std::string("the path is longer than ") + std::to_string(NET_MAX_SNAPSHOT_PATH) +
                    " bytes");
    const fs::path file = px::NativePath(target);
    std::error_code ignored;
    if (file.empty() || !file.has_filename() || fs::is_directory(file, ignored))
        return Fail(std::string("cannot write a file at ") + target);
    if (fs::is_regular_file(file, ignored))
        fs::remove(file, ignored);  // an older snapshot must not pass for this one
    if (pipe(gFailurePipe) != 0) return Fail("no pipe");
    NET_Startup(0, 0, OnSnapshotEvent, 0);
    NET_SetWaitTime(5, 1, 1);  // one retry after a second, then give up

    ClientStartParams params = LiveClientParams(args[0], args[1], args[2], 0);
    params.viewOn = 1;  // decoded without a window
    NET_CLIENT client = NET_ClientStart(&params);
    if (!client) return Fail("the client could not be started");
    if (!NET_ClientCapturePicture(client, target)) {
        NET_ClientStop(client);
        return Fail(std::string("cannot create the folder of ") + target);
    }
    size_t bytes = 0;
    const std::string error = WaitForFile(file, &bytes);
    NET_ClientStop(client);
    if (!error.empty()) return Fail(error);
    std::printf("snapshot %s %zu bytes\n", target, bytes);
    return 0;
}

}  // namespace

std::vector<Subcommand> SnapshotSubcommands() {
    return {{"snapshot", "UID USER PASSWORD OUT.jpg", Snapshot}};
}

}  // namespace cli
