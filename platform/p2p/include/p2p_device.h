// Device side of the P2P connection layer: a device registers its DID with p2pd and accepts the
// sessions that clients open to it.
//
// An accepted session is an ordinary session handle: read, write, check and close it with
// PPCS_Read, PPCS_Write, PPCS_Check_Buffer, PPCS_Check and PPCS_Close (PPCS_API.h), with the same
// channels and the same results. These need no PPCS_Initialize, and PPCS_DeInitialize leaves
// device sessions alone. One process may register many DIDs at once.
#ifndef PX_P2P_DEVICE_H
#define PX_P2P_DEVICE_H

#include "PPCS_API.h"
#include "p2p_service.h"

#ifdef __cplusplus
extern "C" {
#endif

// Results of the device calls, besides those of PPCS_API.h.
#define P2P_ERR_DID_TAKEN \
    -20                             // the DID is registered live by another owner (another
                                    // process, or another registration in this process)
#define P2P_ERR_INVALID_DEVICE -21  // not (or no longer) a registered device handle
#define P2P_ERR_LISTEN_FAILED -22   // the direct listen address could not be bound
#define P2P_ERR_REGISTRATION_LOST \
    -23                           // the connection to p2pd ended; the device registers again by
                                  // itself (see P2P_DeviceRegister)
#define P2P_ERR_UNREGISTERED -24  // P2P_DeviceUnregister ended a waiting accept

typedef struct {
    const char* listenAddress;  // dotted IPv4 for direct sessions; null: "127.0.0.1"
    unsigned short listenPort;  // 0: any free port
    char relayOnly;             // 1: take no direct sessions, only relayed ones
} st_P2P_DeviceOptions;

// Registers did with the first p2pd of initString that answers (see p2p_service.h); options may be
// null for the defaults. Returns a device handle >= 0, or PPCS_ERR_INVALID_INIT_STRING,
// PPCS_ERR_INVALID_DID, PPCS_ERR_SERVICE_UNREACHABLE, P2P_ERR_DID_TAKEN, P2P_ERR_LISTEN_FAILED.
// The registration lasts until P2P_DeviceUnregister: when the connection to p2pd ends, the device
// registers again in the background (the services in order, retrying every few seconds), keeping
// its handle, its direct address and its open sessions.
int P2P_DeviceRegister(const char* initString, const char* did, const st_P2P_DeviceOptions* options);

// Waits up to timeoutMs for a new session to the device and returns its session handle.
// device -1 waits for any registered device of the process: waiting sessions come first. Each loss
// of a device's connection to p2pd is reported once, by an accept of the device or of any device
// (P2P_ERR_REGISTRATION_LOST, while the device registers again). *acceptedDevice (may be null)
// receives the device handle the session (or the error) belongs to. Errors: PPCS_ERR_TIMEOUT,
// P2P_ERR_INVALID_DEVICE (also: no device registered), P2P_ERR_REGISTRATION_LOST,
// P2P_ERR_UNREGISTERED.
int P2P_DeviceAccept(int device, unsigned int timeoutMs, int* acceptedDevice);

// Withdraws the registration, ends waiting accepts, and closes the device's sessions (their
// blocked calls return PPCS_ERR_CLOSED_BY_LOCAL). Returns 0 or P2P_ERR_INVALID_DEVICE.
int P2P_DeviceUnregister(int device);

#ifdef __cplusplus
}
#endif

#endif
