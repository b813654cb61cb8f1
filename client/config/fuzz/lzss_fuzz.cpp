// Fuzz target of the LZSS stream: any bytes decoded as a packed stream of their length (and one
// byte short), and the bytes packed and unpacked again, which must give them back.
#include <stdlib.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const size_t packed : {size, size ? size - 1 : 0}) {
        std::istringstream input(bytes);
        std::ostringstream output;
        LzssDecode(output, input, packed);
        // Each packed byte gives at most 18 / 2 output bytes.
        if (output.str().size() > packed * 9) abort();
    }
    static LzssEncoder encoder;
    std::istringstream plain(bytes);
    std::ostringstream packed;
    const uint64_t packedSize = encoder.Encode(plain, packed);
    if (packedSize != packed.str().size()) abort();
    std::istringstream again(packed.str());
    std::ostringstream unpacked;
    if (!LzssDecode(unpacked, again, packedSize) || unpacked.str() != bytes) abort();
    return 0;
}
