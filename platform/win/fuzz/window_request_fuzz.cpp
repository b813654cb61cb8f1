// Fuzz target: the requests other processes send to reach this process's windows.
#include <cstddef>
#include <cstdint>
#include <span>

#include "window/window_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    if (auto request = px::win::DecodeRequestHeader(bytes)) {
        // What follows the header is the payload, when enough of it arrived.
        size_t rest = size - px::win::kRequestHeaderSize;
        if (rest >= request->data.size()) (void)px::win::EncodeRequest(*request);
    }
    (void)px::win::DecodeReply(bytes);
    return 0;
}
