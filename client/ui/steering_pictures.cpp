/*
 * Draws a steering cursor and a steering icon pixel by pixel from the same geometry, a central
 * diamond and four arrowheads. The cursor path sorts each pixel into clear, black or white and
 * encodes that in two one-bit planes, while the icon path writes palette indices and a mask into
 * an image in memory. No state is kept between calls: each one builds a new handle, null if
 * Windows could not make it.
 */
#include "steering_pictures.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 32;
// An even size has no middle pixel; mirroring about 15 takes rows 2 to 9 onto 28 to 21. The
// cursor's hot spot uses it too.
constexpr int kCentre = 15;

// Arrowheads 8 rows deep with their tips 2 pixels from the edge.
bool InArrowhead(int direction, int x, int y) {
    const int dx = x - kCentre, dy = y - kCentre;
    switch (direction) {
        // Direction 1 points up: the tip at y = 2 is one pixel wide, the base at y = 9 spans x = 8
        // to 22.
        case 1: return y >= 2 && y <= 9 && std::abs(dx) <= y - 2;
        case 2: return y >= 21 && y <= 28 && std::abs(dx) <= 28 - y;
        case 3: return x >= 2 && x <= 9 && std::abs(dy) <= x - 2;
        case 4: return x >= 21 && x <= 28 && std::abs(dy) <= 28 - x;
        default: return false;
    }
}

bool InDiamond(int x, int y) { return std::abs(x - kCentre) + std::abs(y - kCentre) <= 3; }

enum class Ink { kClear, kBlack, kWhite };

// What the cursor shows at a pixel: solid shapes black inside a white rim, outlined shapes a
// black edge around white.
Ink CursorInk(int solidDirection, int x, int y) {
    const auto solid = [solidDirection](int px, int py) {
        if (px < 0 || py < 0 || px >= kSize || py >= kSize) return false;
        return InDiamond(px, py) || (solidDirection != 0 && InArrowhead(solidDirection, px, py));
    };
    const auto outlined = [solidDirection](int px, int py) {
        if (px < 0 || py < 0 || px >= kSize || py >= kSize || solidDirection != 0) return false;
        for (int d = 1; d <= 4; ++d)
            if (InArrowhead(d, px, py)) return true;
        return false;
    };
    if (solid(x, y)) return Ink::kBlack;
    bool nearSolid = false, nearOutside = false;
    // Diagonal neighbours count too, so rims and edges have no gaps. With direction 0, (15, 3) is
    // black because (14, 2) lies outside the arrowhead, while (15, 4) is white.
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
            nearSolid = nearSolid || solid(x + ox, y + oy);
            nearOutside = nearOutside || !outlined(x + ox, y + oy);
        }
    if (outlined(x, y)) return nearOutside ? Ink::kBlack : Ink::kWhite;
    return nearSolid ? Ink::kWhite : Ink::kClear;
}

}  // namespace

HCURSOR CreateSteeringCursor(int direction) {
    constexpr int kStride = kSize / 8;
    std::array<BYTE, kStride * kSize> andPlane{}, xorPlane{};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Ink ink = CursorInk(direction, x, y);
            const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            // AND 1 with XOR 0 leaves the screen as it is, 0 with 1 gives white and 0 with 0
            // black.
            if (ink == Ink::kClear) andPlane[static_cast<size_t>(y * kStride + x / 8)] |= bit;
            if (ink == Ink::kWhite) xorPlane[static_cast<size_t>(y * kStride + x / 8)] |= bit;
        }
    return ::CreateCursor(0, kCentre, kCentre, kSize, kSize, andPlane.data(), xorPlane.data());
}

HICON CreateSteeringIcon() {
    // A 16-colour icon image as a file stores it: header, palette, colour rows and mask rows,
    // both bottom up (744 bytes).
    constexpr int kHeaderSize = 40, kPaletteSize = 16 * 4, kColourSize = kSize * kSize / 2,
                  kMaskSize = kSize * 4;
    std::vector<BYTE> image(kHeaderSize + kPaletteSize + kColourSize + kMaskSize, 0);
    const auto put32 = [&image](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) image[at + static_cast<size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
    };
    put32(0, kHeaderSize);
    put32(4, kSize);
    put32(8, 2 * kSize);  // colour and mask
    image[12] = 1;        // planes
    image[14] = 4;        // bits per pixel
    put32(20, kColourSize + kMaskSize);
    // Palette (blue, green, red, 0): 0 black, 1 a dark blue, 2 a light blue.
    const BYTE palette[][3] = {{0, 0, 0}, {128, 40, 0}, {230, 150, 60}};
    for (size_t i = 0; i < std::size(palette); ++i) std::memcpy(&image[kHeaderSize + i * 4], palette[i], 3);
    BYTE* colour = &image[kHeaderSize + kPaletteSize];
    BYTE* mask = colour + kColourSize;
    for (int y = 0; y < kSize; ++y) {
        const int row = kSize - 1 - y;  // bottom up
        for (int x = 0; x < kSize; ++x) {
            int index = 0;
            bool opaque = false;
            for (int d = 1; d <= 4; ++d)
                if (InArrowhead(d, x, y)) index = 2, opaque = true;
            if (InDiamond(x, y)) index = 1, opaque = true;
            // Two pixels share a byte, the left one in the high half: x = 8 and 9, both index 2,
            // give 0x22.
            colour[row * (kSize / 2) + x / 2] |= static_cast<BYTE>(x % 2 ? index : index << 4);
            // A set mask bit keeps the screen; the colour there stays index 0, so the screen is
            // not inverted.
            if (!opaque) mask[row * 4 + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return ::CreateIconFromResource(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x30000);
}
