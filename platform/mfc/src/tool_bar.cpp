// CToolBar: a control bar that is the layer's tool bar control.
#include <algorithm>

#include "afx_app.h"
#include "afx_bars.h"
#include "afx_cmdui.h"
#include "resource_layout.h"
#include "resources.h"

// Runs a tool bar whose own window is the common tool bar control, so buttons, hit tests and
// drawing are the control's work, reached through GetToolBarCtrl. CreateEx makes the window, after
// which LoadToolBar reads a resource and hands it on to SetButtons, SetSizes and LoadBitmap in
// that order. OnUpdateCmdUI later walks the buttons and lets command handlers enable or check them
// through CToolCmdUI. Clicks on a button go to the control, and clicks beside the buttons go to
// CControlBar.
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

// Gaps of a tool bar along its length and across it when none are given.
const CRect kDefaultBorders(6, 2, 6, 2);

// Updates one button through the tool-bar control.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        // Records that the enabled state has been set, which is how MFC's update logic tells a
        // handled command from one to disable by default.
        m_bEnableChanged = TRUE;
        // The cast is unchecked: m_pOther must be the tool bar, as OnUpdateCmdUI sets it. Buttons
        // are addressed by command ID, not by index.
        auto* toolBar = static_cast<CToolBar*>(m_pOther);
        toolBar->GetToolBarCtrl().EnableButton(static_cast<int>(m_nID), bOn);
    }
    void SetCheck(int nCheck) override {
        auto* toolBar = static_cast<CToolBar*>(m_pOther);
        // A check of 2, the indeterminate state, shows as a plain check.
        toolBar->GetToolBarCtrl().CheckButton(static_cast<int>(m_nID), nCheck != 0);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    // A handler may serve a menu item and a button alike; the text it sets for the menu leaves the
    // button as it is.
    void SetText(LPCTSTR) override {}
};

}  // namespace

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateEx(pParentWnd, 0, dwStyle, kDefaultBorders, nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
    SetBorders(&rcBorders);
    // The CBRS_ bits describe the bar to the framework and are kept here; they are masked out of
    // the window style, where the same bits would mean something else.
    m_dwStyle = dwStyle & CBRS_ALL;
    // CCS_NOPARENTALIGN stops the control from placing itself in its parent, which would work
    // against the frame's own layout of its bars.
    DWORD windowStyle = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NODIVIDER;
    if (m_dwStyle & CBRS_TOOLTIPS) windowStyle |= TBSTYLE_TOOLTIPS;
    if (!CWnd::Create(TOOLBARCLASSNAME, nullptr, windowStyle, CRect(), pParentWnd, nID)) return FALSE;
    // The control needs the size of the button structure before any button is added.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const HINSTANCE instance = AfxGetResourceHandle();
    const HRSRC found = ::FindResource(instance, MAKEINTRESOURCE(nIDResource), RT_TOOLBAR);
    if (!found) return FALSE;
    const auto* data = static_cast<const WORD*>(::LockResource(::LoadResource(instance, found)));
    // The size is tested in two steps: 8 bytes must exist before the count is read, then the count
    // must fit. Three commands need 8 + 2 * 3 = 14 bytes.
    const DWORD bytes = ::SizeofResource(instance, found);
    // version, width, height, count, then the commands.
    if (!data || bytes < 8 || data[0] != 1 || bytes < 8u + 2u * data[3]) return FALSE;
    const CSize image(data[1], data[2]);
    // The resource stores 16-bit commands after its four header words; the copy widens them to the
    // UINTs that SetButtons takes.
    std::vector<UINT> commands(data + 4, data + 4 + data[3]);
    if (!SetButtons(commands.data(), static_cast<int>(commands.size()))) return FALSE;
    // Must come before LoadBitmap, which cuts the bitmap by the image width stored here. A 16 by
    // 15 image gives a 23 by 22 button.
    SetSizes(CSize(image.cx + 7, image.cy + 7), image);
    LoadBitmap(nIDResource);
    return TRUE;
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) {
    images_.DeleteImageList();
    // The bitmap is one strip of images, each imageSize_.cx wide, and light grey is the mask
    // colour that becomes transparent.
    if (!images_.Create(nIDResource, imageSize_.cx, 0, RGB(192, 192, 192))) return FALSE;
    GetToolBarCtrl().SetImageList(&images_);
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    // The new set replaces the old one. Deleting index 0 until nothing is left works because the
    // remaining buttons move down.
    CToolBarCtrl& control = GetToolBarCtrl();
    while (control.GetButtonCount() > 0) control.DeleteButton(0);
    std::vector<TBBUTTON> buttons(static_cast<size_t>(nIDCount));
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON& button = buttons[static_cast<size_t>(i)];
        button.fsState = TBSTATE_ENABLED;
        // Without an array the buttons are enabled blanks, to be filled in later through
        // SetButtonInfo.
        if (!lpIDArray) continue;
        button.idCommand = static_cast<int>(lpIDArray[i]);
        // Separators use up no image: with a command, a separator and a command, the two commands
        // get images 0 and 1.
        if (lpIDArray[i] == ID_SEPARATOR)
            button.fsStyle = TBSTYLE_SEP;
        else
            button.iBitmap = image++;
    }
    m_nCount = nIDCount;
    // An empty set counts as success without asking the control to add nothing.
    return nIDCount == 0 || control.AddButtons(nIDCount, buttons.data());
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    imageSize_ = sizeImage;
    GetToolBarCtrl().SetBitmapSize(sizeImage);
    GetToolBarCtrl().SetButtonSize(sizeButton);
}

int CToolBar::CommandToIndex(UINT nIDFind) const { return GetToolBarCtrl().CommandToIndex(nIDFind); }

UINT CToolBar::GetItemID(int nIndex) const {
    TBBUTTON button;
    if (!GetToolBarCtrl().GetButton(nIndex, &button)) return 0;
    return static_cast<UINT>(button.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    if (!GetToolBarCtrl().GetItemRect(nIndex, lpRect)) ::SetRectEmpty(lpRect);
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    TBBUTTON button;
    if (!GetToolBarCtrl().GetButton(nIndex, &button)) return 0;
    // The style sits in the low 16 bits and the state in the high 16: TBSTYLE_CHECK with
    // TBSTATE_ENABLED gives 0x00040002. SetButtonInfo takes the same layout apart again.
    return button.fsStyle | (static_cast<UINT>(button.fsState) << 16);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    UINT id = 0, style = 0;
    int image = 0;
    // Reads the command and image first so that writing the button back changes only its style and
    // state.
    GetButtonInfo(nIndex, id, style, image);
    SetButtonInfo(nIndex, id, nStyle, image);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    TBBUTTON button;
    if (!GetToolBarCtrl().GetButton(nIndex, &button)) {
        nID = nStyle = 0;
        iImage = 0;
        return;
    }
    nID = static_cast<UINT>(button.idCommand);
    nStyle = button.fsStyle | (static_cast<UINT>(button.fsState) << 16);
    iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    TBBUTTONINFO info;
    // TBIF_BYINDEX makes the control read nIndex as a position; without it the number would be
    // taken for a command ID.
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_IMAGE | TBIF_STATE;
    info.idCommand = static_cast<int>(nID);
    info.fsStyle = static_cast<BYTE>(nStyle);
    // A caller that passes only a style leaves the high half 0 and gets an enabled button. A state
    // of 0 therefore cannot be set this way.
    info.fsState = static_cast<BYTE>((nStyle >> 16) ? (nStyle >> 16) : TBSTATE_ENABLED);
    info.iImage = iImage;
    GetToolBarCtrl().SetButtonInfo(nIndex, &info);
    Invalidate();
}

CToolBarCtrl& CToolBar::GetToolBarCtrl() const {
    // A wrapper outside the handle map: it never destroys the window.
    control_.m_hWnd = m_hWnd;
    return control_;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CRect buttons;
    // Before the window exists there are no buttons to measure, and the size comes from the
    // borders alone.
    const int count = m_hWnd ? GetToolBarCtrl().GetButtonCount() : 0;
    for (int i = 0; i < count; ++i) {
        CRect item;
        if (GetToolBarCtrl().GetItemRect(i, &item)) buttons.UnionRect(&buttons, &item);
    }
    // A bar without buttons still takes the room of one.
    if (buttons.IsRectEmpty() && m_hWnd) buttons = CRect(CPoint(0, 0), GetToolBarCtrl().GetButtonSize());
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, bHorz);
    // The borders are taken off an empty rectangle, which leaves a negative width, so subtracting
    // it adds them: with 6 on either side, 100 - (-12) = 112.
    CSize size(buttons.right - inside.Width(), buttons.bottom - inside.Height());
    // A stretched bar asks for a very large extent, but only along its own direction.
    if (bStretch && bHorz) size.cx = 32767;
    if (bStretch && !bHorz) size.cy = 32767;
    return size;
}

CSize CToolBar::CalcDynamicLayout(int, DWORD dwMode) {
    // The requested length is ignored; only the stretch and direction flags affect the size.
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetToolBarCtrl().GetButtonCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        TBBUTTON button;
        // Separators and buttons that cannot be read are passed over, so they never reach a
        // command handler.
        if (!GetToolBarCtrl().GetButton(static_cast<int>(state.m_nIndex), &button)) continue;
        if (button.fsStyle & TBSTYLE_SEP) continue;
        state.m_nID = static_cast<UINT>(button.idCommand);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// The control reports a button as an index from 0 up, and a separator or the space around the
// buttons as a negative number.
bool CToolBar::OverButton(CPoint point) const { return GetToolBarCtrl().HitTest(&point) >= 0; }

// Goes straight to the control's own painting instead of that of CControlBar.
void CToolBar::OnPaint() { Default(); }

void CToolBar::OnLButtonDown(UINT nFlags, CPoint point) {
    // The control must see the press to track its button. Elsewhere the press belongs to the bar
    // itself, as when the user drags it.
    if (OverButton(point))
        Default();
    else
        CControlBar::OnLButtonDown(nFlags, point);
}

void CToolBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
    if (OverButton(point))
        Default();
    else
        CControlBar::OnLButtonDblClk(nFlags, point);
}
