// CXPMenu: a menu tree drawn owner-drawn in the playback program's style: a light band at the
// left, a framed blue highlight, grey disabled texts and a check icon. MakeOwnerDraw converts
// every item of a menu and its sub-menus, each item keeping an entry of a fixed table of 100
// (command id and text) as its owner-draw data; items beyond the table stay as they are.
#pragma once

#include <array>

#include "afxwin.h"

class CXPMenu : public CMenu {
public:
    static constexpr int kEntries = 100;
    static constexpr int kFree = -10;        // an entry no item uses
    static constexpr int kSeparator = 0;     // separators' id
    static constexpr int kDropDown = -2;     // the menu bar's drop-down items
    static constexpr int kSubMenuItem = -1;  // items inside a drop-down that open a sub-menu

    struct Entry {
        int id = kFree;
        CString text;
    };

    CXPMenu() = default;
    ~CXPMenu() override;

    // The main frame's DC for measuring texts and its check icon; without them a screen DC
    // measures and a "√" marks checked items.
    void SetMeasureDC(HDC dc) { measureDc_ = dc; }
    void SetCheckIcon(UINT iconId) { checkIcon_ = iconId; }

    // Converts the items of `menu` (the menu bar held by this object, or any other menu) and
    // of its sub-menus; the table is filled anew.
    void MakeOwnerDraw(CMenu* menu);
    const Entry& EntryAt(int index) const { return entries_[static_cast<size_t>(index)]; }
    // The entry an item's owner-draw data points at; null for data that is not this table's.
    const Entry* EntryOfData(ULONG_PTR itemData) const;
    int EntriesUsed() const;

    void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct) override;
    void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) override;

private:
    // Converts the items of one menu; `bar` tells the menu bar from its drop-downs.
    void Convert(HMENU menu, bool bar);
    Entry* NextFree();

    std::array<Entry, kEntries> entries_{};
    HDC measureDc_ = 0;
    UINT checkIcon_ = 0;
};
