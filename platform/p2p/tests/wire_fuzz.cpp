// Cuts arbitrary bytes into frames and decodes every payload the way the library and p2pd do.
#include "wire.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace px::p2p::wire;
    FrameReader reader;
    // Fed in two pieces, as a socket may deliver them.
    reader.Feed(data, size / 2);
    while (auto frame = reader.Next()) {}
    reader.Feed(data + size / 2, size - size / 2);
    while (auto frame = reader.Next()) {
        const auto& payload = frame->payload;
        (void)DecodeRegister(payload);
        (void)DecodeStatus(payload);
        (void)DecodeDidMessage(payload);
        (void)DecodeLookupResult(payload);
        (void)DecodeToken(payload);
        (void)DecodeHello(payload);
        (void)DecodeHelloResult(payload);
        (void)DecodeCredit(payload);
    }
    (void)reader.TakeRest();

    // The session's parser over the same bytes, cut elsewhere.
    FrameStream inPlace;
    auto take = [](const FrameView& frame) { return frame.size <= kMaxDataPayload; };
    if (inPlace.Parse(data, size / 3, take)) inPlace.Parse(data + size / 3, size - size / 3, take);
    return 0;
}
