// SHBrowseForFolder: a modal dialog of the layer over FolderView (folders only, one at a time)
// with the folder field (edt1). The field holds what OK chooses: the folder shown, or the one
// selected in the list, or what the user typed there.
#include <cstring>

#include "chooser_texts.h"
#include "folder_view.h"
#include "px_ui_seams.h"
#include "shlobj_folders.h"
#include "start_folder.h"

namespace px::win::choosers {
namespace {

constexpr short kWidth = 260;
constexpr short kListHeight = 120;
// Marks the chooser's item lists, so that SHGetPathFromIDList reads no one else's.
constexpr char kMagic[4] = {'p', 'x', 'f', 'l'};

// `start` goes into the dialog and `chosen` comes out of it: written by Accept just before the
// dialog ends with IDOK, and read only after that result.
struct FolderChooser {
    FolderView view{false};
    std::wstring start;
    std::wstring chosen;
};

// The field takes the view's location rather than the argument, so it shows the path as the disk
// spells it. If Show refuses, both the list and the field stay as they were.
void ShowFolder(HWND hDlg, FolderChooser& chooser, const std::wstring& location) {
    if (chooser.view.Show(location)) SetDlgItemText(hDlg, edt1, chooser.view.Location().c_str());
}

// Only the field is read: a selection in the list has already been copied there by the notify
// handler, so typed and clicked folders take the same way. A relative name is looked up below the
// folder shown.
void Accept(HWND hDlg, FolderChooser& chooser) {
    wchar_t typed[1024] = {};
    GetDlgItemText(hDlg, edt1, typed, 1024);
    const Resolved resolved = Resolve(chooser.view.Location(), typed);
    if (resolved.outside) {
        if (typed[0]) Prompt(hDlg, Text::kOutside, resolved.path, MB_OK | MB_ICONWARNING);
        return;  // nothing typed at the drives' list: there is no folder to choose yet
    }
    // Catches a path that does not exist as well as one that names a file.
    if (!resolved.folder) {
        Prompt(hDlg, Text::kMissingPath, resolved.path, MB_OK | MB_ICONWARNING);
        return;
    }
    chooser.chosen = resolved.path;
    EndDialog(hDlg, IDOK);
}

INT_PTR ChooserProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* chooser = reinterpret_cast<FolderChooser*>(GetWindowLongPtr(hDlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            chooser = reinterpret_cast<FolderChooser*>(lParam);
            SetWindowLongPtr(hDlg, DWLP_USER, lParam);
            chooser->view.Attach(hDlg);
            ShowFolder(hDlg, *chooser, chooser->start);
            // The list gets the focus, and the FALSE below keeps the dialog manager from moving
            // it.
            SetFocus(GetDlgItem(hDlg, lst1));
            return FALSE;
        case WM_COMMAND: {
            const WORD id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == IDOK)
                Accept(hDlg, *chooser);
            else if (id == IDCANCEL)
                EndDialog(hDlg, IDCANCEL);
            else if (chooser->view.OnCommand(id, code))
                SetDlgItemText(hDlg, edt1, chooser->view.Location().c_str());
            else
                return FALSE;
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            const Entry* activated = nullptr;
            // Has to run before the selection is read, because it is what updates it.
            if (!chooser->view.OnNotify(header, &activated)) return FALSE;
            if (header.code == LVN_ITEMCHANGED) {
                const auto selection = chooser->view.Selection();
                // When the last row is deselected the field falls back to the folder shown, so
                // that OK still has something to choose.
                const std::wstring& path =
                    selection.empty() ? chooser->view.Location() : selection.back()->path;
                SetDlgItemText(hDlg, edt1, path.c_str());
            }
            if (activated) ShowFolder(hDlg, *chooser, activated->path);
            return TRUE;
        }
        default: return FALSE;
    }
}

dialog::Template FolderChooserTemplate(const std::wstring& caption, const std::wstring& title) {
    dialog::Template tpl = ChooserTemplate(caption, kWidth);
    // A title takes 20 units and a gap of 4, and everything below moves with it: with one, the
    // list controls start at 31, the field at 177 and the buttons at 197, for a height of 218;
    // without one the height is 194.
    const short titleHeight = title.empty() ? 0 : 20;
    // SS_NOPREFIX shows an ampersand in the caller's title as it is instead of underlining the
    // next letter.
    tpl.controls.push_back(Item(L"Static", title, -1, SS_LEFT | SS_NOPREFIX, 7, 7, kWidth - 14, titleHeight));
    const short top = static_cast<short>(7 + titleHeight + (title.empty() ? 0 : 4));
    AddFolderControls(tpl, top, kWidth, kListHeight, LVS_SINGLESEL);
    const short row = static_cast<short>(top + 18 + kListHeight + 8);
    tpl.controls.push_back(Item(L"Static", TextOf(Text::kFolder), -1, SS_LEFT, 7, row + 2, 40, 8));
    tpl.controls.push_back(Item(L"Edit", L"", edt1, WS_TABSTOP | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL, 50,
                                row, kWidth - 57, 12));
    const short buttons = static_cast<short>(row + 20);
    tpl.controls.push_back(Item(L"Button", TextOf(Text::kOk), IDOK, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                                kWidth - 7 - 50 - 4 - 50, buttons, 50, 14));
    tpl.controls.push_back(Item(L"Button", TextOf(Text::kCancel), IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON,
                                kWidth - 7 - 50, buttons, 50, 14));
    tpl.cy = static_cast<short>(buttons + 14 + 7);
    return tpl;
}

// One item holding the path, then the list's end.
PIDLIST_ABSOLUTE MakeItemList(const std::wstring& path) {
    // The size counts itself, the mark and the text with its 0. With a 2-byte wchar_t "C:\rec"
    // takes 14 bytes of text, so the item is 2 + 4 + 14 = 20 bytes and the block 22 with the end.
    const size_t textBytes = (path.size() + 1) * sizeof(wchar_t);
    const size_t itemBytes = sizeof(USHORT) + sizeof kMagic + textBytes;
    // The item's size is stored in 16 bits; a longer path gives no list rather than a wrapped
    // size.
    if (itemBytes > 0xFFFF) return nullptr;
    // The block passes to the caller of SHBrowseForFolder, who releases it with CoTaskMemFree.
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(itemBytes + sizeof(USHORT)));
    if (!block) return nullptr;
    const auto cb = static_cast<USHORT>(itemBytes);
    const USHORT end = 0;
    std::memcpy(block, &cb, sizeof cb);
    std::memcpy(block + sizeof cb, kMagic, sizeof kMagic);
    std::memcpy(block + sizeof cb + sizeof kMagic, path.c_str(), textBytes);
    // A size of 0 ends the list, so code that walks item lists stops here.
    std::memcpy(block + itemBytes, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(block);
}

}  // namespace
}  // namespace px::win::choosers

using namespace px::win::choosers;

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
    if (!lpbi) return nullptr;
    const std::wstring title = lpbi->lpszTitle ? lpbi->lpszTitle : L"";
    HWND owner = lpbi->hwndOwner ? GetAncestor(lpbi->hwndOwner, GA_ROOT) : 0;
    FolderChooser chooser;
    chooser.start = StartFolder(L"");
    px::win::seams::ChooserCall call;
    call.kind = px::win::seams::ChooserCall::Kind::kFolder;
    call.owner = owner;
    call.title = title;
    call.startFolder = chooser.start;
    call.flags = lpbi->ulFlags;
    // An answer skips the dialog, and its first path is taken as the chosen folder; no paths means
    // cancelled, as null does for the dialog.
    if (auto answer = px::win::seams::AnswerChooser(call)) {
        if (answer->paths.empty()) return nullptr;
        chooser.chosen = answer->paths.front();
    } else {
        const INT_PTR result =
            px::win::dialog::RunModal(0, FolderChooserTemplate(TextOf(Text::kFolderTitle), title), owner,
                                      ChooserProc, reinterpret_cast<LPARAM>(&chooser), 0);
        if (result != IDOK) return nullptr;
    }
    RememberPick(chooser.chosen);
    if (lpbi->pszDisplayName) {
        // The caller's buffer is expected to hold MAX_PATH characters, its size not being passed,
        // so the name is cut to leave room for the 0.
        const std::wstring name = NameOf(chooser.chosen).substr(0, MAX_PATH - 1);
        std::memcpy(lpbi->pszDisplayName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    }
    return MakeItemList(chooser.chosen);
}

// The reverse of MakeItemList. Whenever both pointers are given, a failure leaves an empty text in
// pszPath.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath) {
    if (!pidl || !pszPath) return FALSE;
    const auto* block = reinterpret_cast<const BYTE*>(pidl);
    USHORT cb = 0;
    std::memcpy(&cb, block, sizeof cb);
    const size_t header = sizeof cb + sizeof kMagic;
    // The size is tested before the mark is compared: an empty list is just a size of 0, and
    // nothing behind it may be read.
    if (cb < header + sizeof(wchar_t) || (cb - header) % sizeof(wchar_t) != 0 ||
        std::memcmp(block + sizeof cb, kMagic, sizeof kMagic) != 0) {
        pszPath[0] = 0;
        return FALSE;
    }
    const size_t chars = (cb - header) / sizeof(wchar_t);
    std::wstring path(chars, L'\0');
    std::memcpy(path.data(), block + header, chars * sizeof(wchar_t));
    // Drops the stored 0 from the length: "C:\rec" was kept as 7 characters and becomes 6 again.
    path.resize(std::wcslen(path.c_str()));
    // The caller's buffer holds MAX_PATH characters by convention; a path that needs more fails
    // instead of being cut, as a cut path would name another folder.
    if (path.size() + 1 > MAX_PATH) {
        pszPath[0] = 0;
        return FALSE;
    }
    std::memcpy(pszPath, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return TRUE;
}
