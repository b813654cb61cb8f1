// export and jpeg: a record file to an AVI or raw H.264 clip through the library's clip export
// (telling the damage it passed over, read with the library's record-file reader), and a raw
// I420 picture to a JPEG file with the library's snapshot encoder.
#include "cli.h"

#include "Pallox.h"
#include "jpeg_encoder.h"
#include "record_damage.h"
#include "volumes.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace cli {
namespace {

// Carries the outcome from OnClipStatus to the waiting Export. It is global because the callback's
// user value is not used. As final is not set back to 0, it serves one export per process.
struct ClipWatch {
    std::mutex lock;
    std::condition_variable changed;
    int final = 0;  // the first status other than progress, 0 while none came
} gClip;

void OnClipStatus(NET_CLIP, int status, int value, uintptr_t) {
    if (status == 0) {
        std::fprintf(stderr, "%d%%\n", value);
        return;
    }
    std::lock_guard guard(gClip.lock);
    // The first final status wins; a later one cannot replace it.
    if (!gClip.final) gClip.final = status;
    gClip.changed.notify_all();
}

const char* ClipFailure(int status) {
    switch (status) {
        case -4: return "the source is not a readable record file, or its sound cannot be exported";
        case -5: return "the target cannot be created or written";
        case -6: return "the source cannot be opened";
        // Other codes get this general text. Export asks only when the status is not 1, the value
        // for success.
        default: return "the export failed";
    }
}

// Takes a whole decimal number from -1 up to the largest int. Empty text and trailing characters,
// as in 12x, are refused, and *value is then left alone. Callers narrow the range further.
bool ParseInt(const char* text, int* value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (!*text || *end || parsed < -1 || parsed > 0x7FFFFFFF) return false;
    *value = static_cast<int>(parsed);
    return true;
}

int Export(std::span<char*> args) {
    if (args.size() < 2) return Fail("export needs SOURCE and TARGET");
    // Without options the clip is an AVI (mode 1; h264 is 2) from 0 to -1, the end value passed on
    // when no --end is given.
    int mode = 1, start = 0, end = -1;
    // Options come in pairs of name and value. A pair that fails its test falls through to the
    // last branch: --start -1 parses, fails start >= 0 and ends as a bad option.
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Fail(std::string("missing value of ") + args[i]);
        const char* option = args[i];
        const char* value = args[i + 1];
        if (!std::strcmp(option, "--mode") && !std::strcmp(value, "avi"))
            mode = 1;
        else if (!std::strcmp(option, "--mode") && !std::strcmp(value, "h264"))
            mode = 2;
        else if (!std::strcmp(option, "--start") && ParseInt(value, &start) && start >= 0)
            continue;
        else if (!std::strcmp(option, "--end") && ParseInt(value, &end) && end != 0)
            continue;
        else
            return Fail(std::string("bad option ") + option + " " + value);
    }
    // Set before the start, so that even an export that ends at once has its status recorded.
    NET_SetClipCallback(&OnClipStatus);
    NET_CLIP clip = NET_ClientReplayStartClip(args[0], args[1], start, end, 0, mode);
    if (!clip) return Fail("the export did not start");
    int status;
    {
        std::unique_lock guard(gClip.lock);
        // The predicate is tested before sleeping, so a status that came before this wait is not
        // missed.
        gClip.changed.wait(guard, [] { return gClip.final != 0; });
        status = gClip.final;
    }
    // The clip is stopped on failure too, before the status is judged.
    NET_ClientReplayStopClip(clip);  // finishes the output
    if (status != 1) return Fail(ClipFailure(status));
    std::fprintf(stderr, "done\n");
    // Damage costs frames but not the export: it is told, and the export still succeeds.
    const std::vector<pallox::record::Gap> skipped = SkippedByExport(px::NativePath(args[0]), start, end);
    if (!skipped.empty()) PrintDamage(stderr, skipped);
    return 0;
}

int Jpeg(std::span<char*> args) {
    if (args.size() != 4) return Fail("jpeg needs IN.yuv WIDTH HEIGHT OUT.jpg");
    int width = 0, height = 0;
    if (!ParseInt(args[1], &width) || !ParseInt(args[2], &height) || width <= 0 || height <= 0 ||
        width > 65535 || height > 65535)
        return Fail("bad picture size");
    // Chroma planes have half the size, rounded up. A 5 by 3 picture has 15 luma bytes and two
    // chroma planes of 3 by 2, so 27 bytes in all.
    const size_t chromaWidth = (static_cast<size_t>(width) + 1) / 2,
                 chromaHeight = (static_cast<size_t>(height) + 1) / 2;
    // The width is widened before multiplying, because 65535 by 65535 does not fit an int.
    const size_t lumaSize = static_cast<size_t>(width) * height, chromaSize = chromaWidth * chromaHeight;
    std::vector<uint8_t> picture(lumaSize + 2 * chromaSize);
    FILE* in = std::fopen(args[0], "rb");
    if (!in) return Fail(std::string("cannot open ") + args[0]);
    size_t got = std::fread(picture.data(), 1, picture.size(), in);
    std::fclose(in);
    // Only a short file is refused; bytes after the first picture are not read.
    if (got != picture.size())
        return Fail(std::string(args[0]) + " is shorter than one I420 picture of that size");
    // The fixed extra leaves room for the JPEG headers when the picture is tiny: 1 by 1 has only 3
    // raw bytes.
    std::vector<uint8_t> file(picture.size() + 65536);
    size_t length = 0;
    const uint8_t* y = picture.data();
    // Raw I420 carries no range; it is video range, as FFmpeg writes decoded video (-pix_fmt yuv420p).
    JpegEncoder::Result result = JpegEncoder::Encode(
        y, y + lumaSize, y + lumaSize + chromaSize, width, height, width, static_cast<int>(chromaWidth),
        JpegEncoder::Range::kLimited, file.data(), file.size(), &length);
    if (result != JpegEncoder::kOk) return Fail("the picture cannot be encoded");
    FILE* out = std::fopen(args[3], "wb");
    if (!out) return Fail(std::string("cannot create ") + args[3]);
    bool written = std::fwrite(file.data(), 1, length, out) == length;
    // fclose comes first in the test so that the file is closed even after a short write. It also
    // flushes the buffer, so a full disk may show up only here.
    if (std::fclose(out) != 0 || !written) return Fail(std::string("cannot write ") + args[3]);
    return 0;
}

}  // namespace

std::vector<Subcommand> ClipSubcommands() {
    return {
        {"export", "SOURCE TARGET [--mode avi|h264] [--start S] [--end S]", Export},
        {"jpeg", "IN.yuv WIDTH HEIGHT OUT.jpg", Jpeg},
    };
}

}  // namespace cli
