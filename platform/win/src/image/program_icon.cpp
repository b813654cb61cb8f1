/*
 * Turns one icon group of the program's own resources into PNG bytes: an index from zero up counts
 * groups in enumeration order, a negative one gives the resource id itself (-5 means id 5), and a
 * failed lookup or decode yields an empty vector.
 */
#include "program_icon.h"

#include <cstdint>
#include <span>

#include "image.h"
#include "resources.h"

namespace px::win {

namespace {

// Larger than any icon image: the decoder then picks the largest.
constexpr int kLargest = 1024;

struct NthGroup {
    int wanted = 0;
    int seen = 0;
    UINT id = 0;
};

BOOL TakeNth(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR state) {
    auto& search = *reinterpret_cast<NthGroup*>(state);
    // TRUE lets the enumeration go on: with wanted 2, the calls see 0, 1 and 2, and the third one
    // stops it.
    if (search.seen++ != search.wanted) return TRUE;
    search.id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    return FALSE;
}

}  // namespace

std::vector<uint8_t> ProgramIconPng(int index) {
    // Widened before the sign changes, as negating the smallest int would overflow.
    int64_t id = index < 0 ? -static_cast<int64_t>(index) : 0;
    if (index >= 0) {
        NthGroup search{index};
        EnumResourceNames(px::kProgramInstance, RT_GROUP_ICON, TakeNth, reinterpret_cast<LONG_PTR>(&search));
        // Still 0 when the program has too few groups, which the range check below turns into no
        // entry.
        id = search.id;
    }
    // Resource ids are 16-bit.
    const px::ResourceEntry* entry =
        id > 0 && id <= 0xFFFF
            ? px::ResourceOf(FindResource(px::kProgramInstance, MAKEINTRESOURCE(id), RT_GROUP_ICON))
            : nullptr;
    if (!entry) return {};
    const IconDecodeResult decoded =
        DecodeIconFile(std::span(static_cast<const uint8_t*>(entry->data), entry->size), kLargest, kLargest);
    return decoded.icon ? EncodePng(decoded.icon->image) : std::vector<uint8_t>();
}

}  // namespace px::win
