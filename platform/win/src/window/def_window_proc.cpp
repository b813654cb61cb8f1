// DefWindowProc: the table of default handlers (default_handlers.h) and the families that
// belong to no other file: creation and text, position, painting and colours, commands, and
// the mouse (cursor, activation, wheel, context menus).
#include <algorithm>
#include <cwchar>

#include "default_handlers.h"
#include "window_system.h"

namespace px::win {
namespace {

// ---- creation, text, position ---------------------------------------------------------------

LRESULT OnNcCreate(HWND hwnd, UINT, WPARAM, LPARAM lParam) {
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    RECT rect;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return FALSE;
        // A name can be a resource ordinal packed into the pointer, which must not be read as a
        // string; such a window keeps the text it has.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) n->SetText(cs->lpszName);
        rect = n->Rect();
    }
    RECT client = rect;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    // The window's own procedure ran during WM_NCCALCSIZE and may have destroyed the window, so
    // the node is looked up afresh instead of keeping the earlier pointer.
    Locked lock;
    if (Node* n = lock.Find(hwnd)) {
        // The client rectangle is stored relative to the window's corner. A window at (100, 50)
        // whose client area came back starting at (104, 70) stores (4, 20).
        OffsetRect(&client, -rect.left, -rect.top);
        // A frame thicker than the window would leave right before left; the client area becomes
        // empty instead of negative.
        client.right = std::max(client.left, client.right);
        client.bottom = std::max(client.top, client.bottom);
        n->SetClientRect(client);
    }
    return TRUE;
}

LRESULT OnSetText(HWND hwnd, UINT, WPARAM, LPARAM lParam) {
    // A null pointer sets an empty text. The copy also serves the backend call below, made after
    // the lock is released.
    std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
    bool topLevel;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return FALSE;
        n->SetText(text);
        topLevel = n->IsTopLevel();
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be compared: a window
        // with only a border has no title to repaint.
        if ((n->Style() & WS_CAPTION) == WS_CAPTION) n->SetNcPaintNeeded(true);
    }
    if (topLevel) {
        Backend().WindowTitle(hwnd, text);
        UpdatePublication(hwnd);
    }
    return TRUE;
}

// wParam is the buffer size including the terminator. For the text "Hello" and a size of 4, three
// characters are copied, out[3] gets the zero and 3 is returned. A size of 0 is turned away first,
// as subtracting 1 would wrap to a huge count.
LRESULT OnGetText(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
    auto* out = reinterpret_cast<LPWSTR>(lParam);
    if (!out || wParam == 0) return 0;
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return 0;
    const size_t count = std::min(n->Text().size(), static_cast<size_t>(wParam) - 1);
    std::wmemcpy(out, n->Text().data(), count);
    out[count] = 0;
    return static_cast<LRESULT>(count);
}

LRESULT OnGetTextLength(HWND hwnd, UINT, WPARAM, LPARAM) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    return n ? static_cast<LRESULT>(n->Text().size()) : 0;
}

LRESULT OnSetIcon(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    if (!n) return 0;
    // Icon() gives access to the slot wParam selects, so the old handle must be read before the
    // next line overwrites it.
    const HICON previous = n->Icon(wParam);
    n->Icon(wParam) = static_cast<HICON>(lParam);
    return static_cast<LRESULT>(previous);
}

LRESULT OnGetIcon(HWND hwnd, UINT, WPARAM wParam, LPARAM) {
    Locked lock;
    Node* n = lock.Find(hwnd);
    return n ? static_cast<LRESULT>(n->Icon(wParam)) : 0;
}

// Turns one position change into the older WM_MOVE and WM_SIZE. The geometry is copied under the
// lock and the messages are sent without it, since they run the window's own procedure.
LRESULT OnWindowPosChanged(HWND hwnd, UINT, WPARAM, LPARAM lParam) {
    auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (!wp) return 0;
    RECT rect, client;
    bool maximized;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return 0;
        rect = n->Rect();
        client = n->ClientRect();
        maximized = (n->Style() & WS_MAXIMIZE) != 0;
    }
    // WM_MOVE reports the client area's origin: a window at x 100 with a client offset of 4
    // reports 104. The WORD casts keep the low 16 bits, so -10 travels as 0xFFF6 and reads back as
    // -10 when taken as signed.
    if (!(wp->flags & SWP_NOMOVE))
        SendMessage(
            hwnd, WM_MOVE, 0,
            MAKELPARAM(static_cast<WORD>(rect.left + client.left), static_cast<WORD>(rect.top + client.top)));
    // A frame change can alter the client area while the outer size stays, so it sends WM_SIZE
    // even with SWP_NOSIZE set.
    if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED))
        SendMessage(hwnd, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(client.right - client.left),
                               static_cast<WORD>(client.bottom - client.top)));
    return 0;
}

// ---- painting and colours -------------------------------------------------------------------

LRESULT OnEraseBackground(HWND hwnd, UINT, WPARAM wParam, LPARAM) {
    HBRUSH brush;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        brush = n ? n->Background() : 0;
    }
    // Without a brush nothing is drawn, and 0 reports the background as not erased.
    if (!brush) return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(static_cast<HDC>(wParam), &r, brush);
    return 1;
}

LRESULT OnPaint(HWND hwnd, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    // The empty pair validates the update region; without it the window would keep being asked to
    // paint.
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnSetRedraw(HWND hwnd, UINT, WPARAM wParam, LPARAM) {
    Locked lock;
    if (Node* n = lock.Find(hwnd)) n->SetRedrawEnabled(wParam != 0);
    return 0;
}

// The system colours controls are drawn in when nobody answers for them: window colours for
// edits and lists, the scroll-bar colour for scroll bars, the face colour for the rest.
LRESULT OnControlColour(HWND, UINT message, WPARAM wParam, LPARAM) {
    const int background = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW
                           : message == WM_CTLCOLORSCROLLBAR                           ? COLOR_SCROLLBAR
                                                                                       : COLOR_BTNFACE;
    const HDC dc = static_cast<HDC>(wParam);
    // The text background and the returned brush use the same colour index, so the text does not
    // stand out in boxes from the filled control.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(background));
    return static_cast<LRESULT>(GetSysColorBrush(background));
}

// ---- commands -------------------------------------------------------------------------------

LRESULT OnClose(HWND hwnd, UINT, WPARAM, LPARAM) {
    DestroyWindow(hwnd);
    return 0;
}

LRESULT OnSysCommand(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
    // The low four bits of the command are reserved for the system and masked off, so 0xF063 still
    // counts as SC_CLOSE (0xF060).
    switch (wParam & 0xFFF0) {
        // Sent as a message and not destroyed here, so the window's procedure can ask the user or
        // refuse.
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_KEYMENU: TrackMenuBarByKey(hwnd, static_cast<wchar_t>(lParam)); break;
        default: break;
    }
    return 0;
}

LRESULT OnQueryOpen(HWND, UINT, WPARAM, LPARAM) { return TRUE; }

// Alt pressed and released alone, F10 pressed and released, or Alt with a character: the menu
// bar of the top-level window takes the keyboard (SC_KEYMENU).
LRESULT OnSystemKey(HWND hwnd, UINT message, WPARAM key, LPARAM) {
    // Kept per thread across calls, because the press and the release arrive as separate messages.
    thread_local WPARAM pending = 0;  // Alt or F10 down with no other key since
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    if (message == WM_SYSKEYDOWN) {
        // With Alt down, F down, F up, Alt up, the F press resets this to 0, so neither release
        // matches and the menu bar stays closed.
        pending = key == VK_MENU || key == VK_F10 ? key : 0;
        return 0;
    }
    if (message == WM_SYSKEYUP) {
        const bool alone = pending == key;
        pending = 0;
        if (alone) SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    }
    // A character used up this Alt press; clearing the state keeps the later release of Alt from
    // opening the menu bar a second time.
    pending = 0;
    SendMessage(root, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(key));
    return 0;
}

// ---- mouse ----------------------------------------------------------------------------------

HCURSOR CursorForHit(LRESULT hit) {
    switch (hit) {
        case HTLEFT:
        case HTRIGHT: return LoadCursor(0, IDC_SIZEWE);
        case HTTOP:
        case HTBOTTOM: return LoadCursor(0, IDC_SIZENS);
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: return LoadCursor(0, IDC_SIZENWSE);
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: return LoadCursor(0, IDC_SIZENESW);
        default: return LoadCursor(0, IDC_ARROW);  // unknown codes too: a toolkit's own parts
    }
}

// A child's parent decides first; in the client area the class cursor, elsewhere the frame's.
LRESULT OnSetCursor(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND parent = 0;
    HCURSOR classCursor = 0;
    {
        Locked lock;
        Node* n = lock.Find(hwnd);
        if (!n) return FALSE;
        if (n->IsChild()) parent = n->ParentHwnd();
        classCursor = n->ClassCursor();
    }
    // Asked without the lock, as the parent's procedure runs here. A parent that is itself a child
    // and uses this default asks its own parent first; a nonzero answer ends the search.
    if (parent && SendMessage(parent, message, wParam, lParam)) return TRUE;
    // Hit codes are signed 16-bit values: HTERROR (-2) arrives as 0xFFFE and would read as 65534
    // without the cast.
    const LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
    if (hit == HTCLIENT) {
        if (classCursor) SetCursor(classCursor);
        // FALSE without a class cursor leaves the current cursor alone and tells a child asking
        // from below to go on with its own.
        return classCursor ? TRUE : FALSE;
    }
    SetCursor(CursorForHit(hit));
    return TRUE;
}

// Children pass these up: the nearest parent with an answer decides.
LRESULT ToParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND parent = GetAncestor(hwnd, GA_PARENT);
    return parent ? SendMessage(parent, message, wParam, lParam) : 0;
}

LRESULT OnMouseActivate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = ToParent(hwnd, message, wParam, lParam);
    // Zero counts as no answer from above, so the click then activates the window and is still
    // delivered.
    return r ? r : MA_ACTIVATE;
}

// A right-button release asks for the window's context menu, at the screen point.
LRESULT OnRightButtonUp(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // WM_RBUTTONUP carries client coordinates, while WM_NCRBUTTONUP already carries screen ones
    // and must not be converted.
    if (message == WM_RBUTTONUP) ClientToScreen(hwnd, &p);
    // wParam names the clicked window and stays unchanged as the message climbs through ToParent,
    // so a parent can tell which child was clicked.
    SendMessage(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    return 0;
}

LRESULT OnActivate(HWND hwnd, UINT, WPARAM wParam, LPARAM) {
    // Only the low word holds the activation state; the high word flags a minimized window, so
    // 0x10000 is still WA_INACTIVE. A minimized window does not take the focus.
    if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
    return 0;
}

LRESULT OnCancelMode(HWND hwnd, UINT, WPARAM, LPARAM) {
    // Another window's capture is left alone.
    if (GetCapture() == hwnd) ReleaseCapture();
    return 0;
}

// The table is built once, on the first message to reach it, and is only read afterwards; the
// language makes that first construction safe across threads.
const DefaultHandlers& Table() {
    static const DefaultHandlers handlers = [] {
        DefaultHandlers t;
        AddFrameDefaults(t);
        AddWindowDefaults(t);
        AddPaintDefaults(t);
        AddCommandDefaults(t);
        AddMouseDefaults(t);
        return t;
    }();
    return handlers;
}

}  // namespace

void AddWindowDefaults(DefaultHandlers& t) {
    t.Add({WM_NCCREATE}, OnNcCreate);
    t.Add({WM_SETTEXT}, OnSetText);
    t.Add({WM_GETTEXT}, OnGetText);
    t.Add({WM_GETTEXTLENGTH}, OnGetTextLength);
    t.Add({WM_SETICON}, OnSetIcon);
    t.Add({WM_GETICON}, OnGetIcon);
    t.Add({WM_WINDOWPOSCHANGED}, OnWindowPosChanged);
}

void AddPaintDefaults(DefaultHandlers& t) {
    t.Add({WM_ERASEBKGND}, OnEraseBackground);
    t.Add({WM_PAINT}, OnPaint);
    t.Add({WM_SETREDRAW}, OnSetRedraw);
    t.Add({WM_CTLCOLORMSGBOX, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG,
           WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC},
          OnControlColour);
}

void AddCommandDefaults(DefaultHandlers& t) {
    t.Add({WM_CLOSE}, OnClose);
    t.Add({WM_SYSCOMMAND}, OnSysCommand);
    t.Add({WM_QUERYOPEN}, OnQueryOpen);
    t.Add({WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR}, OnSystemKey);
}

void AddMouseDefaults(DefaultHandlers& t) {
    t.Add({WM_SETCURSOR}, OnSetCursor);
    t.Add({WM_MOUSEACTIVATE}, OnMouseActivate);
    // Both messages carry screen coordinates, so lParam can go up the parent chain without being
    // converted.
    t.Add({WM_MOUSEWHEEL, WM_CONTEXTMENU}, ToParent);
    t.Add({WM_RBUTTONUP, WM_NCRBUTTONUP}, OnRightButtonUp);
    t.Add({WM_ACTIVATE}, OnActivate);
    t.Add({WM_CANCELMODE}, OnCancelMode);
}

LRESULT DefaultWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const DefaultHandler handler = Table().Find(msg);
    // A message with no entry in the table is answered with 0.
    return handler ? handler(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace px::win
