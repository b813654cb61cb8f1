// ClientSession: the library object behind every client handle (live, remote playback, file).
// Created by a starting export, freed only by its stop export; its address is the handle.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "Pallox.h"
#include "buffer_conduit.h"
#include "media/display/display_settings.h"
#include "source/stream/client_recorder.h"
#include "stream_description.h"
#include "winclock.h"

namespace pallox {

class CAVSource;
class CTalk2VS;
class CAVDisplay;

// Client event kind 1 values.
enum ClientStateValue : int {
    kStateStreaming = 0,
    kStateConnecting = 1,
    kStateLost = 3,
    kStateWaitingRetry = 4,
    kStateGaveUp = 5,
    kStateRefused = 6,
};

// Play states of a playback client.
enum PlayState : int { kPlaying = 0, kPaused = 1, kStepping = 2 };

struct ClientSession {
    // params: copied whole, with its text fields terminated within their sizes.
    ClientSession(const ClientStartParams& params, px::Clock& clock);
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    NET_CLIENT handle() { return reinterpret_cast<NET_CLIENT>(this); }
    static ClientSession* From(NET_CLIENT client) { return reinterpret_cast<ClientSession*>(client); }

    // Reports an event about this client (Part of the host's contract: callback or posted).
    void Notify(int kind, int value);
    // Stores a kind-1 value as the client's state and reports it.
    void SetState(int value);
    // The position of a playback at the picture with this timestamp: whole seconds from the base
    // timestamp, 0 before it.
    void SetPositionAt(uint32_t timestampMs);

    ClientStartParams params{};
    px::Clock& clock;
    bool filePlayback = false;  // file clients have no recordings
    bool remotePlayback = false;
    std::string startTime;  // remote playback: "start_time" as given, at most 127 characters
    // Play control, written by the host's exports and read by the source (and the display).
    std::atomic<int> speed{0};  // -4..4: rate 2^speed
    std::atomic<int> playState{kPlaying};
    std::atomic<int> savedState{kPlaying};  // the play state before stepping began
    std::atomic<bool> stepRequest{false};   // show the next frame while stepping
    std::atomic<uint32_t> totalSeconds{0};
    std::atomic<uint32_t> baseTimestamp{0};  // ms: a file's first key frame, a device playback's first frame
    std::atomic<uint32_t> currentSecond{0};
    std::atomic<uint32_t> seekTarget{0};
    std::atomic<bool> seekPending{false};
    std::atomic<bool> seekWhilePaused{false};  // a seek while paused shows one picture
    std::atomic<bool> endOfFile{false};        // the end was reached and the display has taken all

    std::atomic<int> clientState{kStateConnecting};
    StreamDescription stream;
    std::atomic<uint64_t> streamingSinceMs{0};
    std::atomic<uint8_t> p2pMode{0};

    CBufferConduit videoConduit;
    // A file client's own sound, played by its CAVSound (live sound goes through SharedAudio).
    CBufferConduit audioConduit;
    std::atomic<bool> soundFinished{false};
    std::unique_ptr<CTalk2VS> talk;
    ClientRecorder recorder;
    DisplaySettings view;
    std::unique_ptr<CAVDisplay> display;  // decodes and draws the video conduit
    std::unique_ptr<CAVSource> source;
};

}  // namespace pallox
