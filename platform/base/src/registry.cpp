/*
 * Keeps a registry in one text file of the user's configuration folder. A query or an open parses
 * the whole file, and a change parses it, edits the result and writes it back through UpdateStore,
 * so no key or value is held in memory between calls. A handle therefore stands for a path and its
 * rights, not for a Key, and the path is looked up anew on each use. The calls first turn the
 * handle into such a path with Resolve, then work on the store; a successful set or delete of a
 * value ends by telling the observer.
 */
#include "registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "codepage.h"
#include "handle_table.h"
#include "name_match.h"
#include "native_file.h"
#include "volume_internal.h"
#include "volumes.h"

namespace {

// The store file, one line per key or value, every text quoted:
//   key "HKEY_CURRENT_USER\Software\OSTREL"
//   value "Surveillance" 1 "C:\Ostrel.exe"        (a REG_SZ that holds text and its terminator)
//   value "count" 4 #2a000000                      (any other data as hexadecimal bytes)
// Values belong to the key line above them.
struct Value {
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Key {
    std::wstring path;
    std::vector<Value> values;
};

struct Store {
    std::vector<Key> keys;

    // Linear search ignoring case. The pointer leads into `keys`, so a later push_back there may
    // leave it dangling.
    Key* Find(std::wstring_view path) {
        for (Key& key : keys)
            if (px::EqualNoCase(key.path, path)) return &key;
        return nullptr;
    }
};

// Escapes control characters as well as quotes and backslashes, so a line break in a name can't
// split the line, which Parse cuts at '\n'. C:\Logs is written as "C:\\Logs" and a tab as \x09.
std::string Quote(std::wstring_view text) {
    std::string out = "\"";
    for (char ch : px::ToUtf8(text)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Reads a quoted text at `at`, moving past it; nullopt when the line is malformed.
std::optional<std::wstring> Unquote(const std::string& line, size_t& at) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size() || line[at] != '"') return std::nullopt;
    std::string text;
    for (++at; at < line.size(); ++at) {
        const char ch = line[at];
        if (ch == '"') {
            ++at;
            return px::FromUtf8(text);
        }
        if (ch != '\\') {
            text += ch;
        } else if (at + 1 < line.size() && line[at + 1] == 'x' && at + 3 < line.size()) {
            text += static_cast<char>(std::strtoul(line.substr(at + 2, 2).c_str(), nullptr, 16));
            at += 3;
        } else if (at + 1 < line.size()) {
            text += line[++at];
        }
    }
    return std::nullopt;
}

// True when the data survives a trip through quoted text: whole 4-byte units, a zero as the last
// unit and nowhere else, no surrogate and nothing above 0x10FFFF. "A" as 41 00 00 00 00 00 00 00
// passes; without its last four bytes it doesn't and is stored as hexadecimal, so odd data comes
// back byte for byte.
bool IsPlainText(const Value& value) {
    if (value.type != REG_SZ || value.data.size() % 4 != 0 || value.data.size() < 4) return false;
    const size_t units = value.data.size() / 4;
    for (size_t i = 0; i < units; ++i) {
        uint32_t unit = 0;
        for (int b = 3; b >= 0; --b) unit = (unit << 8) | value.data[i * 4 + static_cast<size_t>(b)];
        if ((unit == 0) != (i + 1 == units) || unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF))
            return false;
    }
    return true;
}

// REG_SZ data is wide text with its terminator, as the caller handed it in.
std::vector<BYTE> BytesOf(const std::wstring& text) {
    std::vector<BYTE> bytes;
    // Runs one step past the text to add the terminator.
    for (size_t i = 0; i <= text.size(); ++i) {
        const auto unit = static_cast<uint32_t>(i < text.size() ? text[i] : 0);
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<BYTE>(unit >> (8 * b)));
    }
    return bytes;
}

std::wstring TextOf(const std::vector<BYTE>& bytes) {
    std::wstring text;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const auto unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) |
                                               (bytes[i + 3] << 24));
        if (unit == 0) break;
        text += unit;
    }
    return text;
}

// Reads leniently: a line that doesn't fit the form is skipped. Since Serialize writes only keys
// and values, such a line is gone after the next change.
Store Parse(const std::string& content) {
    Store store;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        const std::string line = content.substr(start, end - start);
        start = end + 1;
        size_t at = line.find(' ');
        if (at == std::string::npos) continue;
        const std::string word = line.substr(0, at);
        const auto name = Unquote(line, at);
        if (!name) continue;
        if (word == "key") {
            store.keys.push_back({*name, {}});
            continue;
        }
        if (word != "value" || store.keys.empty()) continue;
        Value value{*name, 0, {}};
        char* next = nullptr;
        // strtoul skips the blank after the name and leaves `next` behind the number: `value
        // "count" 4 #2a000000` gives type 4, then the bytes 2a 00 00 00.
        value.type = static_cast<DWORD>(std::strtoul(line.c_str() + at, &next, 10));
        at = static_cast<size_t>(next - line.c_str());
        while (at < line.size() && line[at] == ' ') ++at;
        if (at < line.size() && line[at] == '#') {
            // Takes the digits in pairs; a single one left at the end is ignored. A lone # gives
            // empty data.
            for (++at; at + 1 < line.size(); at += 2)
                value.data.push_back(
                    static_cast<BYTE>(std::strtoul(line.substr(at, 2).c_str(), nullptr, 16)));
        } else if (const auto text = Unquote(line, at)) {
            value.data = BytesOf(*text);
        } else {
            continue;
        }
        store.keys.back().values.push_back(std::move(value));
    }
    return store;
}

// Must write what Parse reads, with each key line ahead of its values, because Parse attaches a
// value to the last key it met.
std::string Serialize(const Store& store) {
    std::string out;
    for (const Key& key : store.keys) {
        out += "key " + Quote(key.path) + "\n";
        for (const Value& value : key.values) {
            out += "value " + Quote(value.name) + " " + std::to_string(value.type) + " ";
            if (IsPlainText(value)) {
                out += Quote(TextOf(value.data));
            } else {
                out += "#";
                for (BYTE b : value.data) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02x", b);
                    out += hex;
                }
            }
            out += "\n";
        }
    }
    return out;
}

std::string StorePath() { return px::UserConfigHome() + "/surveillance-suite/registry"; }

Store ReadStore() {
    const auto content = px::ReadFile(StorePath());
    return content ? Parse(*content) : Store{};
}

// Applies `change` to the store under the file lock; `change` returns the error to report,
// and the file is written only when it returns ERROR_SUCCESS and says it changed something.
LONG UpdateStore(const std::function<LONG(Store&, bool& changed)>& change) {
    const std::string path = StorePath();
    if (const int err = px::MakeDirectories(path.substr(0, path.rfind('/'))))
        return static_cast<LONG>(px::Win32Error(err));
    LONG result = ERROR_SUCCESS;
    const int err = px::UpdateFileAtomically(
        path, [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            Store store = current ? Parse(*current) : Store{};
            bool changed = false;
            // Kept outside the lambda because nullopt alone can't tell an error from nothing to
            // change; a file error takes precedence over it below.
            result = change(store, changed);
            if (result != ERROR_SUCCESS || !changed) return std::nullopt;
            return Serialize(store);
        });
    return err ? static_cast<LONG>(px::Win32Error(err, path)) : result;
}

struct OpenKey {
    std::wstring path;
    // Rights as asked for at opening; RegSetValueExW, RegDeleteValueW and RegQueryValueExW test
    // them on each call.
    REGSAM access = 0;
};

HandleTable<OpenKey>& OpenKeys() {
    static HandleTable<OpenKey> table(0x10000u);
    return table;
}

std::mutex g_observerMutex;
px::RegistryObserver g_observer;

// Calls a copy of the observer with the mutex released, so the observer may itself call
// SetRegistryObserver without a deadlock. One being replaced at that moment can still get a last
// call.
void Notify(const std::wstring& keyPath, const std::wstring& valueName) {
    px::RegistryObserver observer;
    {
        std::lock_guard lock(g_observerMutex);
        observer = g_observer;
    }
    if (observer) observer(keyPath, valueName);
}

const wchar_t* RootName(HKEY key) {
    switch (key) {
        case HKEY_CLASSES_ROOT: return L"HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER: return L"HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE: return L"HKEY_LOCAL_MACHINE";
        default: return nullptr;
    }
}

// A full path starts with a root name and gains a backslash with each level below, so no backslash
// means a root. Roots count as existing even with no line in the store.
bool IsRoot(std::wstring_view path) { return path.find(L'\\') == std::wstring_view::npos; }

// The open key behind a handle: a root (every right) or a key opened here.
std::optional<OpenKey> Resolve(HKEY key) {
    if (const wchar_t* root = RootName(key)) return OpenKey{root, KEY_ALL_ACCESS};
    // Returned as a copy, so the path and rights outlast a RegCloseKey on another thread.
    if (const auto open = OpenKeys().Get(key)) return *open;
    return std::nullopt;
}

// The full path of a sub-key below a key; empty components are dropped.
std::wstring ChildPath(const std::wstring& base, LPCWSTR subKey) {
    // From "HKEY_CURRENT_USER" and "\Software\\Logs\" comes HKEY_CURRENT_USER\Software\Logs; a
    // null or empty sub-key gives the base itself. The terminator closes the last part before the
    // loop ends.
    std::wstring path = base;
    std::wstring part;
    for (const wchar_t* p = subKey ? subKey : L"";; ++p) {
        if (*p == L'\\' || *p == 0) {
            if (!part.empty()) path += L"\\" + part;
            part.clear();
            if (*p == 0) break;
        } else {
            part += *p;
        }
    }
    return path;
}

Value* FindValue(Key& key, LPCWSTR name) {
    // A null name means the key's unnamed value, stored under an empty name.
    const std::wstring_view wanted = name ? name : L"";
    for (Value& value : key.values)
        if (px::EqualNoCase(value.name, wanted)) return &value;
    return nullptr;
}

// The full path of a key to open below an open key; ERROR_SUCCESS or the error to report.
LONG KeyPathBelow(HKEY hKey, LPCWSTR subKey, PHKEY result, std::wstring& path) {
    const auto base = Resolve(hKey);
    if (!base) return ERROR_INVALID_HANDLE;
    if (!result) return ERROR_INVALID_PARAMETER;
    path = ChildPath(base->path, subKey);
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                     const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    std::wstring path;
    if (const LONG err = KeyPathBelow(hKey, lpSubKey, phkResult, path)) return err;
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    const LONG result = UpdateStore([&](Store& store, bool& changed) -> LONG {
        // Every missing level is created, from the root down.
        for (size_t at = path.find(L'\\');; at = path.find(L'\\', at + 1)) {
            // For HKEY_CURRENT_USER\Software\Logs the levels are the root, which gets no line,
            // then HKEY_CURRENT_USER\Software, then the full path. One missing level is enough for
            // REG_CREATED_NEW_KEY; with none missing nothing is written.
            const std::wstring level = at == std::wstring::npos ? path : path.substr(0, at);
            if (!IsRoot(level) && !store.Find(level)) {
                store.keys.push_back({level, {}});
                changed = true;
                disposition = REG_CREATED_NEW_KEY;
            }
            if (at == std::wstring::npos) break;
        }
        return ERROR_SUCCESS;
    });
    // The handle and disposition are handed out only after the store update succeeded, so a
    // failure leaves the caller's variables alone.
    if (result != ERROR_SUCCESS) return result;
    *phkResult = OpenKeys().Add(std::make_shared<OpenKey>(OpenKey{path, samDesired}));
    if (lpdwDisposition) *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    std::wstring path;
    if (const LONG err = KeyPathBelow(hKey, lpSubKey, phkResult, path)) return err;
    Store store = ReadStore();
    if (!IsRoot(path) && !store.Find(path)) return ERROR_FILE_NOT_FOUND;
    *phkResult = OpenKeys().Add(std::make_shared<OpenKey>(OpenKey{path, samDesired}));
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    const auto key = Resolve(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!lpData && cbData != 0) return ERROR_INVALID_PARAMETER;
    const LONG result = UpdateStore([&](Store& store, bool& changed) -> LONG {
        Key* target = store.Find(key->path);
        // A root gets its key line only when a value is first set in it; any other key gone from
        // the file since the handle was opened is reported as deleted.
        if (!target && IsRoot(key->path)) {
            store.keys.push_back({key->path, {}});
            target = &store.keys.back();
        }
        if (!target) return ERROR_KEY_DELETED;
        Value* value = FindValue(*target, lpValueName);
        if (!value) {
            target->values.push_back({lpValueName ? lpValueName : L"", 0, {}});
            value = &target->values.back();
        }
        value->type = dwType;
        value->data.assign(lpData, lpData + cbData);
        changed = true;
        return ERROR_SUCCESS;
    });
    // Told only after UpdateStore has returned, so an observer that queries the value finds it
    // already stored.
    if (result == ERROR_SUCCESS) Notify(key->path, lpValueName ? lpValueName : L"");
    return result;
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    const auto key = Resolve(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    Store store = ReadStore();
    Key* found = store.Find(key->path);
    if (!found) return IsRoot(key->path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    const Value* value = FindValue(*found, lpValueName);
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = value->type;
    const auto size = static_cast<DWORD>(value->data.size());
    if (!lpcbData) return ERROR_SUCCESS;
    // Nothing is copied in part: a REG_SZ "A" needs 8 bytes, so a buffer of 4 gets ERROR_MORE_DATA
    // and 8 in *lpcbData. A null lpData asks for the size alone and succeeds.
    if (lpData && *lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (lpData) std::copy(value->data.begin(), value->data.end(), lpData);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    const auto key = Resolve(hKey);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    const LONG result = UpdateStore([&](Store& store, bool& changed) -> LONG {
        Key* target = store.Find(key->path);
        Value* value = target ? FindValue(*target, lpValueName) : nullptr;
        if (!value) return ERROR_FILE_NOT_FOUND;
        // The pointer lies in the vector's own storage, so its distance from data() is the index
        // to erase.
        target->values.erase(target->values.begin() + (value - target->values.data()));
        changed = true;
        return ERROR_SUCCESS;
    });
    if (result == ERROR_SUCCESS) Notify(key->path, lpValueName ? lpValueName : L"");
    return result;
}

LONG RegCloseKey(HKEY hKey) {
    // Roots aren't in the handle table, so closing one succeeds without effect.
    if (RootName(hKey)) return ERROR_SUCCESS;
    return OpenKeys().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace px {

// An empty observer turns the calls off, as Notify tests it first.
void SetRegistryObserver(RegistryObserver observer) {
    std::lock_guard lock(g_observerMutex);
    g_observer = std::move(observer);
}

}  // namespace px
