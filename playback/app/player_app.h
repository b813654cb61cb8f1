// CPlayerApp, Brindle's application: the start-up (common controls, OLE, GDI+, the .h265
// association, the language, the camera store, the device library, the main frame), the
// shut-down, the corner prompt and the about box.
#pragma once

#include <vector>

#include "afxwin.h"
#include "common/device_info.h"
#include "common/language.h"
#include "msg_wnd.h"
#include "zu_sqlite3.h"

class CPlayerApp : public CWinApp {
public:
    CPlayerApp();
    ~CPlayerApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Escape for the main frame's windows goes to the frame before any pane sees it.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The .h265 association: five keys under HKEY_CLASSES_ROOT, written at every start.
    void RegisterFileTypes();
    // The prompt window with `text`, 240 x 160 at the work area's corner, for five seconds; a
    // second prompt meanwhile replaces the text and starts the five seconds again.
    void ShowPromptMessage(const CString& text);
    CMsgWnd* Prompt() { return prompt_; }

    const CString& CaptureFolder() const { return captureFolder_; }
    void SetCaptureFolder(const CString& folder) { captureFolder_ = folder; }

    // The cameras of the store as start-up read them; empty when it could not be read (which
    // start-up said once).
    const std::vector<DeviceInfo>& StoredCameras() const { return cameras_; }
    bool StoreReadable() const { return storeReadable_; }

    // The about box's version line: "V%d.%d.%d.%d\r\n\r\n" of the program's file version
    // (0.0.0.0 without one) and language string 55.
    static CString AboutText();

protected:
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    void ReadCameraStore();

    ULONG_PTR gdiplusToken_ = 0;
    CString captureFolder_;
    CMsgWnd* prompt_ = nullptr;
    ZUSqlite3 store_;
    std::vector<DeviceInfo> cameras_;
    bool storeReadable_ = false;
    bool libraryStarted_ = false;
};

// The running application; null in a process whose application is another class.
CPlayerApp* GetPlayerApp();

// The program's folder without its trailing backslash.
CString GetExeDirectory();

// Brindle's language start-up: the table and its own choice in Data\Brindle.ini, a choice in
// Data\config.ini first. The language in force, 0 for the built-in texts.
LANGID InitBrindleLanguage();

// The frame's title: [REPLAY] "Window Text" of Data\config.ini, at most 255 characters, and
// "Brindle" when it is empty.
CString ReadWindowTitle();
