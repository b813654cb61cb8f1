/*
 * Builds the controls both choosers share and keeps the list, the look-in box and the Up button in
 * step with one current location. Moves to another folder go through Show, which checks the target
 * before it replaces entries_, the rows and the box. Row i of the list is entries_[i], which is
 * how notifications lead back to entries, and selectionOrder_ keeps the selected rows in the order
 * they were picked. Attach has to run before the first Show, and entry pointers handed out hold
 * only until the next one.
 */
#include "folder_view.h"

#include <algorithm>

#include "chooser_texts.h"

namespace px::win::choosers {
namespace {

constexpr int kNameWidth = 270;
constexpr int kSizeWidth = 100;

// Rounds up, so a small file does not look empty: 1 byte and 1024 bytes give 1 KB, 1025 give 2 KB,
// and only 0 bytes give 0 KB.
std::wstring SizeText(const Entry& entry) {
    if (entry.folder) return L"";
    return std::to_wstring((entry.size + 1023) / 1024) + L" KB";
}

void InsertColumn(HWND list, int index, Text heading, int width, int format) {
    // A local copy, since pszText wants writable text; it only has to last for the SendMessage
    // call, during which the list takes its own copy.
    std::wstring text = TextOf(heading);
    LVCOLUMNW column;
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = format;
    column.cx = width;
    column.pszText = text.data();
    SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

}  // namespace

// The height is left to the caller, who knows what rows follow below the folder controls.
// DS_SETFONT is what makes the point size and face count.
dialog::Template ChooserTemplate(const std::wstring& caption, short width) {
    dialog::Template tpl;
    tpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    tpl.caption = caption;
    tpl.pointSize = 8;
    tpl.face = L"MS Shell Dlg";
    tpl.cx = width;
    return tpl;
}

dialog::Control Item(const wchar_t* className, const std::wstring& text, int id, DWORD style, short x,
                     short y, short cx, short cy) {
    dialog::Control control;
    control.className = className;
    control.text = text;
    control.id = id;
    control.style = WS_CHILD | WS_VISIBLE | style;
    control.x = x;
    control.y = y;
    control.cx = cx;
    control.cy = cy;
    return control;
}

// Takes 18 units for the upper row and then listHeight; callers place their own rows from top + 18
// + listHeight. At a width of 280 the box is 179 wide and ends at 229, 4 before the Up button at
// 233.
void AddFolderControls(dialog::Template& tpl, short top, short width, short listHeight, DWORD listStyle) {
    const short comboLeft = 50, upWidth = 40;
    tpl.controls.push_back(Item(L"Static", TextOf(Text::kLookIn), -1, SS_LEFT, 7, top + 2, 42, 8));
    tpl.controls.push_back(Item(L"ComboBox", L"", cmb2, WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                comboLeft, top, width - comboLeft - upWidth - 11, 150));
    tpl.controls.push_back(Item(L"Button", TextOf(Text::kUp), psh1, WS_TABSTOP | BS_PUSHBUTTON,
                                width - upWidth - 7, top, upWidth, 14));
    tpl.controls.push_back(
        Item(L"SysListView32", L"", lst1,
             WS_TABSTOP | WS_GROUP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | listStyle, 7, top + 18,
             width - 14, listHeight));
}

void FolderView::Attach(HWND dialog) {
    dialog_ = dialog;
    list_ = GetDlgItem(dialog, lst1);
    lookIn_ = GetDlgItem(dialog, cmb2);
    // The first value is the mask of styles to change, so other extended styles of the list are
    // kept.
    SendMessage(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    InsertColumn(list_, 0, Text::kName, kNameWidth, LVCFMT_LEFT);
    // Show fills column 1 under the same condition; the two have to agree.
    if (withFiles_) InsertColumn(list_, 1, Text::kSize, kSizeWidth, LVCFMT_RIGHT);
}

bool FolderView::Show(const std::wstring& location) {
    // A copy, because `location` may refer to a string that is replaced below, such as the path of
    // an entry in entries_; it is not read after that point. The empty text, the list of drives,
    // needs no check.
    std::wstring shown = location;
    if (!shown.empty()) {
        const Resolved resolved = Resolve(L"", shown);
        if (resolved.outside) {
            // Both refusals come before anything is changed, so the former folder stays listed and
            // usable.
            Prompt(dialog_, Text::kOutside, location, MB_OK | MB_ICONWARNING);
            return false;
        }
        if (!resolved.folder) {
            Prompt(dialog_, Text::kMissingPath, location, MB_OK | MB_ICONWARNING);
            return false;
        }
        shown = resolved.path;
    }
    location_ = shown;
    entries_ = List(location_, withFiles_, patterns_);
    // The old row numbers would point at unrelated entries of the new folder.
    selectionOrder_.clear();
    SendMessage(list_, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        LVITEMW item;
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = entries_[i].name.data();
        item.lParam = static_cast<LPARAM>(i);
        SendMessage(list_, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        if (withFiles_) {
            std::wstring size = SizeText(entries_[i]);
            LVITEMW sub;
            sub.iSubItem = 1;
            sub.pszText = size.data();
            SendMessage(list_, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&sub));
        }
    }
    FillLookIn();
    // Nothing lies above the list of drives.
    EnableWindow(GetDlgItem(dialog_, psh1), !location_.empty());
    return true;
}

void FolderView::SetPatterns(const std::wstring& patterns) {
    patterns_ = patterns;
    // Before Attach there is no list yet; the patterns are just kept for the first Show.
    if (list_) Show(location_);
}

void FolderView::FillLookIn() {
    // The drives' list, every drive, and under the shown folder's drive the way down to it.
    lookInPaths_.assign(1, L"");
    // For "C:\rec\a" with drives C and D the rows are the drives' list, "C:\", "C:\rec",
    // "C:\rec\a" and "D:\", with row 3 current. lookInPaths_ runs parallel to the rows of the box,
    // so a selected row leads straight to its path.
    const std::vector<std::wstring> chain = ChainOf(location_);
    for (const std::wstring& root : DriveRoots()) {
        if (!chain.empty() && chain.front() == root)
            lookInPaths_.insert(lookInPaths_.end(), chain.begin(), chain.end());
        else
            lookInPaths_.push_back(root);
    }
    SendMessage(lookIn_, CB_RESETCONTENT, 0, 0);
    int current = 0;
    for (size_t i = 0; i < lookInPaths_.size(); ++i) {
        const std::wstring text = lookInPaths_[i].empty() ? TextOf(Text::kComputer) : lookInPaths_[i];
        SendMessage(lookIn_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (lookInPaths_[i] == location_) current = static_cast<int>(i);
    }
    SendMessage(lookIn_, CB_SETCURSEL, static_cast<WPARAM>(current), 0);
}

// Notifications give -1 for a click beside the rows, which becomes null here.
const Entry* FolderView::EntryAt(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size()) ? &entries_[index] : nullptr;
}

std::vector<const Entry*> FolderView::Selection() const {
    std::vector<const Entry*> selected;
    for (int index : selectionOrder_)
        if (const Entry* entry = EntryAt(index)) selected.push_back(entry);
    return selected;
}

const Entry* FolderView::FocusedSelection() const {
    // Requires the focus, so that Enter in a text field is not taken for opening a folder that
    // merely remains selected. The focused row may also be deselected, hence the second test.
    if (GetFocus() != list_) return nullptr;
    const int focused =
        static_cast<int>(SendMessage(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused < 0 || !(SendMessage(list_, LVM_GETITEMSTATE, focused, LVIS_SELECTED) & LVIS_SELECTED))
        return nullptr;
    return EntryAt(focused);
}

bool FolderView::OnCommand(WORD id, WORD code) {
    if (id == psh1 && code == BN_CLICKED) {
        Show(ParentOf(location_));
        return true;
    }
    if (id == cmb2 && code == CBN_SELCHANGE) {
        // With no selection CB_ERR turns into a huge index and fails the range check. If the move
        // is refused, refilling puts the box back on the folder still shown; after a successful
        // one Show has already done so.
        const auto index = static_cast<size_t>(SendMessage(lookIn_, CB_GETCURSEL, 0, 0));
        if (index >= lookInPaths_.size() || !Show(lookInPaths_[index])) FillLookIn();
        return true;
    }
    return false;
}

// False means the notification came from another control. `activated` is set only by a double
// click on a row; whether to open or choose the entry is left to the chooser.
bool FolderView::OnNotify(const NMHDR& header, const Entry** activated) {
    if (header.hwndFrom != list_) return false;
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (change.uChanged & LVIF_STATE) {
            // Erased first, so a row is in the order at most once and selecting it again moves it
            // to the end.
            std::erase(selectionOrder_, change.iItem);
            if (change.uNewState & LVIS_SELECTED) selectionOrder_.push_back(change.iItem);
        }
    } else if (header.code == NM_DBLCLK) {
        const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
        if (activated) *activated = EntryAt(click.iItem);
    } else if (header.code == LVN_KEYDOWN) {
        if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_BACK) Show(ParentOf(location_));
    }
    return true;
}

}  // namespace px::win::choosers
