// What a picture of a simulated camera shows: the luma of a picture file or screen area, decoded
// by FFmpeg, and the lines that camsim burns into every picture (frame number, picture size).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "camsim/overlay.h"
#include "run_command.h"

// The luma plane of the first picture of an FFmpeg input ("-i file.png", "-f x11grab ... -i :0+x,y"),
// through `filter` when one is given; nothing unless it has exactly width x height pixels.
inline std::optional<std::vector<uint8_t>> LumaOf(const std::string& input, int width, int height,
                                                  const std::string& filter = "") {
    const CliRun run =
        RunCommand("ffmpeg -nostdin -v error " + input + " -frames:v 1 " +
                   (filter.empty() ? "" : "-vf " + filter + " ") + "-f rawvideo -pix_fmt gray -");
    if (run.status != 0 || run.output.size() != size_t(width) * height) return std::nullopt;
    return std::vector<uint8_t>(run.output.begin(), run.output.end());
}

// An overlay line of a camsim picture: kOverlayLineFrame ("000042", 6 characters) or
// kOverlayLineSize ("320x180"); empty when it does not read.
inline std::string OverlayLine(std::vector<uint8_t>& luma, int width, int height, int line, int length) {
    const camsim::LumaPlane plane{luma.data(), width, width, height};
    return camsim::ReadOverlayLine(plane, line, length).value_or("");
}
