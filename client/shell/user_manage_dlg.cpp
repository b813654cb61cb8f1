/*
 * Shows the stored accounts in a list and passes the operator's edits to the core's account
 * operations. Opening the dialog fills the rights tree and then the list, where each row's item
 * data points at its entry in accounts_. Selecting a row loads that entry into the edits and the
 * tree and enables what the session allows. Add, Modify and Delete read the controls back, call
 * the core and touch the list only after it reports success. Modify and Delete work on selected_,
 * so they do nothing until a row has been selected.
 */
#include "user_manage_dlg.h"

#include "common/language.h"
#include "common/skin.h"
#include "core/sqlite_helper.h"
#include "gdiplus.h"
#include "ostrel_resource.h"
#include "skin_images.h"

namespace {

constexpr int kPictureSize = 32;
// Limits what can be typed into both edits. EM_LIMITTEXT does not cut text set by the program, so
// a longer stored name still shows whole.
constexpr int kMaxAccountChars = 31;

// The skin's user picture as a 32 x 32 icon; 0 when the skin has none.
HICON UserPicture() {
    const CString path = GetSkinImagePath(kSkinUserPicture);
    if (path.IsEmpty()) return 0;
    HICON icon = 0;
    if (Gdiplus::Image* image = Gdiplus::Image::FromFile(path)) {
        if (Gdiplus::Image* thumbnail = image->GetThumbnailImage(kPictureSize, kPictureSize)) {
            static_cast<Gdiplus::Bitmap*>(thumbnail)->GetHICON(&icon);
            // GetHICON makes an icon of its own, so both images can go before the return. The
            // caller owns the icon and must destroy it.
            delete thumbnail;
        }
        delete image;
    }
    return icon;
}

}  // namespace

CUserManage::CUserManage(UserSession& session, CWnd* pParent)
    : CDialog(IDD_USER_MANAGE, pParent), session_(session) {}

BEGIN_MESSAGE_MAP(CUserManage, CDialog)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_USER_LIST, &CUserManage::OnUserChanged)
ON_NOTIFY(NM_CLICK, IDC_USER_RIGHTS, &CUserManage::OnRightsClick)
ON_BN_CLICKED(IDC_USER_ADD, &CUserManage::OnAdd)
ON_BN_CLICKED(IDC_USER_MODIFY, &CUserManage::OnModify)
ON_BN_CLICKED(IDC_USER_DELETE, &CUserManage::OnDelete)
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CUserManage::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_USER_LIST, users_);
    DDX_Control(pDX, IDC_USER_RIGHTS, rights_);
}

BOOL CUserManage::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches users_ and rights_; the two fills below
    // need them attached.
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_USER_MANAGE);
    for (const int id : {IDC_USER_NAME, IDC_USER_PASSWORD})
        SendDlgItemMessage(id, EM_LIMITTEXT, kMaxAccountChars);
    // The tree comes first so that its items exist before a row can be selected, as SelectAccount
    // ticks them.
    FillRightsTree();
    FillUsers();
    return TRUE;
}

void CUserManage::FillRightsTree() {
    for (const RightsTreeItem& item : kRightsTree) {
        const HTREEITEM added = rights_.InsertItem(LoadLangString(item.textId));
        // The item data holds the right's bits; SelectAccount and CheckedRights translate between
        // ticks and mask through it alone.
        rights_.SetItemData(added, static_cast<DWORD_PTR>(item.right));
    }
}

void CUserManage::FillUsers() {
    pictures_.Create(kPictureSize, kPictureSize, ILC_COLOR32, 1, 1);
    if (const HICON picture = UserPicture()) {
        // The image list keeps its own copy, so the icon is destroyed straight after.
        pictures_.Add(picture);
        ::DestroyIcon(picture);
    }
    users_.SetImageList(&pictures_, LVSIL_SMALL);
    users_.SetExtendedStyle(users_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    users_.InsertColumn(0, LoadLangString(IDS_COLUMN_USER), LVCFMT_LEFT, 75);
    users_.InsertColumn(1, LoadLangString(IDS_COLUMN_RIGHTS), LVCFMT_LEFT, 140);
    ZUSqlite3Record record;
    // A failed query leaves an empty list with its columns; the dialog still opens.
    if (!CSQLiteHelper::GetUsers(record, nullptr)) return;
    // Each row goes in at the top: the list shows the accounts in reverse order.
    for (record.MoveFirst(); !record.IsEnd(); record.MoveNext())
        InsertAccount(0, {CString(record.GetField("fdUserName")), CString(record.GetField("fdPin")),
                          ParseStoredRights(record.GetField("fdAuth"))});
}

int CUserManage::InsertAccount(int row, const Account& account) {
    // A std::list keeps its elements in place when others come or go, so the address stored in the
    // row stays valid. A vector would break it on growth.
    Account& kept = accounts_.emplace_back(account);
    const int inserted = users_.InsertItem(row, kept.name, 0);
    users_.SetItemText(
        inserted, 1,
        LoadLangString(kept.rights == kSuperAdministrator ? IDS_SUPER_ADMINISTRATOR : IDS_NORMAL_USER));
    users_.SetItemData(inserted, reinterpret_cast<DWORD_PTR>(&kept));
    return inserted;
}

CUserManage::Account* CUserManage::AccountOf(int row) const {
    // selected_ is -1 before the first selection and after a deletion; both then give null here.
    return row < 0 ? nullptr : reinterpret_cast<Account*>(users_.GetItemData(row));
}

void CUserManage::OnUserChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // Only the change from unselected to selected counts. Losing the selection is ignored, so
    // selected_ and the edits keep the last account.
    if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
        !(change->uOldState & LVIS_SELECTED))
        SelectAccount(change->iItem);
    *pResult = 0;
}

void CUserManage::SelectAccount(int row) {
    const Account* account = AccountOf(row);
    if (!account) return;
    selected_ = row;
    SetDlgItemText(IDC_USER_NAME, account->name);
    SetDlgItemText(IDC_USER_PASSWORD, account->password);
    // An item is ticked when the account's mask shares a bit with the item's data.
    for (HTREEITEM item = rights_.GetRootItem(); item; item = rights_.GetNextSiblingItem(item))
        rights_.SetCheck(item, (account->rights & static_cast<UserRights>(rights_.GetItemData(item))) != 0);

    const bool administrator = session_.IsSuperAdministrator();
    // Ownership is decided by name, so it relies on the session's name following a rename.
    const bool own = account->name == session_.User();
    // The super administrator's own mask is not up for editing, not even by that operator.
    rights_.EnableWindow(administrator && account->rights != kSuperAdministrator);
    for (const int id : {IDC_USER_NAME, IDC_USER_ADD, IDC_USER_DELETE})
        GetDlgItem(id)->EnableWindow(administrator);
    GetDlgItem(IDC_USER_PASSWORD)->EnableWindow(administrator || own);
    GetDlgItem(IDC_USER_MODIFY)->EnableWindow(administrator || own);
}

// A click on an item, on its box too, selects it.
void CUserManage::OnRightsClick(NMHDR*, LRESULT* pResult) {
    // NM_CLICK brings no position, so the message's screen position is used. The casts to short
    // keep coordinates negative on a monitor left of or above the primary one.
    const DWORD position = ::GetMessagePos();
    CPoint point(static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
    rights_.ScreenToClient(&point);
    UINT flags = 0;
    // TVHT_ONITEM covers the icon, the label and the state image, so a click on the check box
    // counts too.
    if (const HTREEITEM item = rights_.HitTest(point, &flags); item && (flags & TVHT_ONITEM))
        rights_.SelectItem(item);
    *pResult = 0;
}

UserRights CUserManage::CheckedRights() const {
    // Starts from nothing: a right without an item in the tree is not in the result.
    UserRights rights = 0;
    for (HTREEITEM item = rights_.GetRootItem(); item; item = rights_.GetNextSiblingItem(item))
        if (rights_.GetCheck(item)) rights |= static_cast<UserRights>(rights_.GetItemData(item));
    return rights;
}

void CUserManage::Show(UINT stringId) {
    // An id of 0 means there is nothing to say, and no box appears.
    if (stringId) AfxMessageBox(LoadLangString(stringId), MB_OK);
}

void CUserManage::OnAdd() {
    CString name, password;
    GetDlgItemText(IDC_USER_NAME, name);
    GetDlgItemText(IDC_USER_PASSWORD, password);
    const UserRights rights = CheckedRights();
    const AccountResult result = AddAccount(session_, name, password, rights);
    if (result != AccountResult::kDone) {
        Show(AccountResultText(result));
        return;
    }
    // The row is built from the trimmed name and the always granted rights instead of being read
    // back from the store. Going in at the end, it leaves the other rows' indexes alone, so
    // selected_ still fits.
    InsertAccount(users_.GetItemCount(), {name.Trim(), password, rights | kRightsAlwaysGranted});
}

void CUserManage::OnModify() {
    Account* account = AccountOf(selected_);
    if (!account) return;
    CString name, password;
    GetDlgItemText(IDC_USER_NAME, name);
    GetDlgItemText(IDC_USER_PASSWORD, password);
    // account->name is still the old name here and tells the core which account to change; the
    // edit's text is the new one.
    const AccountResult result = ModifyAccount(session_, account->name, name, password, CheckedRights());
    if (result != AccountResult::kDone) {
        Show(AccountResultText(result));
        return;
    }
    // The store decided what the account keeps (its name and rights for a normal operator).
    ZUSqlite3Record stored;
    // The lookup needs the trimmed name. If no row is found, the entry keeps its old values.
    const CString newName = name.Trim();
    if (CSQLiteHelper::GetUsers(stored, newName) && !stored.IsEnd()) {
        account->name = CString(stored.GetField("fdUserName"));
        account->password = CString(stored.GetField("fdPin"));
        account->rights = ParseStoredRights(stored.GetField("fdAuth"));
    }
    users_.SetItemText(selected_, 0, account->name);
}

void CUserManage::OnDelete() {
    Account* account = AccountOf(selected_);
    if (!account) return;
    // Answered here, before the core is asked, so the administrator's row stays whoever is logged
    // in.
    if (account->rights == kSuperAdministrator) {
        Show(IDS_CANNOT_DELETE_ADMINISTRATOR);
        return;
    }
    const AccountResult result = DeleteAccount(session_, account->name);
    if (result != AccountResult::kDone) {
        Show(AccountResultText(result));
        return;
    }
    // The row goes before its entry, so no row is left pointing at a freed account.
    users_.DeleteItem(selected_);
    // Compares addresses, not names, to remove exactly the entry the row pointed at.
    accounts_.remove_if([account](const Account& a) { return &a == account; });
    selected_ = -1;
    SetDlgItemText(IDC_USER_NAME, L"");
    SetDlgItemText(IDC_USER_PASSWORD, L"");
}

void CUserManage::OnDestroy() {
    // Rows go first, as their item data points into accounts_. The handle is null if the list was
    // never attached.
    if (users_.m_hWnd) users_.DeleteAllItems();
    accounts_.clear();
    CDialog::OnDestroy();
}
