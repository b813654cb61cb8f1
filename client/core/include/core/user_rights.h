// Users and rights: the rights mask of an account, the logged-in operator's session with its
// rights check, and the account operations with the rules of the user dialog.
#pragma once

#include <cstdint>

#include "cstring.h"
#include "wintypes.h"

// The rights mask stored in tbUser.fdAuth; -1 is the super administrator, whom every check
// lets pass.
using UserRights = int32_t;

enum UserRight : UserRights {
    kRightSchedules = 0x1,
    kRightLinkage = 0x2,
    kRightLocalSettings = 0x4,
    kRightDeviceConfig = 0x8,
    kRightUserManagement = 0x10,
    kRightLogManagement = 0x20,
    kRightClearAlarms = 0x40,
    kRightClearLog = 0x80,
    kRightExit = 0x100,
    kRightRecording = 0x200,
    kRightLiveVideo = 0x400,
    kRightSnapshot = 0x800,
    kRightAudio = 0x1000,
    kRightLayout = 0x2000,
    kRightWindowSize = 0x4000,
};

constexpr UserRights kSuperAdministrator = -1;
// Granted to every account the user dialog writes: live video, sound and talk, layouts.
constexpr UserRights kRightsAlwaysGranted = kRightLiveVideo | kRightAudio | kRightLayout;

// A stored mask lets an asked mask pass when it is the super administrator's or shares a bit.
constexpr bool RightsAllow(UserRights stored, UserRights asked) {
    return stored == kSuperAdministrator || (stored & asked) != 0;
}

// A stored fdAuth as a mask: a decimal number that fits; anything else (an empty or edited
// field, text) grants nothing.
UserRights ParseStoredRights(const char* stored);

// The rights tree of the user dialog, in its order: the right and its text (string id).
struct RightsTreeItem {
    UserRights right;
    UINT textId;
};
inline constexpr RightsTreeItem kRightsTree[] = {
    {kRightSchedules, 217},    {kRightLinkage, 218},        {kRightLocalSettings, 219},
    {kRightDeviceConfig, 228}, {kRightUserManagement, 221}, {kRightLogManagement, 222},
    {kRightClearAlarms, 223},  {kRightClearLog, 224},       {kRightRecording, 307},
    {kRightSnapshot, 309},     {kRightWindowSize, 312},     {kRightExit, 225},
};

// Texts of the rights check and of the account operations (string ids).
constexpr UINT kTextNoAccess = 191;
constexpr UINT kTextDatabaseReadFailed = 193;
constexpr UINT kTextSuperAdministrator = 212;
constexpr UINT kTextNormalUser = 213;
constexpr UINT kTextNotAdministrator = 214;
constexpr UINT kTextEmptyName = 145;
constexpr UINT kTextCannotDeleteAdministrator = 216;

// The logged-in operator: name, password and the rights mask the login found.
class UserSession {
public:
    void LogIn(const CString& user, const CString& password, UserRights rights);

    const CString& User() const { return user_; }
    const CString& Password() const { return password_; }
    UserRights Rights() const { return rights_; }
    bool IsSuperAdministrator() const { return rights_ == kSuperAdministrator; }

    // The rights check of every gated command: reads the operator's mask from the store anew.
    // A failed query shows string 193 whatever `showMessage` says; a refusal shows string 191
    // when `showMessage` is set.
    BOOL HasRight(UserRights mask, BOOL showMessage) const;

private:
    CString user_;
    CString password_;
    UserRights rights_ = 0;
};

// The account operations of the user dialog, with its rules enforced here as well: only the
// super administrator adds, deletes and renames accounts or changes rights; any other operator
// may change only their own password. `checkedRights` are the rights ticked in the dialog;
// kRightsAlwaysGranted is added to them. Names are trimmed of blanks.
enum class AccountResult {
    kDone,
    kStoreFailed,       // the statement failed (a name that exists, a row that is gone)
    kNotAdministrator,  // string 214
    kEmptyName,         // string 145
    kProtectedAccount,  // string 216: the super administrator's account cannot be deleted
    kNotPermitted,      // an operation the dialog does not offer this operator
};
// The string id to show for a result, 0 for none.
UINT AccountResultText(AccountResult result);

AccountResult AddAccount(const UserSession& session, const CString& name, const CString& password,
                         UserRights checkedRights);
// Changes the account `oldName`. The super administrator's account keeps its mask -1. When the
// account is the logged-in operator's, the session takes the new name, password and rights,
// so the operator's rights checks go on finding their account.
AccountResult ModifyAccount(UserSession& session, const CString& oldName, const CString& newName,
                            const CString& password, UserRights checkedRights);
AccountResult DeleteAccount(const UserSession& session, const CString& name);
