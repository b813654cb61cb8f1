// The part both choosers share: the "look in" combo box (cmb2) with the drives and the way down
// to the folder shown, the button one folder up (psh1) and the list view (lst1) of what the
// folder holds. It keeps the order in which the user selected items, which is the order a
// multi-select chooser reports them in.
#pragma once

#include <string>
#include <vector>

#include "chooser_paths.h"
#include "commctrl.h"
#include "commdlg.h"
#include "dialog/dialog_internal.h"

namespace px::win::choosers {

// A chooser's modal frame with the dialog font, centred on its owner.
dialog::Template ChooserTemplate(const std::wstring& caption, short width);
// A control of a chooser's template (visible child), in dialog units.
dialog::Control Item(const wchar_t* className, const std::wstring& text, int id, DWORD style, short x,
                     short y, short cx, short cy);
// The shared controls, from `top` down, across a template `width` units wide.
void AddFolderControls(dialog::Template& tpl, short top, short width, short listHeight, DWORD listStyle);

class FolderView {
public:
    explicit FolderView(bool withFiles) : withFiles_(withFiles) {}

    // The controls AddFolderControls made; called in WM_INITDIALOG.
    void Attach(HWND dialog);
    // Shows a location ("" for the drives). A folder outside every volume is refused with a
    // prompt; false then, and nothing changes.
    bool Show(const std::wstring& location);
    void SetPatterns(const std::wstring& patterns);

    const std::wstring& Location() const { return location_; }
    const Entry* EntryAt(int index) const;
    // The selected entries, in the order the user selected them.
    std::vector<const Entry*> Selection() const;
    // The entry with the focus when the list has the keyboard focus and it is selected.
    const Entry* FocusedSelection() const;

    // WM_COMMAND and WM_NOTIFY of the shared controls: true when handled. An entry the user
    // opens (double click) is given to `activated`.
    bool OnCommand(WORD id, WORD code);
    bool OnNotify(const NMHDR& header, const Entry** activated);

private:
    void FillLookIn();

    HWND dialog_ = 0;
    HWND list_ = 0;
    HWND lookIn_ = 0;
    bool withFiles_;
    std::wstring location_;
    std::wstring patterns_;
    std::vector<Entry> entries_;
    std::vector<std::wstring> lookInPaths_;
    std::vector<int> selectionOrder_;
};

}  // namespace px::win::choosers
