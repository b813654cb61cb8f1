/*
 * Answers whether an operator holds a right, and adds, changes and deletes accounts, with each
 * rights mask kept as text in the fdAuth field of the user's row. HasRight reads that row afresh
 * on each call, while the account functions test the session that LogIn fills. They return an
 * AccountResult, which AccountResultText maps to a message for three of the refusals and to 0 for
 * other results.
 */
#include "core/user_rights.h"

#include <charconv>
#include <cstring>

#include "core/app_message.h"
#include "core/sqlite_helper.h"

namespace {

// The stored mask of an account; false when the query fails or there is no such account.
bool StoredRights(LPCWSTR name, UserRights& rights) {
    ZUSqlite3Record record;
    if (!CSQLiteHelper::GetUsers(record, name) || record.IsEnd()) return false;
    rights = ParseStoredRights(record.GetField("fdAuth"));
    return true;
}

CString Trimmed(CString name) {
    name.Trim();
    return name;
}

}  // namespace

// The whole text has to be one number: "12" gives 12, while "12x", " 12", an empty text, null and
// a value too large for UserRights give 0, which is no rights.
UserRights ParseStoredRights(const char* stored) {
    if (!stored) return 0;
    const char* end = stored + std::strlen(stored);
    UserRights rights = 0;
    const auto [parsed, error] = std::from_chars(stored, end, rights);
    return error == std::errc() && parsed == end ? rights : 0;
}

void UserSession::LogIn(const CString& user, const CString& password, UserRights rights) {
    user_ = user;
    password_ = password;
    rights_ = rights;
}

// A failed read shows its message even when showMessage is FALSE; that flag only silences the
// refusal.
BOOL UserSession::HasRight(UserRights mask, BOOL showMessage) const {
    ZUSqlite3Record record;
    if (!CSQLiteHelper::GetUsers(record, user_)) {
        ShowAppMessage(kTextDatabaseReadFailed);
        return FALSE;
    }
    // An operator without a row has no rights.
    const UserRights stored = record.IsEnd() ? 0 : ParseStoredRights(record.GetField("fdAuth"));
    if (RightsAllow(stored, mask)) return TRUE;
    if (showMessage) ShowAppMessage(kTextNoAccess);
    return FALSE;
}

UINT AccountResultText(AccountResult result) {
    switch (result) {
        case AccountResult::kNotAdministrator: return kTextNotAdministrator;
        case AccountResult::kEmptyName: return kTextEmptyName;
        case AccountResult::kProtectedAccount: return kTextCannotDeleteAdministrator;
        default: return 0;
    }
}

AccountResult AddAccount(const UserSession& session, const CString& name, const CString& password,
                         UserRights checkedRights) {
    if (!session.IsSuperAdministrator()) return AccountResult::kNotAdministrator;
    const CString user = Trimmed(name);
    if (user.IsEmpty()) return AccountResult::kEmptyName;
    return CSQLiteHelper::AddUser(user, password, checkedRights | kRightsAlwaysGranted)
               ? AccountResult::kDone
               : AccountResult::kStoreFailed;
}

AccountResult ModifyAccount(UserSession& session, const CString& oldName, const CString& newName,
                            const CString& password, UserRights checkedRights) {
    CString user = Trimmed(newName);
    if (user.IsEmpty()) return AccountResult::kEmptyName;
    UserRights stored = 0;
    if (!StoredRights(oldName, stored)) return AccountResult::kStoreFailed;
    UserRights rights = checkedRights | kRightsAlwaysGranted;
    if (!session.IsSuperAdministrator()) {
        // Other operators may edit only their own account and cannot rename it; the checked rights
        // are dropped for the stored ones, so nobody raises their own mask here.
        if (oldName != session.User() || user != oldName) return AccountResult::kNotPermitted;
        rights = stored;
    }
    // Whatever was checked, a super administrator's row keeps its full mask.
    if (stored == kSuperAdministrator) rights = kSuperAdministrator;
    if (!CSQLiteHelper::UpdateUser(user, password, rights, oldName)) return AccountResult::kStoreFailed;
    // After a rename the session must carry the new name, or HasRight would look up a row that is
    // gone.
    if (oldName == session.User()) session.LogIn(user, password, rights);
    return AccountResult::kDone;
}

AccountResult DeleteAccount(const UserSession& session, const CString& name) {
    if (!session.IsSuperAdministrator()) return AccountResult::kNotPermitted;
    UserRights stored = 0;
    if (!StoredRights(name, stored)) return AccountResult::kStoreFailed;
    // The mask is read before the delete, so a super administrator's row is refused while it still
    // exists.
    if (stored == kSuperAdministrator) return AccountResult::kProtectedAccount;
    return CSQLiteHelper::DeleteUser(name) ? AccountResult::kDone : AccountResult::kStoreFailed;
}
