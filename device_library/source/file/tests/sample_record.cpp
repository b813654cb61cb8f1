/*
 * Builds small, repeatable sample recordings for tests and writes them in one of three containers:
 * record, AVI or legacy. A SampleRecord drives everything: SamplePictures makes the video
 * payloads, SampleSounds the audio, and FramesOf interleaves both into one ordered list of headers
 * and data pointers. WriteSampleRecord hands that list to the writer for the chosen container,
 * while SampleLayout walks the same list to predict where each frame lies. The caller makes the
 * pictures first and passes the same ones to both, so that file and prediction agree.
 */
#include "sample_record.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "avi_writer.h"
#include "camsim/media.h"
#include "legacy_reader.h"
#include "little_endian.h"
#include "record_writer.h"

namespace pallox::samples {

namespace {

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 48;
constexpr uint8_t kPrefixByte = 0xD5;

struct Frame {
    record::FrameHeader header;
    // Borrowed, not owned: it points into the picture and sound vectors given to FramesOf, so
    // those must outlive the frame list and must not be resized meanwhile.
    const std::vector<uint8_t>* data;
};

// The frames of a sample in file order: each picture, then its sound (a short one after the first
// picture when asked).
std::vector<Frame> FramesOf(const SampleRecord& sample, const std::vector<std::vector<uint8_t>>& pictures,
                            const std::vector<std::vector<uint8_t>>& sounds) {
    // Static because frames keep a pointer to it after this function returns. Its two bytes are
    // fewer than the four prefix bytes that SampleSounds puts before a non-AAC payload.
    static const std::vector<uint8_t> kShortSound(2, kPrefixByte);
    std::vector<Frame> frames;
    // Whole milliseconds, rounded down: 30 fps gives 33, so picture 30 is stamped 990 after the
    // first, not 1000. The rate must not be zero.
    const uint32_t step = 1000u / uint32_t(sample.fps);
    for (int k = 0; k < sample.frames; ++k) {
        record::FrameHeader video;
        video.length = uint32_t(pictures.at(k).size());
        // Key frames are marked by position alone, without looking at the encoded data: an
        // interval of 5 marks pictures 0, 5, 10. The interval must not be zero.
        video.kind = k % sample.keyInterval == 0 ? record::kFrameTypeKey : record::kFrameTypeOther;
        video.width = kWidth;
        video.height = kHeight;
        video.timestamp = sample.firstTimestamp + uint32_t(k) * step;
        frames.push_back({video, &pictures[k]});
        auto addSound = [&](const std::vector<uint8_t>& data) {
            record::FrameHeader sound;
            sound.audio = true;
            // Keeps the low four bits of the codec value; the stream header gets the whole value
            // through InfoOf.
            sound.kind = sample.soundCodec & 15;
            sound.length = uint32_t(data.size());
            sound.timestamp = video.timestamp;
            frames.push_back({sound, &data});
        };
        // Independent of sample.sound, so a sample without regular sound can still carry this one
        // frame. It shares the first picture's timestamp.
        if (sample.shortSoundFrame && k == 0) addSound(kShortSound);
        if (sample.sound) addSound(sounds.at(k));
    }
    return frames;
}

record::StreamInfo InfoOf(const SampleRecord& sample) {
    record::StreamInfo info;
    info.videoCodec = sample.videoCodec;
    // With soundInHeader off, the header declares no audio although sound frames still follow,
    // which gives readers a stream whose header and content disagree.
    info.audioCodec = sample.sound && sample.soundInHeader ? sample.soundCodec : record::kAudioNone;
    info.width = kWidth;
    info.height = kHeight;
    info.frameRate = uint8_t(sample.fps);
    return info;
}

void WriteRecord(const std::string& path, const SampleRecord& sample, const std::vector<Frame>& frames) {
    px::VirtualClock clock;
    record::RecordWriter writer(clock);
    if (!writer.Open(path)) throw std::runtime_error("cannot create " + path);
    writer.WriteHeader(InfoOf(sample));
    for (const Frame& frame : frames) {
        writer.WriteFrame(frame.header, frame.data->data());
        // Time moves on right after a picture, before its sounds are written, by the same rounded
        // step that FramesOf uses for timestamps.
        if (!frame.header.audio) clock.Advance(1000u / uint32_t(sample.fps));
    }
    // Taken before Close, so it marks the end of the last frame. Without indexTail the file is cut
    // back to this point, dropping whatever Close appended.
    const int64_t framesEnd = writer.Position();
    writer.Close();
    if (!sample.indexTail) std::filesystem::resize_file(path, uint64_t(framesEnd));
}

void WriteLegacy(const std::string& path, const SampleRecord& sample, const std::vector<Frame>& frames) {
    // Starts as a zeroed block reaching up to the first frame; the fixed fields are patched into
    // it and the frames are appended behind it.
    std::vector<uint8_t> bytes(kLegacyFramesAt, 0);
    std::copy_n("RIFF", 4, bytes.begin());
    px::PutLe32(&bytes[kLegacyDescriptionAt], kLegacyDescriptionWord);
    std::copy_n(record::kSignature, record::kSignatureSize, &bytes[kLegacySignatureOffset]);
    record::PutStreamInfo(InfoOf(sample), &bytes[kLegacyStreamInfoAt]);
    for (const Frame& frame : frames) {
        uint8_t header[kLegacyFrameHeaderSize];
        px::PutLe32(header, record::FrameWord(frame.header));
        px::PutLe32(header + 4, frame.header.timestamp);
        bytes.insert(bytes.end(), header, header + sizeof header);
        bytes.insert(bytes.end(), frame.data->begin(), frame.data->end());
    }
    // A RIFF size counts what follows the first eight bytes, so it can be filled in only after the
    // last frame is appended: a 1000-byte file stores 992.
    px::PutLe32(&bytes[4], uint32_t(bytes.size() - 8));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteAvi(const std::string& path, const SampleRecord& sample, const std::vector<Frame>& frames) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot create " + path);
    AviWriter writer;
    AviVideoFormat video;
    video.width = kWidth;
    video.height = kHeight;
    video.frameRate = sample.fps;
    video.code = sample.videoCodec == record::kVideoMjpeg  ? FourCc("MJPG")
                 : sample.videoCodec == record::kVideoHevc ? FourCc("HEVC")
                                                           : FourCc("H264");
    writer.SetVideo(video);
    writer.Begin(file);
    for (const Frame& frame : frames) {
        if (frame.header.audio)
            writer.WriteAudio(frame.data->data(), frame.data->size());
        else
            writer.WriteVideo(frame.data->data(), frame.data->size(), frame.header.IsKeyFrame());
    }
    // The writer finishes while the file is still open, and its result is kept so that fclose runs
    // even if finishing failed. Either failure then throws.
    const bool closed = writer.Close() == AviWriter::kOk;
    if (std::fclose(file) != 0 || !closed) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::vector<std::vector<uint8_t>> SamplePictures(const SampleRecord& sample) {
    std::vector<std::vector<uint8_t>> pictures;
    if (sample.videoCodec == record::kVideoMjpeg) {
        // Each MJPEG picture is just the JPEG start and end markers around its index, low byte
        // first, so pictures can be told apart without an encoder: index 300 gives 0x2C, 0x01.
        for (int k = 0; k < sample.frames; ++k)
            pictures.push_back({0xFF, 0xD8, uint8_t(k), uint8_t(k >> 8), 0xFF, 0xD9});
        return pictures;
    }
    camsim::VideoFormat format;
    format.codec =
        sample.videoCodec == record::kVideoHevc ? camsim::VideoCodec::kHevc : camsim::VideoCodec::kH264;
    format.width = kWidth;
    format.height = kHeight;
    // The key interval is passed as the encoder's rate, not sample.fps, which sets the timestamps
    // in FramesOf. The key frames encoded here need the spacing that FramesOf marks in the
    // headers.
    format.fps = sample.keyInterval;
    camsim::VideoLoop loop = camsim::EncodeVideoLoop(format, sample.frames, "");
    for (camsim::AccessUnit& unit : loop.units) pictures.push_back(std::move(unit.data));
    return pictures;
}

// The pattern depends only on the frame number and byte position, so a test can recompute the
// expected bytes. Sums wrap at 256: frame 2, byte 20 is 74 + 220 = 294, stored as 38. Payloads
// repeat after 256 frames.
std::vector<uint8_t> SampleSound(int frame) {
    std::vector<uint8_t> payload(160);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(frame * 37 + int(i) * 11);
    return payload;
}

std::vector<std::vector<uint8_t>> SampleSounds(const SampleRecord& sample) {
    std::vector<std::vector<uint8_t>> sounds;
    if (sample.soundCodec == record::kAudioAac) {
        const camsim::AudioLoop loop = camsim::EncodeAudioLoop(camsim::AudioCodec::kAac, 1);
        // The encoded loop is reused from its start when the sample has more frames than it holds,
        // giving one sound per picture.
        for (int k = 0; k < sample.frames; ++k)
            sounds.push_back(loop.frames.at(size_t(k) % loop.frames.size()));
        return sounds;
    }
    for (int k = 0; k < sample.frames; ++k) {
        // Four prefix bytes go before the 160 from SampleSound, so each non-AAC sound is 164 bytes
        // and its payload starts at byte 4.
        std::vector<uint8_t> frame(4, kPrefixByte);
        const std::vector<uint8_t> payload = SampleSound(k);
        frame.insert(frame.end(), payload.begin(), payload.end());
        sounds.push_back(std::move(frame));
    }
    return sounds;
}

std::vector<SampleFrame> SampleLayout(const SampleRecord& sample,
                                      const std::vector<std::vector<uint8_t>>& pictures) {
    // Sounds are generated again here rather than shared with WriteSampleRecord, so the offsets
    // hold only while SampleSounds returns the same sizes for the same sample.
    const std::vector<std::vector<uint8_t>> sounds =
        sample.sound ? SampleSounds(sample) : std::vector<std::vector<uint8_t>>{};
    const bool legacy = sample.container == Container::kLegacy;
    int64_t offset = legacy ? kLegacyFramesAt : record::kFileHeaderSize;
    const int64_t headerSize = legacy ? kLegacyFrameHeaderSize : record::kFrameHeaderSize;
    std::vector<SampleFrame> layout;
    // Starts at -1 so that the first picture becomes 0. A sound takes the index of the picture
    // before it: two pictures with sound and the short extra frame give 0, 0, 0, 1, 1.
    int picture = -1;
    for (const Frame& frame : FramesOf(sample, pictures, sounds)) {
        if (!frame.header.audio) ++picture;
        const int64_t end = offset + headerSize + int64_t(frame.header.length);
        layout.push_back(
            {offset, end, frame.header.audio, picture, frame.header.IsKeyFrame(), frame.header.timestamp});
        // Frames lie back to back, so each end, which includes the frame's header and data, is the
        // next frame's start.
        offset = end;
    }
    return layout;
}

void WriteSampleRecord(const std::string& path, const SampleRecord& sample,
                       const std::vector<std::vector<uint8_t>>& pictures) {
    // Must stay alive until the chosen writer returns, since the frames point into it. Without
    // sound it is empty, and FramesOf then never reads it.
    const std::vector<std::vector<uint8_t>> sounds =
        sample.sound ? SampleSounds(sample) : std::vector<std::vector<uint8_t>>{};
    const std::vector<Frame> frames = FramesOf(sample, pictures, sounds);
    switch (sample.container) {
        case Container::kRecord: return WriteRecord(path, sample, frames);
        case Container::kAvi: return WriteAvi(path, sample, frames);
        case Container::kLegacy: return WriteLegacy(path, sample, frames);
    }
}

}  // namespace pallox::samples
