// Record files of any content through a clip export job into a temporary AVI: the job must end
// with a final status, and reading, resynchronising and sound decoding must stay in bounds.
#include "clip_job.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = clip_fuzz::Folder("clip_export_fuzz");
    const std::string source = (folder / "source.h265").string();
    const std::string target = (folder / "target.avi").string();
    if (FILE* f = std::fopen(source.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    clip_fuzz::RunClipJob(source, target, 1);
    return 0;
}
