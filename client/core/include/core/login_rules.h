// The rules behind the login and lock windows: who may log in, the remembered login of
// [REMEMBERME] in Data\config.ini with its password in the program's own base-64 variant, and
// the unlock check. The windows only show and forward.
#pragma once

#include <cstddef>

#include "core/user_rights.h"
#include "cstring.h"
#include "wintypes.h"
#include "zu_sqlite3.h"

// Modes of the login dialog.
enum LoginMode : int {
    kLoginVerifyUser = 0,  // the logged-in operator confirms who they are (leaving the program)
    kLoginStartUp = 1,
    kLoginAgain = 2,  // a new login from the main window
};

// Errors of the login (string ids); kTextDatabaseReadFailed when tbUser cannot be read.
constexpr UINT kTextWrongPassword = 233;
constexpr UINT kTextUnknownUser = 234;
constexpr UINT kTextWrongUserName = 245;
// The lock's refusal.
constexpr UINT kTextWrongUserOrPassword = 264;

// The password alphabet: the symbols of the values 0 to 63, in order.
constexpr char kBase64VariantAlphabet[] = "MkQrAfXyDb4KoTwBeWtFz8ZaHmPhCqRd1JvYjEsNcUx6GnLpSiIgVu0Ol+93725/";

// Base-64 framing (three bytes give four symbols, "=" padding) of `length` bytes in the
// variant's alphabet, followed by a terminating zero. 0; -1, nothing written, when the symbols
// and the zero need more than `capacity` bytes.
int Base64VariantEncode(const char* input, int length, char* output, size_t capacity);
// The bytes of `count` symbols: each group of four gives its bytes (a symbol outside the
// alphabet counts as 0; "=" ends the group and the input), so a padded group yields its bytes
// and a zero; the output ends with a zero. 0; -1, nothing written, when the count is not a
// multiple of 4 or the bytes and their zero need more than `capacity`.
int Base64VariantDecode(const char* input, int count, char* output, size_t capacity);

// A password as stored in [REMEMBERME] "password", and back. Decoding gives the empty text for
// anything that is not exactly what the encoder writes for a password of at most
// kStoredPasswordBytes bytes of well-formed text.
constexpr int kStoredPasswordBytes = 127;
CString EncodeStoredPassword(const CString& password);
CString DecodeStoredPassword(const CString& stored);

// [REMEMBERME] of Data\config.ini: the last accepted login.
struct RememberedLogin {
    CString user;
    CString password;  // read only when remember me is set and the mode is not kLoginVerifyUser
    BOOL rememberMe = FALSE;
    BOOL autoLogin = FALSE;
    BOOL autoLogout = TRUE;  // without the key it keeps its default, on
};
// The program's Data\config.ini.
CString ProgramConfigIni();
RememberedLogin LoadRememberMe(LPCWSTR iniFile, int mode);
// Writes every key of an accepted login; the password only while remember me is set, and the
// key goes when it is not, so a password the operator chose not to keep is not left on disk.
BOOL SaveRememberMe(LPCWSTR iniFile, const RememberedLogin& login);

// The check of the login step. `users` is tbUser as the dialog read it when it opened; the
// verifying mode compares with the logged-in operator instead. Names and passwords compare
// exactly, case included.
struct LoginCheck {
    UINT error = 0;  // the string to show; 0 when the login is accepted
    // The account's stored mask (kSuperAdministrator for the super administrator); in the
    // verifying mode the session's.
    UserRights rights = 0;
};
LoginCheck CheckLogin(int mode, ZUSqlite3Record& users, const UserSession& session, const CString& name,
                      const CString& password);
// The rights value the login dialog hands back: 0 for the super administrator, else the mask.
constexpr UserRights LoginRightsValue(UserRights stored) {
    return stored == kSuperAdministrator ? 0 : stored;
}

// The lock opens only for the logged-in operator's exact name and password.
BOOL CheckUnlock(const CString& expectedUser, const CString& expectedPassword, const CString& user,
                 const CString& password);
