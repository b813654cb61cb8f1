// The init string a program is given and the address list p2pd is started with: a string that
// decodes is the one encoding of its services, and a list that is taken encodes to a string that
// decodes to the same services.
#include "PPCS_API.h"
#include "p2p_service.h"

#include "init_string.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using namespace px::p2p;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto services = DecodeInitString(text)) {
        if (EncodeInitString(*services) != text) __builtin_trap();
    }

    char made[P2P_INIT_STRING_LENGTH + 1];
    std::memset(made, 'x', sizeof made);
    if (P2P_MakeInitString(text.c_str(), made) == PPCS_OK) {
        if (made[P2P_INIT_STRING_LENGTH] != '\0') __builtin_trap();
        const auto services = DecodeInitString(made);
        if (!services || services->empty()) __builtin_trap();
        // Each entry of the list (up to its first NUL) is one of the services, in order.
        std::string_view rest(text.c_str());
        for (const Endpoint& service : *services) {
            const size_t comma = rest.find(',');
            if (ParseEndpoint(rest.substr(0, comma)) != service) __builtin_trap();
            rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        }
    }
    return 0;
}
