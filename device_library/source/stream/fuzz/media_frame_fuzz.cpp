// Media messages as a device sends them: the framed reader, the frame information and the
// parameter sets of key frames, over any bytes on a media channel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ke_trans.h"
#include "media_frame.h"
#include "p2p_transport.h"
#include "parameter_sets.h"

namespace {

// Serves the input as the bytes of channel 1; reads past its end end the session.
class InputTransport final : public pallox::P2PTransport {
public:
    InputTransport(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int Connect(const char*) override { return 0; }
    int Check(int) override { return 0; }
    int Read(int, int, char* buffer, int* size, unsigned) override {
        // Never copies more than is left: with 10 bytes remaining and 16 asked for, 10 are copied,
        // *size becomes 10 and the call returns -12.
        size_t n = std::min(static_cast<size_t>(*size), size_ - position_);
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        // Must be decided before *size is overwritten with the count delivered.
        bool whole = n == static_cast<size_t>(*size);
        *size = static_cast<int>(n);
        return whole ? 0 : -12;
    }
    int Write(int, int, const char*, int size) override { return size; }
    int CheckBuffer(int, int, unsigned* w, unsigned* r) override {
        if (w) *w = 0;
        if (r) *r = 0;
        return 0;
    }
    int Close(int) override { return 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputTransport transport(data, size);
    // The transport is a stack object, so the previous one is put back before this function
    // returns.
    pallox::P2PTransport* previous = pallox::SetTransport(&transport);
    // Static, so that one allocation serves every run; bytes beyond the current length may stem
    // from earlier frames or inputs.
    static std::vector<char> buffer(64 * 1024);
    for (;;) {
        uint8_t info[pallox::kMediaFrameInfoSize];
        uint32_t code = 0;
        int length = pallox::ReadMediaFrame(0, 1, &code, buffer.data(), 64 * 1024, info);
        // As in the receivers, a frame that is too large is passed over and reading goes on; any
        // other negative result ends the run.
        if (length == pallox::kErrFrameTooLarge) continue;
        if (length < 0) break;
        // A longer length would mean that the reader ignored the buffer size it was given.
        if (length > 64 * 1024) std::abort();
        pallox::MediaFrameInfo frame = pallox::ParseMediaFrameInfo(info);
        pallox::PictureFormat picture;
        const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
        // The picture starts at 0 by 0, so this also catches a reader that reports success without
        // storing a size; StoreCroppedSize is what refuses an empty picture.
        if (frame.IsKeyFrame() &&
            pallox::ReadPictureFormat(bytes, static_cast<size_t>(length), frame.codec == pallox::kWireHevc,
                                      &picture) &&
            (picture.width == 0 || picture.height == 0))
            std::abort();
    }
    pallox::SetTransport(previous);
    return 0;
}
