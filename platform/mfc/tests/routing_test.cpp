// Reflection of notifications to the control's object, command routing through a dialog, its
// owner and the application, and CCmdUI for menus and dialog controls.
#include <gtest/gtest.h>

#include "commctrl.h"
#include "px_mfc_testing/framework_test.h"
#include "resources/resource.h"

namespace px::mfc::test {
namespace {

// ---- reflection -------------------------------------------------------------------------------

constexpr HBRUSH kChildBrush = 0x1111;
// The two brushes are plain marker values that differ, so the message result alone tells whose
// colour handler had the last word.
constexpr HBRUSH kParentBrush = 0x2222;

// A control whose map takes the notifications its parent gets about it; `answer` decides
// whether its colour handler gives a brush.
class CReflectingWnd : public CWnd {
public:
    // When false, CtlColor still records its call but returns 0, which hands the question on to
    // the parent.
    bool giveBrush = true;

    afx_msg HBRUSH CtlColor(CDC*, UINT kind) {
        Calls().Add("child CtlColor", kind);
        return giveBrush ? kChildBrush : 0;
    }
    afx_msg void OnClickedReflect() { Calls().Add("child Clicked"); }
    // The 31 written here becomes the answer to WM_NOTIFY. The parent's handlers write 41 and 43,
    // so a result identifies its handler.
    afx_msg void OnClickReflect(NMHDR* header, LRESULT* result) {
        Calls().Add("child Click", header->idFrom);
        *result = 31;
    }
    afx_msg void DrawItem(LPDRAWITEMSTRUCT item) { Calls().Add("child DrawItem", item->itemID); }
    afx_msg void ParentNotify(UINT message, LPARAM) { Calls().Add("child ParentNotify", message); }

    DECLARE_MESSAGE_MAP()
};

// These entries match what the parent was told about this control, by notification code and
// without a control id. NM_RCLICK has no entry, so it is left to the parent.
BEGIN_MESSAGE_MAP(CReflectingWnd, CWnd)
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT(BN_CLICKED, &CReflectingWnd::OnClickedReflect)
ON_NOTIFY_REFLECT(NM_CLICK, &CReflectingWnd::OnClickReflect)
ON_WM_DRAWITEM_REFLECT()
ON_WM_PARENTNOTIFY_REFLECT()
END_MESSAGE_MAP()

class CReflectParentWnd : public CWnd {
protected:
    afx_msg HBRUSH OnCtlColor(CDC*, CWnd*, UINT kind) {
        Calls().Add("parent CtlColor", kind);
        return kParentBrush;
    }
    afx_msg void OnClicked() { Calls().Add("parent Clicked"); }
    afx_msg void OnClick(NMHDR*, LRESULT* result) {
        Calls().Add("parent Click");
        *result = 41;
    }
    afx_msg void OnRightClick(NMHDR*, LRESULT* result) {
        Calls().Add("parent RightClick");
        *result = 43;
    }
    // Records the item's type where the child's handler records its id, so an owner-drawn menu
    // item shows up as "parent DrawItem 1".
    afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT item) { Calls().Add("parent DrawItem", item->CtlType); }
    DECLARE_MESSAGE_MAP()
};

// Apart from WM_PARENTNOTIFY, this covers what the child's map covers, for control id 7, and adds
// NM_RCLICK. A message the child declines therefore has somewhere to land.
BEGIN_MESSAGE_MAP(CReflectParentWnd, CWnd)
ON_WM_CTLCOLOR()
ON_BN_CLICKED(7, &CReflectParentWnd::OnClicked)
ON_NOTIFY(NM_CLICK, 7, &CReflectParentWnd::OnClick)
ON_NOTIFY(NM_RCLICK, 7, &CReflectParentWnd::OnRightClick)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class ReflectionTest : public FrameworkTest {
protected:
    // Both children have id 7, but child_ has a CWnd object and plain_ is a bare window, so only
    // the window handle in a message separates them. The log is cleared last because creating the
    // windows may already have caused notifications.
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 200, 100, 0, 0));
        ASSERT_TRUE(child_.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 50, 20), &parent_, 7));
        plain_ = ::CreateWindowEx(0, AfxRegisterWndClass(0), L"", WS_CHILD, 0, 30, 50, 20, parent_.m_hWnd,
                                  static_cast<HMENU>(7), 0, nullptr);
        dc_ = ::GetDC(parent_.m_hWnd);
        Calls().Clear();
    }
    // The device context goes back while its window still exists. Destroying the parent takes both
    // child windows with it.
    void TearDown() override {
        ::ReleaseDC(parent_.m_hWnd, dc_);
        parent_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    // Messages go to the parent, as a control's own notifications do; turning them back to the
    // child is the framework's work.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        return parent_.SendMessage(message, wParam, lParam);
    }

    CReflectParentWnd parent_;
    CReflectingWnd child_;
    HWND plain_ = 0;
    HDC dc_ = 0;
};

TEST_F(ReflectionTest, TheControlAnswersFirst) {
    NMHDR click{child_.m_hWnd, 7, NM_CLICK};
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.hwndItem = child_.m_hWnd;
    item.itemID = 3;
    const auto self = static_cast<LPARAM>(child_.m_hWnd);
    // The logged numbers follow from the message: WM_CTLCOLOREDIT is 0x0133, one above
    // WM_CTLCOLORMSGBOX, which gives kind 1. A handled WM_COMMAND or WM_DRAWITEM answers 1, while
    // WM_NOTIFY answers what the handler stored.
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* calls;
        LRESULT result;
    } cases[] = {
        {WM_CTLCOLOREDIT, dc_, self, "child CtlColor 1", kChildBrush},
        {WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), self, "child Clicked", 1},
        {WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&click), "child Click 7", 31},
        {WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&item), "child DrawItem 3", TRUE},
        {WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 7), self, "child ParentNotify 1", 0},
    };
    for (const Case& c : cases) {
        Calls().Clear();
        EXPECT_EQ(Send(c.message, c.wParam, c.lParam), c.result) << c.calls;
        // Last() sees just the newest line, so the count is what catches a parent handler that ran
        // before the child's.
        ASSERT_EQ(Calls().Lines().size(), 1u) << c.calls << ": the parent's handler ran too";
        EXPECT_EQ(Calls().Last(), c.calls);
    }
}

TEST_F(ReflectionTest, WhatTheControlLeavesReachesTheParent) {
    child_.giveBrush = false;
    NMHDR rightClick{child_.m_hWnd, 7, NM_RCLICK};
    // The same id and code as the click the child answers in the test above; only the window
    // handle differs, and it leads to no object.
    NMHDR plainClick{plain_, 7, NM_CLICK};
    DRAWITEMSTRUCT menuItem;
    menuItem.CtlType = ODT_MENU;
    menuItem.hwndItem = child_.m_hWnd;  // a menu handle that happens to equal the control's
    const auto self = static_cast<LPARAM>(child_.m_hWnd);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // The whole sequence is compared because order counts for WM_CTLCOLORSTATIC: the child is
        // asked first and gives 0, then the parent's brush becomes the result. Its kind is 0x0138
        // - 0x0132 = 6.
        std::vector<std::string> calls;
        LRESULT result;
    } cases[] = {
        // The control's colour handler gave no brush.
        {WM_CTLCOLORSTATIC, dc_, self, {"child CtlColor 6", "parent CtlColor 6"}, kParentBrush},
        // The control has no entry for the code.
        {WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&rightClick), {"parent RightClick"}, 43},
        // A control without an object.
        {WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&plainClick), {"parent Click"}, 41},
        {WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), static_cast<LPARAM>(plain_), {"parent Clicked"}, 1},
        // Owner-drawn menu items are never a control's.
        {WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&menuItem), {"parent DrawItem 1"}, TRUE},
    };
    for (const Case& c : cases) {
        Calls().Clear();
        EXPECT_EQ(Send(c.message, c.wParam, c.lParam), c.result) << c.calls.back();
        EXPECT_EQ(Calls().Lines(), c.calls);
    }
}

// ---- command routing --------------------------------------------------------------------------

class CRoutingApp : public CWinApp {
protected:
    afx_msg void OnDialogCmd() { Calls().Add("app dialog"); }
    afx_msg void OnOwnerCmd() { Calls().Add("app owner"); }
    afx_msg void OnAppCmd() { Calls().Add("app app"); }
    afx_msg void OnButton() { Calls().Add("app button"); }
    afx_msg void OnUpdateUpdated(CCmdUI* ui) {
        Calls().Add("app update");
        ui->SetText(L"from app");
    }
    DECLARE_MESSAGE_MAP()
};

// Of the three routed commands the application maps all, the owner two and the dialog one. Each is
// therefore answered by the nearest object that maps it, and the first word of the log line names
// that object.
BEGIN_MESSAGE_MAP(CRoutingApp, CWinApp)
ON_COMMAND(ID_CMD_DIALOG, &CRoutingApp::OnDialogCmd)
ON_COMMAND(ID_CMD_OWNER, &CRoutingApp::OnOwnerCmd)
ON_COMMAND(ID_CMD_APP, &CRoutingApp::OnAppCmd)
ON_BN_CLICKED(IDC_BUTTON, &CRoutingApp::OnButton)
ON_UPDATE_COMMAND_UI(ID_CMD_UPDATED, &CRoutingApp::OnUpdateUpdated)
END_MESSAGE_MAP()

class COwnerWnd : public CWnd {
protected:
    afx_msg void OnDialogCmd() { Calls().Add("owner dialog"); }
    afx_msg void OnOwnerCmd() { Calls().Add("owner owner"); }
    afx_msg void OnButton() { Calls().Add("owner button"); }
    DECLARE_MESSAGE_MAP()
};

// There is no update handler here, so an update request that the dialog passes on crosses the
// owner without leaving a line in the log.
BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
ON_COMMAND(ID_CMD_DIALOG, &COwnerWnd::OnDialogCmd)
ON_COMMAND(ID_CMD_OWNER, &COwnerWnd::OnOwnerCmd)
ON_BN_CLICKED(IDC_BUTTON, &COwnerWnd::OnButton)
END_MESSAGE_MAP()

class CRoutingDlg : public CDialog {
public:
    CRoutingDlg() : CDialog(IDD_ROUTING) {}
    // Makes OnUpdateUpdated pass the request further along the route after it has run itself.
    bool continueRouting = false;
    // Makes OnUpdateUpdated disable the item, which greys it in a menu and also stops the command
    // when it is sent.
    bool disableUpdated = false;

protected:
    afx_msg void OnDialogCmd() { Calls().Add("dialog dialog"); }
    // Must not log: the framework asks this handler before it carries out ID_CMD_DIALOG, and the
    // routing test allows at most one line for each command.
    afx_msg void OnUpdateDialogCmd(CCmdUI* ui) { ui->SetCheck(1); }
    afx_msg void OnUpdateUpdated(CCmdUI* ui) {
        Calls().Add("dialog update");
        if (disableUpdated) ui->Enable(FALSE);
        if (continueRouting) ui->ContinueRouting();
    }
    afx_msg void OnUpdateCheck(CCmdUI* ui) { ui->SetCheck(1); }
    afx_msg void OnUpdateLabel(CCmdUI* ui) { ui->SetText(L"updated"); }
    afx_msg void OnUpdated() { Calls().Add("dialog updated"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRoutingDlg, CDialog)
ON_COMMAND(ID_CMD_DIALOG, &CRoutingDlg::OnDialogCmd)
ON_UPDATE_COMMAND_UI(ID_CMD_DIALOG, &CRoutingDlg::OnUpdateDialogCmd)
ON_COMMAND(ID_CMD_UPDATED, &CRoutingDlg::OnUpdated)
ON_UPDATE_COMMAND_UI(ID_CMD_UPDATED, &CRoutingDlg::OnUpdateUpdated)
ON_UPDATE_COMMAND_UI(IDC_CHECK, &CRoutingDlg::OnUpdateCheck)
ON_UPDATE_COMMAND_UI(IDC_LABEL, &CRoutingDlg::OnUpdateLabel)
END_MESSAGE_MAP()

class RoutingTest : public FrameworkTest {
protected:
    // Creating the dialog with owner_ as its parent is what puts owner_ next on the command route.
    // Clearing the log last drops whatever creation may have recorded.
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 300, 200, 0, 0));
        ASSERT_TRUE(dialog_.Create(IDD_ROUTING, &owner_));
        Calls().Clear();
    }
    // The dialog goes before its owner, whose destruction would otherwise take the dialog's window
    // along.
    void TearDown() override {
        dialog_.DestroyWindow();
        owner_.DestroyWindow();
        FrameworkTest::TearDown();
    }

    // Neither window is given this object here; the route reaches it as the running application.
    CRoutingApp app_;
    COwnerWnd owner_;
    CRoutingDlg dialog_;
};

TEST_F(RoutingTest, DialogThenOwnerThenApplication) {
    const struct {
        WPARAM wParam;
        LPARAM lParam;
        const char* handler;
    } cases[] = {
        {ID_CMD_DIALOG, 0, "dialog dialog"},
        {ID_CMD_OWNER, 0, "owner owner"},
        {ID_CMD_APP, 0, "app app"},
        {ID_CMD_NOWHERE, 0, ""},
        // A control's notification stays with the dialog, although owner and application map
        // its id.
        {MAKEWPARAM(IDC_BUTTON, BN_CLICKED), static_cast<LPARAM>(dialog_.GetDlgItem(IDC_BUTTON)->m_hWnd), ""},
    };
    for (const auto& c : cases) {
        Calls().Clear();
        dialog_.SendMessage(WM_COMMAND, c.wParam, c.lParam);
        // Last() gives an empty text for an empty log, which is how the two unhandled cases are
        // written. At most one line shows that the route ends at the first handler.
        EXPECT_EQ(Calls().Last(), c.handler) << c.handler;
        EXPECT_LE(Calls().Lines().size(), 1u);
    }
}

TEST_F(RoutingTest, UpdateHandlersRouteAndCanPassOn) {
    // Only the id is set, with neither a menu nor a control, so this checks the way the request
    // travels and not a visible effect.
    CCmdUI ui;
    ui.m_nID = ID_CMD_UPDATED;
    EXPECT_TRUE(ui.DoUpdate(&dialog_, FALSE));
    EXPECT_EQ(Calls().Lines(), std::vector<std::string>{"dialog update"});

    // With ContinueRouting the dialog's handler no longer ends the search. It goes on past owner_,
    // which has no matching entry, to the application.
    Calls().Clear();
    dialog_.continueRouting = true;
    EXPECT_TRUE(ui.DoUpdate(&dialog_, FALSE));
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"dialog update", "app update"}));
}

TEST_F(RoutingTest, ACommandItsUpdateHandlerDisablesIsDropped) {
    // The log now holds "dialog update" and then "dialog updated", so the last line is the one
    // that proves the command itself ran.
    dialog_.SendMessage(WM_COMMAND, ID_CMD_UPDATED, 0);
    EXPECT_EQ(Calls().Last(), "dialog updated");
    Calls().Clear();
    dialog_.disableUpdated = true;
    dialog_.SendMessage(WM_COMMAND, ID_CMD_UPDATED, 0);
    EXPECT_EQ(Calls().Lines(), std::vector<std::string>{"dialog update"}) << "asked, then dropped";
}

TEST_F(RoutingTest, MenuItemsByHandlersAndUpdateHandlers) {
    const HMENU popup = ::CreatePopupMenu();
    ::AppendMenu(popup, MF_STRING, ID_CMD_DIALOG, L"Dialog");        // command and update handler
    ::AppendMenu(popup, MF_STRING | MF_GRAYED, ID_CMD_APP, L"App");  // command handler, greyed
    ::AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(popup, MF_STRING, ID_CMD_NOWHERE, L"Nowhere");  // no handler
    ::AppendMenu(popup, MF_STRING, ID_CMD_UPDATED, L"Updated");  // update handler disables it
    ::AppendMenu(popup, MF_STRING, 0xF060, L"Close");            // a system command
    dialog_.disableUpdated = true;

    // With TRUE, an item without an update handler is enabled or greyed by whether the route has a
    // command handler for it. ID_CMD_APP starts greyed and becomes enabled; ID_CMD_NOWHERE starts
    // enabled and becomes greyed.
    px::mfc::UpdateMenuCommands(&dialog_, popup, TRUE);
    const auto state = [&](UINT id) { return ::GetMenuState(popup, id, MF_BYCOMMAND); };
    // Compared as a whole rather than masked, so a leftover greyed bit would fail here too.
    EXPECT_EQ(state(ID_CMD_DIALOG), MF_CHECKED) << "enabled by its handler, checked by its update";
    EXPECT_EQ(state(ID_CMD_APP) & MF_GRAYED, 0u) << "the application's handler counts";
    EXPECT_NE(state(ID_CMD_NOWHERE) & MF_GRAYED, 0u);
    EXPECT_NE(state(ID_CMD_UPDATED) & MF_GRAYED, 0u);
    // This id has no handler either, so a state of 0 means that the item was skipped, not that it
    // was judged to be enabled.
    EXPECT_EQ(state(0xF060), 0u) << "system commands are left alone";

    // Without automatic enabling only the update handlers act.
    ::EnableMenuItem(popup, ID_CMD_NOWHERE, MF_ENABLED);
    // ID_CMD_NOWHERE was enabled by hand just before, so a greyed state after this call could come
    // only from this pass.
    px::mfc::UpdateMenuCommands(&dialog_, popup, FALSE);
    EXPECT_EQ(state(ID_CMD_NOWHERE) & MF_GRAYED, 0u);
    ::DestroyMenu(popup);
}

// The update handler of the first item removes it.
class CRemovingWnd : public CWnd {
public:
    HMENU menu = 0;

protected:
    // Shrinks the menu while it is being walked: three items become two, and those behind the
    // first move up one position.
    afx_msg void OnUpdateFirst(CCmdUI*) {
        Calls().Add("first");
        ::DeleteMenu(menu, ID_CMD_DIALOG, MF_BYCOMMAND);
    }
    // Logs the distance from ID_CMD_DIALOG and the position. The expected 1 and 2 rely on
    // ID_CMD_OWNER and ID_CMD_APP directly following ID_CMD_DIALOG.
    afx_msg void OnUpdateOther(CCmdUI* ui) { Calls().Add("other", ui->m_nID - ID_CMD_DIALOG, ui->m_nIndex); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRemovingWnd, CWnd)
ON_UPDATE_COMMAND_UI(ID_CMD_DIALOG, &CRemovingWnd::OnUpdateFirst)
ON_UPDATE_COMMAND_UI(ID_CMD_OWNER, &CRemovingWnd::OnUpdateOther)
ON_UPDATE_COMMAND_UI(ID_CMD_APP, &CRemovingWnd::OnUpdateOther)
END_MESSAGE_MAP()

TEST_F(RoutingTest, AnItemRemovedByItsHandlerLeavesTheOthersVisitedOnce) {
    // No window is created for this object; routing needs only the object and its message map.
    CRemovingWnd target;
    target.menu = ::CreatePopupMenu();
    ::AppendMenu(target.menu, MF_STRING, ID_CMD_DIALOG, L"First");
    ::AppendMenu(target.menu, MF_STRING, ID_CMD_OWNER, L"Second");
    ::AppendMenu(target.menu, MF_STRING, ID_CMD_APP, L"Third");
    // Once the first item is gone, "Second" sits at position 0 and "Third" at 1, hence "other 1 0"
    // and "other 2 1". Stepping on to position 1 regardless would skip "Second".
    px::mfc::UpdateMenuCommands(&target, target.menu, FALSE);
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"first", "other 1 0", "other 2 1"}));
    ::DestroyMenu(target.menu);
}

TEST_F(RoutingTest, DialogControlsAtIdle) {
    // No handlers for the button: with bDisableIfNoHndler it is greyed.
    dialog_.UpdateDialogControls(&dialog_, TRUE);
    // Update handlers for controls are found under the control's id, just as those for menu items
    // are found under the command id.
    EXPECT_EQ(dialog_.IsDlgButtonChecked(IDC_CHECK), 1u);
    CString label;
    dialog_.GetDlgItemText(IDC_LABEL, label);
    EXPECT_EQ(label, L"updated");
    // The owner and the application do map this button's click, but a control's notification stays
    // with the dialog, so their entries do not keep it enabled.
    EXPECT_FALSE(dialog_.GetDlgItem(IDC_BUTTON)->IsWindowEnabled()) << "a push button without handler";
    EXPECT_TRUE(dialog_.GetDlgItem(IDOK)->IsWindowEnabled()) << "CDialog handles IDOK";
    EXPECT_TRUE(dialog_.GetDlgItem(IDC_CHECK)->IsWindowEnabled()) << "check boxes are the user's to set";
}

}  // namespace
}  // namespace px::mfc::test
