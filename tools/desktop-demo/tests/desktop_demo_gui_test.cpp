// The desktop demo on a real display (Xvfb in CI): the screen, captured with FFmpeg's X11
// grabber, shows the tiles, the selected tile's red frame, the tool strips' captions and the
// round shaped pop-up with the wall visible around it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/image.h"

namespace {

struct Pixel {
    int r, g, b;
};

Pixel At(const px::win::Image& img, int x, int y) {
    uint32_t p = img.At(x, y);
    return Pixel{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                 static_cast<int>(p & 0xFF)};
}

bool Near(Pixel p, int r, int g, int b) {
    return std::abs(p.r - r) <= 8 && std::abs(p.g - g) <= 8 && std::abs(p.b - b) <= 8;
}

}  // namespace

TEST(DesktopDemo, ScreenShowsTilesCaptionsAndShapedWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    std::string demo = std::string(std::getenv("PX_PROGRAM_DIR")) + "/desktop-demo";

    int toDemo[2], fromDemo[2];
    ASSERT_EQ(pipe(toDemo), 0);
    ASSERT_EQ(pipe(fromDemo), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toDemo[0], 0);
        dup2(fromDemo[1], 1);
        for (int fd : {toDemo[0], toDemo[1], fromDemo[0], fromDemo[1]}) close(fd);
        execl(demo.c_str(), demo.c_str(), "--backend", "sdl", "--ready", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toDemo[0]);
    close(fromDemo[1]);
    FILE* out = fdopen(fromDemo[0], "r");
    int x = 0, y = 0, w = 0, h = 0, cx = 0, cy = 0;
    ASSERT_EQ(std::fscanf(out, "ready %d %d %d %d %d %d", &x, &y, &w, &h, &cx, &cy), 6);

    // The screen as X shows it, through FFmpeg's X11 grabber.
    std::string shot = (std::filesystem::current_path() / "desktop-demo-screenshot.png").string();
    std::string grab = "ffmpeg -loglevel error -y -f x11grab -video_size " + std::to_string(w) + "x" +
                       std::to_string(h) + " -i " + display + "+" + std::to_string(x) + "," +
                       std::to_string(y) + " -frames:v 1 " + shot;
    ASSERT_EQ(std::system(grab.c_str()), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(px::win::ReadWholeFile(shot, bytes));
    auto decoded = px::win::DecodePng(bytes);
    ASSERT_TRUE(decoded.image) << decoded.error;
    const px::win::Image& img = *decoded.image;
    ASSERT_EQ(img.width, w);

    // Tile geometry: the client area split 6 x 6.
    int clientW = w - 2 * (cx - x), clientH = h - (cy - y) - (cx - x);
    auto tileLeft = [&](int col) { return (cx - x) + clientW * col / 6; };
    auto tileTop = [&](int row) { return (cy - y) + clientH * row / 6; };
    EXPECT_TRUE(Near(At(img, tileLeft(0), tileTop(0)), 64, 64, 96));     // a tile frame
    EXPECT_TRUE(Near(At(img, tileLeft(1) + 5, tileTop(1)), 255, 0, 0));  // the selected tile
    Pixel caption = At(img, (cx - x) + 5, (cy - y) / 2);                 // the caption bar, active or not
    EXPECT_TRUE(Near(caption, 10, 36, 106) || Near(caption, 128, 128, 128));
    // The strip caption of tile 0 puts white text right of its buttons.
    int white = 0;
    for (int yy = tileTop(1) - 20; yy < tileTop(1) - 2; ++yy)
        for (int xx = tileLeft(0) + 100; xx < tileLeft(1) - 2; ++xx)
            white += Near(At(img, xx, yy), 255, 255, 255);
    EXPECT_GT(white, 20);
    // The round pop-up: orange in its middle, the wall at its bounding box's corner.
    int bx = w - 150, by = 40;
    Pixel middle = At(img, bx + 60, by + 60);
    EXPECT_EQ(middle.r, 255);
    EXPECT_GT(middle.g, 120);
    EXPECT_LT(middle.b, 60);
    Pixel corner = At(img, bx + 3, by + 3);
    EXPECT_FALSE(corner.r == 255 && corner.b < 60) << "the shaped window's corner is not cut away";

    close(toDemo[1]);  // ends the demo
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
