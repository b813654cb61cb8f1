// The sample's dialog headless, driven as a user would: a refused interval, then a scan by the
// worker thread, the conversion on the timer and the end of the dialog, on virtual time.
#include <gtest/gtest.h>

#include "mfc_sample_resource.h"
#include "px_mfc_testing/advancing_clock.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "sample_dialog.h"
#include "win_display.h"

namespace {

using px::mfc::test::AdvancingClock;
using px::ui_testing::DialogActions;

TEST(Sample, RunsItsWholeCourseHeadless) {
    ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
    AdvancingClock time;
    px::ui_testing::MessageBoxScript script;
    script.Answer(L"Please enter an integer between 1 and 50.", IDOK);
    CSampleDlg dlg;
    px::ui_testing::DialogDriver driver;
    driver.OnDialogShown(IDD_SAMPLE, [&](DialogActions& d) {
        EXPECT_EQ(d.Text(IDC_FOLDER), L"D:\\Videos");
        EXPECT_EQ(::SendMessage(d.Item(IDC_FORMAT), CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(::SendMessage(d.Item(IDC_FORMAT), CB_GETCURSEL, 0, 0), 1);
        d.SetText(IDC_INTERVAL, L"99");
        d.Click(IDOK);  // refused: the prompt, and the dialog stays
        ASSERT_TRUE(::IsWindowVisible(d.Dialog()));
        EXPECT_EQ(::GetFocus(), d.Item(IDC_INTERVAL));
        d.SetText(IDC_INTERVAL, L"2");
        dlg.autoRun = true;  // from here on the dialog goes on by itself
        d.Click(IDC_SCAN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(dlg.filesFound, 3);
    EXPECT_EQ(dlg.filesDone, 3);
    EXPECT_TRUE(dlg.sawStopText) << "the Start button said Stop while converting (idle update)";
    EXPECT_EQ(dlg.m_interval, 2);
}

}  // namespace
