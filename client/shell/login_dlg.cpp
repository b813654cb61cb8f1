/*
 * Checks a typed or remembered login against the user table and leaves the user, the rights and
 * the remember flags in the dialog's members for its caller. OnInitDialog shapes the window from a
 * background picture, loads the users and fills in the remembered login. The OK button and the
 * posted auto-login message both end in LoginStep, which either closes the dialog with IDOK or
 * starts a blinking error text that OnTimer counts down and OnPaint draws. In kLoginVerifyUser
 * mode the same dialog confirms the user with exit texts and pictures, and stores nothing.
 */
#include "login_dlg.h"

#include "common/helpers.h"
#include "common/language.h"
#include "common/skin.h"
#include "core/sqlite_helper.h"
#include "ostrel_resource.h"
#include "skin_images.h"

namespace {

// Where the window paints (client coordinates of the designed background).
constexpr POINT kErrorTextAt{200, 325};
// Begins at kErrorTextAt and is what ShowError and OnTimer invalidate, so a blink repaints this
// strip and not the whole window. An error text drawn beyond it would not change colour there.
constexpr RECT kErrorTextArea{200, 325, 500, 350};
constexpr POINT kLogoAt{80, 50};
constexpr POINT kEmblemAt{337, 155};
constexpr POINT kStripAt{160, 245};
constexpr COLORREF kErrorEven = RGB(255, 60, 60);
constexpr COLORREF kErrorOdd = RGB(184, 150, 230);
// The colour the background's cut-out is drawn in.
constexpr COLORREF kCutOut = RGB(255, 0, 0);

// Check-box rows: the y, the width they are centred in, and the offsets of the second and third.
struct CheckBoxRow {
    int y, width, second, third;
};
constexpr CheckBoxRow kChineseRow{257, 400, 74, 145};
constexpr CheckBoxRow kOtherRow{255, 410, 104, 181};

constexpr int kMaxAccountChars = 31;

// A button picture outside these sizes would leave no usable button: the plain one stays.
constexpr SIZE kMinButtonPicture{16, 12};
constexpr SIZE kMaxButtonPicture{256, 96};

// A bitmap that failed to load reports 0 x 0. The callers use that as the sign for no picture, so
// a missing file needs no handling of its own.
SIZE BitmapSize(const CBitmap& bitmap) {
    BITMAP info{};
    if (!bitmap.m_hObject || !bitmap.GetBitmap(&info)) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

}  // namespace

CLogin::CLogin(CWnd* pParent, int nMode, const UserSession& session)
    : CDialog(IDD_LOGIN, pParent), mode_(nMode), session_(session) {}

BEGIN_MESSAGE_MAP(CLogin, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_NCHITTEST()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_LOGIN_REMEMBER_ME, &CLogin::OnRememberMe)
ON_BN_CLICKED(IDC_LOGIN_AUTO_LOGIN, &CLogin::OnAutoLogin)
ON_MESSAGE(CLogin::WM_AUTO_LOGIN, &CLogin::OnAutoLoginMessage)
END_MESSAGE_MAP()

BOOL CLogin::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(m_hWnd, IDD_LOGIN);
    // The order of these steps matters. The boxes and the background check both measure the client
    // area as designed, so they come before ShapeFromBackground resizes the window, and centring
    // comes after it because it needs the final size.
    PlaceCheckBoxes();
    font_.CreateFont(-16, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                     L"MS Sans Serif");
    LoadBackground();
    ShapeFromBackground();
    CenterWindow(CWnd::FromHandle(::GetDesktopWindow()));

    // Without the user table no login can be checked, so the dialog closes at once with 0, which
    // the caller can tell from the IDOK of a successful login.
    if (!CSQLiteHelper::GetUsers(users_, nullptr)) {
        AfxMessageBox(LoadLangString(IDS_DATABASE_READ_FAILED), MB_OK);
        EndDialog(0);
        return TRUE;
    }
    if (!m_strLogo.IsEmpty())
        logo_.Attach(
            ::LoadImage(0, GetAppPath() + L"Logo\\" + m_strLogo, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    AttachButtonImages();
    // Has to come before the auto-login test below, which uses the m_bAutoLogin read here.
    ReadRememberMe();

    for (const int id : {IDC_LOGIN_USER, IDC_LOGIN_PASSWORD})
        SendDlgItemMessage(id, EM_LIMITTEXT, kMaxAccountChars);
    if (mode_ == kLoginVerifyUser) {
        GetDlgItem(IDCANCEL)->SetFocus();
        // FALSE tells the dialog manager that the focus has been set here. TRUE would move it to
        // the first control in the tab order.
        return FALSE;
    }
    if (m_bAutoLogin && mode_ == kLoginStartUp) {
        EnableAutoLoginControls(FALSE);
        // Posted rather than called, so OnInitDialog returns before the login is tried. The
        // controls stay disabled until OnAutoLoginMessage has run, so the operator can't change
        // the input or close the dialog with a button in between.
        PostMessage(WM_AUTO_LOGIN);
    }
    return TRUE;
}

// The boxes sit centred under the edits; Chinese texts are shorter than the others.
void CLogin::PlaceCheckBoxes() {
    const CheckBoxRow& row = GetLanguageId() == kLangChinese ? kChineseRow : kOtherRow;
    CRect client;
    GetClientRect(&client);
    // With a client width of 500, the Chinese row starts at (500 - 400) / 2 + 1 = 51 and its boxes
    // stand at 51, 125 and 196. The other row starts at 46, with its boxes at 46, 150 and 227.
    const int left = (client.Width() - row.width) / 2 + 1;
    const int offsets[] = {0, row.second, row.third};
    const int ids[] = {IDC_LOGIN_REMEMBER_ME, IDC_LOGIN_AUTO_LOGIN, IDC_LOGIN_AUTO_LOGOUT};
    for (int i = 0; i < 3; ++i)
        GetDlgItem(ids[i])->SetWindowPos(nullptr, left + offsets[i], row.y, 0, 0,
                                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// data\login.bmp, else skin image 0; a picture smaller than the window's design or larger than
// the screen is not taken (the window keeps its rectangle and plain look then).
void CLogin::LoadBackground() {
    CRect client;
    GetClientRect(&client);
    const SIZE screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const auto fits = [&](const CBitmap& picture) {
        const SIZE size = BitmapSize(picture);
        return size.cx >= client.Width() && size.cy >= client.Height() && size.cx < screen.cx &&
               size.cy < screen.cy;
    };
    background_.Attach(
        ::LoadImage(0, GetAppPath() + L"data\\login.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (fits(background_)) return;
    // The rejected picture is deleted before the next one is attached, since the object can own
    // only one handle. If the skin's picture doesn't fit either, background_ ends up empty, and
    // the shaping, erasing and colouring code test for that.
    background_.DeleteObject();
    background_.Attach(LoadSkinBitmap(kSkinLoginBackground));
    if (!fits(background_)) background_.DeleteObject();
}

// The window takes the picture's size plus one, less the pure red that reaches in from the top
// and bottom edges of each column (at most half the height from either side).
void CLogin::ShapeFromBackground() {
    const SIZE size = BitmapSize(background_);
    if (!size.cx) return;
    // A caption would take up room above the picture. The style change shows only after
    // SetWindowPos is called with SWP_FRAMECHANGED, which makes the system recalculate the frame.
    ModifyStyle(WS_CAPTION | WS_SYSMENU, 0);
    SetWindowPos(nullptr, 0, 0, size.cx + 1, size.cy + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* previous = memory.SelectObject(&background_);
    CRgn shape;
    shape.CreateRectRgn(0, 0, size.cx + 1, size.cy + 1);
    const auto cut = [&shape](int x, int top, int bottom) {
        if (top >= bottom) return;
        CRgn column;
        column.CreateRectRgn(x, top, x + 1, bottom);
        shape.CombineRgn(&shape, &column, RGN_DIFF);
    };
    // The limit keeps the two scans from crossing. In a picture 350 high, a fully red column is
    // cut by 175 pixels from the top and 175 from the bottom. Red that is enclosed by other
    // colours is not reached and stays visible.
    const int half = size.cy / 2;
    for (int x = 0; x < size.cx; ++x) {
        int top = 0, bottom = 0;
        while (top < half && memory.GetPixel(x, top) == kCutOut) ++top;
        while (bottom < half && memory.GetPixel(x, size.cy - 1 - bottom) == kCutOut) ++bottom;
        cut(x, 0, top);
        cut(x, size.cy - bottom, size.cy);
    }
    // The bitmap has to leave this device context, because it can be selected into only one at a
    // time and DrawPicture selects it again for each paint.
    memory.SelectObject(previous);
    // The system owns the region after this call, so it is detached from the CRgn, whose
    // destructor would delete it otherwise.
    SetWindowRgn(static_cast<HRGN>(shape.Detach()), TRUE);
}

void CLogin::AttachButtonImages() {
    // When verifying, the title and the OK button carry the exit text and the three check boxes
    // are hidden. strip_ is not loaded then, and OnPaint doesn't draw it in that mode.
    if (mode_ == kLoginVerifyUser) {
        const CString exitText = LoadLangString(IDS_LOG_EXIT);
        SetWindowText(exitText);
        SetDlgItemText(IDOK, exitText);
        for (const int id : {IDC_LOGIN_REMEMBER_ME, IDC_LOGIN_AUTO_LOGIN, IDC_LOGIN_AUTO_LOGOUT})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
        AttachImages(okButton_, IDOK, kSkinExitButton, kSkinExitButtonPressed);
        emblem_.Attach(LoadSkinBitmap(kSkinExitEmblem));
    } else {
        AttachImages(okButton_, IDOK, kSkinLoginButton, kSkinLoginButtonPressed);
        emblem_.Attach(LoadSkinBitmap(kSkinLoginEmblem));
        strip_.Attach(LoadSkinBitmap(kSkinLoginStrip));
    }
    AttachImages(cancelButton_, IDCANCEL, kSkinCancelButton, kSkinCancelButtonPressed);
}

// Returns false before the button is subclassed, so a missing or unsuitable picture leaves the
// ordinary button working. A picture that failed to load measures 0 x 0 and falls below the
// minimum.
bool CLogin::AttachImages(CBitmapButton& button, int id, int normal, int pressed) {
    CBitmap up;
    up.Attach(LoadSkinBitmap(normal));
    const SIZE size = BitmapSize(up);
    if (size.cx < kMinButtonPicture.cx || size.cy < kMinButtonPicture.cy || size.cx > kMaxButtonPicture.cx ||
        size.cy > kMaxButtonPicture.cy)
        return false;
    button.SubclassDlgItem(id, this);
    button.SetButtonStyle(BS_OWNERDRAW);
    // Detach passes the bitmap on to the button. Otherwise the local object would delete it on
    // return.
    button.m_bitmap.Attach(up.Detach());
    button.m_bitmapSel.Attach(LoadSkinBitmap(pressed));
    // A pressed picture of another size would make the button jump when it is clicked. Without
    // one, the button shows its normal picture in both states.
    if (BitmapSize(button.m_bitmapSel).cx != size.cx || BitmapSize(button.m_bitmapSel).cy != size.cy)
        button.m_bitmapSel.DeleteObject();
    button.SizeToContent();
    return true;
}

void CLogin::ReadRememberMe() {
    const RememberedLogin remembered = LoadRememberMe(ProgramConfigIni(), mode_);
    m_strUser = remembered.user;
    m_strPassword = remembered.password;
    m_bRememberMe = remembered.rememberMe;
    m_bAutoLogin = remembered.autoLogin;
    m_bAutoLogout = remembered.autoLogout;
    SetDlgItemText(IDC_LOGIN_USER, m_strUser);
    SetDlgItemText(IDC_LOGIN_PASSWORD, m_strPassword);
    CheckDlgButton(IDC_LOGIN_REMEMBER_ME, m_bRememberMe);
    CheckDlgButton(IDC_LOGIN_AUTO_LOGIN, m_bAutoLogin);
    CheckDlgButton(IDC_LOGIN_AUTO_LOGOUT, m_bAutoLogout);
}

void CLogin::OnOK() { LoginStep(); }

// Reads the controls afresh, so an automatic login and a typed one take the same path. The edits
// already hold the remembered values when the auto-login message arrives.
void CLogin::LoginStep() {
    GetDlgItemText(IDC_LOGIN_USER, m_strUser);
    GetDlgItemText(IDC_LOGIN_PASSWORD, m_strPassword);
    m_bRememberMe = IsDlgButtonChecked(IDC_LOGIN_REMEMBER_ME) ? TRUE : FALSE;
    m_bAutoLogin = IsDlgButtonChecked(IDC_LOGIN_AUTO_LOGIN) ? TRUE : FALSE;
    m_bAutoLogout = IsDlgButtonChecked(IDC_LOGIN_AUTO_LOGOUT) ? TRUE : FALSE;
    const LoginCheck check = CheckLogin(mode_, users_, session_, m_strUser, m_strPassword);
    if (check.error) {
        // The dialog stays open with the input as typed, and the rights members are not touched.
        ShowError(check.error);
        return;
    }
    m_nStoredRights = check.rights;
    m_nUserAuth = LoginRightsValue(check.rights);
    // Only an accepted login is remembered. Verifying the user skips this, since its check boxes
    // are hidden and the stored choice should not change through it.
    if (mode_ != kLoginVerifyUser) {
        RememberedLogin login;
        login.user = m_strUser;
        login.password = m_strPassword;
        login.rememberMe = m_bRememberMe;
        login.autoLogin = m_bAutoLogin;
        login.autoLogout = m_bAutoLogout;
        SaveRememberMe(ProgramConfigIni(), login);
    }
    EndDialog(IDOK);
}

void CLogin::ShowError(UINT id) {
    error_ = LoadLangString(id);
    blinkTicks_ = kBlinkTicks;
    // Setting a timer that is already running restarts it, so a second error begins a full blink
    // period instead of joining the rest of the first.
    SetTimer(kBlinkTimer, kBlinkPeriodMs, nullptr);
    InvalidateRect(&kErrorTextArea, FALSE);
}

void CLogin::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kBlinkTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // The last tick leaves the counter at 0, which is even, so the text stops blinking in
    // kErrorEven and remains on screen.
    if (--blinkTicks_ <= 0) {
        blinkTicks_ = 0;
        KillTimer(kBlinkTimer);
    }
    InvalidateRect(&kErrorTextArea, FALSE);
}

// Remember me and auto login go together: no auto login without a remembered password.
void CLogin::OnRememberMe() {
    if (!IsDlgButtonChecked(IDC_LOGIN_REMEMBER_ME)) CheckDlgButton(IDC_LOGIN_AUTO_LOGIN, BST_UNCHECKED);
}

void CLogin::OnAutoLogin() {
    // CheckDlgButton sends no click notification, so this handler and OnRememberMe don't set each
    // other off.
    if (IsDlgButtonChecked(IDC_LOGIN_AUTO_LOGIN)) CheckDlgButton(IDC_LOGIN_REMEMBER_ME, BST_CHECKED);
}

LRESULT CLogin::OnAutoLoginMessage(WPARAM, LPARAM) {
    LoginStep();
    // After a failed login this lets the operator correct the input. After a successful one it
    // does no harm, as EndDialog destroys the window only once the message loop has ended.
    EnableAutoLoginControls(TRUE);
    return 0;
}

void CLogin::EnableAutoLoginControls(BOOL enable) {
    for (const int id : {IDC_LOGIN_REMEMBER_ME, IDC_LOGIN_AUTO_LOGIN, IDOK, IDCANCEL})
        GetDlgItem(id)->EnableWindow(enable);
}

// A picture that was not loaded is skipped, so OnPaint can pass its pictures without testing them.
// With whiteTransparent, pure white pixels let the background show through, which OnPaint uses for
// the logo.
void CLogin::DrawPicture(CDC& dc, CBitmap& picture, int x, int y, bool whiteTransparent) {
    const SIZE size = BitmapSize(picture);
    if (!size.cx) return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* previous = memory.SelectObject(&picture);
    if (whiteTransparent)
        ::TransparentBlt(dc.GetSafeHdc(), x, y, size.cx, size.cy, memory.GetSafeHdc(), 0, 0, size.cx, size.cy,
                         RGB(255, 255, 255));
    else
        dc.BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}

void CLogin::OnPaint() {
    CPaintDC dc(this);
    // Drawn first because it covers the area of everything below. It also wipes the old error
    // text, which is drawn without a background of its own.
    DrawPicture(dc, background_, 0, 0);
    if (!error_.IsEmpty()) {
        CFont* previous = dc.SelectObject(&font_);
        dc.SetBkMode(TRANSPARENT);
        // OnTimer lowers the counter by one per tick, so the parity changes and the two colours
        // alternate.
        dc.SetTextColor(blinkTicks_ % 2 == 0 ? kErrorEven : kErrorOdd);
        dc.TextOut(kErrorTextAt.x, kErrorTextAt.y, error_);
        dc.SelectObject(previous);
    }
    DrawPicture(dc, logo_, kLogoAt.x, kLogoAt.y, true);
    if (mode_ != kLoginVerifyUser) DrawPicture(dc, strip_, kStripAt.x, kStripAt.y);
    DrawPicture(dc, emblem_, kEmblemAt.x, kEmblemAt.y);
}

// The background covers the whole window; without one the dialog's own colour does.
BOOL CLogin::OnEraseBkgnd(CDC* pDC) { return background_.m_hObject ? TRUE : CDialog::OnEraseBkgnd(pDC); }

// The window is dragged by any point of its surface.
LRESULT CLogin::OnNcHitTest(CPoint) { return HTCAPTION; }

// Labels and boxes are filled with the part of the background they cover, so they look cut
// out of it.
HBRUSH CLogin::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Edits send another colour code and keep their normal background. Without a picture there is
    // nothing to fill from.
    if (!background_.m_hObject || nCtlColor != CTLCOLOR_STATIC)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Made at the first request and then reused. The dialog keeps owning the brush, and the
    // controls only borrow the returned handle.
    if (!backgroundBrush_.m_hObject) backgroundBrush_.CreatePatternBrush(&background_);
    CRect place;
    pWnd->GetWindowRect(&place);
    ScreenToClient(&place);
    // The pattern would otherwise start at each control's own corner. For a label at (160, 255)
    // the origin becomes (-160, -255), so its first pixel shows the background's pixel (160, 255).
    pDC->SetBrushOrg(-place.left, -place.top);
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(backgroundBrush_.m_hObject);
}
