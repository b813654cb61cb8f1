/*
 * Chooses a reader by the first bytes of a file and holds what the readers share: the key frame
 * list, the time line, seeking and reading at file offsets. A reader's Open has to end in
 * SetKeyFrames before frames can be read or sought, because the walk starts from that list. Record
 * files are handled here by a thin adapter over RecordReader; AVI and legacy files go to their own
 * readers.
 */
#include "container_reader.h"

#include <algorithm>
#include <cstring>

#include "avi_reader.h"
#include "legacy_reader.h"
#include "record_reader.h"

namespace pallox {

namespace {

// Record files through the library's one record-file reader.
class RecordContainer final : public ContainerReader {
public:
    RecordContainer() : ContainerReader(Container::kRecord) {}

    bool Open(const std::string& nativePath) {
        // An empty index is refused here because SetKeyFrames and the time line both take the
        // first key frame unchecked.
        if (reader_.Open(nativePath) != record::RecordReader::OpenResult::kOk || reader_.Index().empty())
            return false;
        info_ = reader_.Info();
        // An HEVC recording plays only from its index tail; without one it is refused (clip export
        // still reads it by scanning).
        if (info_.videoCodec == record::kVideoHevc && !reader_.IndexFromTail()) return false;
        SetKeyFrames(reader_.Index(), reader_.FramesEnd());
        TimeLineFromKeyFrames();
        return true;
    }

private:
    bool ReadAt(int64_t position, Frame* frame, std::vector<uint8_t>* data, int64_t* next) override {
        record::RecordReader::Frame read;
        if (!reader_.ReadFrame(position, &read, data)) return false;
        *frame = read.header;
        *next = record::RecordReader::NextOffset(read);
        return true;
    }

    record::RecordReader reader_;
};

bool SignatureAt(const std::vector<uint8_t>& head, size_t offset) {
    return head.size() >= offset + record::kSignatureSize &&
           std::memcmp(head.data() + offset, record::kSignature, record::kSignatureSize) == 0;
}

}  // namespace

void ContainerReader::SetKeyFrames(std::vector<record::IndexEntry> keyFrames, int64_t end) {
    // Stored before the seek, since walk_ holds a pointer to this member.
    keyFrames_ = std::move(keyFrames);
    end_ = end;
    walk_.Seek(keyFrames_.front().offset, end_);
}

void ContainerReader::TimeLineFromKeyFrames() {
    const uint32_t first = keyFrames_.front().timestamp, last = keyFrames_.back().timestamp;
    base_ = first;
    // Key frames at 5000 and 65500 ms give 60 seconds; a single key frame, or a last one not later
    // than the first, gives 0.
    total_ = last > first ? (last - first) / 1000 : 0;
}

void ContainerReader::SeekToKeyFrame(uint32_t timestamp) {
    walk_.Seek(record::KeyFrameAtOrBefore(keyFrames_, timestamp)->offset, end_);
}

std::unique_ptr<ContainerReader> OpenContainer(const std::string& nativePath, int format) {
    // Long enough for the signature at either offset. It shrinks to a shorter file's size, so
    // SignatureAt checks the length before comparing.
    std::vector<uint8_t> head(kAviSignatureOffset + record::kSignatureSize);
    {
        InputFile file;
        if (!file.Open(nativePath)) return nullptr;
        head.resize(size_t(std::min<int64_t>(file.size(), int64_t(head.size()))));
        if (!file.ReadAt(0, head.data(), head.size())) return nullptr;
    }
    if (head.size() >= 4 && std::memcmp(head.data(), "RIFF", 4) == 0) {
        if (SignatureAt(head, kAviSignatureOffset)) return OpenLibraryAvi(nativePath);
        if (SignatureAt(head, kLegacySignatureOffset) && format == 0) return OpenLegacyRecord(nativePath);
        return nullptr;
    }
    return OpenedReader<RecordContainer>(nativePath);
}

InputFile::~InputFile() {
    if (file_) std::fclose(file_);
}

bool InputFile::Open(const std::string& nativePath) {
    // Opening again replaces the earlier file, which would otherwise leak its handle.
    if (file_) std::fclose(file_);
    file_ = std::fopen(nativePath.c_str(), "rb");
    if (!file_ || fseeko(file_, 0, SEEK_END) != 0) return false;
    size_ = ftello(file_);
    return size_ >= 0;
}

bool InputFile::ReadAt(int64_t offset, void* buffer, size_t length) {
    // Comparing with the bytes left, rather than adding offset and length, keeps a huge offset
    // from overflowing.
    if (!file_ || offset < 0 || offset > size_ || int64_t(length) > size_ - offset ||
        fseeko(file_, offset, SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, length, file_) == length;
}

}  // namespace pallox
