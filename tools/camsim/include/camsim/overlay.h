// The text burnt into the test pictures: a 5x7 pixel font of digits, ':', '.' and 'x', drawn
// as light blocks on a dark box into the luma plane. ReadOverlayLine reads it back from a
// decoded picture, so tests can check which frame of the loop they received.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace camsim {

struct LumaPlane {
    uint8_t* data;
    int stride;
    int width;
    int height;
};

// Lines of the overlay, from the top: frame number in the loop ("000042"), position in the
// loop ("00:01.680"), picture size ("640x360").
inline constexpr int kOverlayLineFrame = 0;
inline constexpr int kOverlayLineTime = 1;
inline constexpr int kOverlayLineSize = 2;

void DrawOverlayLine(LumaPlane plane, int line, std::string_view text);

// Reads `length` characters of an overlay line; nullopt when a cell matches no glyph.
std::optional<std::string> ReadOverlayLine(const LumaPlane& plane, int line, int length);

}  // namespace camsim
