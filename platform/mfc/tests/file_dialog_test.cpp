// CFileDialog over the scripted choosers: what it hands the chooser (filters, flags, default
// name and extension) and how it reads the answer back; then once over the real chooser.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "afxwin.h"
#include "px_base_testing/temp_tree.h"
#include "px_ui_testing/choosers.h"
#include "px_ui_testing/dialog_driver.h"
#include "win_display.h"

namespace {

using px::ui_testing::ChooserKind;
using px::ui_testing::ChooserScript;
using Filters = std::vector<std::pair<std::wstring, std::wstring>>;

// Collects the chosen paths through the framework's position walk: GetNextPathName moves pos on
// and sets it to null after the last path. A null start position, as after a cancel, gives an
// empty vector.
std::vector<std::wstring> AllPaths(const CFileDialog& dialog) {
    std::vector<std::wstring> paths;
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        paths.emplace_back(static_cast<LPCWSTR>(dialog.GetNextPathName(pos)));
    return paths;
}

TEST(FileDialog, FilterInTheFrameworkFormReachesTheChooserAsPairs) {
    const struct {
        const wchar_t* filter;
        Filters expected;
    } cases[] = {
        {L"Text (*.txt)|*.txt|All|*.*||", {{L"Text (*.txt)", L"*.txt"}, {L"All", L"*.*"}}},
        {L"(*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif||", {{L"(*.bmp;*.jpg;*.gif)", L"*.bmp;*.jpg;*.gif"}}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        // A fresh script for each case, so Calls()[0] below is this case's call and not an earlier
        // one's. Cancelling is enough here, as only what the chooser was handed is checked.
        ChooserScript script;
        script.Cancel();
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, c.filter);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Stops the test before the indexing below if the chooser was not reached exactly once.
        ASSERT_EQ(script.Calls().size(), 1u);
        EXPECT_EQ(script.Calls()[0].filters, c.expected);
        // The constructor was given OFN_HIDEREADONLY alone; the dialog adds OFN_EXPLORER itself.
        EXPECT_EQ(script.Calls()[0].flags, OFN_HIDEREADONLY | OFN_EXPLORER);
    }
}

TEST(FileDialog, SingleFileGivesItsPathAndParts) {
    ChooserScript script;
    // Two answers are queued, one for each DoModal below. Both runs use the same dialog object, so
    // the second run's checks also show that the first run's path does not linger.
    script.Open({L"D:\\rec\\cam1.h265"}).Open({L"C:\\README"});
    CFileDialog dialog(TRUE, nullptr, L"first.h265", OFN_EXPLORER | OFN_HIDEREADONLY,
                       L"(*.h265)|*.h265|(*.*)|*.*||");
    // The field holds a bare pointer, so the string has to outlive DoModal; a literal does.
    dialog.m_ofn.lpstrInitialDir = L"D:\\rec";
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(script.Calls()[0].kind, ChooserKind::kOpen);
    EXPECT_EQ(script.Calls()[0].fileName, L"first.h265");
    EXPECT_EQ(script.Calls()[0].initialFolder, L"D:\\rec");
    EXPECT_EQ(dialog.GetPathName(), L"D:\\rec\\cam1.h265");
    EXPECT_EQ(dialog.GetFileName(), L"cam1.h265");
    EXPECT_EQ(dialog.GetFileExt(), L"h265");
    EXPECT_EQ(dialog.GetFileTitle(), L"cam1");
    EXPECT_EQ(dialog.GetFolderPath(), L"D:\\rec");
    EXPECT_EQ(AllPaths(dialog), std::vector<std::wstring>{L"D:\\rec\\cam1.h265"});

    // A file at a drive's root without an extension.
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // With no dot in README the extension is empty and the title is the whole name.
    EXPECT_EQ(dialog.GetFileExt(), L"");
    EXPECT_EQ(dialog.GetFileTitle(), L"README");
    // The root keeps its trailing backslash, while D:\rec above comes back without one.
    EXPECT_EQ(dialog.GetFolderPath(), L"C:\\");
}

TEST(FileDialog, MultiSelectGivesEveryPathInSelectionOrder) {
    ChooserScript script;
    // The names are out of alphabetical order, so a result that had been sorted would fail the
    // comparison below.
    script.Open({L"D:\\rec\\cam3.h265", L"D:\\rec\\cam1.h265", L"D:\\rec\\cam2.h265"})
        .Open({L"D:\\rec\\cam2.h265"});
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                       L"(*.h265)|*.h265|(*.*)|*.*||");
    // The program's own buffer, as a multi-select chooser needs room for many names.
    std::vector<wchar_t> buffer(4096, 0);
    dialog.m_ofn.lpstrFile = buffer.data();
    // nMaxFile counts characters, not bytes: 4096 here, although the buffer takes up more bytes
    // than that.
    dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(AllPaths(dialog), (std::vector<std::wstring>{L"D:\\rec\\cam3.h265", L"D:\\rec\\cam1.h265",
                                                           L"D:\\rec\\cam2.h265"}));
    // With several files chosen, GetPathName answers the first one in selection order.
    EXPECT_EQ(dialog.GetPathName(), L"D:\\rec\\cam3.h265");
    EXPECT_EQ(dialog.GetFolderPath(), L"D:\\rec");

    // One file chosen in a multi-select chooser comes back as a plain path.
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The dialog and the buffer still served three names a moment ago; exactly one path here means
    // none of the earlier ones is read again.
    EXPECT_EQ(AllPaths(dialog), std::vector<std::wstring>{L"D:\\rec\\cam2.h265"});
}

TEST(FileDialog, CancelAnswersIdCancelAndNoPath) {
    ChooserScript script;
    script.Cancel();
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The null position is what ends a caller's path loop before its first step.
    EXPECT_EQ(dialog.GetStartPosition(), nullptr);
    EXPECT_EQ(dialog.GetPathName(), L"");
}

TEST(FileDialog, SaveHandsOverTheDefaultNameAndExtension) {
    ChooserScript script;
    script.Save(L"H:\\backup\\Ostrel Config.cfg");
    CFileDialog dialog(FALSE, L"cfg", L"Ostrel Config.cfg", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"Config (*.cfg)|*.cfg||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const auto& call = script.Calls().at(0);
    EXPECT_EQ(call.kind, ChooserKind::kSave);
    EXPECT_EQ(call.defaultExtension, L"cfg");
    EXPECT_EQ(call.fileName, L"Ostrel Config.cfg");
    // Only this bit is tested, since the dialog may add flags of its own, as the filter test shows
    // with OFN_EXPLORER.
    EXPECT_TRUE(call.flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(dialog.GetPathName(), L"H:\\backup\\Ostrel Config.cfg");
    EXPECT_EQ(dialog.GetFileTitle(), L"Ostrel Config");
}

// No script stands in here, so DoModal runs the chooser's own window on the headless display and
// the driver plays the user.
TEST(FileDialog, RealSaveChooserAddsTheDefaultExtensionToATypedName) {
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
    px::test::TempTree tree;
    tree.UseAsProgramFolder();  // D: is the recordings folder beside it
    // Makes D:\rec exist as the initial folder. It holds no export.cfg, so the save has nothing to
    // overwrite and OFN_OVERWRITEPROMPT has no question to raise.
    tree.Write("recordings/rec/cam1.h265", "data");

    CFileDialog dialog(FALSE, L"cfg", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"Config (*.cfg)|*.cfg||");
    dialog.m_ofn.lpstrInitialDir = L"D:\\rec";
    px::ui_testing::DialogDriver driver;
    // Set up before DoModal, which does not return until the chooser closes. The chooser is
    // recognised by its having a control with the id lst1.
    driver.OnDialogShown([](HWND hDlg) { return GetDlgItem(hDlg, lst1) != 0; },
                         [](px::ui_testing::DialogActions& chooser) {
                             // A bare name without folder or extension: the initial folder and the
                             // default extension complete it, so "export" becomes
                             // D:\rec\export.cfg.
                             chooser.SetText(edt1, L"export");
                             chooser.Click(IDOK);
                         });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), L"D:\\rec\\export.cfg");
    EXPECT_EQ(dialog.GetFileExt(), L"cfg");
}

}  // namespace
