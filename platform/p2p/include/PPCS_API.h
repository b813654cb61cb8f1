// Client side of the P2P connection layer: sessions to devices addressed by their DID.
//
// A session is one TCP connection (direct to the device, or relayed through p2pd) that carries
// eight independent byte streams, the channels 0 to 7. Each channel has its own write and read
// buffers and its own flow-control window, so a channel nobody reads never stalls another one.
// Every call is thread-safe; one channel of one session should be read by one thread at a time.
// The transport and the service protocol are described in docs/p2p.md.
#ifndef PX_PPCS_API_H
#define PX_PPCS_API_H

#ifdef __cplusplus
extern "C" {
#endif

// Results. Calls return 0 (or a count or handle >= 0) on success and one of these on failure.
#define PPCS_OK 0
#define PPCS_ERR_NOT_INITIALIZED -1      // PPCS_Initialize has not succeeded yet
#define PPCS_ERR_ALREADY_INITIALIZED -2  // PPCS_Initialize called twice; the first string stays
#define PPCS_ERR_TIMEOUT -3              // PPCS_Read: the time-out ended before all bytes came
#define PPCS_ERR_INVALID_DID -4          // empty, longer than PPCS_MAX_DID_LENGTH or not printable ASCII
#define PPCS_ERR_INVALID_PARAMETER -5    // null pointer, negative size, channel above 7, ...
#define PPCS_ERR_DEVICE_NOT_ONLINE -6    // p2pd knows no live registration of the DID
#define PPCS_ERR_SERVICE_UNREACHABLE -7  // no p2pd of the init string answered
#define PPCS_ERR_CONNECT_FAILED \
    -8                                  // the device is registered, but neither the direct path
                                        // nor the relay gave a session
#define PPCS_ERR_INVALID_SESSION -9     // the handle is not (or no longer) an open session
#define PPCS_ERR_TOO_MANY_SESSIONS -10  // PPCS_MAX_SESSIONS sessions are open in this process
#define PPCS_ERR_CLOSED_BY_LOCAL \
    -11                                   // PPCS_Close/PPCS_DeInitialize/device unregister on this
                                          // side ended the session while the call waited
#define PPCS_ERR_CLOSED_BY_REMOTE -12     // the peer closed the session
#define PPCS_ERR_CONNECTION_LOST -13      // the connection failed or the peer broke the protocol
#define PPCS_ERR_INVALID_INIT_STRING -14  // not a well-formed 142-letter service string

#define PPCS_MAX_DID_LENGTH 160  // bytes of a DID, without its terminating NUL
#define PPCS_CHANNEL_COUNT 8
#define PPCS_MAX_SESSIONS 4096  // open sessions per process, both sides together

// Session mode in st_PPCS_Session.mode.
#define PPCS_MODE_DIRECT 0  // TCP connection straight to the device
#define PPCS_MODE_RELAY 1   // bytes pass through the p2pd relay

// What PPCS_NetworkDetect found out about the service.
typedef struct {
    char serviceReachable;    // 1 when a p2pd of the init string answered, else 0
    char serviceAddress[16];  // dotted IPv4 of that p2pd, empty when none answered
    unsigned short servicePort;
    char localAddress[16];  // dotted IPv4 this host uses towards the service
} st_PPCS_NetInfo;

// What PPCS_Check reports about a session.
typedef struct {
    char did[PPCS_MAX_DID_LENGTH + 1];  // the device's DID
    char remoteAddress[16];             // dotted IPv4 of the peer: the device when direct,
                                        // the relay's address when relayed
    unsigned short remotePort;
    char localAddress[16];  // dotted IPv4 of this end of the connection
    unsigned short localPort;
    char mode;  // PPCS_MODE_DIRECT or PPCS_MODE_RELAY
} st_PPCS_Session;

// Reads the service addresses from the init string (142 letters 'A'..'P', see P2P_MakeInitString
// in p2p_service.h). Returns 0, PPCS_ERR_ALREADY_INITIALIZED, or PPCS_ERR_INVALID_INIT_STRING.
int PPCS_Initialize(const char* initString);

// Closes every client session of the process (blocked calls return PPCS_ERR_CLOSED_BY_LOCAL) and
// forgets the init string. Device sessions (p2p_device.h) are left to their registrations.
// Returns 0, or PPCS_ERR_NOT_INITIALIZED.
int PPCS_DeInitialize(void);

// Asks the services of the init string, in order, until one answers. udpPort is accepted and
// unused (the transport is TCP). Returns 0 when a service answered, PPCS_ERR_SERVICE_UNREACHABLE
// when none did (info is filled in both cases), or PPCS_ERR_NOT_INITIALIZED.
int PPCS_NetworkDetect(st_PPCS_NetInfo* info, unsigned short udpPort);

// Opens a session to the device registered under did: looks it up at p2pd, connects directly and
// falls back to the relay when the direct path fails or the device takes no direct sessions.
// enableLanSearch and udpPort are accepted and unused. Returns a session handle >= 0 or an error.
// Handles are not reused soon after they are closed.
int PPCS_Connect(const char* did, char enableLanSearch, unsigned short udpPort);

// Fills info (may be null) and returns 0 while the session is up; PPCS_ERR_CLOSED_BY_REMOTE or
// PPCS_ERR_CONNECTION_LOST once it ended (info still filled); PPCS_ERR_INVALID_SESSION.
int PPCS_Check(int session, st_PPCS_Session* info);

// Reads *size bytes from the channel, waiting up to timeoutMs until all of them came. On return
// *size holds the bytes actually read. Returns 0 when all came; PPCS_ERR_TIMEOUT when the time-out
// ended first; PPCS_ERR_CLOSED_BY_REMOTE / PPCS_ERR_CONNECTION_LOST when the session ended before
// (bytes that arrived before the end are still delivered first); PPCS_ERR_CLOSED_BY_LOCAL when this
// side closed it meanwhile. A partial read keeps its bytes in buf in every case.
int PPCS_Read(int session, unsigned char channel, char* buf, int* size, unsigned int timeoutMs);

// Queues size bytes on the channel and returns size. Waits only while the channel already holds
// PPCS_WRITE_BUFFER_LIMIT bytes that the peer has not taken; the session ending meanwhile returns
// its error (bytes queued before stay queued until the close).
int PPCS_Write(int session, unsigned char channel, const char* buf, int size);
#define PPCS_WRITE_BUFFER_LIMIT (1024 * 1024)
// Bytes of one channel that may travel unread towards the reader (the flow-control window).
#define PPCS_CHANNEL_WINDOW (2048 * 1024)

// The channel's queued byte counts: written but not yet sent to the peer, and received but not
// yet read. Either pointer may be null. Returns 0 or an error.
int PPCS_Check_Buffer(int session, unsigned char channel, unsigned int* writeBuffered,
                      unsigned int* readBuffered);

// Ends the session: blocked calls on it return PPCS_ERR_CLOSED_BY_LOCAL and the handle becomes
// invalid at once. Bytes already written are still delivered as far as the peer's free window of
// each channel reaches (up to PPCS_CHANNEL_WINDOW bytes); what the peer has no room for is
// dropped, so that the peer learns of the close at once. Returns 0 or PPCS_ERR_INVALID_SESSION.
int PPCS_Close(int session);

#ifdef __cplusplus
}
#endif

#endif
