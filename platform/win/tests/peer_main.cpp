// A second process for the cross-process tests: one window, titled by its argument, that
// reports what reaches it on standard output.
#include <cstdio>

#include "codepage.h"
#include "win_display.h"
#include "winuser.h"

namespace {

LRESULT peerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_USER + 5:
            std::printf("post %ld %ld\n", static_cast<long>(wParam), static_cast<long>(lParam));
            std::fflush(stdout);
            return 0;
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
    wc.lpfnWndProc = peerProc;
    wc.lpszClassName = L"PxTestPeer";
    RegisterClass(&wc);
    std::wstring title = px::fromUtf8(argv[1]);
    HWND w = CreateWindowEx(0, L"PxTestPeer", title.c_str(), WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    if (!w) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) DispatchMessage(&msg);
    return 0;
}
