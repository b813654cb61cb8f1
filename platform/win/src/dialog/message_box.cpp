// MessageBox: a modal dialog of the layer. It paints its icon and wrapped text itself; its
// buttons are push buttons. Layout in pixels (the template font is "MS Shell Dlg" 8 pt):
// 12-pixel margins, a 32 x 32 icon left of the text, text wrapped at 420 pixels, buttons of
// 75 x 23 pixels, 8 apart, centred under the text.
#include <algorithm>

#include "dialog_internal.h"
#include "px_ui_seams.h"

namespace px::win::dialog {
namespace {

// Builds a Template with one or two buttons and runs it through RunModal, while a Box on the
// caller's stack carries text, type and layout to the dialog procedure. WM_INITDIALOG stores the
// Box pointer and has LayOut fill in the icon and text positions, which WM_PAINT then reads, so
// painting depends on that message having come first. A button press arrives as WM_COMMAND, and
// the id passed to EndDialog becomes the function's result. A seam may supply the answer before a
// window is made.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 420;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
// LayOut measures and WM_PAINT draws with these same flags; if they differed, the text could wrap
// otherwise than its rectangle allows. DT_NOPREFIX keeps an '&' in the message as a plain
// character.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

struct Box {
    std::wstring text;
    UINT type = 0;
    POINT iconAt{};
    RECT textRect{};
};

bool Chinese() { return px::win::PromptLanguage() == 2052; }

UINT IconOf(UINT type) { return type & MB_ICONMASK; }

void DrawIcon(HDC dc, UINT icon, int x, int y) {
    HPEN pen = CreatePen(PS_SOLID, 1, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
    HBRUSH fill = CreateSolidBrush(icon == MB_ICONEXCLAMATION ? RGB(255, 204, 0)
                                   : icon == MB_ICONHAND      ? RGB(210, 40, 40)
                                                              : RGB(30, 90, 200));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    // A stock brush belongs to the system, so unlike the pen and the fill it is not deleted at the
    // end.
    HBRUSH mark = static_cast<HBRUSH>(GetStockObject(icon == MB_ICONEXCLAMATION ? BLACK_BRUSH : WHITE_BRUSH));
    auto bar = [&](int l, int t, int r, int b) {
        RECT rc{x + l, y + t, x + r, y + b};
        FillRect(dc, &rc, mark);
    };
    if (icon == MB_ICONEXCLAMATION) {
        POINT triangle[] = {{x + 16, y + 1}, {x + 31, y + 30}, {x + 1, y + 30}};
        Polygon(dc, triangle, 3);
        bar(15, 10, 18, 22);
        bar(15, 24, 18, 27);
    } else {
        Ellipse(dc, x, y, x + kIconSize, y + kIconSize);
        if (icon == MB_ICONASTERISK) {
            bar(14, 7, 18, 11);
            bar(14, 13, 18, 26);
        } else if (icon == MB_ICONHAND) {
            HPEN cross = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
            SelectObject(dc, cross);
            MoveToEx(dc, x + 10, y + 10, nullptr);
            LineTo(dc, x + 22, y + 22);
            MoveToEx(dc, x + 22, y + 10, nullptr);
            LineTo(dc, x + 10, y + 22);
            // The outline pen goes back in first, because a pen must not be deleted while it is
            // selected into a device context.
            SelectObject(dc, pen);
            DeleteObject(cross);
        } else {  // question
            HFONT font = CreateFont(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
            HGDIOBJ oldFont = SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(255, 255, 255));
            RECT rc{x, y, x + kIconSize, y + kIconSize};
            DrawText(dc, L"?", 1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, oldFont);
            DeleteObject(font);
        }
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(fill);
}

// Sizes the box around its text and centres it on its owner (or the work area).
void LayOut(HWND hDlg, Box& box) {
    DialogData* data = Data(hDlg);
    HDC dc = GetDC(hDlg);
    HGDIOBJ old = SelectObject(dc, data->fontInUse);
    RECT text{0, 0, kMaxTextWidth, 0};
    // DT_CALCRECT measures without drawing. The dialog's font has to be selected beforehand, or
    // the size would belong to another font.
    DrawText(dc, box.text.c_str(), -1, &text, kTextFormat | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(hDlg, dc);

    const bool icon = IconOf(box.type) != 0;
    const int buttons = (box.type & MB_TYPEMASK) == MB_OKCANCEL ? 2 : 1;
    const int buttonsWidth = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
    // With an icon the text starts at 12 + 32 + 12 = 56, without one at 12.
    const int textLeft = kMargin + (icon ? kIconSize + kMargin : 0);
    const int textHeight = text.bottom - text.top;
    const int contentHeight = std::max(textHeight, icon ? kIconSize : 0);
    // The button row sets a minimum width: OK and Cancel need 2 * 75 + 8 = 158 pixels, so the
    // client area is at least 182 wide however short the text is.
    const int clientWidth =
        std::max(textLeft + (text.right - text.left) + kMargin, buttonsWidth + 2 * kMargin);
    const int buttonTop = kMargin + contentHeight + 16;
    const int clientHeight = buttonTop + kButtonHeight + kMargin;
    box.iconAt = POINT{kMargin, kMargin};
    // Text shorter than the icon is centred beside it: a height of 13 next to the 32-pixel icon
    // gives 12 + 19 / 2 = 21. Taller text starts at the margin.
    const int textTop = kMargin + (contentHeight - textHeight) / 2;
    box.textRect = RECT{textLeft, textTop, textLeft + (text.right - text.left), textTop + textHeight};

    int x = (clientWidth - buttonsWidth) / 2;
    // A missing Cancel button yields null and does not advance x, so the same loop places one
    // button or two.
    for (int id : {IDOK, IDCANCEL}) {
        if (HWND button = GetDlgItem(hDlg, id)) {
            MoveWindow(button, x, buttonTop, kButtonWidth, kButtonHeight, FALSE);
            x += kButtonWidth + kButtonGap;
        }
    }
    // The sizes so far are for the client area; this adds the caption and borders. The frame's
    // left and top can turn negative, hence the differences below.
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(hDlg, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(hDlg, GWL_EXSTYLE)));
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    RECT around;
    HWND owner = GetWindow(hDlg, GW_OWNER);
    MONITORINFO monitor;
    GetMonitorInfo(MonitorFromWindow(owner ? owner : hDlg, MONITOR_DEFAULTTOPRIMARY), &monitor);
    if (!owner || !GetWindowRect(owner, &around)) around = monitor.rcWork;
    int left = around.left + (around.right - around.left - w) / 2;
    int top = around.top + (around.bottom - around.top - h) / 2;
    // The left and top limits are applied last, so a box larger than the work area keeps its top
    // left corner on screen and runs over at the right or bottom.
    left = std::max(monitor.rcWork.left, std::min<LONG>(left, monitor.rcWork.right - w));
    top = std::max(monitor.rcWork.top, std::min<LONG>(top, monitor.rcWork.bottom - h));
    MoveWindow(hDlg, left, top, w, h, FALSE);
}

INT_PTR BoxProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtr(hDlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            // The pointer read above is not usable yet, since the Box arrives in lParam. It lives
            // on MessageBox's stack, which outlasts the dialog because RunModal returns only after
            // its loop has ended.
            box = reinterpret_cast<Box*>(lParam);
            SetWindowLongPtr(hDlg, DWLP_USER, lParam);
            LayOut(hDlg, *box);
            const bool second = (box->type & MB_DEFMASK) == MB_DEFBUTTON2 && GetDlgItem(hDlg, IDCANCEL);
            // The starting focus is left in savedFocus, and FALSE tells the dialog manager that
            // the procedure chose the focus itself. MB_DEFBUTTON2 counts only if there is a Cancel
            // button.
            EnsureData(hDlg).savedFocus = GetDlgItem(hDlg, second ? IDCANCEL : IDOK);
            return FALSE;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hDlg, &ps);
            if (UINT icon = IconOf(box->type)) DrawIcon(dc, icon, box->iconAt.x, box->iconAt.y);
            HGDIOBJ old = SelectObject(dc, Data(hDlg)->fontInUse);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            RECT r = box->textRect;
            DrawText(dc, box->text.c_str(), -1, &r, kTextFormat);
            SelectObject(dc, old);
            EndPaint(hDlg, &ps);
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK || id == IDCANCEL) {
                const bool hasCancel = GetDlgItem(hDlg, IDCANCEL) != 0;
                // Esc sends IDCANCEL even to a box without a Cancel button; such a box reports
                // IDOK.
                EndDialog(hDlg, id == IDCANCEL && hasCancel ? IDCANCEL : IDOK);
            }
            return TRUE;
        }
        default: return FALSE;
    }
}

Control Button(int id, const wchar_t* text, bool isDefault, bool first) {
    Control c;
    c.className = L"Button";
    c.text = text;
    c.id = id;
    // Only the first button starts a group, so the arrow keys move between OK and Cancel.
    c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (first ? WS_GROUP : 0) |
              (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    c.cx = 50;
    c.cy = 14;
    return c;
}

}  // namespace
}  // namespace px::win::dialog

using namespace px::win::dialog;

int MessageBox(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    const UINT buttons = uType & MB_TYPEMASK;
    if (buttons != MB_OK && buttons != MB_OKCANCEL) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    // A child window is replaced by its top-level window, as a child cannot own a dialog. Without
    // one, the active window is taken only if it belongs to this thread.
    HWND owner = hWnd ? GetAncestor(hWnd, GA_ROOT) : 0;
    if (!owner) {
        HWND active = GetActiveWindow();
        if (active && GetWindowThreadProcessId(active, nullptr) == GetCurrentThreadId()) owner = active;
    }
    const std::wstring caption = lpCaption ? lpCaption : (Chinese() ? L"错误" : L"Error");
    px::win::seams::MessageBoxCall call{owner, lpText ? lpText : L"", caption, uType};
    if (auto answer = px::win::seams::AnswerMessageBox(call)) return *answer;

    Template tpl;
    tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    tpl.exStyle = (uType & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
    tpl.caption = caption;
    tpl.pointSize = 8;
    tpl.face = L"MS Shell Dlg";
    const bool secondIsDefault = buttons == MB_OKCANCEL && (uType & MB_DEFMASK) == MB_DEFBUTTON2;
    tpl.controls.push_back(Button(IDOK, Chinese() ? L"确定" : L"OK", !secondIsDefault, true));
    if (buttons == MB_OKCANCEL)
        tpl.controls.push_back(Button(IDCANCEL, Chinese() ? L"取消" : L"Cancel", secondIsDefault, false));
    Box box{call.text, uType, {}, {}};
    INT_PTR result = RunModal(0, tpl, owner, BoxProc, reinterpret_cast<LPARAM>(&box), 0);
    // RunModal gives -1 when the dialog could not be created; callers of MessageBox expect 0 for
    // failure.
    return result < 0 ? 0 : static_cast<int>(result);
}
