// The program's resource table and the calls that read it: FindResource and friends,
// LoadString (also behind CString::LoadString) and the version block.
#include "resources.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cstring.h"
#include "fileapi.h"
#include "name_match.h"
#include "resource_layout.h"

namespace {

// A type or name as the table keys it: an id, or an upper-cased text.
struct Key {
    UINT id = 0;
    std::wstring name;
    auto operator<=>(const Key&) const = default;
};

// Brings an id, a "#24" text or a name into one form, so that MAKEINTRESOURCE(24) and "#24" find
// the same entry. Null, an empty text, "#12a" and numbers above 65535 give nullopt; a lone "#" is
// an ordinary name.
std::optional<Key> KeyOf(LPCWSTR value) {
    if (!value) return std::nullopt;
    if (IS_INTRESOURCE(value)) return Key{static_cast<UINT>(reinterpret_cast<ULONG_PTR>(value)), {}};
    std::wstring text = value;
    if (text.size() > 1 && text[0] == L'#') {
        UINT id = 0;
        for (size_t i = 1; i < text.size(); ++i) {
            // Tested before the next multiplication, so id can't get past 655359 and never
            // overflows.
            if (text[i] < L'0' || text[i] > L'9' || id > 0xFFFF) return std::nullopt;
            id = id * 10 + static_cast<UINT>(text[i] - L'0');
        }
        return id <= 0xFFFF ? std::optional<Key>(Key{id, {}}) : std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    for (wchar_t& c : text) c = px::FoldCase(c);
    return Key{0, text};
}

struct Table {
    std::mutex mutex;
    // ResourceOf and ResourceAt hand out pointers into this vector, and growth may move its
    // contents; register everything before the first look-up whose pointer is kept.
    std::vector<px::ResourceEntry> entries;  // index + 1 is the HRSRC
    std::map<std::pair<Key, UINT>, size_t> byTypeAndId;
    std::map<const void*, size_t> byData;
    // Entries are never erased or replaced, so the pointers handed out stay good as long as the
    // table.
    std::map<UINT, std::wstring> stringCache;  // texts handed out by LoadString(..., 0)
};

Table& Resources() {
    // Built on first use, so registering from another file's static initialiser works whatever the
    // order.
    static Table t;
    return t;
}

bool IsProgram(HMODULE module) { return module == 0 || module == px::kProgramInstance; }

// Resource data handles are kept apart from other HGLOBAL values.
constexpr HGLOBAL kDataHandleBase = 0x7E000000;

// The string `id` as stored: its UTF-16 units, or nothing.
std::optional<std::u16string> FindString(UINT id) {
    // Strings lie in blocks of 16, numbered from 1: id 100 is in block 7, at place 4, after four
    // strings to skip.
    HRSRC block = FindResourceW(0, MAKEINTRESOURCE((id >> 4) + 1), RT_STRING);
    const px::ResourceEntry* entry = px::ResourceOf(block);
    if (!entry) return std::nullopt;
    px::rc::ByteReader reader({static_cast<const uint8_t*>(entry->data), entry->size});
    // Each string is a count of UTF-16 units followed by the units, hence the doubling.
    for (UINT i = 0; i < (id & 15); ++i) reader.Skip(size_t{reader.U16()} * 2);
    std::u16string text = reader.Text();
    // An unused place in a block has length 0, so an empty text counts as missing.
    if (!reader.Ok() || text.empty()) return std::nullopt;
    return text;
}

bool IsRunningProgram(LPCWSTR file) {
    if (!file) return false;
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(0, self, MAX_PATH);
    return n > 0 && px::EqualNoCase(self, file);
}

const px::ResourceEntry* VersionBlock(LPCWSTR file) {
    if (!IsRunningProgram(file)) return nullptr;
    return px::ResourceOf(FindResourceW(0, MAKEINTRESOURCE(VS_VERSION_INFO), RT_VERSION));
}

}  // namespace

namespace px {

bool RegisterProgramResources(const ResourceEntry* entries, size_t count) {
    bool allAdded = true;
    {
        Table& t = Resources();
        std::lock_guard lock(t.mutex);
        for (size_t i = 0; i < count; ++i) {
            auto type = KeyOf(entries[i].type);
            // The index is the entry's coming place in `entries`, taken before the push_back. For
            // a duplicate of type and id the first one stays; the second is skipped and makes the
            // result false, while the rest are still added.
            if (!type || !t.byTypeAndId.emplace(std::pair{*type, entries[i].id}, t.entries.size()).second) {
                allAdded = false;
                continue;
            }
            t.byData.emplace(entries[i].data, t.entries.size());
            t.entries.push_back(entries[i]);
        }
    }
    SetStringLoader([](UINT id, std::wstring& text) {
        auto units = FindString(id);
        if (!units) return false;
        text = rc::WideFromUtf16(*units);
        return true;
    });
    return allAdded;
}

const ResourceEntry* ResourceOf(HRSRC resource) {
    Table& t = Resources();
    std::lock_guard lock(t.mutex);
    // HRSRC counts from 1 so that 0 can mean not found: HRSRC 3 is entries[2].
    if (resource == 0 || resource > t.entries.size()) return nullptr;
    return &t.entries[resource - 1];
}

const ResourceEntry* ResourceAt(const void* data) {
    Table& t = Resources();
    std::lock_guard lock(t.mutex);
    auto it = t.byData.find(data);
    return it == t.byData.end() ? nullptr : &t.entries[it->second];
}

}  // namespace px

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    if (lpModuleName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return px::kProgramInstance;
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    auto name = KeyOf(lpName);
    auto type = KeyOf(lpType);
    if (!IsProgram(hModule)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    // Types may be ids or texts, but the resources themselves are known by id alone, so a textual
    // name can't match. "#5" does pass, as KeyOf has made it an id.
    if (!name || !type || !name->name.empty()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    Table& t = Resources();
    std::lock_guard lock(t.mutex);
    auto it = t.byTypeAndId.find({*type, name->id});
    if (it == t.byTypeAndId.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return static_cast<HRSRC>(it->second + 1);
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
    if (!IsProgram(hModule) || !px::ResourceOf(hResInfo)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // LockResource subtracts the base again: HRSRC 3 becomes 0x7E000003.
    return kDataHandleBase + hResInfo;
}

LPVOID LockResource(HGLOBAL hResData) {
    if (hResData <= kDataHandleBase) return nullptr;
    const px::ResourceEntry* entry = px::ResourceOf(hResData - kDataHandleBase);
    // The registered data itself, not a copy; the const is cast away to suit the signature, so
    // callers must not write to it.
    return entry ? const_cast<void*>(entry->data) : nullptr;
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    const px::ResourceEntry* entry = IsProgram(hModule) ? px::ResourceOf(hResInfo) : nullptr;
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return entry->size;
}

// LoadResource allocates nothing, so there is nothing to free, and FALSE is this call's answer for
// success.
BOOL FreeResource(HGLOBAL) { return FALSE; }

BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam) {
    auto type = KeyOf(lpType);
    if (!IsProgram(hModule) || !type || !lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Ids are gathered under the lock and the callback runs after its release, since a callback
    // that calls FindResourceW would otherwise lock the same std::mutex twice. They come in
    // ascending order.
    std::vector<UINT> ids;
    {
        Table& t = Resources();
        std::lock_guard lock(t.mutex);
        for (const auto& [key, index] : t.byTypeAndId)
            if (key.first == *type) ids.push_back(key.second);
    }
    if (ids.empty()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    for (UINT id : ids)
        if (!lpEnumFunc(hModule, lpType, const_cast<LPWSTR>(MAKEINTRESOURCE(id)), lParam)) break;
    return TRUE;
}

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    if (!IsProgram(hInstance) || !lpBuffer || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto units = FindString(uID);
    if (!units) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        // With a size of 0, lpBuffer is the address of a pointer, not of text, so it is left
        // alone.
        if (cchBufferMax > 0) lpBuffer[0] = 0;
        return 0;
    }
    std::wstring text = px::rc::WideFromUtf16(*units);
    if (cchBufferMax == 0) {
        Table& t = Resources();
        std::lock_guard lock(t.mutex);
        const std::wstring& kept = t.stringCache.try_emplace(uID, std::move(text)).first->second;
        *reinterpret_cast<LPCWSTR*>(lpBuffer) = kept.c_str();
        return static_cast<int>(kept.size());
    }
    // Leaves a place for the terminator: "Camera" into a buffer of 5 gives "Came" and returns 4.
    size_t n = std::min(text.size(), static_cast<size_t>(cchBufferMax) - 1);
    std::copy_n(text.data(), n, lpBuffer);
    lpBuffer[n] = 0;
    return static_cast<int>(n);
}

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    const px::ResourceEntry* block = VersionBlock(lptstrFilename);
    if (!block) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return block->size;
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    const px::ResourceEntry* block = VersionBlock(lptstrFilename);
    if (!block || !lpData) {
        SetLastError(block ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    std::memcpy(lpData, block->data, std::min(dwLen, block->size));
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
    // Serves just the root query "\", which yields the fixed file info. The block must be there in
    // full, since its own first word is taken as its length.
    if (!pBlock || !lpSubBlock || !lplpBuffer || std::wstring_view(lpSubBlock) != L"\\") return FALSE;
    const auto* bytes = static_cast<const uint8_t*>(pBlock);
    px::rc::ByteReader header({bytes, 6});
    const uint16_t total = header.U16();
    const uint16_t valueLength = header.U16();
    if (valueLength != sizeof(VS_FIXEDFILEINFO) || total < 6) return FALSE;
    px::rc::ByteReader reader({bytes, total});
    // Past the three header words comes the key: VS_VERSION_INFO with its terminator ends at byte
    // 38, and aligning to 4 puts the fixed info at 40.
    reader.Skip(6);
    if (reader.Terminated() != px::rc::kVersionKey) return FALSE;
    reader.AlignTo(4);
    const size_t at = reader.Position();
    // The signature is part of the structure, which is why `at` is noted before it and 4 bytes
    // fewer are skipped after it.
    if (reader.U32() != px::rc::kFixedFileInfoSignature) return FALSE;
    reader.Skip(sizeof(VS_FIXEDFILEINFO) - 4);
    if (!reader.Ok()) return FALSE;
    *lplpBuffer = const_cast<uint8_t*>(bytes + at);
    if (puLen) *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
