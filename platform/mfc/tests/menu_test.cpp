// CMenu: the permanent handle map, the menu calls through the object, owner-drawn items reaching
// the menu's own MeasureItem/DrawItem through the owner window, and the menu bar of a window.
#include <string>

#include "px_mfc_testing/framework_test.h"
#include "px_ui_testing/menu_script.h"

namespace px::mfc::test {
namespace {

constexpr UINT kFirst = 301, kSecond = 302;

// Owner-drawn items whose data names them; measured 90 x 18 and drawn in red.
class CNamedMenu : public CMenu {
public:
    void MeasureItem(MEASUREITEMSTRUCT* mis) override {
        Calls().Add("measure", mis->itemID, reinterpret_cast<const char*>(mis->itemData));
        mis->itemWidth = 90;
        mis->itemHeight = 18;
    }
    void DrawItem(DRAWITEMSTRUCT* dis) override {
        Calls().Add("draw", dis->itemID, reinterpret_cast<const char*>(dis->itemData),
                    (dis->itemState & ODS_SELECTED) ? "selected" : "plain");
    }
};

// A window that brings its pop-ups up to date as a frame does: the second command has no
// handler, the first an update handler that checks it.
class CUpdatingWnd : public CWnd {
public:
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL) {
        px::mfc::UpdateMenuCommands(this, pPopupMenu->m_hMenu, TRUE);
    }
    afx_msg void OnFirst() {}
    afx_msg void OnUpdateFirst(CCmdUI* pCmdUI) {
        Calls().Add("update", pCmdUI->m_nID, pCmdUI->m_pMenu == CMenu::FromHandle(pCmdUI->m_hMenu));
        pCmdUI->SetCheck(1);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpdatingWnd, CWnd)
ON_WM_INITMENUPOPUP()
ON_COMMAND(kFirst, &CUpdatingWnd::OnFirst)
ON_UPDATE_COMMAND_UI(kFirst, &CUpdatingWnd::OnUpdateFirst)
END_MESSAGE_MAP()

class MenuObjectTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(
            owner_.CreateEx(0, nullptr, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0));
    }
    void TearDown() override {
        owner_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    CWnd owner_;
};

TEST_F(MenuObjectTest, PermanentMapHoldsAttachedMenusAndTemporariesStandForOthers) {
    HMENU loose = ::CreatePopupMenu();
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        EXPECT_EQ(CMenu::FromHandlePermanent(menu.m_hMenu), &menu);
        EXPECT_EQ(CMenu::FromHandle(menu.m_hMenu), &menu);
        EXPECT_FALSE(menu.Attach(loose));  // one handle per object

        CMenu* temporary = CMenu::FromHandle(loose);
        ASSERT_NE(temporary, nullptr);
        EXPECT_EQ(temporary->m_hMenu, loose);
        EXPECT_EQ(CMenu::FromHandlePermanent(loose), nullptr);
        EXPECT_EQ(CMenu::FromHandle(loose), temporary);  // the same one until idle

        ASSERT_TRUE(menu.AppendMenu(MF_POPUP, loose, L"&Sub"));
        EXPECT_EQ(menu.GetSubMenu(0), temporary);
        const HMENU held = menu.m_hMenu;
        EXPECT_EQ(menu.Detach(), held);
        EXPECT_EQ(CMenu::FromHandlePermanent(held), nullptr);
        ASSERT_TRUE(menu.Attach(held));
    }
    // The object destroyed its menu, and with it the pop-up hanging below.
    EXPECT_FALSE(::IsMenu(loose));
}

TEST_F(MenuObjectTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheirMenuObject) {
    CNamedMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW, kFirst, reinterpret_cast<LPCTSTR>("first")));
    ASSERT_TRUE(menu.AppendMenu(MF_OWNERDRAW | MF_GRAYED, kSecond, reinterpret_cast<LPCTSTR>("second")));
    px::ui_testing::MenuScript script;
    script.Pick(kFirst);
    ASSERT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 50, 50, &owner_));
    ASSERT_EQ(script.Menus().size(), 1u);
    EXPECT_EQ(script.Menus()[0].placed.right - script.Menus()[0].placed.left,
              90 + GetSystemMetrics(SM_CXMENUCHECK) + 6);  // the items, a check mark's room, the frame
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"measure 301 first", "measure 302 second"}));

    Calls().Clear();
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = kSecond;
    dis.itemState = ODS_SELECTED;
    dis.hwndItem = static_cast<HWND>(menu.m_hMenu);
    dis.itemData = reinterpret_cast<ULONG_PTR>("second");
    owner_.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"draw 302 second selected"}));
}

TEST_F(MenuObjectTest, OpeningPopupRunsUpdateHandlersBeforeUserSeesIt) {
    CUpdatingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"updating", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, kFirst, L"&First");
    menu.AppendMenu(MF_STRING, kSecond, L"&Second");
    px::ui_testing::MenuScript script;
    script.PickText(L"Second");  // greyed on opening: picks nothing
    ASSERT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &wnd));
    ASSERT_EQ(script.Menus().size(), 1u);
    const auto& items = script.Menus()[0].items;
    EXPECT_EQ(items[0].flags, MF_CHECKED);
    EXPECT_EQ(items[1].flags & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(Calls().Lines(), (std::vector<std::string>{"update 301 1"}));
    wnd.DestroyWindow();
}

TEST_F(MenuObjectTest, WindowMenuBarThroughObjects) {
    CMenu bar;
    ASSERT_TRUE(bar.CreateMenu());
    ASSERT_TRUE(bar.AppendMenu(MF_STRING, kFirst, L"&Go"));
    CRect before;
    owner_.GetClientRect(&before);
    ASSERT_TRUE(owner_.SetMenu(&bar));
    EXPECT_EQ(owner_.GetMenu(), &bar);
    CRect after;
    owner_.GetClientRect(&after);
    EXPECT_EQ(after.Height(), before.Height() - ::GetSystemMetrics(SM_CYMENU));
    ASSERT_TRUE(owner_.SetMenu(nullptr));
    EXPECT_EQ(owner_.GetMenu(), nullptr);
}

}  // namespace
}  // namespace px::mfc::test
