#include "record_reader.h"

#include <cstring>

#include "little_endian.h"

namespace pallox::record {

RecordReader::~RecordReader() { Close(); }

void RecordReader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    index_.clear();
    info_ = {};
    indexFromTail_ = false;
    fileSize_ = framesEnd_ = 0;
}

RecordReader::OpenResult RecordReader::Open(const std::string& nativePath) {
    Close();
    file_ = std::fopen(nativePath.c_str(), "rb");
    if (!file_) return OpenResult::kCannotOpen;
    if (fseeko(file_, 0, SEEK_END) != 0) {
        Close();
        return OpenResult::kCannotOpen;
    }
    fileSize_ = ftello(file_);
    uint8_t header[kFileHeaderSize];
    if (fileSize_ < kFileHeaderSize || !ReadAt(0, header, sizeof header) ||
        std::memcmp(header, kSignature, kSignatureSize) != 0) {
        Close();
        return OpenResult::kNotRecord;
    }
    info_ = ParseStreamInfo(header + kSignatureSize);
    indexFromTail_ = LoadIndexTail();
    if (!indexFromTail_) ScanFrames();
    return OpenResult::kOk;
}

bool RecordReader::ReadAt(int64_t offset, void* buffer, size_t length) {
    if (!file_ || offset < 0 || fseeko(file_, offset, SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, length, file_) == length;
}

bool RecordReader::LoadIndexTail() {
    if (fileSize_ < kFileHeaderSize + kIndexFrameSize) return false;
    uint8_t tail[4 + kIndexEndSize];
    if (!ReadAt(fileSize_ - sizeof tail, tail, sizeof tail) ||
        std::memcmp(tail + 4, kIndexEnd, kIndexEndSize) != 0)
        return false;
    uint64_t count = px::GetLe32(tail);
    int64_t room = fileSize_ - kFileHeaderSize - kIndexFrameSize;
    if (count == 0 || count > static_cast<uint64_t>(room / (kIndexEntrySize + kFrameHeaderSize)))
        return false;
    int64_t begin = fileSize_ - kIndexFrameSize - static_cast<int64_t>(count) * kIndexEntrySize;
    std::vector<uint8_t> bytes(kIndexBeginSize + count * kIndexEntrySize);
    if (!ReadAt(begin, bytes.data(), bytes.size()) ||
        std::memcmp(bytes.data(), kIndexBegin, kIndexBeginSize) != 0)
        return false;
    std::vector<IndexEntry> entries(count);
    int64_t previous = kFileHeaderSize - 1;
    for (uint64_t i = 0; i < count; ++i) {
        IndexEntry e = ParseIndexEntry(bytes.data() + kIndexBeginSize + i * kIndexEntrySize);
        if (e.offset <= previous || e.offset > begin - kFrameHeaderSize) return false;
        uint8_t frameHeader[kFrameHeaderSize];
        if (!ReadAt(e.offset, frameHeader, sizeof frameHeader)) return false;
        FrameHeader h = ParseFrameHeader(frameHeader);
        if (!IsPlausibleFrameHeader(frameHeader) || !h.IsKeyFrame() ||
            e.offset + kFrameHeaderSize + static_cast<int64_t>(h.length) > begin)
            return false;
        entries[i] = e;
        previous = e.offset;
    }
    index_ = std::move(entries);
    framesEnd_ = begin;
    return true;
}

void RecordReader::ScanFrames() {
    index_.clear();
    int64_t offset = kFileHeaderSize;
    Frame frame;
    framesEnd_ = fileSize_;  // ReadFrame's bound while scanning
    int64_t end = kFileHeaderSize;
    while (ReadFrame(offset, &frame, nullptr)) {
        if (frame.header.IsKeyFrame()) index_.push_back({offset, frame.header.timestamp});
        offset = NextOffset(frame);
        end = offset;
    }
    framesEnd_ = end;
}

const IndexEntry* KeyFrameAtOrBefore(const std::vector<IndexEntry>& index, uint32_t timestamp) {
    if (index.empty()) return nullptr;
    // Timestamps come from devices and need not ascend: the walk stops at the first one past.
    size_t i = 1;
    while (i < index.size() && index[i].timestamp <= timestamp) ++i;
    return &index[i - 1];
}

bool RecordReader::ReadFrame(int64_t offset, Frame* frame, std::vector<uint8_t>* data) {
    if (offset < kFileHeaderSize || offset + kFrameHeaderSize > framesEnd_) return false;
    uint8_t bytes[kFrameHeaderSize];
    if (!ReadAt(offset, bytes, sizeof bytes) || !IsPlausibleFrameHeader(bytes)) return false;
    FrameHeader header = ParseFrameHeader(bytes);
    if (offset + kFrameHeaderSize + static_cast<int64_t>(header.length) > framesEnd_) return false;
    frame->offset = offset;
    frame->header = header;
    if (data) {
        data->resize(header.length);
        if (header.length && !ReadAt(offset + kFrameHeaderSize, data->data(), header.length)) return false;
    }
    return true;
}

}  // namespace pallox::record
