// Names of keys as shown next to menu commands ("Ctrl+O"): virtual keys mapped to the scan
// codes of the standard keyboard and those to their English names.
#include <algorithm>
#include <array>
#include <cwchar>
#include <string>

#include "winuser.h"

namespace {

struct Key {
    UINT vk;
    UINT scan;  // 0xE0xx: the extended key of a pair
    const wchar_t* name;
};

constexpr UINT kExtended = 0xE000;

// Letters, digits and function keys are computed; these are the rest.
constexpr std::array kKeys{
    Key{VK_BACK, 0x0E, L"Backspace"},
    Key{VK_TAB, 0x0F, L"Tab"},
    Key{VK_RETURN, 0x1C, L"Enter"},
    Key{VK_SHIFT, 0x2A, L"Shift"},
    Key{VK_CONTROL, 0x1D, L"Ctrl"},
    Key{VK_MENU, 0x38, L"Alt"},
    Key{VK_ESCAPE, 0x01, L"Esc"},
    Key{VK_SPACE, 0x39, L"Space"},
    Key{VK_PRIOR, kExtended | 0x49, L"Page Up"},
    Key{VK_NEXT, kExtended | 0x51, L"Page Down"},
    Key{VK_END, kExtended | 0x4F, L"End"},
    Key{VK_HOME, kExtended | 0x47, L"Home"},
    Key{VK_LEFT, kExtended | 0x4B, L"Left"},
    Key{VK_UP, kExtended | 0x48, L"Up"},
    Key{VK_RIGHT, kExtended | 0x4D, L"Right"},
    Key{VK_DOWN, kExtended | 0x50, L"Down"},
    Key{VK_INSERT, kExtended | 0x52, L"Insert"},
    Key{VK_DELETE, kExtended | 0x53, L"Delete"},
};

// Scan codes of the letter rows of the standard keyboard.
constexpr const wchar_t* kLetterRows = L"QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";
constexpr UINT kFirstLetterScan = 0x10;
constexpr std::array<UINT, 10> kFunctionScans{0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44};

UINT scanOf(UINT vk) {
    for (const Key& k : kKeys)
        if (k.vk == vk) return k.scan;
    if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
    if (vk == '0') return 0x0B;
    if (vk >= 'A' && vk <= 'Z')
        if (const wchar_t* at = std::wcschr(kLetterRows, static_cast<wchar_t>(vk)))
            return kFirstLetterScan + static_cast<UINT>(at - kLetterRows);
    if (vk >= VK_F1 && vk < VK_F1 + 10) return kFunctionScans[vk - VK_F1];
    if (vk == VK_F1 + 10) return 0x57;
    if (vk == VK_F12) return 0x58;
    return 0;
}

UINT vkOf(UINT scan) {
    if (scan == 0) return 0;
    for (UINT vk = 1; vk < 0xFF; ++vk)
        if (scanOf(vk) == scan) return vk;
    return 0;
}

std::wstring nameOf(UINT vk) {
    for (const Key& k : kKeys)
        if (k.vk == vk) return k.name;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::wstring(1, static_cast<wchar_t>(vk));
    if (vk >= VK_F1 && vk <= VK_F12) return L"F" + std::to_wstring(vk - VK_F1 + 1);
    return {};
}

}  // namespace

UINT MapVirtualKey(UINT uCode, UINT uMapType) {
    switch (uMapType) {
        case MAPVK_VK_TO_VSC: return scanOf(uCode);
        case MAPVK_VSC_TO_VK: return vkOf(uCode);
        case MAPVK_VK_TO_CHAR:
            return (uCode >= '0' && uCode <= '9') || (uCode >= 'A' && uCode <= 'Z') || uCode == VK_SPACE
                       ? uCode
                       : 0;
        default: return 0;
    }
}

int GetKeyNameText(LONG lParam, LPWSTR lpString, int cchSize) {
    if (!lpString || cchSize <= 0) return 0;
    const UINT bits = static_cast<UINT>(lParam);
    const UINT scan = (bits >> 16) & 0xFF;
    // The extended flag, or the 0xE0 prefix of a MapVirtualKey result shifted into place.
    const bool extended = (bits & (1u << 24)) != 0 || (bits >> 24) == 0xE0;
    UINT vk = vkOf(extended ? scan | kExtended : scan);
    if (!vk && !extended) vk = vkOf(scan | kExtended);  // the keys here have no keypad twin
    const std::wstring name = nameOf(vk);
    const size_t n = std::min(name.size(), static_cast<size_t>(cchSize) - 1);
    std::wmemcpy(lpString, name.data(), n);
    lpString[n] = 0;
    return static_cast<int>(n);
}
