// Controls under test: a recording parent window (every message it gets is logged, WM_NOTIFY
// contents copied while they are valid), controls made in it with the dialog font, input
// injected through the real path, and golden pictures from the source tree.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "../window_fixture.h"
#include "commctrl.h"
#include "px_ui_testing/pixel_checks.h"

namespace px::win::test {

// A WM_NOTIFY as the parent saw it, with the list-view fields it carried.
struct Notification {
    HWND from = 0;
    UINT_PTR id = 0;
    UINT code = 0;
    // -1 stands for a notification that carried no item, since 0 is a valid index.
    int item = -1;
    int subItem = 0;
    UINT newState = 0;
    UINT oldState = 0;
    UINT changed = 0;
    LPARAM lParam = 0;
    POINT point{};
    UINT keyFlags = 0;
    // Tree views: the items of NMTREEVIEW (old and new), the action, and a label's text.
    HTREEITEM treeItem = nullptr;
    // For TVN_DELETEITEM this is the same item as treeItem, because both are read from itemOld.
    HTREEITEM oldTreeItem = nullptr;
    UINT action = 0;
    UINT treeState = 0;
    // Tells a label edit that carried no text pointer from one that carried an empty string; text
    // is empty in both cases.
    bool hasText = false;
    std::wstring text;
    // Date and time pickers, IP address fields.
    SYSTEMTIME time{};
    int field = -1;
    // Holds the value of an address field, or the flags of a date change, depending on code.
    int value = 0;
};

// A WM_COMMAND taken apart: id and code are the low and high words of wParam, control is lParam.
struct Command {
    int id;
    WORD code;
    HWND control;
};

// Base of the control tests. Input goes in through the static helpers, which pump until it is
// handled, and results are read back from the parent: commands out of the message log,
// notifications out of notifications_.
class ControlTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The parent is made before the handler is added, because the handler knows its messages
        // by comparing with parent_.
        parent_ = Make(WS_POPUP | WS_VISIBLE, 10, 10, 400, 300);
        // Answers the parent's WM_NOTIFY only; returning false leaves other messages to their
        // normal handling. The copy is stored before notifyAnswer_ runs, and the answer gets a
        // reference to that stored element, which holds only until the vector grows or is cleared.
        Handlers().push_back([this](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& result) {
            if (h != parent_ || m != WM_NOTIFY) return false;
            notifications_.push_back(Copy(*reinterpret_cast<const NMHDR*>(l)));
            result = notifyAnswer_ ? notifyAnswer_(notifications_.back()) : 0;
            return true;
        });
        SetActiveWindow(parent_);
        Pump();
    }

    // A control of a class in the parent, with the dialog font.
    HWND Control(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int w, int h, int id = 100) {
        // For a child window the menu argument is the control's id, which comes back in its
        // WM_COMMAND and WM_NOTIFY.
        HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                                static_cast<HMENU>(id), 0, nullptr);
        // A failed creation is returned as 0 for the test to check; no font is sent then.
        if (c) SendMessage(c, WM_SETFONT, static_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        Pump();
        return c;
    }

    // WM_COMMAND notifications the parent got, in order.
    std::vector<Command> Commands() const {
        // Built anew from the log at each call, so ClearRecords resets it, and a reference into an
        // earlier result does not follow later messages.
        std::vector<Command> out;
        for (const Logged& l : Log())
            if (l.hwnd == parent_ && l.message == WM_COMMAND)
                out.push_back(Command{LOWORD(l.wParam), HIWORD(l.wParam), static_cast<HWND>(l.lParam)});
        return out;
    }
    // Counts a code from all controls of the parent together; a test with several controls has to
    // look at the id in Commands instead.
    int CommandCount(WORD code) const {
        int n = 0;
        for (const Command& c : Commands()) n += c.code == code;
        return n;
    }
    std::vector<Notification> NotificationsOf(UINT code) const {
        std::vector<Notification> out;
        for (const Notification& n : notifications_)
            if (n.code == code) out.push_back(n);
        return out;
    }
    // Both records go together, since commands live in the log and notifications in their own
    // vector. Tests call this after their setup, so that creation messages do not count.
    void ClearRecords() {
        Log().clear();
        notifications_.clear();
    }

    // Coordinates are relative to the client area; a point outside it reaches the frame, such as a
    // scroll bar. Press and release are both injected before the messages are pumped.
    static void Click(HWND hwnd, int x, int y) {
        px::win::InjectMouse(hwnd, x, y, WM_LBUTTONDOWN);
        px::win::InjectMouse(hwnd, x, y, WM_LBUTTONUP);
        Pump();
    }
    static void Press(UINT vk) {
        px::win::InjectKey(vk, true);
        px::win::InjectKey(vk, false);
        Pump();
    }
    // A key pressed with a modifier held.
    static void PressWith(UINT modifier, UINT vk) {
        // The modifier stays down until Press has pumped, so the key is handled while it is held.
        px::win::InjectKey(modifier, true);
        Press(vk);
        px::win::InjectKey(modifier, false);
        Pump();
    }
    // Injects characters, not key presses, so the window sees no virtual keys. The whole text is
    // injected before one pump, which makes it typing without a pause.
    static void Type(const std::wstring& text) {
        for (wchar_t c : text) px::win::InjectChar(c);
        Pump();
    }

    static std::wstring TextOf(HWND hwnd) {
        // Longer text is cut to 511 characters.
        wchar_t buffer[512] = {};
        GetWindowText(hwnd, buffer, 512);
        return buffer;
    }

    // The window's client rectangle in its own window coordinates (golden masks).
    static RECT ClientInWindow(HWND hwnd) {
        RECT window, client;
        GetWindowRect(hwnd, &window);
        GetClientRect(hwnd, &client);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        // GetClientRect starts at 0, 0, so the rectangle is moved by the distance from the
        // window's corner to the client's. With the window at x 30 and the client area at x 32, it
        // moves right by 2.
        OffsetRect(&client, origin.x - window.left, origin.y - window.top);
        return client;
    }

    // Compares the window with golden/<name>.png of the controls' tests.
    static void ExpectGolden(HWND hwnd, const std::string& name, const std::vector<RECT>& mask = {}) {
        // Lets outstanding painting finish before the picture is compared.
        Pump();
        const char* source = std::getenv("PX_SOURCE_DIR");
        // A fatal check leaves only this function, so the calling test goes on after it.
        ASSERT_NE(source, nullptr);
        const std::string path = std::string(source) + "/platform/win/tests/controls/golden/" + name + ".png";
        const auto check = px::ui_testing::CheckGolden(hwnd, path, mask);
        EXPECT_TRUE(check.matches) << check.message;
    }

    HWND parent_ = 0;
    // In order of arrival. These are copies, since the structures behind a WM_NOTIFY are gone once
    // the sender's call returns.
    std::vector<Notification> notifications_;
    // The parent's answer to a WM_NOTIFY (default 0).
    std::function<LRESULT(const Notification&)> notifyAnswer_;

private:
    // The code decides which larger structure the header is the start of, and only that one is
    // read. Fields it does not carry keep their defaults, and an unlisted code yields just the
    // sender, id and code.
    static Notification Copy(const NMHDR& header) {
        Notification n;
        n.from = header.hwndFrom;
        n.id = header.idFrom;
        n.code = header.code;
        const UINT code = header.code;
        wchar_t cls[32] = {};
        GetClassName(header.hwndFrom, cls, 32);
        // The click codes are shared by many controls. Reading the larger list-view structure from
        // another sender would run past the end of its header.
        const bool fromList = std::wstring(cls) == WC_LISTVIEW;  // others send a bare NMHDR
        if ((code == NM_CLICK || code == NM_DBLCLK || code == NM_RCLICK) && fromList) {
            const auto& a = reinterpret_cast<const NMITEMACTIVATE&>(header);
            n.item = a.iItem;
            n.subItem = a.iSubItem;
            n.point = a.ptAction;
            n.keyFlags = a.uKeyFlags;
        } else if (code == LVN_ITEMCHANGING || code == LVN_ITEMCHANGED || code == LVN_DELETEITEM ||
                   code == LVN_COLUMNCLICK || code == LVN_INSERTITEM) {
            const auto& v = reinterpret_cast<const NMLISTVIEW&>(header);
            n.item = v.iItem;
            n.subItem = v.iSubItem;
            n.newState = v.uNewState;
            n.oldState = v.uOldState;
            n.changed = v.uChanged;
            n.lParam = v.lParam;
            n.point = v.ptAction;
        } else if (code == TVN_SELCHANGING || code == TVN_SELCHANGED || code == TVN_ITEMEXPANDING ||
                   code == TVN_ITEMEXPANDED || code == TVN_BEGINDRAG || code == TVN_BEGINRDRAG ||
                   code == TVN_DELETEITEM) {
            const auto& t = reinterpret_cast<const NMTREEVIEWW&>(header);
            // A deletion describes its item in itemOld, while the other codes here describe it in
            // itemNew.
            n.treeItem = code == TVN_DELETEITEM ? t.itemOld.hItem : t.itemNew.hItem;
            n.oldTreeItem = t.itemOld.hItem;
            n.action = t.action;
            n.treeState = t.itemNew.state;
            n.lParam = code == TVN_DELETEITEM ? t.itemOld.lParam : t.itemNew.lParam;
            n.point = t.ptDrag;
        } else if (code == TVN_BEGINLABELEDIT || code == TVN_ENDLABELEDIT) {
            const auto& d = reinterpret_cast<const NMTVDISPINFOW&>(header);
            n.treeItem = d.item.hItem;
            n.hasText = d.item.pszText != nullptr;
            // A null pointer cannot be assigned to a string, so the text is copied only when there
            // is one.
            if (d.item.pszText) n.text = d.item.pszText;
        } else if (code == DTN_DATETIMECHANGE) {
            const auto& d = reinterpret_cast<const NMDATETIMECHANGE&>(header);
            n.time = d.st;
            n.value = static_cast<int>(d.dwFlags);
        } else if (code == IPN_FIELDCHANGED) {
            const auto& f = reinterpret_cast<const NMIPADDRESS&>(header);
            n.field = f.iField;
            n.value = f.iValue;
        } else if (code == LVN_KEYDOWN) {
            // Here item holds the virtual key code, not an index.
            n.item = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
        }
        return n;
    }
};

}  // namespace px::win::test
