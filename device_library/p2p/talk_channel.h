// The device's side of a talk: a P2P session of its own (not the stream's) on which the device
// is asked to play what comes ("talk_start"), is sent sound frames on channel 3, and is told to
// stop ("talk_stop").
#pragma once

#include <cstdint>

namespace pallox {

class TalkChannel {
public:
    TalkChannel() = default;
    ~TalkChannel() { Close(); }
    TalkChannel(const TalkChannel&) = delete;
    TalkChannel& operator=(const TalkChannel&) = delete;

    // On a closed channel: connects to the device and asks it to play; false when either fails
    // (nothing stays open).
    bool Open(const char* deviceId);
    // One frame of G.711 A-law samples. A frame the session does not take is lost: the next one
    // is newer sound.
    void SendAlaw(const uint8_t* data, int length);
    // Tells the device to stop and closes the session; nothing when it is not open.
    void Close();

private:
    // Sends a talk command on the session; the reply's "result" (-1 when none came).
    int Command(const char* name, int number);
    void CloseSession();

    int session_ = -1;
};

}  // namespace pallox
