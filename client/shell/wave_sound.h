// A ".wav" file kept in memory for the system's sound player: the alarm linkage plays its sound
// with it. One sound at a time; a new one, or Stop, ends the one playing. The player copies what
// it plays, so the object may go while its sound plays on.
#pragma once

#include <cstdint>
#include <vector>

#include "cstring.h"
#include "wintypes.h"

class CWaveSound {
public:
    // Sound files above this are not taken.
    static constexpr size_t kMaxFileBytes = 32u << 20;

    // Stops what plays and reads the file whole. FALSE, with nothing loaded, for a file that is
    // missing, unreadable, larger than kMaxFileBytes, not a RIFF WAVE image or shorter than its
    // header says.
    BOOL LoadFile(LPCTSTR path);
    BOOL IsLoaded() const { return loaded_ ? TRUE : FALSE; }
    // Plays the loaded sound from memory, asynchronously and without a default sound; FALSE when
    // nothing is loaded or the player refuses it.
    BOOL Play() const;
    // Stops what plays and lets the sound go.
    void Stop();

private:
    std::vector<uint8_t> image_;
    bool loaded_ = false;
};
