/*
 * Opens a record file, obtains its key-frame index and serves frames by offset. Open checks the
 * signature, then takes the index from the tail or, failing that, from a scan of the whole frame
 * area. Both routes end with index_ and the bounds of area_ set, and ReadFrame and Walk read
 * through area_, which calls back into ReadAt. ClipSpan and KeyFrameAtOrBefore turn times into
 * file positions using that index.
 */
#include "record_reader.h"

#include <algorithm>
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
    fileSize_ = 0;
    area_.SetBounds(0, 0);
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
    // A failed ftello gives -1, which the size test catches too.
    if (fileSize_ < kFileHeaderSize || !ReadAt(0, header, sizeof header) ||
        std::memcmp(header, kSignature, kSignatureSize) != 0) {
        Close();
        return OpenResult::kNotRecord;
    }
    info_ = ParseStreamInfo(header + kSignatureSize);
    indexFromTail_ = LoadIndexTail();
    if (!indexFromTail_) {
        area_.SetBounds(kFileHeaderSize, fileSize_);
        index_ = area_.Scan(info_.audioCodec);
    }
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
    // Each indexed key frame takes at least 16 index bytes and a 12-byte header. A file of 1057
    // bytes has room = 1000, so at most 35 entries are believed; this also bounds the allocation
    // below.
    if (count == 0 || count > static_cast<uint64_t>(room / (kIndexEntrySize + kFrameHeaderSize)))
        return false;
    // Where "BEGININDEX" starts and the frames end: with 1057 bytes and 2 entries, 1057 - 22 - 32
    // = 1003.
    int64_t begin = fileSize_ - kIndexFrameSize - static_cast<int64_t>(count) * kIndexEntrySize;
    std::vector<uint8_t> bytes(kIndexBeginSize + count * kIndexEntrySize);
    if (!ReadAt(begin, bytes.data(), bytes.size()) ||
        std::memcmp(bytes.data(), kIndexBegin, kIndexBeginSize) != 0)
        return false;
    std::vector<IndexEntry> entries;
    for (uint64_t i = 0; i < count; ++i) {
        IndexEntry e = ParseIndexEntry(bytes.data() + kIndexBeginSize + i * kIndexEntrySize);
        if (e.offset >= kFileHeaderSize && e.offset <= begin - kFrameHeaderSize) entries.push_back(e);
    }
    if (entries.empty()) return false;
    // Damage in the entries may break their order; reading looks them up by offset.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return a.offset < b.offset; });
    // Needs the sorted order. Of entries with equal offsets the one stored first stays, since the
    // sort was stable.
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const IndexEntry& a, const IndexEntry& b) { return a.offset == b.offset; }),
                  entries.end());
    index_ = std::move(entries);
    area_.SetBounds(kFileHeaderSize, begin);
    return true;
}

const IndexEntry* KeyFrameAtOrBefore(const std::vector<IndexEntry>& index, uint32_t timestamp) {
    if (index.empty()) return nullptr;
    // Timestamps come from devices and need not ascend: the walk stops at the first one past.
    size_t i = 1;
    while (i < index.size() && index[i].timestamp <= timestamp) ++i;
    return &index[i - 1];
}

bool RecordReader::ReadFrame(int64_t offset, Frame* frame, std::vector<uint8_t>* data) {
    int64_t next = 0;
    if (!area_.ReadFrame(offset, &frame->header, data, &next)) return false;
    frame->offset = offset;
    return true;
}

FrameWalk RecordReader::Walk() {
    // The lambda captures this, so the walk must not outlive the reader.
    return FrameWalk([this](int64_t offset, FrameHeader* header, std::vector<uint8_t>* data,
                            int64_t* next) { return area_.ReadFrame(offset, header, data, next); },
                     &index_);
}

FrameSpan ClipSpan(const RecordReader& reader, int startSeconds, int endSeconds) {
    const std::vector<IndexEntry>& index = reader.Index();
    FrameSpan span{kFileHeaderSize, reader.FramesEnd()};
    if (index.empty()) return span;
    const uint64_t base = index.front().timestamp;
    if (startSeconds != 0) {
        // The sum is 64-bit so it cannot wrap. With a first key frame at 5000, start 10 looks for
        // one later than 15000, while end 20 below accepts one at exactly 25000.
        const uint64_t from = base + uint64_t(uint32_t(startSeconds)) * 1000;
        auto entry =
            std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.timestamp > from; });
        span.from = entry == index.end() ? reader.FramesEnd() : entry->offset;
    }
    if (endSeconds != -1) {
        const uint64_t until = base + uint64_t(uint32_t(endSeconds)) * 1000;
        auto entry =
            std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.timestamp >= until; });
        if (entry != index.end()) span.to = entry->offset;
    }
    return span;
}

}  // namespace pallox::record
