/*
 * Keeps the selected language and its file in one locked, process-wide state and looks texts up in
 * that file. InitLanguage reads the stored choice and hands it to SetLanguage, which checks the
 * file before it changes the state. Lookups copy what they need under the lock and read the INI
 * file after releasing it, so each one opens the file by path and keeps no cache here. Dialog
 * translation is built on the same value reader, one window at a time.
 */
#include "common/language.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "common/helpers.h"
#include "language_internal.h"
#include "printf_signature.h"
#include "profile.h"
#include "winuser.h"

namespace {

constexpr LPCWSTR kSharedIni = L"Data\\config.ini";
constexpr LPCWSTR kPublicStrings = L"language\\public_string.lan";
constexpr LPCWSTR kSelectedSection = L"Selected Language";
constexpr LPCWSTR kTableSection = L"Language ID to File";
constexpr LPCWSTR kInfoSection = L"Language Info";
constexpr LPCWSTR kIdKey = L"Language ID";
constexpr LPCWSTR kStringSection = L"String";
// A language file's path, program folder included, fits 259 characters.
constexpr size_t kMaxLanguagePath = 259;
// The program's built-in texts are cut to 1022 characters, as the string table allows.
constexpr int kMaxBuiltInLength = 1022;

// `languageFile` and `language` change together under the lock: an empty file goes with language
// 0. `programIni` is relative to the program folder.
struct LanguageState {
    std::mutex lock;
    std::wstring programIni = kSharedIni;
    std::wstring languageFile;
    LANGID language = 0;
};

// Constructed on first use, which the language makes thread-safe, so the order of static
// initialisation does not matter.
LanguageState& State() {
    static LanguageState state;
    return state;
}

// Plain joining works because GetModuleDir ends with a backslash.
std::wstring ProgramPath(const std::wstring& relative) { return GetModuleDir().Str() + relative; }

std::wstring Decimal(unsigned value) { return std::to_wstring(value); }

// The value of a key, "" when it is missing or empty.
std::wstring ReadValue(const std::wstring& section, const std::wstring& key, const std::wstring& file) {
    wchar_t value[kLangTextSize] = {};
    GetPrivateProfileString(section.c_str(), key.c_str(), L"", value, kLangTextSize, file.c_str());
    return value;
}

LANGID ReadLanguageChoice(const std::wstring& file) {
    const UINT id = GetPrivateProfileInt(kSelectedSection, kIdKey, 0, file.c_str());
    // A larger number is dropped rather than cut to 16 bits; otherwise 67588 would pass for 2052.
    return id <= 0xFFFF ? static_cast<LANGID>(id) : 0;
}

// The buffer must outlive the call, hence the callers' thread_local arrays. Longer texts are cut
// to 1023 characters.
LPCWSTR ReturnText(wchar_t (&buffer)[kLangTextSize], const std::wstring& text) {
    const size_t length = std::min(text.size(), static_cast<size_t>(kLangTextSize - 1));
    text.copy(buffer, length);
    buffer[length] = 0;
    return buffer;
}

// Returns a copy, so the caller can read the file without holding the lock while another thread
// switches language.
std::wstring CurrentLanguageFile() {
    LanguageState& state = State();
    std::lock_guard guard(state.lock);
    return state.languageFile;
}

}  // namespace

void UseProgramLanguageIni(LPCWSTR relativePath) {
    LanguageState& state = State();
    std::lock_guard guard(state.lock);
    state.programIni = relativePath ? relativePath : kSharedIni;
}

LANGID InitLanguage() {
    LanguageState& state = State();
    std::wstring programIni;
    {
        // The lock is released at the end of this block because SetLanguage takes it again and
        // std::mutex is not recursive.
        std::lock_guard guard(state.lock);
        programIni = ProgramPath(state.programIni);
    }
    LANGID chosen = ReadLanguageChoice(ProgramPath(kSharedIni));
    if (chosen == 0) chosen = ReadLanguageChoice(programIni);
    // A choice without a file in the table ends here, before SetLanguage, so nothing is written at
    // start-up. Chinese on built-in texts takes this way.
    if (chosen == 0 || ReadValue(kTableSection, Decimal(chosen), programIni).empty()) return 0;
    SetLanguage(chosen);
    // SetLanguage may still refuse the file, so the answer is taken from the state and not from
    // `chosen`.
    return GetLanguageId();
}

BOOL SetLanguage(LANGID language) {
    LanguageState& state = State();
    // One switch at a time: the checks and the commit below see one consistent state.
    std::lock_guard guard(state.lock);
    const std::wstring programIni = ProgramPath(state.programIni);
    const std::wstring fileName = ReadValue(kTableSection, Decimal(language), programIni);
    if (fileName.empty() && language == kLangChinese) {
        // The built-in texts are Simplified Chinese: without a file of its own, that language
        // is the built-in texts.
        state.languageFile.clear();
        state.language = 0;
        // Called with the lock held, so it must not call back into the functions here that take
        // the lock.
        px::win::SetPromptLanguage(0);
        // Stores 2052 although the language in force is 0, so the user's choice is remembered. The
        // result of the write is not checked and does not affect the switch.
        WritePrivateProfileString(kSelectedSection, kIdKey, Decimal(language).c_str(), programIni.c_str());
        return TRUE;
    }
    if (fileName.empty()) return FALSE;
    const std::wstring file = ProgramPath(fileName);
    if (file.size() > kMaxLanguagePath) return FALSE;
    // Only tested for being non-zero; it is not compared with `language`. The low word counts, so
    // 65536 is refused like 0.
    if (LOWORD(GetPrivateProfileInt(kInfoSection, kIdKey, 0, file.c_str())) == 0) return FALSE;
    // The state changes only from here on, after the last check that can fail.
    state.languageFile = file;
    state.language = language;
    px::win::SetPromptLanguage(language);  // the window layer's own texts follow
    WritePrivateProfileString(kSelectedSection, kIdKey, Decimal(language).c_str(), programIni.c_str());
    return TRUE;
}

LANGID GetLanguageId() {
    LanguageState& state = State();
    std::lock_guard guard(state.lock);
    return state.language;
}

CString GetLanguageFile() { return CString(CurrentLanguageFile()); }

LPCWSTR LoadLangString(UINT id) {
    // One buffer per thread: two calls within a single format call would yield the same pointer
    // and the later text twice, so copy the first result before the second lookup.
    thread_local wchar_t buffer[kLangTextSize];
    CString builtIn;
    const bool hasBuiltIn = builtIn.LoadString(id);
    const std::wstring file = CurrentLanguageFile();
    if (!file.empty()) {
        const std::wstring translation = ReadValue(kStringSection, Decimal(id), file);
        if (!translation.empty()) {
            const auto expected = client::detail::PrintfSignature(hasBuiltIn ? builtIn.GetString() : L"");
            const auto found = client::detail::PrintfSignature(translation.c_str());
            // If either text yields no signature, the comparison is skipped and the built-in text
            // is used.
            if (expected && found && *expected == *found) return ReturnText(buffer, translation);
        }
    }
    return ReturnText(buffer, builtIn.Str().substr(0, kMaxBuiltInLength));
}

LPCWSTR LoadPublicString(UINT id) {
    thread_local wchar_t buffer[kLangTextSize];
    LanguageState& state = State();
    LANGID language = 0;
    {
        // File and language are examined under one lock, so the section number belongs to the
        // selection that was tested.
        std::lock_guard guard(state.lock);
        if (state.languageFile.empty()) return nullptr;
        language = state.language;
    }
    const std::wstring text = ReadValue(Decimal(language), Decimal(id), ProgramPath(kPublicStrings));
    return text.empty() ? nullptr : ReturnText(buffer, text);
}

BOOL TranslateChildWindow(HWND window, LPARAM section) {
    const auto* name = reinterpret_cast<LPCWSTR>(section);
    const std::wstring file = CurrentLanguageFile();
    if (!name || file.empty()) return TRUE;
    // An id of -1 becomes the key 4294967295. Controls that share an id get the same text.
    const std::wstring text = ReadValue(name, Decimal(static_cast<UINT>(GetDlgCtrlID(window))), file);
    if (!text.empty()) SetWindowText(window, text.c_str());
    return TRUE;
}

void TranslateDialog(HWND dialog, UINT templateId) {
    if (!IsLanguageFileSelected()) return;
    const std::wstring section = Decimal(templateId);
    // The callback receives a bare pointer into `section`, which stays valid because
    // EnumChildWindows returns only after the last callback.
    const auto parameter = reinterpret_cast<LPARAM>(section.c_str());
    // The enumeration covers the descendants but not the dialog itself, so its own text is set
    // separately.
    TranslateChildWindow(dialog, parameter);
    EnumChildWindows(dialog, TranslateChildWindow, parameter);
}

// Clears the state of this module only; no INI file is written and the window layer is not told.
void client::detail::ResetLanguage() {
    LanguageState& state = State();
    std::lock_guard guard(state.lock);
    state.programIni = kSharedIni;
    state.languageFile.clear();
    state.language = 0;
}
