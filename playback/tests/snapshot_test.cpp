// Snapshot names: two or more in one second keep a file each, a file on the disk keeps its
// name, and a capture folder that cannot be made is told as such.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "playback_fixture.h"
#include "px_ui_testing/message_boxes.h"
#include "snapshot.h"
#include "volumes.h"

namespace {

using playback::test::PlaybackTest;

class SnapshotTest : public PlaybackTest {};

TEST_F(SnapshotTest, SnapshotsInOneSecondGetNumberedNamesAndTheNextSecondStartsAgain) {
    // The virtual clock stands at 2024-03-01 03:00:00 UTC; names are local times.
    const CString first = NextSnapshotPath(L"D:\\Captures");
    ASSERT_EQ(first.Right(4), L".jpg");
    const CString stem = first.Left(first.GetLength() - 4);
    EXPECT_EQ(std::wstring(NextSnapshotPath(L"D:\\Captures").GetString()), std::wstring(stem + L" (2).jpg"));
    const std::filesystem::path existing = px::NativePath(static_cast<LPCWSTR>(stem + L" (3).jpg"));
    std::filesystem::create_directories(existing.parent_path());
    std::ofstream(existing) << "an earlier picture";
    EXPECT_EQ(std::wstring(NextSnapshotPath(L"D:\\Captures").GetString()), std::wstring(stem + L" (4).jpg"))
        << "a file on the disk keeps its name";
    Advance(1000);
    EXPECT_EQ(NextSnapshotPath(L"D:\\Captures").Find(L" ("), -1) << "a new second, a plain name";
}

TEST_F(SnapshotTest, ACaptureFolderThatCannotBeMadeIsTold) {
    folder_.Tree().Write("recordings/blocked", "a file where the folder should be");
    CString path;
    EXPECT_EQ(TakeSnapshot(nullptr, L"D:\\blocked", path), SnapshotResult::kFolderFailed);
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerAny(IDOK);
    ShowSnapshotResult(host_.m_hWnd, SnapshotResult::kFolderFailed, path, L"");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
}

}  // namespace
