#include "avi_writer.h"

#include <cassert>
#include <limits>

#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Little-endian bytes in memory, with RIFF chunks whose size is patched when they end.
class RiffBuffer {
public:
    void U16(uint16_t v) { px::LeWriter(bytes_).U16(v); }
    void U32(uint32_t v) { px::LeWriter(bytes_).U32(v); }
    void Id(FourCc id) { px::LeWriter(bytes_).Raw(id.chars, 4); }
    void Bytes(const void* data, size_t length) { px::LeWriter(bytes_).Raw(data, length); }
    void Zeros(size_t count) { bytes_.resize(bytes_.size() + count, 0); }
    void ZerosUpTo(size_t offset) {
        assert(offset >= bytes_.size());
        bytes_.resize(offset, 0);
    }

    // Puts the id and a placeholder size; returns where the size goes.
    size_t BeginChunk(FourCc id) {
        Id(id);
        const size_t sizeAt = bytes_.size();
        U32(0);
        return sizeAt;
    }
    size_t BeginList(FourCc type) {
        const size_t sizeAt = BeginChunk("LIST");
        Id(type);
        return sizeAt;
    }
    void EndChunk(size_t sizeAt) {
        px::PutLe32(&bytes_[sizeAt], static_cast<uint32_t>(bytes_.size() - sizeAt - 4));
    }

    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

// ---- File layout ------------------------------------------------------------------------

constexpr size_t kHeaderSize = 2048;    // the first chunk of the movi list starts here
constexpr size_t kMoviListAt = 2036;    // "LIST", its size, "movi"
constexpr size_t kMoviSizeFrom = 2044;  // the movi list's size counts from its "movi"
constexpr size_t kChunkHeaderSize = 8;  // id and size
constexpr size_t kIndexEntrySize = 16;
// Every size and offset in the file is 32 bits.
constexpr uint64_t kMaxFileSize = std::numeric_limits<uint32_t>::max();

constexpr char kSignature[] = {'p', 'v', 'x', 'n', 'r', 'k', 'd'};  // in the JUNK data

// Main header (avih).
constexpr uint32_t kMaxBytesPerSecond = 3600000;
constexpr uint32_t kPaddingGranularity = 512;
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAvifTrustChunkType = 0x800;
// The buffer hint goes with the frame period, larger for 25 frames a second.
constexpr uint32_t kSuggestedBufferAt25Fps = 144008;
constexpr uint32_t kSuggestedBuffer = 120008;

// Video stream.
constexpr uint32_t kDefaultFrameRate = 30;
constexpr double kMinFrameRate = 1, kMaxFrameRate = 60;
constexpr uint32_t kNoSuggestedBuffer = 0xFFFFFFFF;
constexpr uint16_t kBitmapBitCount = 24;
constexpr uint32_t kBitmapImageSize = 144000;

// Sound stream.
constexpr uint16_t kG726FormatTag = 0x45;
constexpr uint32_t kDefaultQuality = 0xFFFFFFFF;

// Index (idx1) flags.
constexpr uint32_t kIndexKeyFrame = 0x10;

uint32_t FrameRate(double framesPerSecond) {
    if (!(framesPerSecond >= kMinFrameRate && framesPerSecond <= kMaxFrameRate)) {
        return kDefaultFrameRate;
    }
    return static_cast<uint32_t>(framesPerSecond);
}

// Bytes of one sample of all channels; the stream's scale and sample size.
uint32_t BlockAlign(const AviAudioFormat& audio) {
    const uint32_t block = audio.channels * ((audio.bitsPerSample + 7u) / 8u);
    return block == 0 ? 1 : block;
}

FourCc SoundHandler(uint16_t formatTag) {
    if (formatTag == AviAudioFormat::kALaw || formatTag == AviAudioFormat::kMuLaw) return "G711";
    if (formatTag == kG726FormatTag) return "G726";
    return "\0\0\0\0";
}

}  // namespace

// The 2048-byte header, top to bottom. Begin writes it with zero sizes, Close with the final
// ones. Its sizes are those of the layout the player reads: hdrl 308, the video strl 124, the
// sound strl 100 and the JUNK filling up to the movi list.
std::vector<uint8_t> AviWriter::BuildHeader(uint64_t fileSize, uint64_t moviEnd) const {
    const uint32_t frameRate = FrameRate(video_.frameRate);
    const uint32_t microsecondsPerFrame = (1000000 + frameRate / 2) / frameRate;
    const uint32_t block = BlockAlign(audio_);

    RiffBuffer h;
    h.Id("RIFF");
    h.U32(fileSize == 0 ? 0 : static_cast<uint32_t>(fileSize - 8));
    h.Id("AVI ");

    const size_t hdrl = h.BeginList("hdrl");
    {
        const size_t avih = h.BeginChunk("avih");
        h.U32(microsecondsPerFrame);
        h.U32(kMaxBytesPerSecond);
        h.U32(kPaddingGranularity);
        h.U32(kAvifHasIndex | kAvifTrustChunkType);
        h.U32(videoFrames_);
        h.U32(0);  // initial frames
        h.U32(soundBytes_ > 0 ? 2 : 1);
        h.U32(frameRate == 25 ? kSuggestedBufferAt25Fps : kSuggestedBuffer);
        h.U32(video_.width);
        h.U32(video_.height);
        h.Zeros(16);  // reserved
        h.EndChunk(avih);
    }
    {
        const size_t strl = h.BeginList("strl");
        const size_t strh = h.BeginChunk("strh");
        h.Id("vids");
        h.Id(video_.code);
        h.U32(0);  // flags
        h.U32(0);  // priority, language
        h.U32(0);  // initial frames
        h.U32(1);  // scale
        h.U32(frameRate);
        h.U32(0);  // start
        h.U32(videoFrames_);
        h.U32(kNoSuggestedBuffer);
        h.Zeros(24);  // quality, sample size, frame rectangle, spare
        h.EndChunk(strh);
        const size_t strf = h.BeginChunk("strf");  // bitmap header
        h.U32(40);                                 // its size
        h.U32(video_.width);
        h.U32(video_.height);
        h.U16(1);  // planes
        h.U16(kBitmapBitCount);
        h.Id(video_.code);
        h.U32(kBitmapImageSize);
        h.Zeros(16);  // resolution, colours
        h.EndChunk(strf);
        h.EndChunk(strl);
    }
    {
        // Without sound the list stays in place as JUNK: the offsets hold, and readers see the
        // one stream that the main header counts.
        const size_t strl = h.BeginChunk(soundBytes_ > 0 ? FourCc("LIST") : FourCc("JUNK"));
        h.Id("strl");
        const size_t strh = h.BeginChunk("strh");
        h.Id("auds");
        h.Id(SoundHandler(audio_.formatTag));
        h.Zeros(12);   // flags, priority and language, initial frames
        h.U32(block);  // scale
        h.U32(audio_.sampleRate * block);
        h.U32(0);  // start
        h.U32(static_cast<uint32_t>(soundBytes_ / block));
        h.U32(0);  // suggested buffer size
        h.U32(kDefaultQuality);
        h.U32(block);  // sample size
        h.Zeros(16);   // frame rectangle, spare
        h.EndChunk(strh);
        const size_t strf = h.BeginChunk("strf");  // wave format
        h.U16(audio_.formatTag);
        h.U16(audio_.channels);
        h.U32(audio_.sampleRate);
        h.U32(audio_.sampleRate * block);  // bytes per second
        h.U16(static_cast<uint16_t>(block));
        h.U16(audio_.bitsPerSample);
        h.EndChunk(strf);
        h.EndChunk(strl);
    }
    h.EndChunk(hdrl);

    const size_t junk = h.BeginChunk("JUNK");
    h.Bytes(kSignature, sizeof kSignature);
    h.ZerosUpTo(kMoviListAt);
    h.EndChunk(junk);

    h.Id("LIST");
    h.U32(moviEnd == 0 ? 0 : static_cast<uint32_t>(moviEnd - kMoviSizeFrom));
    h.Id("movi");
    assert(h.Size() == kHeaderSize);
    return h.Take();
}

AviWriter::Status AviWriter::Begin(std::FILE* file) {
    if (file == nullptr) return kNoFile;
    file_ = file;
    position_ = 0;
    failure_ = kOk;
    videoFrames_ = 0;
    soundBytes_ = 0;
    index_.clear();
    const std::vector<uint8_t> header = BuildHeader(0, 0);
    return Put(header.data(), header.size()) ? kOk : kWriteFailed;
}

AviWriter::Status AviWriter::WriteVideo(const void* data, size_t length, bool keyFrame) {
    const Status status = WriteChunk("00dc", data, length, keyFrame ? kIndexKeyFrame : 0);
    if (status == kOk) ++videoFrames_;
    return status;
}

AviWriter::Status AviWriter::WriteAudio(const void* data, size_t length) {
    const Status status = WriteChunk("01wb", data, length, 0);
    if (status == kOk) soundBytes_ += length;
    return status;
}

// A chunk: id, u32 data length, the data, and a zero pad byte after odd data.
AviWriter::Status AviWriter::WriteChunk(FourCc id, const void* data, size_t length, uint32_t indexFlags) {
    if (file_ == nullptr) return kNoFile;
    if (failure_ != kOk) return failure_;
    if (index_.size() >= kMaxIndexEntries) return kIndexFull;

    const uint64_t padded = length + (length & 1);
    // The file as Close would leave it after this chunk: every size and offset must fit.
    const uint64_t fileSizeAfter =
        position_ + kChunkHeaderSize + padded + kChunkHeaderSize + kIndexEntrySize * (index_.size() + 1);
    if (fileSizeAfter > kMaxFileSize) {
        failure_ = kFileFull;
        return kFileFull;
    }

    index_.push_back(
        {id.Value(), indexFlags, static_cast<uint32_t>(position_), static_cast<uint32_t>(length)});
    uint8_t header[kChunkHeaderSize];
    px::PutLe32(header, id.Value());
    px::PutLe32(header + 4, static_cast<uint32_t>(length));
    static constexpr uint8_t kPad = 0;
    if (!Put(header, sizeof header) || !Put(data, length) || ((length & 1) != 0 && !Put(&kPad, 1))) {
        return kWriteFailed;
    }
    return kOk;
}

std::vector<uint8_t> AviWriter::BuildIndex() const {
    RiffBuffer idx1;
    const size_t sizeAt = idx1.BeginChunk("idx1");
    for (const IndexEntry& e : index_) {
        idx1.U32(e.chunkId);
        idx1.U32(e.flags);
        idx1.U32(e.offset);
        idx1.U32(e.length);
    }
    idx1.EndChunk(sizeAt);
    return idx1.Take();
}

// The index, then the final header over the first 2048 bytes.
AviWriter::Status AviWriter::Close() {
    if (file_ == nullptr) return kNoFile;
    if (failure_ != kWriteFailed) {
        const uint64_t moviEnd = position_;
        const std::vector<uint8_t> indexBytes = BuildIndex();
        if (Put(indexBytes.data(), indexBytes.size())) {
            const std::vector<uint8_t> header = BuildHeader(position_, moviEnd);
            if (fseeko(file_, 0, SEEK_SET) != 0 ||
                std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
                failure_ = kWriteFailed;
            }
        }
        // Buffered bytes are only known to be written once flushed.
        if (std::fflush(file_) != 0 || std::ferror(file_)) failure_ = kWriteFailed;
    }
    if (failure_ == kWriteFailed) FinishWhatReachedTheDisk();
    const Status status = failure_ == kWriteFailed ? kWriteFailed : kOk;
    file_ = nullptr;
    index_ = {};
    return status;
}

namespace {

bool WriteAllAt(int fd, const std::vector<uint8_t>& bytes, uint64_t offset) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(offset + done));
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

// Past the stream: what it still buffers is dropped (its close would append it after the index),
// and the file is cut and written through its descriptor.
void AviWriter::FinishWhatReachedTheDisk() {
    std::fflush(file_);  // whatever still fits
    __fpurge(file_);
    const int fd = ::fileno(file_);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < kHeaderSize) {
        videoFrames_ = 0;
        return;
    }
    auto chunkEnd = [](const IndexEntry& e) {
        return uint64_t(e.offset) + kChunkHeaderSize + e.length + (e.length & 1);
    };
    while (!index_.empty() && chunkEnd(index_.back()) > uint64_t(st.st_size)) index_.pop_back();
    for (;;) {
        const uint64_t moviEnd = index_.empty() ? kHeaderSize : chunkEnd(index_.back());
        if (::ftruncate(fd, off_t(moviEnd)) != 0) break;
        const std::vector<uint8_t> indexBytes = BuildIndex();
        if (WriteAllAt(fd, indexBytes, moviEnd)) {
            videoFrames_ = 0;
            soundBytes_ = 0;
            for (const IndexEntry& e : index_) {
                if (e.chunkId == FourCc("00dc").Value())
                    ++videoFrames_;
                else
                    soundBytes_ += e.length;
            }
            if (WriteAllAt(fd, BuildHeader(moviEnd + indexBytes.size(), moviEnd), 0)) return;
            break;
        }
        if (index_.empty()) break;
        index_.pop_back();
    }
    videoFrames_ = 0;  // nothing the file can be trusted for
}

bool AviWriter::Put(const void* data, size_t length) {
    if (length > 0 && (std::fwrite(data, 1, length, file_) != length || std::ferror(file_))) {
        failure_ = kWriteFailed;
        return false;
    }
    position_ += length;
    return true;
}
