/*
 * Turns a password into Base64-like text and back, keeps the remembered login in one section of an
 * INI file, and compares a typed name and password with a session or a user table. Saving sends
 * the password through the encoder. Loading sends the stored text through the decoder, encodes the
 * result again and accepts it only if that gives the same text. The checks hold no state: they
 * answer with a text id, where 0 means accepted, and with the rights of the user.
 */
#include "core/login_rules.h"

#include <cstring>

#include "common/helpers.h"
#include "profile.h"

namespace {

constexpr LPCWSTR kSection = L"REMEMBERME";
// Symbols of the longest stored password, and the characters read back from the file: a
// longer value is not one of ours.
constexpr int kStoredPasswordSymbols = (kStoredPasswordBytes + 2) / 3 * 4;
// One character more than the longest stored text, plus the terminator. The profile call cuts a
// value to fit, so an overlong one still arrives one symbol too long and DecodeStoredPassword
// rejects it instead of taking its beginning for a password.
constexpr DWORD kStoredValueChars = kStoredPasswordSymbols + 2;

// A character outside the alphabet counts as 0, the same as the first symbol, so the decoder does
// not notice it; DecodeStoredPassword does. The test for zero is needed because strchr also finds
// the terminator of the alphabet.
int SymbolValue(char symbol) {
    const char* found = std::strchr(kBase64VariantAlphabet, symbol);
    return symbol && found ? static_cast<int>(found - kBase64VariantAlphabet) : 0;
}

// A missing key reads as empty text, and a value is cut to chars - 1 characters. ReleaseBuffer
// must follow the call: it sets the string's length from the terminator.
CString ReadKey(LPCWSTR file, LPCWSTR key, DWORD chars = 128) {
    CString value;
    GetPrivateProfileString(kSection, key, L"", value.GetBuffer(static_cast<int>(chars)), chars, file);
    value.ReleaseBuffer();
    return value;
}

LPCWSTR Flag(BOOL on) { return on ? L"1" : L"0"; }

}  // namespace

// Returns 0, or -1 for bad arguments or a buffer without room for the symbols and the terminator;
// in that case nothing is written. Four bytes make (4 + 2) / 3 * 4 = 8 symbols, so the buffer
// needs 9.
int Base64VariantEncode(const char* input, int length, char* output, size_t capacity) {
    if (!input || !output || length < 0) return -1;
    const size_t symbols = (static_cast<size_t>(length) + 2) / 3 * 4;
    if (symbols + 1 > capacity) return -1;
    // Read as unsigned: a byte above 0x7F would otherwise be negative and index outside the
    // alphabet.
    const auto* bytes = reinterpret_cast<const unsigned char*>(input);
    char* out = output;
    for (int i = 0; i < length; i += 3) {
        const int left = length - i;
        // Bytes missing from the last group count as zero, and '=' stands for the symbols they
        // would have filled.
        const unsigned b0 = bytes[i], b1 = left > 1 ? bytes[i + 1] : 0, b2 = left > 2 ? bytes[i + 2] : 0;
        *out++ = kBase64VariantAlphabet[b0 >> 2];
        *out++ = kBase64VariantAlphabet[(b0 & 0x3) << 4 | b1 >> 4];
        *out++ = left > 1 ? kBase64VariantAlphabet[(b1 & 0xF) << 2 | b2 >> 6] : '=';
        *out++ = left > 2 ? kBase64VariantAlphabet[b2 & 0x3F] : '=';
    }
    *out = 0;
    return 0;
}

// The output always ends in a zero, which counts towards capacity. Only whole groups of four are
// accepted, and the first '=' ends the text, whatever follows it.
int Base64VariantDecode(const char* input, int count, char* output, size_t capacity) {
    if (!input || !output || count < 0 || count % 4 != 0) return -1;
    // Decode into a scratch copy first: what does not fit writes nothing.
    std::string bytes;
    for (int group = 0; group < count; group += 4) {
        int values[4] = {};
        int symbols = 0;
        bool ended = false;
        for (; symbols < 4; ++symbols) {
            if (input[group + symbols] == '=') {
                ended = true;
                break;
            }
            values[symbols] = SymbolValue(input[group + symbols]);
        }
        // A padded group yields one byte more than was encoded. The letter A (65) is stored as
        // symbol values 16 and 16 and two '='; the first byte is 16 << 2 | 16 >> 4 = 65 and the
        // second is 0, which then serves as the terminator.
        if (symbols >= 1) bytes += static_cast<char>(values[0] << 2 | values[1] >> 4);
        if (symbols >= 2) bytes += static_cast<char>((values[1] & 0xF) << 4 | values[2] >> 2);
        if (symbols >= 3) bytes += static_cast<char>((values[2] & 0x3) << 6 | values[3]);
        if (ended) break;
    }
    // A full last group has no such spare zero, so the terminator is added here. Empty input
    // becomes a single zero.
    if (bytes.empty() || bytes.back() != 0) bytes += '\0';
    if (bytes.size() > capacity) return -1;
    std::memcpy(output, bytes.data(), bytes.size());
    return 0;
}

CString EncodeStoredPassword(const CString& password) {
    char bytes[kStoredPasswordBytes + 1] = {};
    char symbols[kStoredPasswordSymbols + 1] = {};
    // Text that cannot be converted or does not fit gives an empty string, the same result as an
    // empty password.
    if (!WideToAnsi(bytes, sizeof bytes, password) ||
        Base64VariantEncode(bytes, static_cast<int>(std::strlen(bytes)), symbols, sizeof symbols) != 0)
        return CString();
    return CString(symbols);
}

CString DecodeStoredPassword(const CString& stored) {
    // Checked before the conversion, so the symbol buffer below can be sized for the longest text
    // the encoder makes.
    if (stored.GetLength() > kStoredPasswordSymbols) return CString();
    char symbols[kStoredPasswordSymbols + 1] = {};
    if (!WideToAnsi(symbols, sizeof symbols, stored)) return CString();
    char bytes[kStoredPasswordBytes + 2] = {};
    if (Base64VariantDecode(symbols, static_cast<int>(std::strlen(symbols)), bytes, sizeof bytes) != 0)
        return CString();
    wchar_t text[kStoredPasswordBytes + 1] = {};
    // The buffer has room for one byte more than a password may have, so the length is tested
    // again here.
    if (std::strlen(bytes) > kStoredPasswordBytes || !AnsiToWide(text, kStoredPasswordBytes + 1, bytes))
        return CString();
    // Only what the encoder writes counts: stray symbols, padding or bytes after a zero that
    // the decoder passes over make it someone else's text.
    return EncodeStoredPassword(text) == stored ? CString(text) : CString();
}

CString ProgramConfigIni() { return GetAppPath() + L"Data\\config.ini"; }

// Missing keys read as empty, which leaves both flags off. The password is read only if it was to
// be remembered and the mode is not kLoginVerifyUser.
RememberedLogin LoadRememberMe(LPCWSTR iniFile, int mode) {
    RememberedLogin login;
    login.user = ReadKey(iniFile, L"user");
    login.autoLogin = ReadKey(iniFile, L"auto login") == L"1";
    login.rememberMe = ReadKey(iniFile, L"remember me") == L"1";
    if (login.rememberMe && mode != kLoginVerifyUser)
        login.password = DecodeStoredPassword(ReadKey(iniFile, L"password", kStoredValueChars));
    const CString marker = L"\x1";  // no text a key holds
    wchar_t autoLogout[8] = {};
    GetPrivateProfileString(kSection, L"auto logout", marker, autoLogout, 8, iniFile);
    // If the marker came back, the key is missing and autoLogout keeps the default that
    // RememberedLogin gives it.
    if (marker != autoLogout) login.autoLogout = CString(autoLogout) == L"1";
    return login;
}

// The results are joined with &=, which does not stop at a failure: each key is still tried, and
// one failed write makes the whole result FALSE.
BOOL SaveRememberMe(LPCWSTR iniFile, const RememberedLogin& login) {
    BOOL written = WritePrivateProfileString(kSection, L"count", L"0", iniFile);
    written &= WritePrivateProfileString(kSection, L"user", login.user, iniFile);
    written &= WritePrivateProfileString(kSection, L"auto login", Flag(login.autoLogin), iniFile);
    written &= WritePrivateProfileString(kSection, L"remember me", Flag(login.rememberMe), iniFile);
    // A null value removes the key from the file, so a password stored earlier goes away when the
    // user no longer wants it remembered. The temporary string from the encoder lives until the
    // call has returned.
    written &= WritePrivateProfileString(
        kSection, L"password", login.rememberMe ? EncodeStoredPassword(login.password).GetString() : nullptr,
        iniFile);
    written &= WritePrivateProfileString(kSection, L"auto logout", Flag(login.autoLogout), iniFile);
    return written ? TRUE : FALSE;
}

// Names and passwords are compared with case. kLoginVerifyUser looks only at the session and never
// reads the table.
LoginCheck CheckLogin(int mode, ZUSqlite3Record& users, const UserSession& session, const CString& name,
                      const CString& password) {
    if (mode == kLoginVerifyUser) {
        if (name != session.User()) return {kTextWrongUserName, 0};
        if (password != session.Password()) return {kTextWrongPassword, 0};
        return {0, session.Rights()};
    }
    // The first row with the name decides: a wrong password there ends the search, even if a later
    // row has the same name.
    for (users.MoveFirst(); !users.IsEnd(); users.MoveNext()) {
        if (name != CString(users.GetField("fdUserName"))) continue;
        if (password != CString(users.GetField("fdPin"))) return {kTextWrongPassword, 0};
        return {0, ParseStoredRights(users.GetField("fdAuth"))};
    }
    return {kTextUnknownUser, 0};
}

// Both must match exactly, and the answer does not tell which of them was wrong.
BOOL CheckUnlock(const CString& expectedUser, const CString& expectedPassword, const CString& user,
                 const CString& password) {
    return user == expectedUser && password == expectedPassword ? TRUE : FALSE;
}
