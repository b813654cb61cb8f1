// ClientSession: the library object behind every client handle (live, remote playback, file).
// Created by a starting export, freed only by its stop export; its address is the handle. It
// owns the client's parts and lends each layer what that layer works on: the stream
// description, the play control, the video conduit and itself as the sink of the client's
// events.
#pragma once

#include <atomic>
#include <memory>

#include "Pallox.h"
#include "av_display.h"
#include "av_source.h"
#include "buffer_conduit.h"
#include "client_events.h"
#include "client_recorder.h"
#include "display_settings.h"
#include "play_control.h"
#include "stream_description.h"
#include "winclock.h"

namespace pallox {

class CTalk2VS;

class ClientSession final : public ClientEvents {
public:
    // params: copied whole, with its text fields terminated within their sizes.
    ClientSession(ClientKind kind, const ClientStartParams& params, px::Clock& clock);
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    NET_CLIENT Handle() { return reinterpret_cast<NET_CLIENT>(this); }
    static ClientSession* From(NET_CLIENT client) { return reinterpret_cast<ClientSession*>(client); }

    // Reports an event to the host: its callback, or a message to the client's notify window.
    void Notify(int kind, int value) override;
    void SetState(int value) override;
    int State() const { return state_.load(); }

    // What the display and the source work on.
    DisplayClient ForDisplay();
    SourceClient ForSource();

    const ClientKind kind;
    ClientStartParams params{};
    px::Clock& clock;
    StreamDescription stream;
    PlayControl play;
    CBufferConduit videoConduit;
    std::unique_ptr<CTalk2VS> talk;
    ClientRecorder recorder;
    DisplaySettings view;
    std::unique_ptr<CAVDisplay> display;  // decodes and draws the video conduit
    std::unique_ptr<CAVSource> source;

private:
    std::atomic<int> state_{kStateConnecting};
};

}  // namespace pallox
