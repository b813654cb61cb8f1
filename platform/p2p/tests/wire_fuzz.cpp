// Cuts arbitrary bytes into frames and decodes every payload the way the library and p2pd do.
#include "wire.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace px::p2p::wire;
    FrameReader reader;
    // Fed in two pieces, as a socket may deliver them.
    reader.feed(data, size / 2);
    while (auto frame = reader.next()) {}
    reader.feed(data + size / 2, size - size / 2);
    while (auto frame = reader.next()) {
        const auto& payload = frame->payload;
        (void)decodeRegister(payload);
        (void)decodeStatus(payload);
        (void)decodeDidMessage(payload);
        (void)decodeLookupResult(payload);
        (void)decodeToken(payload);
        (void)decodeHello(payload);
        (void)decodeHelloResult(payload);
        (void)decodeCredit(payload);
    }
    (void)reader.takeRest();

    // The session's parser over the same bytes, cut elsewhere.
    FrameStream inPlace;
    auto take = [](const FrameView& frame) { return frame.size <= kMaxDataPayload; };
    if (inPlace.parse(data, size / 3, take)) inPlace.parse(data + size / 3, size - size / 3, take);
    return 0;
}
