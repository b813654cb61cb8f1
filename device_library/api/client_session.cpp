/*
 * Builds the object behind a client handle and connects its parts. The display and the source are
 * given the same stream description, play control and video conduit, and recorder results leave as
 * events through Notify.
 */
#include "client_session.h"

#include "library_state.h"
#include "talk.h"

namespace pallox {

namespace {

// A text that fills its field loses its last byte. size must be at least 1.
void Terminate(char* field, size_t size) { field[size - 1] = '\0'; }

}  // namespace

ClientSession::ClientSession(ClientKind clientKind, const ClientStartParams& start, px::Clock& sessionClock)
    : kind(clientKind),
      params(start),
      clock(sessionClock),
      recorder(stream, sessionClock, [this](int value) { Notify(6, value); }) {
    // The host's text fields reach commands and the P2P layer as C strings.
    Terminate(params.deviceId, sizeof params.deviceId);
    Terminate(params.user, sizeof params.user);
    Terminate(params.password, sizeof params.password);
    view.viewOn.store(params.viewOn);
    view.videoWnd.store(params.videoWnd);
    // Made in the constructor because ForSource dereferences display.
    display = std::make_unique<CAVDisplay>(ForDisplay());
    if (params.latencyMs != 0) display->SetLatency(params.latencyMs);
}

// Members are destroyed in reverse order: the source before the display lent to it, the display
// before the recorder its marks come from.
ClientSession::~ClientSession() = default;

void ClientSession::Notify(int eventKind, int value) { NotifyClient(Handle(), params, eventKind, value); }

// Stores first, so a host callback that asks for the state already gets the new one.
void ClientSession::SetState(int value) {
    state_.store(value);
    Notify(1, value);
}

DisplayClient ClientSession::ForDisplay() {
    return DisplayClient{kind, clock, videoConduit, stream, play, view, [this] {
                             return OverlayMarks{recorder.IsRecordingNormal(), recorder.IsRecordingAlarm()};
                         }};
}

SourceClient ClientSession::ForSource() {
    return SourceClient{Handle(), params, clock, *this, stream, play, videoConduit, recorder, *display};
}

}  // namespace pallox
