// The containers the record-file player reads, behind one reader so that the player has one
// loop: the system's record files, the AVI files of clip export, and legacy RIFF record files.
//
// Every container is read the same way: its stream described as a record file's header would
// describe it, an index of its key frames (a position and a timestamp each), and its frames in
// file order from a key frame on. A position is the container's own: a file offset for record
// and legacy files, a frame number for AVIs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frame_walk.h"
#include "record_format.h"

namespace pallox {

class ContainerReader {
public:
    enum class Container { kRecord, kAvi, kLegacy };

    // audio; kind: video frame type (7 key frame) or sound codec bits; length; timestamp in ms.
    using Frame = record::FrameHeader;

    virtual ~ContainerReader() = default;
    // Its walk reads through this object.
    ContainerReader(const ContainerReader&) = delete;
    ContainerReader& operator=(const ContainerReader&) = delete;

    Container Format() const { return container_; }
    // Codecs, picture size and frames per second (0 when the file does not say).
    const record::StreamInfo& Info() const { return info_; }
    // The timestamp of position 0 of the play time line, and the length in seconds.
    uint32_t BaseTimestamp() const { return base_; }
    uint32_t TotalSeconds() const { return total_; }

    // The next read starts at the last key frame at or before timestamp (the first key frame
    // when the timestamp lies before it).
    void SeekToKeyFrame(uint32_t timestamp);
    // The next frame and its bytes; false at the end of the frames. A frame that cannot be read
    // is damage and is passed over: reading goes on at the next key frame after it.
    bool ReadNext(Frame* frame, std::vector<uint8_t>* data) { return walk_.Next(frame, data); }

protected:
    explicit ContainerReader(Container container) : container_(container) {}
    // Reads the frame at a position and gives the position after it; false where there is no
    // whole, plausible frame.
    virtual bool ReadAt(int64_t position, Frame* frame, std::vector<uint8_t>* data, int64_t* next) = 0;
    // Once the key frames (at least one) and the position after the last frame are known:
    // reading starts at the first key frame.
    void SetKeyFrames(std::vector<record::IndexEntry> keyFrames, int64_t end);
    // Base and length from the first and last key frames, as record files count them.
    void TimeLineFromKeyFrames();

    record::StreamInfo info_;
    uint32_t base_ = 0;
    uint32_t total_ = 0;

private:
    const Container container_;
    std::vector<record::IndexEntry> keyFrames_;  // positions ascending
    int64_t end_ = 0;
    record::FrameWalk walk_{[this](int64_t position, Frame* frame, std::vector<uint8_t>* data,
                                   int64_t* next) { return ReadAt(position, frame, data, next); },
                            &keyFrames_};
};

// A reader of type R with its Open(nativePath) done, or null when that failed.
template <typename R>
std::unique_ptr<ContainerReader> OpenedReader(const std::string& nativePath) {
    auto reader = std::make_unique<R>();
    if (!reader->Open(nativePath)) return nullptr;
    return reader;
}

// Opens a file as the container its first bytes name: "RIFF" with the signature word at
// offset 336 is an AVI of this library, at offset 328 a legacy record file (only when format
// is 0); anything else is read as a record file. Null for a file that cannot be read, a "RIFF"
// file without the signature, and a file without any key frame.
std::unique_ptr<ContainerReader> OpenContainer(const std::string& nativePath, int format);

// A file read at given offsets, never past its end.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Open(const std::string& nativePath);
    int64_t size() const { return size_; }
    // False unless all length bytes were read.
    bool ReadAt(int64_t offset, void* buffer, size_t length);

private:
    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
};

}  // namespace pallox
