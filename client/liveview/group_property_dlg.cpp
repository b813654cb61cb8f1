/*
 * Edits one group's settings on copies taken by the constructor, so cancelling leaves the record
 * as it was. OnInitDialog selects the current layout and OnOK reads the chosen one back, because
 * the exchange attaches the layout box but transfers no value for it. The owner calls ApplyTo
 * after IDOK to write the copies into the record.
 */
#include "group_property_dlg.h"

#include <algorithm>

#include "common/language.h"
#include "ostrel_resource.h"

namespace liveview {

namespace {

constexpr int kNameLimit = 30;
constexpr const wchar_t* kLayouts[] = {L"1", L"4", L"6", L"8", L"9", L"16", L"25", L"36"};

}  // namespace

BEGIN_MESSAGE_MAP(CGroupProperty, CDialog)
ON_BN_CLICKED(IDC_GROUP_TOUR_GROUPS, &ThisClass::OnTourGroups)
ON_BN_CLICKED(IDC_GROUP_TOUR_MEMBERS, &ThisClass::OnTourMembers)
END_MESSAGE_MAP()

CGroupProperty::CGroupProperty(const GroupInfo& group, CWnd* pParent)
    : CDialog(IDD_GROUP_PROPERTY, pParent),
      m_nDelay(static_cast<UINT>(std::max(group.PatrolDelay, 0))),
      m_strName(group.GroupName),
      m_bTourGroups(group.Is_Patrol ? 1 : 0),
      m_nLayout(group.Layout),
      m_bTourMembers(group.Field6 ? 1 : 0),
      hasMembers_(!group.members.empty()) {}

void CGroupProperty::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GROUP_LAYOUT, layouts_);
    DDX_Text(pDX, IDC_GROUP_DWELL, m_nDelay);
    // MFC ties a check to the exchange just before it, so each DDV line must directly follow its
    // DDX line. On OK a dwell time outside 5 to 1000 keeps the dialog open.
    DDV_MinMaxUInt(pDX, m_nDelay, 5, 1000);
    DDX_Text(pDX, IDC_GROUP_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, kNameLimit);
    DDX_Check(pDX, IDC_GROUP_TOUR_GROUPS, m_bTourGroups);
    DDX_Check(pDX, IDC_GROUP_TOUR_MEMBERS, m_bTourMembers);
}

BOOL CGroupProperty::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_GROUP_PROPERTY);
    GetDlgItem(IDC_GROUP_TOUR_GROUPS)->EnableWindow(hasMembers_);
    // At the cursor, but inside the screen (50 pixels kept free at the bottom).
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    const int x = std::min<int>(cursor.x, ::GetSystemMetrics(SM_CXSCREEN) - client.Width());
    const int y = std::min<int>(cursor.y, ::GetSystemMetrics(SM_CYSCREEN) - client.Height() - 50);
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    for (const wchar_t* layout : kLayouts) layouts_.AddString(layout);
    CString number;
    number.Format(L"%d", m_nLayout);
    for (int index = 0; index < layouts_.GetCount(); ++index) {
        CString entry;
        layouts_.GetLBText(index, entry);
        // Compares only the leading digits, so the order counts: for layout 1 the entry "1" is met
        // before "16". With no match nothing is selected, and OnOK then keeps m_nLayout.
        if (entry.Left(number.GetLength()) == number) {
            layouts_.SetCurSel(index);
            break;
        }
    }
    return TRUE;
}

void CGroupProperty::OnOK() {
    const int selected = layouts_.GetCurSel();
    if (selected != CB_ERR) {
        CString entry;
        layouts_.GetLBText(selected, entry);
        m_nLayout = static_cast<int>(wcstol(entry.GetString(), nullptr, 10));
    }
    CDialog::OnOK();
}

void CGroupProperty::Exclude(int clicked, int other) {
    // CheckDlgButton sends no click notification, so clearing the other box does not run its
    // handler.
    if (IsDlgButtonChecked(clicked) && IsDlgButtonChecked(other)) CheckDlgButton(other, BST_UNCHECKED);
}

void CGroupProperty::OnTourGroups() { Exclude(IDC_GROUP_TOUR_GROUPS, IDC_GROUP_TOUR_MEMBERS); }

void CGroupProperty::OnTourMembers() { Exclude(IDC_GROUP_TOUR_MEMBERS, IDC_GROUP_TOUR_GROUPS); }

void CGroupProperty::ApplyTo(GroupInfo& group) const {
    group.Is_Patrol = m_bTourGroups;
    CString name = m_strName;
    name.Trim();
    name = name.Left(kNameLimit);
    // wcsncpy adds no terminator when the name fills the space, so the last element is set by
    // hand.
    wcsncpy(group.GroupName, name.GetString(), std::size(group.GroupName) - 1);
    group.GroupName[std::size(group.GroupName) - 1] = L'\0';
    group.PatrolDelay = static_cast<int>(m_nDelay);
    group.Layout = m_nLayout;
    group.Field6 = m_bTourMembers;
}

}  // namespace liveview
