// config-demo: the remote configuration dialog on screen (sdl backend) for a camera that answers
// from a file, for trying the dialog by hand. Not shipped.
//
//   config-demo REPLIES
//
// REPLIES has one canned reply a line: the command number, a tab, the reply's JSON text.
// Commands without a line are answered {"result":0}.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "afxwin.h"
#include "config_exchange.h"
#include "core/device_kinds.h"
#include "remote_config_dlg.h"
#include "win_display.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: config-demo REPLIES\n");
        return 2;
    }
    std::map<int, std::string> replies;
    std::ifstream file(argv[1]);
    for (std::string line; std::getline(file, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) replies[std::atoi(line.c_str())] = line.substr(tab + 1);
    }
    if (!px::win::SelectDisplayBackend("sdl")) {
        std::fprintf(stderr, "config-demo: the sdl backend is not available\n");
        return 1;
    }
    ScopedConfigSender sender([&](int, const char* request, char* reply, int replySize) {
        const char* cmd = std::strstr(request, "\"cmd\":");
        const auto found = replies.find(cmd ? std::atoi(cmd + 6) : -1);
        const std::string answer = found == replies.end() ? R"({"result":0})" : found->second;
        if (static_cast<int>(answer.size()) > replySize) return false;
        std::memcpy(reply, answer.data(), answer.size());
        return true;
    });
    CWinApp app(L"config-demo");
    CWnd main;
    main.CreateEx(0, nullptr, L"config-demo", WS_POPUP, 0, 0, 1, 1, 0, 0);
    app.m_pMainWnd = &main;
    CTUTKCamera camera;
    camera.SetID(1);
    camera.SetHost(L"DEMO-000001-CAM");
    camera.SetUser(L"admin");
    CRemoteConfigDlg dlg(&camera);
    dlg.DoModal();
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
    return 0;
}
