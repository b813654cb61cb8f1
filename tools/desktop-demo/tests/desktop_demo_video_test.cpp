// The demo's video mode in memory: every tile shows its display thread's moving picture in its
// own hue, below the GDI-painted tool strip, and the tiles marked for recording carry the red
// "REC" of their overlay.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "image/image.h"

namespace {

int ChannelSpread(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b});
}

}  // namespace

TEST(DesktopDemoVideo, TilesShowMovingPicturesFromTheirDisplayThreads) {
    const std::string demo = std::string(std::getenv("PX_PROGRAM_DIR")) + "/desktop-demo";
    const auto folder = std::filesystem::current_path();
    // Named by process, so that runs side by side keep their own files.
    const std::string name = "desktop-demo-video-" + std::to_string(getpid());
    const std::string shot = (folder / (name + ".png")).string();
    const std::string geometry = (folder / (name + ".txt")).string();
    // --ready reports the wall's geometry; with standard input at its end the demo then closes.
    const std::string command = "PX_AUDIO=null " + demo + " --backend headless --video --save " + shot +
                                " --ready </dev/null >" + geometry;
    ASSERT_EQ(std::system(command.c_str()), 0);
    int x = 0, y = 0, w = 0, h = 0, cx = 0, cy = 0;
    {
        std::ifstream in(geometry);
        std::string word;
        ASSERT_TRUE(in >> word >> x >> y >> w >> h >> cx >> cy);
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(px::win::ReadWholeFile(shot, bytes));
    std::filesystem::remove(shot);
    std::filesystem::remove(geometry);
    const auto decoded = px::win::DecodePng(bytes);
    ASSERT_TRUE(decoded.image) << decoded.error;
    const px::win::Image& img = *decoded.image;

    // Tile geometry: the client area split 6 x 6; the picture fills a tile above its strip.
    const int clientW = w - 2 * (cx - x), clientH = h - (cy - y) - (cx - x);
    uint32_t previous = 0;
    for (int tile = 0; tile < 36; ++tile) {
        const int left = (cx - x) + clientW * (tile % 6) / 6, top = (cy - y) + clientH * (tile / 6) / 6;
        // Every tile has a hue of its own (the painted placeholder picture is the same in all).
        // The bouncing square is near white, which washes out the hue, and where it is when the
        // shot is taken depends on how many pictures each thread has shown: of three points a
        // quarter of the tile apart (it is an eighth wide) at most one lies under it.
        uint32_t middle = 0;
        for (int quarter = 1; quarter <= 3; ++quarter) {
            const uint32_t p = img.At(left + clientW / 6 * quarter / 4, top + clientH / 18);
            if (ChannelSpread(p) > ChannelSpread(middle)) middle = p;
        }
        EXPECT_GT(ChannelSpread(middle), 20) << "tile " << tile;
        EXPECT_NE(middle & 0xFFFFFF, previous & 0xFFFFFF) << "tile " << tile;
        previous = middle;
        if (tile % 3 == 0) {
            int red = 0;
            for (int yy = top + 2; yy < top + 20; ++yy)
                for (int xx = left + 2; xx < left + 40; ++xx) {
                    const uint32_t p = img.At(xx, yy);
                    red += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
                }
            EXPECT_GT(red, 10) << "tile " << tile << " has no REC mark";
        }
    }
}
