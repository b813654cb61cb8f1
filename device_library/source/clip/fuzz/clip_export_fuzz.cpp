// Record files of any content through a clip export job into a temporary AVI: the job must end
// with a final status, and reading, resynchronising and sound decoding must stay in bounds.
#include "Pallox.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

std::mutex lock;
std::condition_variable changed;
bool ended = false;

void OnStatus(NET_CLIP, int status, int, uintptr_t) {
    if (status == 0) return;
    std::lock_guard guard(lock);
    ended = true;
    changed.notify_all();
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("clip_export_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source = (Folder() / "source.h265").string();
    const std::string target = (Folder() / "target.avi").string();
    if (FILE* f = std::fopen(source.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    NET_SetClipCallback(&OnStatus);
    {
        std::lock_guard guard(lock);
        ended = false;
    }
    NET_CLIP clip = NET_ClientReplayStartClip(source.c_str(), target.c_str(), 0, -1, 0, 1);
    if (!clip) return 0;
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [] { return ended; });
    }
    NET_ClientReplayStopClip(clip);
    return 0;
}
