// Start-up, global settings and the diagnostic log exports.
#include "Pallox.h"
#include "library_state.h"

#include "device_pool.h"
#include "log_writer.h"
#include "sound_players.h"

#include "PPCS_API.h"

#include "fileapi.h"

namespace {

using pallox::Globals;

// Stores value only when the stored one is still 0: the first non-zero value of each is kept.
template <typename T>
void KeepFirst(std::atomic<T>& stored, T value) {
    T expected{};
    if (value) stored.compare_exchange_strong(expected, value);
}

// The host program's folder as the system writes it, up to and including its last backslash.
std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(0, path, MAX_PATH - 1);
    std::string folder(path, n);
    return folder.substr(0, folder.rfind('\\') + 1);
}

int InitializeP2P() {
    int result = PPCS_Initialize(pallox::P2PInitString());
    if (result == PPCS_OK || result == PPCS_ERR_ALREADY_INITIALIZED) {
        st_PPCS_NetInfo info{};
        PPCS_NetworkDetect(&info, 0);
    }
    return result;
}

}  // namespace

extern "C" {

int NET_Startup(uint32_t messageBase, uint32_t window, ClientEventCallback callback, uint32_t hostValue) {
    InitializeP2P();
    pallox::LibraryGlobals& g = Globals();
    {
        std::lock_guard lock(g.folderLock);
        g.programFolder = ProgramFolder();
    }
    KeepFirst(g.poolMessageBase, messageBase);
    KeepFirst(g.poolWindow, window);
    KeepFirst(g.clientCallback, callback);
    KeepFirst(g.hostValue, hostValue);
    pallox::CSound_Static::StartUp();  // without it the library runs, only silent
    g.started.store(true);
    return 1;
}

int NET_SetWaitTime(int connectWaitSeconds, int retries, int reconnectSeconds) {
    pallox::LibraryGlobals& g = Globals();
    g.connectWaitSeconds.store(connectWaitSeconds);
    g.retries.store(retries >= 0 || retries == -1 ? retries : 1);
    g.reconnectSeconds.store(reconnectSeconds < 0 ? 10 : reconnectSeconds);
    return 1;
}

uint32_t NET_SetMessageHwnd(uint32_t messageBase, uint32_t window) {
    Globals().poolMessageBase.store(messageBase);
    Globals().poolWindow.store(window);
    return window;
}

int NET_TUTKStartUp(void) {
    int result = PPCS_Initialize(pallox::P2PInitString());
    if (result != PPCS_OK && result != PPCS_ERR_ALREADY_INITIALIZED) return 0;
    st_PPCS_NetInfo info{};
    PPCS_NetworkDetect(&info, 0);
    return 1;
}

}  // extern "C"

extern "C" {

int NET_Cleanup(void) {
    pallox::CSound_Static::ShutDown();
    pallox::CloseKeptLog();
    pallox::CTUTKDeviceConnectPool::Destroy();
    return PPCS_DeInitialize();
}

int NET_TUTKCleanUp(void) {
    pallox::CTUTKDeviceConnectPool::Destroy();
    PPCS_DeInitialize();
    return 1;
}

void NET_Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    pallox::LogToKeptIfOpen(format, args);
    va_end(args);
}

}  // extern "C"
