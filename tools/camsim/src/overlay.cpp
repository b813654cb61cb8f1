/*
 * Draws lines of text into the luma plane of a picture and reads them back from decoded pictures.
 * Both directions take their geometry from CellOf and their shapes from kFont, so a line can be
 * read only with the plane height and line number it was drawn with. Text outside the font's
 * fourteen symbols cannot be recovered.
 */
#include "camsim/overlay.h"

#include <algorithm>
#include <array>

namespace camsim {
namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr uint8_t kInk = 235;
constexpr uint8_t kPaper = 16;

struct Glyph {
    char symbol;
    std::array<uint8_t, kGlyphHeight> rows;  // bit 4 is the leftmost column
};

constexpr std::array<Glyph, 14> kFont{{
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11110, 0b00001, 0b00001, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {'x', {0b00000, 0b00000, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
}};

const Glyph* FindGlyph(char symbol) {
    for (const auto& glyph : kFont) {
        if (glyph.symbol == symbol) return &glyph;
    }
    return nullptr;
}

// Size of one font pixel: big enough to survive lossy coding of small test pictures.
int Scale(int height) { return std::max(2, height / 120); }

struct Cell {
    int x;
    int y;
    int scale;
};

Cell CellOf(int height, int line, int column) {
    const int s = Scale(height);
    return {2 * s + column * (kGlyphWidth + 1) * s, 2 * s + line * (kGlyphHeight + 2) * s, s};
}

void Fill(LumaPlane& plane, int x, int y, int w, int h, uint8_t value) {
    // Clamping both edges cuts a box that sticks out of the picture, so long text never writes
    // past a row or the plane.
    const int x0 = std::clamp(x, 0, plane.width), x1 = std::clamp(x + w, 0, plane.width);
    const int y0 = std::clamp(y, 0, plane.height), y1 = std::clamp(y + h, 0, plane.height);
    for (int row = y0; row < y1; ++row) {
        std::fill(plane.data + row * plane.stride + x0, plane.data + row * plane.stride + x1, value);
    }
}

}  // namespace

void DrawOverlayLine(LumaPlane plane, int line, std::string_view text) {
    const Cell origin = CellOf(plane.height, line, 0);
    const int s = origin.scale;
    // The paper reaches one font pixel beyond the glyphs on each side, and the boxes of
    // neighbouring lines touch without overlapping.
    Fill(plane, origin.x - s, origin.y - s, static_cast<int>(text.size()) * (kGlyphWidth + 1) * s + s,
         (kGlyphHeight + 2) * s, kPaper);
    for (size_t column = 0; column < text.size(); ++column) {
        const Glyph* glyph = FindGlyph(text[column]);
        // An unknown character stays plain paper, so it reads back as a space.
        if (glyph == nullptr) continue;
        const Cell cell = CellOf(plane.height, line, static_cast<int>(column));
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int bit = 0; bit < kGlyphWidth; ++bit) {
                if (glyph->rows[row] & (0x10 >> bit)) {
                    Fill(plane, cell.x + bit * s, cell.y + row * s, s, s, kInk);
                }
            }
        }
    }
}

std::optional<std::string> ReadOverlayLine(const LumaPlane& plane, int line, int length) {
    std::string text;
    for (int column = 0; column < length; ++column) {
        const Cell cell = CellOf(plane.height, line, column);
        std::array<uint8_t, kGlyphHeight> rows{};
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int bit = 0; bit < kGlyphWidth; ++bit) {
                const int x = cell.x + bit * cell.scale + cell.scale / 2;
                const int y = cell.y + row * cell.scale + cell.scale / 2;
                if (x >= plane.width || y >= plane.height) return std::nullopt;
                // Samples the centre of the font pixel, where coding blurs least, against the
                // midpoint (235 + 16) / 2 = 125.
                if (plane.data[y * plane.stride + x] > (kInk + kPaper) / 2) {
                    rows[row] |= static_cast<uint8_t>(0x10 >> bit);
                }
            }
        }
        const auto match =
            std::find_if(kFont.begin(), kFont.end(), [&](const Glyph& glyph) { return glyph.rows == rows; });
        // Every bit has to match, so one misread font pixel fails the whole line instead of giving
        // a wrong character.
        if (match == kFont.end()) return std::nullopt;
        text.push_back(match->symbol);
    }
    return text;
}

}  // namespace camsim
