/*
 * Recognises a legacy record file by three marks in its first 363 bytes, takes the stream
 * information from the same block and builds the key frame list by scanning. Opening has to
 * succeed before frames are read, since it sets the bounds of the frame area. The base class then
 * asks for frames by position, and the area fetches their bytes from the file opened here.
 */
#include "legacy_reader.h"

#include <cstring>

#include "little_endian.h"

namespace pallox {

namespace {

class LegacyRecord final : public ContainerReader {
public:
    LegacyRecord() : ContainerReader(Container::kLegacy) {}

    bool Open(const std::string& nativePath) {
        if (!file_.Open(nativePath)) return false;
        uint8_t head[kLegacyFramesAt];
        if (!file_.ReadAt(0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
            std::memcmp(head + kLegacySignatureOffset, record::kSignature, record::kSignatureSize) != 0)
            return false;
        if (px::GetLe32(head + kLegacyDescriptionAt) != kLegacyDescriptionWord) return false;
        info_ = record::ParseStreamInfo(head + kLegacyStreamInfoAt);
        frames_.SetBounds(kLegacyFramesAt, file_.size());
        // The scan needs the bounds set above, and End() below is asked for only once the scan has
        // run.
        std::vector<record::IndexEntry> keyFrames = frames_.Scan(info_.audioCodec);
        if (keyFrames.empty()) return false;
        SetKeyFrames(std::move(keyFrames), frames_.End());
        TimeLineFromKeyFrames();
        return true;
    }

private:
    bool ReadAt(int64_t position, Frame* frame, std::vector<uint8_t>* data, int64_t* next) override {
        return frames_.ReadFrame(position, frame, data, next);
    }

    InputFile file_;
    // The callback holds this object's address, so the reader must not be copied or moved.
    record::FrameArea frames_{kLegacyHeaders, [this](int64_t offset, void* buffer, size_t length) {
                                  return file_.ReadAt(offset, buffer, length);
                              }};
};

}  // namespace

std::unique_ptr<ContainerReader> OpenLegacyRecord(const std::string& nativePath) {
    return OpenedReader<LegacyRecord>(nativePath);
}

}  // namespace pallox
