/*
 * Finds the image files of the selected skin and loads them as bitmaps or icons. skin.ini in the
 * program's skin folder has a section per skin id, which maps an image index to a file name. The
 * loaders ask GetSkinImagePath first and return 0 when it has no name.
 */
#include "common/skin.h"

#include <atomic>
#include <string>

#include "common/helpers.h"
#include "profile.h"
#include "wingdi.h"

namespace {

// A skin.ini value is a file name of at most 254 characters.
constexpr DWORD kSkinValueSize = 255;
constexpr LPCWSTR kDefaultSkin = L"0";

// Atomic, so one thread may select a skin while another loads images.
std::atomic<int> g_skinId{0};

}  // namespace

void SetSkinID(int skinId) { g_skinId = skinId; }

int GetSkinID() { return g_skinId; }

CString GetSkinImagePath(int index) {
    const std::wstring folder = GetModuleDir().Str() + L"skin\\";
    const std::wstring ini = folder + L"skin.ini";
    const std::wstring key = std::to_wstring(index);
    wchar_t name[kSkinValueSize] = {};
    GetPrivateProfileString(std::to_wstring(GetSkinID()).c_str(), key.c_str(), L"", name, kSkinValueSize,
                            ini.c_str());
    // An image the selected skin does not name is taken from section "0".
    if (!name[0]) GetPrivateProfileString(kDefaultSkin, key.c_str(), L"", name, kSkinValueSize, ini.c_str());
    return name[0] ? CString(folder + name) : CString();
}

// The caller owns the bitmap and releases it with DeleteObject.
HBITMAP LoadSkinBitmap(int index) {
    const CString path = GetSkinImagePath(index);
    if (path.IsEmpty()) return 0;
    return static_cast<HBITMAP>(
        LoadImage(0, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

HICON LoadSkinIcon(int index) {
    const CString path = GetSkinImagePath(index);
    if (path.IsEmpty()) return 0;
    return static_cast<HICON>(LoadImage(0, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}
