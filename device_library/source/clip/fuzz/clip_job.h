// One clip export job through the library's exports, run to its end, for the fuzz targets.
#pragma once

#include "Pallox.h"

#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace clip_fuzz {

// The folder of this process for the fuzz target's files (named by the first call), removed at
// exit.
inline const std::filesystem::path& Folder(const char* target) {
    static const struct Owned {
        std::filesystem::path path;
        explicit Owned(const char* name)
            : path(std::filesystem::temp_directory_path() /
                   (std::string(name) + "_" + std::to_string(getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Owned() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder(target);
    return folder.path;
}

// Starts a job over the whole source, waits for its first status other than progress, stops it
// (which finishes the output) and returns that status; 0 when the job did not start.
inline int RunClipJob(const std::string& source, const std::string& target, int mode) {
    static std::mutex lock;
    static std::condition_variable changed;
    static int finalStatus = 0;
    NET_SetClipCallback(+[](NET_CLIP, int status, int, uintptr_t) {
        if (status == 0) return;
        std::lock_guard guard(lock);
        finalStatus = status;
        changed.notify_all();
    });
    {
        std::lock_guard guard(lock);
        finalStatus = 0;
    }
    NET_CLIP clip = NET_ClientReplayStartClip(source.c_str(), target.c_str(), 0, -1, 0, mode);
    if (!clip) return 0;
    int status;
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [] { return finalStatus != 0; });
        status = finalStatus;
    }
    NET_ClientReplayStopClip(clip);
    return status;
}

}  // namespace clip_fuzz
