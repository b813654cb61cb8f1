// Quillet's dialog on the sdl backend on a real X server (Xvfb in CI) while it converts: rows
// with progress, results and an error, saved as screenshots/quillet.png in the test folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_library.h"
#include "quillet_fixture.h"

namespace {

// Drives the dialog through a conversion against the fake library on the "sdl" backend, then saves
// its window as a PNG and checks the status column. The fake's Calls() go into Open, and its
// Report calls stand for what a real conversion would send back. Virtual seconds pass only through
// Tick.
class QuilletGui : public quillet::test::DialogTest {
protected:
    // Set here because the base SetUp passes backend_ to SelectDisplayBackend.
    QuilletGui() { backend_ = "sdl"; }
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        DialogTest::SetUp();
    }
    void TearDown() override {
        // The dialog closes first, while the fake is still the current one.
        DialogTest::TearDown();
        quillet::test::FakeLibrary::Current() = nullptr;
    }
    quillet::test::FakeLibrary fake_;
};

TEST_F(QuilletGui, TheDialogWithAConvertingList) {
    tree_.Write("program/Data/config.ini", "[Quillo]\nwindow text=Quillo\n[Quillet]\nOutPath=D:\\exports\n");
    Open(fake_.Calls());
    for (int i = 1; i <= 8; ++i) {
        CString path;
        path.Format(L"D:\\recordings\\2024-03-05\\cam%d-08.00.00.h265", i);
        dlg_->AddFiles({path});
    }
    Click(IDC_START);
    for (int i = 0; i < 6; ++i) Tick();
    fake_.Report(0, 1);
    fake_.Report(1, -4);
    // Jobs 2 to 5 report 15 * job percent: 30, 45, 60 and 75. Rows 6 and 7 get no report and stay
    // blank.
    for (int job = 2; job < 6; ++job) fake_.Report(job, 0, 15 * job);
    Pump();
    Tick();
    Select(3);
    Pump();

    const std::filesystem::path picture = std::filesystem::current_path() / "screenshots" / "quillet.png";
    std::filesystem::create_directories(picture.parent_path());
    // With an old picture gone, the size check below can only pass on one saved by this run.
    std::filesystem::remove(picture);
    ::RedrawWindow(dlg_->m_hWnd, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    px::win::FlushDisplay();
    ASSERT_TRUE(px::win::SaveWindowPng(dlg_->m_hWnd, picture.string()));
    EXPECT_TRUE(std::filesystem::file_size(picture) > 0);
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"OK", L"Not a record file", L"30%", L"45%", L"60%",
                                                    L"75%", L"", L""}));
    EXPECT_EQ(Text(IDC_START), L"Stop");
}

}  // namespace
