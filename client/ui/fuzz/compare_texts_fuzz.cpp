// Fuzz target of the check-box list's text comparison (device texts: addresses, serial numbers,
// names): input = two texts split at the first NUL byte, each byte one character. The answer is
// -1, 0 or 1, a text equals itself, and swapping the texts turns the answer round.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "list_ctrl_ex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    if (nul == std::string::npos) return 0;
    const std::string first = input.substr(0, nul);
    const std::string second = input.substr(nul + 1, input.find('\0', nul + 1) - (nul + 1));
    const auto widen = [](const std::string& bytes) {
        std::wstring text;
        for (unsigned char byte : bytes) text += static_cast<wchar_t>(byte);
        return text;
    };
    const std::wstring a = widen(first), b = widen(second);
    const int forward = CListCtrlEx::CompareTexts(a.c_str(), b.c_str());
    if (forward < -1 || forward > 1) std::abort();
    if (CListCtrlEx::CompareTexts(b.c_str(), a.c_str()) != -forward) std::abort();
    if (CListCtrlEx::CompareTexts(a.c_str(), a.c_str()) != 0) std::abort();
    return 0;
}
