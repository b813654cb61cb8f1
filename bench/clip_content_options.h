// The options of the benchmarks on generated clip content (1080p H.264 with G.711 sound):
//   --seconds N (default 600)   --rounds R   --folder DIR (default: the system's temp folder)
// The content lives in DIR/clip_export_bench/<N>s, shared by those benchmarks.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

struct ClipContentOptions {
    int seconds = 600;
    int rounds = 1;
    std::filesystem::path folder;  // the content's folder, per length
};

inline ClipContentOptions ParseClipContentOptions(int argc, char** argv, int defaultRounds) {
    ClipContentOptions options;
    options.rounds = defaultRounds;
    options.folder = std::filesystem::temp_directory_path() / "clip_export_bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds"))
            options.seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--rounds"))
            options.rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--folder"))
            options.folder = argv[i + 1];
    }
    options.folder /= std::to_string(options.seconds) + "s";
    return options;
}
