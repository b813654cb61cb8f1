/*
 * Reads a window's drawn pixels and compares them with a stored PNG, the golden. WindowPixels
 * copies the window through GDI into a row-by-row colour list, which the single-pixel read and
 * CheckGolden both build on. CheckGolden either rewrites the golden, when the environment asks for
 * it, or compares pixel by pixel and saves the actual picture on a mismatch.
 */
#include "px_ui_testing/pixel_checks.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "image/image.h"
#include "win_display.h"
#include "winuser.h"

namespace px::ui_testing {

namespace {

bool UpdateRequested() {
    const char* flag = std::getenv("PX_UPDATE_GOLDENS");
    return flag && std::string(flag) == "1";
}

// COLORREF keeps red in the low byte, while the image wants alpha, red, green, blue from the top:
// RGB(255, 0, 0) is 0x000000FF and becomes 0xFFFF0000.
bool WritePng(const Pixels& pixels, const std::string& path) {
    win::Image image;
    image.width = pixels.width;
    image.height = pixels.height;
    for (COLORREF c : pixels.colours)
        image.pixels.push_back(0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    const std::vector<uint8_t> png = win::EncodePng(image);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A file that failed to open also ends up here as false, since writing to a failed stream
    // leaves it failed.
    return !png.empty() && out.good();
}

// Right and bottom are exclusive, as usual for RECT: {0, 0, 10, 10} masks x and y from 0 to 9.
bool Masked(const std::vector<RECT>& mask, int x, int y) {
    for (const RECT& r : mask)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

}  // namespace

// The area is clipped to the picture first, so one reaching outside is allowed and one wholly
// outside counts 0.
int Pixels::Count(COLORREF colour, const RECT& area) const {
    int n = 0;
    for (int y = std::max<LONG>(0, area.top); y < std::min<LONG>(height, area.bottom); ++y)
        for (int x = std::max<LONG>(0, area.left); x < std::min<LONG>(width, area.right); ++x)
            n += At(x, y) == colour;
    return n;
}

// Copied out of the window's top-level backbuffer with GDI: a blit from the window's DC.
Pixels WindowPixels(HWND window, const RECT& area) {
    Pixels out;
    RECT bounds;
    if (!GetWindowRect(window, &bounds)) return out;
    // The window DC has its origin at the window's own corner, so the bounds move there too: a
    // window at (100, 50) to (300, 150) becomes (0, 0) to (200, 100). The area is given in the
    // same coordinates, frame included.
    OffsetRect(&bounds, -bounds.left, -bounds.top);
    RECT part;
    if (!IntersectRect(&part, &area, &bounds)) return out;
    out.width = part.right - part.left;
    out.height = part.bottom - part.top;
    HDC source = GetWindowDC(window);
    HDC copy = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(out.width, out.height, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, out.width, out.height, source, part.left, part.top, SRCCOPY);
    // The bitmap has to leave the DC before its pixels are read and before it is deleted; GDI
    // won't delete a bitmap that is still selected.
    SelectObject(copy, old);
    DeleteDC(copy);
    ReleaseDC(window, source);
    win::AccessBitmapPixels(bitmap, [&](uint32_t* pixels, int stride) {
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // The stride counts pixels, not bytes, because it indexes a uint32_t pointer.
                const uint32_t p = pixels[static_cast<size_t>(y) * stride + x];
                out.colours.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
            }
    });
    DeleteObject(bitmap);
    return out;
}

// The oversized area, 32768 each way, is cut down to the window by the intersection.
Pixels WindowPixels(HWND window) { return WindowPixels(window, RECT{0, 0, 1 << 15, 1 << 15}); }

COLORREF WindowPixel(HWND window, int x, int y) {
    const Pixels one = WindowPixels(window, RECT{x, y, x + 1, y + 1});
    return one.empty() ? CLR_INVALID : one.At(0, 0);
}

GoldenCheck CheckGolden(HWND window, const std::string& goldenPath, const std::vector<RECT>& mask) {
    const Pixels actual = WindowPixels(window);
    if (actual.empty()) return {false, "the window shows nothing"};
    // Comes before the golden is read, so that a golden that doesn't exist yet can be written.
    if (UpdateRequested()) {
        if (!WritePng(actual, goldenPath)) return {false, "cannot write " + goldenPath};
        return {true, "written " + goldenPath};
    }
    std::vector<uint8_t> bytes;
    if (!win::ReadWholeFile(goldenPath, bytes))
        return {false, "no golden " + goldenPath + " (run with PX_UPDATE_GOLDENS=1 to write it)"};
    const win::DecodeResult golden = win::DecodePng(bytes);
    if (!golden.image) return {false, goldenPath + ": " + golden.error};
    // Only the file name is kept, so goldens of the same name from different directories share one
    // diff picture. The path is relative to the working directory.
    const std::string diffPath = "golden-diffs/" + std::filesystem::path(goldenPath).filename().string();
    std::ostringstream message;
    // The loop below reads both pictures at the same coordinates, so the sizes must be equal
    // before it starts.
    if (golden.image->width != actual.width || golden.image->height != actual.height) {
        WritePng(actual, diffPath);
        message << "size " << actual.width << "x" << actual.height << ", golden " << golden.image->width
                << "x" << golden.image->height << "; picture in " << diffPath;
        return {false, message.str()};
    }
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const uint32_t g = golden.image->At(x, y);
            const COLORREF expected = RGB((g >> 16) & 0xFF, (g >> 8) & 0xFF, g & 0xFF);
            // A masked pixel is skipped even when it differs, and doesn't count as the first
            // difference.
            if (actual.At(x, y) == expected || Masked(mask, x, y)) continue;
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    if (differing == 0) return {true, {}};
    WritePng(actual, diffPath);
    message << differing << " pixels differ from " << goldenPath << ", the first at (" << firstX << ", "
            << firstY << "); picture in " << diffPath;
    return {false, message.str()};
}

}  // namespace px::ui_testing
