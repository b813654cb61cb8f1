#include "client_session.h"

#include "library_state.h"
#include "media/audio/talk.h"
#include "media/display/av_display.h"
#include "source/stream/av_source.h"

namespace pallox {

namespace {

void Terminate(char* field, size_t size) { field[size - 1] = '\0'; }

}  // namespace

ClientSession::ClientSession(const ClientStartParams& start, px::Clock& sessionClock)
    : params(start),
      clock(sessionClock),
      recorder(stream, sessionClock, [this](int value) { Notify(6, value); }) {
    // The host's text fields reach commands and the P2P layer as C strings.
    Terminate(params.deviceId, sizeof params.deviceId);
    Terminate(params.user, sizeof params.user);
    Terminate(params.password, sizeof params.password);
    view.viewOn.store(params.viewOn);
    view.videoWnd.store(params.videoWnd);
    display = std::make_unique<CAVDisplay>(*this);
    if (params.latencyMs != 0) display->SetLatency(params.latencyMs);
}

ClientSession::~ClientSession() = default;

void ClientSession::Notify(int kind, int value) { NotifyClient(handle(), params, kind, value); }

void ClientSession::SetState(int value) {
    clientState.store(value);
    Notify(1, value);
}

void ClientSession::SetPositionAt(uint32_t timestampMs) {
    const uint32_t base = baseTimestamp.load();
    currentSecond.store(timestampMs >= base ? (timestampMs - base) / 1000 : 0);
}

}  // namespace pallox
