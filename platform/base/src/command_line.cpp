/*
 * Gives the process a Windows-style command line and splits such lines back into words. The line
 * is built once from the kernel's NUL-separated arguments, each quoted so that the splitter
 * returns the same word. Splitting treats the program name apart from the arguments, because
 * backslashes and doubled quotes have no special meaning in it. Callers of CommandLineToArgvW
 * receive a single malloc block, which LocalFree releases.
 */
#include "command_line.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "codepage.h"
#include "fileapi.h"

namespace {

bool IsBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

// An empty argument needs quotes too, or it would vanish between two blanks.
bool NeedsQuotes(std::wstring_view argument) {
    return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring_view::npos;
}

std::wstring ModuleFileName() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(0, path.data(), static_cast<DWORD>(path.size()));
        // A length equal to the buffer size means the path was cut off, so the buffer doubles and
        // the call is repeated. A result of 0 ends the loop with an empty path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring BuildCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring line = L"\"" + ModuleFileName() + L"\"";
    // Words end with a NUL each; the first is the program, which the module path replaces.
    size_t start = raw.find('\0');
    // start sits on the NUL before the next word, and the final NUL ends the loop. For "app\0a
    // b\0" it is 3, the word is the 3 characters from 4, and then start is 7 and 8 < 8 fails. Two
    // NULs in a row give an empty argument, which is kept.
    while (start != std::string::npos && start + 1 < raw.size()) {
        const size_t end = raw.find('\0', start + 1);
        const std::string word = raw.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        line += L' ' + px::QuoteArgument(px::FromUtf8(word));
        start = end;
    }
    return line;
}

}  // namespace

namespace px {

std::vector<std::wstring> SplitArguments(std::wstring_view text) {
    std::vector<std::wstring> args;
    std::wstring current;
    // started tells an empty quoted word, which counts as an argument, from a run of blanks, which
    // does not.
    bool quoted = false, started = false;
    for (size_t i = 0; i < text.size();) {
        const wchar_t ch = text[i];
        if (!quoted && IsBlank(ch)) {
            if (started) args.push_back(std::move(current));
            current.clear();
            started = false;
            ++i;
        } else if (ch == L'\\') {
            // Backslashes are special only before a quote: each pair gives one backslash, and an
            // odd one left over makes the quote literal. Three and a quote give one backslash and
            // a quote; two and a quote give one backslash, and the quote is handled on the next
            // pass.
            size_t count = 0;
            while (i + count < text.size() && text[i + count] == L'\\') ++count;
            i += count;
            if (i < text.size() && text[i] == L'"') {
                current.append(count / 2, L'\\');
                if (count % 2) {
                    current += L'"';
                    ++i;
                }
            } else {
                current.append(count, L'\\');
            }
            started = true;
        } else if (ch == L'"') {
            // Inside quotes a doubled quote stands for one quote character and the quoted state
            // goes on.
            if (quoted && i + 1 < text.size() && text[i + 1] == L'"') {
                current += L'"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            started = true;
        } else {
            current += ch;
            started = true;
            ++i;
        }
    }
    // The end of the text also ends a word whose quote was not closed.
    if (started) args.push_back(std::move(current));
    return args;
}

ProgramWord SplitProgramWord(std::wstring_view commandLine) {
    while (!commandLine.empty() && IsBlank(commandLine.front())) commandLine.remove_prefix(1);
    ProgramWord word;
    if (!commandLine.empty() && commandLine.front() == L'"') {
        const size_t close = commandLine.find(L'"', 1);
        word.quoted = true;
        // Without a closing quote the name takes all the remaining text, and rest is empty.
        word.name = commandLine.substr(1, close == std::wstring_view::npos ? close : close - 1);
        word.rest = close == std::wstring_view::npos ? std::wstring_view() : commandLine.substr(close + 1);
    } else {
        size_t end = 0;
        while (end < commandLine.size() && !IsBlank(commandLine[end])) ++end;
        word.name = commandLine.substr(0, end);
        word.rest = commandLine.substr(end);
    }
    return word;
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine) {
    ProgramWord program = SplitProgramWord(commandLine);
    std::vector<std::wstring> words = SplitArguments(program.rest);
    // A program written as "" stays as an empty first word, while an empty or blank line yields no
    // words.
    if (program.quoted || !program.name.empty()) words.insert(words.begin(), std::move(program.name));
    return words;
}

// The inverse of the backslash and quote rules in SplitArguments. Text without blanks or quotes is
// returned unchanged, even with backslashes, since those are literal there.
std::wstring QuoteArgument(std::wstring_view argument) {
    if (!NeedsQuotes(argument)) return std::wstring(argument);
    std::wstring quoted = L"\"";
    for (size_t i = 0; i <= argument.size();) {
        size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') {
            ++backslashes;
            ++i;
        }
        if (i == argument.size()) {
            // Before the closing quote every backslash is doubled, so none escapes it.
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (argument[i] == L'"') {
            // Doubling keeps the backslashes and the extra one escapes the quote: one backslash
            // before a quote is written as three, which are read back as one backslash and a
            // literal quote.
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        quoted += argument[i++];
    }
    return quoted + L"\"";
}

}  // namespace px

LPWSTR GetCommandLineW() {
    static std::once_flag once;
    static std::wstring* line;
    // The string is not deleted, so the returned pointer stays valid until the process ends.
    // Callers share one buffer, and a change made through it is seen by the others.
    std::call_once(once, [] { line = new std::wstring(BuildCommandLine()); });
    return line->data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
    if (!pNumArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A null or empty line stands for the running program alone.
    const std::vector<std::wstring> words = lpCmdLine && *lpCmdLine
                                                ? px::SplitCommandLine(lpCmdLine)
                                                : std::vector<std::wstring>{ModuleFileName()};
    // One block: the pointer vector (NULL-terminated), then the words it points to.
    size_t bytes = (words.size() + 1) * sizeof(LPWSTR);
    for (const std::wstring& word : words) bytes += (word.size() + 1) * sizeof(wchar_t);
    auto* block = static_cast<char*>(std::malloc(bytes));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* vector = reinterpret_cast<LPWSTR*>(block);
    // The pointers come first because they need the stricter alignment; the text after them is
    // then aligned for wchar_t as well.
    auto* text = reinterpret_cast<wchar_t*>(block + (words.size() + 1) * sizeof(LPWSTR));
    for (size_t i = 0; i < words.size(); ++i) {
        vector[i] = text;
        std::memcpy(text, words[i].c_str(), (words[i].size() + 1) * sizeof(wchar_t));
        text += words[i].size() + 1;
    }
    // The terminating null pointer is not included in the count given to the caller.
    vector[words.size()] = nullptr;
    *pNumArgs = static_cast<int>(words.size());
    return vector;
}

// Accepts only memory from malloc, such as the block of CommandLineToArgvW, or null, which does
// nothing. A null result means success.
HLOCAL LocalFree(HLOCAL hMem) {
    std::free(hMem);
    return nullptr;
}
