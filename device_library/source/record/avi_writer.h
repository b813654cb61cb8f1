// Writes the AVI files of clip export: one compressed video stream (H.264 or HEVC access units
// as the devices sent them) and one sound stream (PCM or G.711), in a RIFF layout with a fixed
// 2048-byte header and an idx1 index.
//
// The header's layout is fixed to the byte: the record-file player recognises these files by
// the signature word in the JUNK chunk and reads header fields at fixed offsets. It is written
// with zero counts by Begin and again with the final sizes and counts by Close.
//
// Usage: SetVideo and SetAudio, Begin(file), then WriteVideo and WriteAudio in stream order,
// then Close. The caller opens the file for binary writing, positioned at 0, and closes it
// after Close. The sound format may still change before Close (clip export learns it from
// the first sound frame); it is written with the final header.
//
// After a write error (a full disk) Close still finishes a regular file for the chunks that
// reached it whole: the rest is cut off, and the index and the header are written for what
// stays, giving up the last chunks where the index finds no room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "little_endian.h"

// A four-character code as it stands in the file.
struct FourCc {
    char chars[4];
    constexpr FourCc(const char (&text)[5]) : chars{text[0], text[1], text[2], text[3]} {}
    constexpr uint32_t Value() const { return px::GetLe32(chars); }  // as read from the file
};

struct AviVideoFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    double frameRate = 30;  // frames per second; outside 1..60 it counts as 30
    FourCc code = "H264";   // "H264" or "HEVC"
};

struct AviAudioFormat {
    // WAVE format tags of the sound this writer carries.
    static constexpr uint16_t kPcm = 1;
    static constexpr uint16_t kALaw = 6;
    static constexpr uint16_t kMuLaw = 7;

    uint16_t formatTag = kPcm;
    uint16_t channels = 1;
    uint32_t sampleRate = 8000;
    uint16_t bitsPerSample = 16;
};

class AviWriter {
public:
    enum Status : int {
        kOk = 0,
        kNoFile = -1,       // not begun, or already closed
        kIndexFull = -2,    // the index holds kMaxIndexEntries chunks; this one is not written
        kWriteFailed = -3,  // the file refused bytes; the writer stays failed
        kFileFull = -4,     // the chunk would take the file past its 32-bit sizes; nothing more
                            // is written, and Close still finishes a valid file
    };

    static constexpr size_t kMaxIndexEntries = 360000;

    void SetVideo(const AviVideoFormat& format) { video_ = format; }
    void SetAudio(const AviAudioFormat& format) { audio_ = format; }

    Status Begin(std::FILE* file);
    // One access unit; key frames (IDR/IRAP pictures) are flagged in the index so that players
    // seek to them.
    Status WriteVideo(const void* data, size_t length, bool keyFrame);
    Status WriteAudio(const void* data, size_t length);
    // Appends the index, rewrites the header and flushes. The file stays open. kWriteFailed
    // when anything could not be written, also when the file was finished for fewer chunks.
    Status Close();
    // The video chunks written; after Close, those the file holds.
    uint32_t VideoFrames() const { return videoFrames_; }

private:
    struct IndexEntry {
        uint32_t chunkId;
        uint32_t flags;
        uint32_t offset;  // of the chunk header, from the start of the file
        uint32_t length;  // of the data, without the pad byte
    };

    Status WriteChunk(FourCc id, const void* data, size_t length, uint32_t indexFlags);
    std::vector<uint8_t> BuildHeader(uint64_t fileSize, uint64_t moviEnd) const;
    std::vector<uint8_t> BuildIndex() const;
    bool Put(const void* data, size_t length);
    // After a write error: finishes the file for the chunks on the disk (see above).
    void FinishWhatReachedTheDisk();

    AviVideoFormat video_;
    AviAudioFormat audio_;
    std::FILE* file_ = nullptr;
    uint64_t position_ = 0;  // where the next byte goes; the file is only written forward
    Status failure_ = kOk;   // kWriteFailed or kFileFull once that happened
    uint32_t videoFrames_ = 0;
    uint64_t soundBytes_ = 0;
    std::vector<IndexEntry> index_;
};
