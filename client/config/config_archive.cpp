/*
 * Writes and reads the packed configuration file. Export puts down a header with a zero count,
 * appends one record per file through PackFileRecord, and goes back to fill in the count once the
 * records are written. Import checks the signature, then reads record after record to the end of
 * the file, checking each name before a path is built from it and unpacking the data under the
 * temp folder. Both stop at the first failure and return its text, and both report progress as a
 * percentage while they run.
 */
#include "config_archive.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "codepage.h"
#include "common/helpers.h"
#include "fileapi.h"
#include "profile.h"
#include "volumes.h"

namespace config_archive {
namespace {

constexpr size_t kProgramPathBytes = 1023;
constexpr wchar_t kManifest[] = L"temp\\import.ini";

// The program folder ("C:\") in the system code page; empty when it needs over 1023 bytes.
std::string ProgramFolder() {
    char folder[kProgramPathBytes + 1] = {};
    return WideToAnsi(folder, sizeof folder, GetAppPath()) ? folder : "";
}

std::wstring Wide(const std::string& text) {
    std::vector<wchar_t> wide(text.size() + 1, L'\0');
    return AnsiToWide(wide.data(), static_cast<UINT>(wide.size()), text.c_str()) ? wide.data() : L"";
}

// The lowest byte goes first: 0x0102 in two bytes is stored as 02 01.
void PutLittleEndian(char* at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

uint64_t GetLittleEndian(const char* at, int bytes) {
    uint64_t value = 0;
    // The cast to uint8_t matters because char may be signed: a byte of 0x80 would otherwise widen
    // to a negative value and set all the higher bits.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(at[i]);
    return value;
}

// Packs the open input behind a record header written with size 0, then puts the packed size
// into the header.
bool PackStream(LzssEncoder& encoder, std::istream& input, const std::string& name, std::ostream& output) {
    char header[kRecordHeaderBytes] = {};
    // There is no length check here; PackFileRecord has already limited the name to 126
    // characters, so at least ten of the field's 136 bytes stay zero and end the name.
    std::memcpy(header, name.data(), name.size());
    const std::streampos start = output.tellp();
    output.write(header, sizeof header);
    const uint64_t packed = encoder.Encode(input, output);
    // Running into the end of the input may set the fail bit too, so only a failure without end of
    // file counts as a read error.
    if (!input.eof() && input.fail()) return false;
    // The end is kept because the size is patched further back; the next record must start here
    // and not behind the size field.
    const std::streampos end = output.tellp();
    PutLittleEndian(header + kNameBytes, packed, 8);
    output.seekp(start + std::streamoff(kNameBytes));
    output.write(header + kNameBytes, 8);
    output.seekp(end);
    return static_cast<bool>(output);
}

// The visible files of "<folder>\<pattern>" of the program folder, as record names.
std::vector<std::string> FilesOf(const wchar_t* folder, const wchar_t* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const std::wstring search = std::wstring(GetAppPath().GetString()) + folder + L"\\" + pattern;
    HANDLE find = ::FindFirstFileW(search.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    constexpr DWORD kSkipped = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    do {
        char name[MAX_PATH * 4] = {};
        // A name that cannot be converted to the system code page is left out of the list, like a
        // hidden file or a folder.
        if (!(found.dwFileAttributes & kSkipped) && WideToAnsi(name, sizeof name, found.cFileName))
            names.push_back(px::ToUtf8(folder) + "\\" + name);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
}

}  // namespace

int PackFileRecord(LzssEncoder& encoder, const std::string& relative, std::ostream& output) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) return kNoProgramPath;
    const std::string native = px::NativePath(folder + relative);
    std::error_code error;
    // A file that does not exist gives the positive kMissing, which the export passes over, while
    // the negative results end it.
    if (native.empty() || !std::filesystem::exists(native, error)) return kMissing;
    // Name and input are checked before PackStream writes anything, so these refusals leave the
    // output as it was.
    if (relative.size() > kMaxNameChars) return kNameTooLong;
    std::ifstream input(native, std::ios::binary);
    if (!input || std::filesystem::is_directory(native, error)) return kCannotOpen;
    return PackStream(encoder, input, relative, output) ? kPacked : kCannotOpen;
}

bool ReadRecordName(const char (&field)[kNameBytes], std::string& name) {
    // Looking at 127 bytes tells a name of 126 characters, whose NUL is the 127th byte, from one
    // that is too long: the latter gives a length of 127 and is refused.
    const size_t length = strnlen(field, kMaxNameChars + 1);
    if (length == 0 || length > kMaxNameChars) return false;
    const std::string text(field, length);
    if (Wide(text).empty()) return false;
    size_t begin = 0;
    for (;;) {
        const size_t end = text.find_first_of("\\/", begin);
        const std::string part =
            text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // "data\alarm.accdb" passes as "data" and "alarm.accdb". A leading, doubled or trailing
        // separator yields an empty part and is refused, as is the ".." in "a\..\b", which would
        // climb out of the target folder.
        if (part.empty() || part == "." || part == "..") return false;
        // The unsigned cast keeps bytes from 0x80 up, which occur in code page text, from
        // comparing as negative and being taken for control characters.
        for (const char c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == ':') return false;
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    // The caller's string is assigned only after the whole name has passed.
    name = text;
    return true;
}

std::string ExportConfig(LzssEncoder& encoder, const std::wstring& path, const ExportChoice& choice,
                         const Progress& progress) {
    const std::string native = px::NativePath(path);
    std::ofstream output(native, std::ios::binary | std::ios::trunc);
    if (native.empty() || !output) return "create config file failed";
    char header[kHeaderBytes] = {};
    std::memcpy(header, kSignature, std::strlen(kSignature));
    output.write(header, sizeof header);

    uint32_t count = 0;
    // Packs one file; false, the export over, when it exists but cannot be packed.
    const auto pack = [&](const std::string& relative) {
        // A missing file returns 1: the export goes on, but the file is not counted, so the count
        // matches the records actually written.
        const int result = PackFileRecord(encoder, relative, output);
        if (result == kPacked) ++count;
        return result >= 0;
    };
    // The stream is closed first because Windows would not delete the file while it is held open
    // here.
    const auto fail = [&](const char* warning) {
        output.close();
        std::error_code ignored;
        std::filesystem::remove(native, ignored);
        return std::string(warning);
    };
    if (choice.alarms) {
        if (!pack("data\\alarm.accdb")) return fail("open alarm datedase  failed");
        progress(10);
    }
    if (choice.devices) {
        if (!pack("data\\system data.accdb")) return fail("Open system datedase  failed");
        progress(20);
        if (!pack("data\\server data.accdb")) return fail("Open server datedase  failed");
        progress(30);
    }
    if (choice.maps) {
        for (const std::string& name : FilesOf(L"map", L"*.*")) {
            if (!pack(name)) return fail("open picture file  failed");
            progress(80);
        }
        progress(80);
    }
    if (choice.sounds) {
        for (const std::string& name : FilesOf(L"sound", L"*.wav"))
            if (!pack(name)) return fail("open sound file  failed");
    }
    progress(100);
    char counted[4];
    PutLittleEndian(counted, count, 4);
    output.seekp(kCountOffset);
    output.write(counted, sizeof counted);
    output.close();
    // Closing flushes the buffered bytes, so the state is tested afterwards to catch a write that
    // fails only then.
    if (!output) return fail("create config file failed");
    return {};
}

std::string ImportConfig(const std::wstring& path, const Progress& progress) {
    progress(0);
    std::ifstream input(px::NativePath(path), std::ios::binary);
    if (!input) return "open cfg file failed";
    char header[kHeaderBytes] = {};
    input.read(header, sizeof header);
    // The comparison takes the text up to the first NUL within the first 23 bytes, so extra
    // characters behind the signature make the header invalid.
    if (input.gcount() != static_cast<std::streamsize>(sizeof header) ||
        std::string(header, strnlen(header, kCountOffset - 1)) != kSignature)
        return "Invalid cfg file!";

    const std::wstring temp = std::wstring(GetAppPath().GetString()) + L"temp\\";
    const std::wstring manifest = std::wstring(GetAppPath().GetString()) + kManifest;
    CreateDirectoryTree(temp.c_str());
    // A manifest of an earlier import must not lend this one its [FLAG].
    ::DeleteFileW(manifest.c_str());
    // The stored count serves the manifest and the progress only; the loop below is driven by the
    // data itself.
    const auto count = static_cast<uint32_t>(GetLittleEndian(header + kCountOffset, 4));
    ::WritePrivateProfileStringW(L"FILECOUNT", L"count", std::to_wstring(count).c_str(), manifest.c_str());
    // Integer division rounds down: 3 records move the bar by 33 each to 99, and more than 100
    // records give a step of 0. The final call after the loop sets 100 in either case. A count of
    // 0 is kept out of the division.
    const uint32_t step = count == 0 ? 100 : 100 / count;

    uint64_t done = 0;
    char record[kRecordHeaderBytes];
    // The index starts at 1 and becomes the record's key in the manifest's [FILELIST].
    for (int index = 1; input.read(record, sizeof record); ++index) {
        std::string name;
        if (!ReadRecordName(reinterpret_cast<const char(&)[kNameBytes]>(record), name))
            return "Invalid cfg file!";
        ::WritePrivateProfileStringW(L"FILELIST", std::to_wstring(index).c_str(), Wide(name).c_str(),
                                     manifest.c_str());
        const std::wstring target = temp + Wide(name);
        std::wstring folders = target;
        // ReadRecordName accepts both separators, so they are made uniform before the path is used
        // to create folders and open the file.
        for (wchar_t& c : folders)
            if (c == L'/') c = L'\\';
        CreateDirectoryTree(folders.c_str());
        std::ofstream output(px::NativePath(folders), std::ios::binary | std::ios::trunc);
        if (!output) return "Open file failed";
        // The packed size bounds the decoder to this record; the next header read relies on the
        // input then standing right behind the packed bytes.
        if (!LzssDecode(output, input, GetLittleEndian(record + kNameBytes, 8))) return "Decode failed";
        done += step;
        // The sum can pass 100 when the file holds more records than its count says: with a count
        // of 0 and two records it reaches 200, hence the clamp.
        progress(static_cast<int>(std::min<uint64_t>(done, 100)));
    }
    // The flag is written last, so a manifest carries it only after all the records were unpacked.
    progress(100);
    ::WritePrivateProfileStringW(L"FLAG", L"complete", L"1", manifest.c_str());
    return {};
}

std::wstring WithCfgExtension(const std::wstring& path) {
    return path.find(L".cfg") == std::wstring::npos ? path + L".cfg" : path;
}

}  // namespace config_archive
