// The pictures the playback windows write: waiting until the library has closed one, and what
// ffprobe reads of it.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace playback::test {

// Does `act` and waits until the library has written and closed `file` (its display thread
// writes a snapshot with the next picture it shows); false after `seconds` of real time.
// `nudge`, when given, runs after each second of real time that passes without the file.
inline bool WaitForClosedFile(const std::filesystem::path& file, const std::function<void()>& act,
                              int seconds, const std::function<void()>& nudge = {}) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    const bool closed = inotify_add_watch(watch, file.parent_path().c_str(), IN_CLOSE_WRITE) >= 0;
    act();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool found = false;
    while (closed && !found) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait{watch, POLLIN, 0};
        const int ready =
            poll(&wait, 1, static_cast<int>(nudge ? std::min<long>(left.count(), 1000) : left.count()));
        if (ready < 0) break;
        if (ready == 0) {
            if (nudge) nudge();
            continue;
        }
        alignas(inotify_event) char events[4096];
        const ssize_t got = read(watch, events, sizeof(events));
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len && file.filename() == event->name) found = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    return found;
}

// What ffprobe reads of a picture file: "codec,width,height".
inline std::string Probe(const std::filesystem::path& file) {
    const std::string command =
        "ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" + file.string() + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return output;
}

}  // namespace playback::test
