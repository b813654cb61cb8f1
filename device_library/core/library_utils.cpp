#include "library_utils.h"

#include "fileapi.h"

#include <cstring>
#include <string>

namespace pallox {

namespace {
bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

std::optional<std::string> HostPath(const char* path, size_t maxBytes) {
    if (!path) return std::nullopt;
    const size_t length = strnlen(path, maxBytes + 1);
    if (length > maxBytes) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    return std::string(path, length);
}

int EnsureFolderOfPath(const char* path) {
    if (!path) return 0;
    char separator = std::strchr(path, '/') ? '/' : '\\';
    std::string text(path);
    size_t last = text.rfind(separator);
    if (last == std::string::npos) return IsFolder(".") ? 1 : 0;  // a bare name: the current folder
    std::string folder = text.substr(0, last);
    if (IsFolder(folder)) return 1;
    // Create every missing prefix after the first (the drive or the root).
    for (size_t cut = folder.find(separator); cut != std::string::npos;
         cut = folder.find(separator, cut + 1)) {
        std::string prefix = folder.substr(0, folder.find(separator, cut + 1));
        if (IsFolder(prefix)) continue;
        // A file standing where a folder goes, or a folder that cannot be made, ends it; another
        // export or recording may make the same folder at the same moment.
        if (!CreateDirectoryA(prefix.c_str(), nullptr) && !IsFolder(prefix)) return 0;
    }
    return IsFolder(folder) ? 1 : 0;
}

char* EncodeBase64Private(const unsigned char* data, size_t length, char* output) {
    static constexpr char kAlphabet[] = "tRhGpWcA7wNlEaYzK3gCnUuHeQ0jSxBrOdI5mXyFsLkT9vDbZfPoJ1qViM8264/+";
    char* out = output;
    for (size_t i = 0; i < length; i += 3) {
        size_t n = length - i < 3 ? length - i : 3;
        unsigned group = unsigned(data[i]) << 16;
        if (n > 1) group |= unsigned(data[i + 1]) << 8;
        if (n > 2) group |= data[i + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = n > 2 ? kAlphabet[group & 63] : '=';
    }
    *out = '\0';
    return output;
}

}  // namespace pallox
