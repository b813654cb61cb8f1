// Deployment values of the P2P service (p2pd) and the init string that carries its addresses.
#ifndef PX_P2P_SERVICE_H
#define PX_P2P_SERVICE_H

#ifdef __cplusplus
extern "C" {
#endif

// p2pd's default TCP port, on 127.0.0.1.
#define P2P_DEFAULT_PORT 47100

// The init string for one p2pd at 127.0.0.1:P2P_DEFAULT_PORT (P2P_MakeInitString of
// "127.0.0.1:47100").
#define P2P_DEFAULT_INIT_STRING                                                                    \
    "FAABABHPAAAAABPMLHAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" \
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAKMLGCHNM"

// The two fixed relay-server addresses. A session whose remote address is one of them runs
// through a relay. Both lie in 127.0.0.0/8, so a p2pd started with --relay on them serves them
// on loopback without any interface set-up.
#define P2P_RELAY_ADDRESS_1 "127.77.0.1"
#define P2P_RELAY_ADDRESS_2 "127.77.0.2"

#define P2P_INIT_STRING_LENGTH 142
#define P2P_INIT_STRING_MAX_SERVICES 10

// Writes the init string for the given p2pd addresses into out (P2P_INIT_STRING_LENGTH letters
// and a NUL). addresses: 1 to P2P_INIT_STRING_MAX_SERVICES entries "a.b.c.d:port" separated by
// commas, tried by clients in that order. Returns 0, or -5 (PPCS_ERR_INVALID_PARAMETER) when
// the list is malformed.
int P2P_MakeInitString(const char* addresses, char out[P2P_INIT_STRING_LENGTH + 1]);

#ifdef __cplusplus
}
#endif

#endif
