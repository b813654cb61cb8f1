// The sample program on a real display (Xvfb in CI): it runs its whole course on the sdl
// backend and saves its dialog (screenshots/mfc_sample.png in the test folder).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "winuser.h"

namespace {

TEST(SampleGui, TheProgramRunsOnTheSdlBackendAndSavesItsDialog) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::filesystem::path folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::filesystem::path program = folder / "mfc-sample";
    // Relative: a native absolute path would read as a '/' flag on a Windows command line.
    const std::filesystem::path picture = "screenshots/mfc_sample.png";
    std::filesystem::create_directories(picture.parent_path());
    std::filesystem::remove(picture);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("PX_DISPLAY", "sdl", 1);
        execl(program.c_str(), program.c_str(), "-auto", "-save", picture.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the automatic run converted every file";

    const auto bitmap =
        static_cast<HBITMAP>(LoadImage(0, picture.wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, 0u) << picture;
    BITMAP info;
    GetObject(bitmap, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 450 + 2 * 3) << "300 dialog units and the modal frame";
    // The bitmap button's normal picture at 7, 158 units in the client area.
    HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    const int frame = 3, caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(GetPixel(dc, frame + 11 + 1, frame + caption + 257 + 1), RGB(0x2E, 0x7D, 0x32));
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

}  // namespace
