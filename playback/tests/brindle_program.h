// Brindle run as its main() runs it, for the tests of the whole program: the files it ships
// copied into a temporary program folder, the camera store written as Ostrel writes it, and an
// application whose message loop is a test's body.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/device_kinds.h"
#include "core/sqlite_helper.h"
#include "main_frame.h"
#include "player_app.h"
#include "px_mfc_testing/program_harness.h"
#include "suite_common_testing/program_folder.h"

namespace playback::test {

// The program up to its message loop: `body` runs on the shown frame, then the frame closes
// and the program ends as its close would end it.
class ScriptedApp : public CPlayerApp {
public:
    explicit ScriptedApp(std::function<void(CMainFrame&)> body = {}) : body_(std::move(body)) {}
    BOOL InitInstance() override {
        started = CPlayerApp::InitInstance();
        if (started && body_) body_(*static_cast<CMainFrame*>(m_pMainWnd));
        if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_CLOSE);
        // The loop that would take the closed frame's WM_QUIT does not run: it must not end the
        // next program's first modal loop.
        MSG quit;
        while (::PeekMessage(&quit, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
        return FALSE;
    }
    BOOL started = FALSE;

private:
    std::function<void(CMainFrame&)> body_;
};

struct StoredCamera {
    std::wstring name, user, password, uid;
};

// The files Brindle ships, copied into `folder`.
inline void InstallProgramFiles(const client::test::ProgramFolder& folder) {
    const char* source = std::getenv("PX_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through ctest";
    for (const char* data : {"client/common/data", "playback/data"})
        std::filesystem::copy(
            std::filesystem::path(source) / data, folder.Path(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// The store Ostrel writes, with `cameras` in this order (ids from 1).
inline void WriteStore(const std::vector<StoredCamera>& cameras) {
    CSQLiteHelper& store = CSQLiteHelper::Database();
    ASSERT_TRUE(store.Open(CSQLiteHelper::DefaultPath()));
    ASSERT_TRUE(CSQLiteHelper::InitTables());
    int id = 0;
    for (const StoredCamera& c : cameras) {
        CTUTKCamera camera;
        camera.SetID(++id);
        camera.SetName(c.name.c_str());
        camera.SetUser(c.user.c_str());
        camera.SetPassword(c.password.c_str());
        camera.SetHost(c.uid.c_str());
        ASSERT_TRUE(CSQLiteHelper::AddDevice(camera));
    }
    store.Close();
}

}  // namespace playback::test
