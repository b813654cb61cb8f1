// The menu loop: the pop-ups open from a TrackPopupMenu call or from the menu bar, the
// keyboard and mouse inside them, and the messages the owner gets (winuser_menus.h). One loop
// runs per thread at a time; the pop-up windows find it through CurrentMenuLoop.
#pragma once

#include <vector>

#include "menu_drawing.h"

namespace px::win::menus {

class MenuLoop {
public:
    // `bar`: the owner's menu bar when the loop runs from it, else 0.
    MenuLoop(HWND owner, UINT flags, HMENU bar);
    ~MenuLoop();
    MenuLoop(const MenuLoop&) = delete;
    MenuLoop& operator=(const MenuLoop&) = delete;

    // The command chosen (0: none) in a pop-up shown at a screen point.
    UINT TrackPopup(HMENU menu, POINT at, const RECT* exclude);
    // The command chosen from the menu bar: `item` pressed with the mouse (its pop-up opens),
    // or from the keyboard (item -1: the first item hot, nothing open; else that item's
    // pop-up open with its first item selected).
    UINT TrackBar(int item, bool byMouse);

    void End() { ended_ = true; }
    void PaintPopup(HWND window, HDC dc);
    void OnHoverTimer(HWND window);
    // Screen rectangle of an item of an open pop-up or of the bar.
    bool ItemRect(HMENU menu, UINT position, RECT& rect) const;

private:
    struct Level {
        HMENU menu = 0;
        HWND window = 0;
        std::vector<ItemView> items;
        PopupLayout layout;
        RECT screen{};
        int hot = -1;
    };
    static constexpr int kBar = -1;
    static constexpr int kNowhere = -2;
    struct Hit {
        int level = kNowhere;
        int item = -1;
    };

    template <class Start>
    UINT Run(HMENU initMenu, Start start);
    bool Handle(const MSG& msg);
    Hit HitAt(POINT screen) const;

    bool OpenPopup(HMENU menu, int indexInParent, POINT at, UINT align, const RECT* exclude);
    void OpenSubmenu(size_t level, bool selectFirst);
    void CloseFrom(size_t level);
    void Select(size_t level, int item, bool byMouse);
    void Step(size_t level, int direction);
    void Execute(size_t level, int item);
    void SendSelect(HMENU menu, const ItemView& item, int position, bool byMouse);

    void RefreshBar();
    // Moves the bar's hot item (MFS_HILITE goes with it).
    void SetBarHot(int item);
    void OpenBarItem(int item, bool byKeyboard);
    void SelectBarItem(int item);
    void MoveOnBar(int direction);
    bool ExecuteBarItem(int item);

    void OnMove(POINT screen);
    void OnPress(POINT screen);
    void OnRelease(POINT screen, bool right);
    void OnKey(UINT vk);
    void OnChar(wchar_t ch);

    HWND owner_;
    UINT flags_;
    HMENU bar_;
    std::vector<ItemView> barItems_;
    std::vector<RECT> barRects_;  // screen
    int barHot_ = -1;
    bool barOpen_ = false;
    std::vector<Level> levels_;
    MeasureCache measured_;
    UINT closingKey_ = 0;  // Alt or F10 pressed: the loop ends when it comes up
    UINT command_ = 0;
    bool ended_ = false;
    MenuLoop* outer_;
};

// The thread's running menu loop, null when none runs.
MenuLoop* CurrentMenuLoop();

}  // namespace px::win::menus
