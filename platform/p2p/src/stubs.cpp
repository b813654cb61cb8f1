// First landing: the calls exist and fail cleanly until the transport is in.
#include "PPCS_API.h"
#include "p2p_device.h"

#include "init_string.h"

#include <mutex>

namespace {
// Guards gInitialized, so that of several threads initializing at once exactly one gets PPCS_OK.
std::mutex gLock;
bool gInitialized = false;
}  // namespace

extern "C" {
int PPCS_Initialize(const char* initString) {
    // The string is checked before the state, so a bad one is reported as such even when already
    // initialized.
    if (!initString || !px::p2p::decodeInitString(initString)) return PPCS_ERR_INVALID_INIT_STRING;
    std::lock_guard lock(gLock);
    if (gInitialized) return PPCS_ERR_ALREADY_INITIALIZED;
    gInitialized = true;
    return PPCS_OK;
}
int PPCS_DeInitialize(void) {
    std::lock_guard lock(gLock);
    if (!gInitialized) return PPCS_ERR_NOT_INITIALIZED;
    gInitialized = false;
    return PPCS_OK;
}
// From here on the calls ignore gInitialized and their arguments: the result is the same before
// and after PPCS_Initialize, and output parameters are left unwritten.
int PPCS_NetworkDetect(st_PPCS_NetInfo*, unsigned short) { return PPCS_ERR_SERVICE_UNREACHABLE; }
int PPCS_Connect(const char*, char, unsigned short) { return PPCS_ERR_SERVICE_UNREACHABLE; }
// PPCS_Connect returns nothing but an error here, so there is no session handle to look up.
int PPCS_Check(int, st_PPCS_Session*) { return PPCS_ERR_INVALID_SESSION; }
int PPCS_Read(int, unsigned char, char*, int*, unsigned int) { return PPCS_ERR_INVALID_SESSION; }
int PPCS_Write(int, unsigned char, const char*, int) { return PPCS_ERR_INVALID_SESSION; }
int PPCS_Check_Buffer(int, unsigned char, unsigned int*, unsigned int*) { return PPCS_ERR_INVALID_SESSION; }
int PPCS_Close(int) { return PPCS_ERR_INVALID_SESSION; }
int P2P_DeviceRegister(const char*, const char*, const st_P2P_DeviceOptions*) { return PPCS_ERR_SERVICE_UNREACHABLE; }
// Likewise, P2P_DeviceRegister gives out no device handle.
int P2P_DeviceAccept(int, unsigned int, int*) { return P2P_ERR_INVALID_DEVICE; }
int P2P_DeviceUnregister(int) { return P2P_ERR_INVALID_DEVICE; }
}
