// Where the workers of a client (its source, receivers and recordings) report what happens to
// it: the client object of the exports is the one sink, and reports each event to the host.
#pragma once

namespace pallox {

// Client event kind 1 values.
enum ClientStateValue : int {
    kStateStreaming = 0,
    kStateConnecting = 1,
    kStateLost = 3,
    kStateWaitingRetry = 4,
    kStateGaveUp = 5,
    kStateRefused = 6,
};

class ClientEvents {
public:
    // Reports an event about the client: kind 1 its state, 6 its recordings, 7 the end of a file.
    virtual void Notify(int kind, int value) = 0;
    // Stores a kind-1 value as the client's state and reports it.
    virtual void SetState(int value) = 0;

protected:
    ~ClientEvents() = default;
};

}  // namespace pallox
