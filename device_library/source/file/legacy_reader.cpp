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
        if (!ScanFrames()) return false;
        TimeLineFromKeyFrames();
        return true;
    }

private:
    // Finds the key frames and where the frames end; false without a key frame.
    bool ScanFrames() {
        std::vector<record::IndexEntry> keyFrames;
        framesEnd_ = file_.size();  // ReadAt's bound while scanning
        int64_t position = kLegacyFramesAt, next = 0;
        Frame frame;
        while (ReadAt(position, &frame, nullptr, &next)) {
            if (!frame.audio && frame.kind == record::kFrameTypeKey)
                keyFrames.push_back({position, frame.timestamp});
            position = next;
        }
        framesEnd_ = position;
        if (keyFrames.empty()) return false;
        SetKeyFrames(std::move(keyFrames));
        return true;
    }

    bool ReadAt(int64_t position, Frame* frame, std::vector<uint8_t>* data, int64_t* next) override {
        uint8_t bytes[kLegacyFrameHeaderSize];
        if (position < kLegacyFramesAt || position > framesEnd_ - kLegacyFrameHeaderSize ||
            !file_.ReadAt(position, bytes, sizeof bytes))
            return false;
        const uint32_t word = px::GetLe32(bytes);
        const record::FrameHeader header = record::ParseFrameWord(word);
        const int64_t end = position + kLegacyFrameHeaderSize + int64_t(header.length);
        if (!record::IsPlausibleFrameWord(word) || end > framesEnd_) return false;
        if (data) {
            data->resize(header.length);
            if (header.length &&
                !file_.ReadAt(position + kLegacyFrameHeaderSize, data->data(), header.length))
                return false;
        }
        *frame = {header.audio, header.kind, px::GetLe32(bytes + 4)};
        *next = end;
        return true;
    }

    InputFile file_;
    int64_t framesEnd_ = 0;
};

}  // namespace

std::unique_ptr<ContainerReader> OpenLegacyRecord(const std::string& nativePath) {
    return OpenedReader<LegacyRecord>(nativePath);
}

}  // namespace pallox
