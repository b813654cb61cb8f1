// A second process for the cross-process tests: one window, titled by its argument, that
// takes WM_USER + 5 from other processes and reports what reaches it on standard output. With a
// second argument it then posts WM_USER + 5 (11, 22) to the window of that title and sends it
// WM_COPYDATA, and says "sent".
#include <cstdio>

#include "codepage.h"
#include "win_display.h"
#include "winuser.h"

namespace {

void Say(const char* format, long a = 0, long b = 0) {
    std::printf(format, a, b);
    std::fflush(stdout);
}

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_USER + 5:
            Say("post %ld %ld\n", static_cast<long>(wParam), static_cast<long>(lParam));
            return 0;
        case WM_USER + 6: Say("forged\n"); return 0;  // never allowed from other processes
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) Say("active\n");
            return 0;
        case WM_SHOWWINDOW: Say(wParam ? "shown\n" : "hidden\n"); return 0;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) Say("minimized\n");
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_COPYDATA: {
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            LRESULT sum = static_cast<LRESULT>(cds->dwData);
            for (DWORD i = 0; i < cds->cbData; ++i) sum += static_cast<const unsigned char*>(cds->lpData)[i];
            return sum;
        }
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    px::win::SelectDisplayBackend("headless");
    WNDCLASS wc;
    wc.lpfnWndProc = PeerProc;
    wc.lpszClassName = L"PxTestPeer";
    RegisterClass(&wc);
    std::wstring title = px::FromUtf8(argv[1]);
    HWND w = CreateWindowEx(0, L"PxTestPeer", title.c_str(), WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    if (!w) return 1;
    ChangeWindowMessageFilterEx(w, WM_USER + 5, MSGFLT_ALLOW, nullptr);
    px::win::WaitForPublishedWindows();
    std::printf("ready\n");
    std::fflush(stdout);
    if (argc > 2) {
        HWND target = FindWindow(nullptr, px::FromUtf8(argv[2]).c_str());
        PostMessage(target, WM_USER + 5, 11, 22);
        char bytes[] = "abc";
        COPYDATASTRUCT cds;
        cds.dwData = 7;
        cds.cbData = 3;
        cds.lpData = bytes;
        SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        Say("sent\n");
    }
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) DispatchMessage(&msg);
    return 0;
}
