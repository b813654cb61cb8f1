// Text from devices, files and other processes reaches the code page conversions unchecked:
// decoding must give only Unicode scalar values, a valid text must survive the round trip, and
// a conversion into a buffer that is too small must fail without touching it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codepage.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = px::FromUtf8(bytes);
    for (wchar_t ch : wide) Check((ch >= 0 && ch < 0xD800) || (ch > 0xDFFF && ch <= 0x10FFFF));
    const std::string again = px::ToUtf8(wide);
    Check(px::FromUtf8(again) == wide);
    if (wide.find(L'\uFFFD') == std::wstring::npos) Check(again == bytes);

    if (size == 0) return 0;
    const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(size), nullptr, 0);
    Check(needed == static_cast<int>(wide.size()));
    if (needed > 1) {
        const int room = needed - 1;
        std::vector<wchar_t> small(static_cast<size_t>(needed), L'#');
        Check(MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(size), small.data(), room) == 0);
        for (wchar_t ch : small) Check(ch == L'#');
    }
    const int narrowNeeded = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                                 nullptr, 0, nullptr, nullptr);
    Check(narrowNeeded == static_cast<int>(again.size()));
    if (narrowNeeded > 1) {
        std::vector<char> narrow(static_cast<size_t>(narrowNeeded), '#');
        Check(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                                  narrowNeeded - 1, nullptr, nullptr) == 0);
        for (char ch : narrow) Check(ch == '#');
    }
    return 0;
}
