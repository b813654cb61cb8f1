// Ostrel run as its main() runs it on a temporary program folder, up to its message loop: what
// start-up left is recorded, a test looks at the frame, and the program then ends through the
// exit request as a start-up that failed would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/sqlite_helper.h"
#include "haldor_app.h"
#include "main_frame.h"
#include "ostrel_resource.h"
#include "px_mfc_testing/program_harness.h"
#include "px_ui_testing/dialog_driver.h"
#include "suite_common_testing/program_folder.h"

namespace ostrel_test {

namespace fs = std::filesystem;

// The application up to its message loop: what start-up left is recorded, and the program
// ends there as a start-up that failed would.
class StartedApp : public C_HaldorApp {
public:
    BOOL InitInstance() override {
        started = C_HaldorApp::InitInstance();
        if (started) {
            auto* frame = static_cast<CMainFrame*>(m_pMainWnd);
            const HWND window = frame->m_hWnd;
            if (inspect) inspect(*frame);
            if (!IsWindow(window)) return Ended();  // the test closed it
            paneRows = frame->m_wndLogList.GetItemCount();
            if (paneRows > 0) paneUser = frame->m_wndLogList.GetItemText(0, 2);
            storedLogs = CountStoredLogs();
            // Closing the frame closes its document, as the operator's close would; the exit
            // request closes it without asking.
            m_pMainWnd->SendMessage(WM_EXIT_NO_CONFIRM);
            storedLogsAfterExit = CountStoredLogs();
        }
        return Ended();
    }

    // The frame's end posted the thread's quit, which the harness's next program must not meet.
    static BOOL Ended() {
        MSG quit;
        while (PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
        return FALSE;
    }

    static int CountStoredLogs() {
        int count = 0;
        ZUSqlite3Record logs;
        if (CSQLiteHelper::GetOperLogs(logs, 0, 0, 99991231, 235959))
            for (logs.MoveFirst(); !logs.IsEnd(); logs.MoveNext()) ++count;
        return count;
    }

    std::function<void(CMainFrame&)> inspect;
    BOOL started = FALSE;
    int paneRows = 0;
    CString paneUser;
    int storedLogs = 0;
    int storedLogsAfterExit = 0;
};

class StartUpTest : public ::testing::Test {
protected:
    // The program's name, and so its instance mutex, is this folder's own: tests running at
    // the same time never meet.
    void SetUp() override {
        name_ = "ostrel-" + folder_.Path().parent_path().filename().string();
        folder_.Write("Data/config.ini",
                      "[STRING]\nClient=" + name_ + "\n[Client]\nwindow text=" + name_ + "\n");
    }
    std::string LogText() {
        std::string text;
        if (!fs::exists(folder_.Path() / "Log")) return text;
        for (const auto& file : fs::directory_iterator(folder_.Path() / "Log")) {
            std::ifstream in(file.path());
            std::stringstream content;
            content << in.rdbuf();
            text += content.str();
        }
        return text;
    }

    client::test::ProgramFolder folder_;
    std::string name_;
};

// The login dialog answered with the default account.
inline void LogInAsAdmin(px::ui_testing::DialogDriver& driver) {
    driver.OnDialogShown(IDD_LOGIN, [](px::ui_testing::DialogActions& d) {
        d.SetText(IDC_LOGIN_USER, L"admin");
        d.SetText(IDC_LOGIN_PASSWORD, L"vorlk");
        d.Click(IDOK);
    });
}

// Runs Ostrel logged in as the default account; `inspect` works on the frame.
inline void RunLoggedIn(StartedApp& app, const std::function<void(CMainFrame&)>& inspect) {
    px::ui_testing::DialogDriver driver;
    LogInAsAdmin(driver);
    app.inspect = inspect;
    px::mfc::test::RunProgram(app);
}

}  // namespace ostrel_test
