// GetOpenFileName and GetSaveFileName: a modal dialog of the layer over FolderView, with the
// file name field (edt1) and the file types (cmb1). The name field decides what is chosen, as
// in the Explorer-style chooser: selecting files writes their names into it (quoted, in the
// order selected, when there are several), and typing a folder's name or path there opens it.
#include <algorithm>
#include <cstddef>
#include <cwchar>

#include "chooser_texts.h"
#include "fileapi.h"
#include "folder_view.h"
#include "px_ui_seams.h"
#include "start_folder.h"

namespace px::win::choosers {
namespace {

// One per thread, so CommDlgExtendedError reports the last chooser run on the calling thread. Run
// sets it to 0 first, which is how a caller tells a cancelled chooser (FALSE and 0) from a failed
// one.
thread_local DWORD lastError = 0;

constexpr short kWidth = 280;
constexpr short kListHeight = 110;

// Lives on the stack of Run for as long as the modal dialog does; the dialog reaches it through
// DWLP_USER. `ofn` is the caller's and is written only by Deliver. Accept leaves `error` and
// `pickedFolder` for Run to read after the dialog has ended.
struct FileChooser {
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    std::vector<std::pair<std::wstring, std::wstring>> filters;
    std::wstring startFolder;
    std::wstring initialName;
    FolderView view{true};
    DWORD error = 0;
    std::wstring pickedFolder;
};

bool MultiSelect(const OPENFILENAMEW& ofn) { return (ofn.Flags & OFN_ALLOWMULTISELECT) != 0; }

// The buffer has room for the terminating 0, which the resize to the copied length then drops.
std::wstring WindowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLength(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Copies `text` with its 0 into a caller's buffer of `size` characters; false when it does not fit.
bool CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
    if (!buffer || text.size() + 1 > size) return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

// Fills the caller's structure with the chosen paths (all in one folder when there are several).
// 0 or FNERR_BUFFERTOOSMALL.
DWORD Deliver(OPENFILENAMEW& ofn, const std::vector<std::wstring>& paths, int filterIndex) {
    // One path is delivered whole: "C:\rec\a.h265" has its name at offset 7 and its extension at
    // 9. Several become the folder and then the bare names, each ended by a 0, with one more 0 at
    // the end: "C:\rec", "a.h265" and "b.h265" take 7 + 7 + 7 + 1 = 22 characters, and the names
    // start at offset 7.
    std::wstring block;
    WORD nameOffset = 0, extensionOffset = 0;
    if (paths.size() == 1) {
        block = paths.front();
        const std::wstring name = NameOf(block);
        nameOffset = static_cast<WORD>(block.size() - name.size());
        const auto dot = name.find_last_of(L'.');
        // Without a dot the extension offset points at the terminating 0, so the caller reads an
        // empty extension there.
        extensionOffset = static_cast<WORD>(dot == std::wstring::npos ? block.size() : nameOffset + dot + 1);
    } else {
        block = ParentOf(paths.front());
        nameOffset = static_cast<WORD>(block.size() + 1);
        for (const std::wstring& path : paths) block += std::wstring(1, L'\0') + NameOf(path);
        block.push_back(0);  // the last name's end; the list's own follows
    }
    if (block.size() + 1 > ofn.nMaxFile || !ofn.lpstrFile) {
        // The length needed, end included, takes the place of the text, 22 in the example above,
        // so that the caller can come back with a larger buffer. The offsets and the filter index
        // stay as they were.
        if (ofn.lpstrFile && ofn.nMaxFile > 0) ofn.lpstrFile[0] = static_cast<wchar_t>(block.size() + 1);
        return FNERR_BUFFERTOOSMALL;
    }
    std::copy(block.begin(), block.end(), ofn.lpstrFile);
    ofn.lpstrFile[block.size()] = 0;
    ofn.nFileOffset = nameOffset;
    ofn.nFileExtension = paths.size() == 1 ? extensionOffset : 0;
    // A title that does not fit is left out without failing the call, since the full path has
    // already been delivered.
    if (ofn.lpstrFileTitle) CopyOut(NameOf(paths.front()), ofn.lpstrFileTitle, ofn.nMaxFileTitle);
    // 0 means that no file type was selected; the caller's own index then stays.
    if (filterIndex > 0) ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
    return 0;
}

// Counts from 1 as nFilterIndex does. With nothing selected CB_GETCURSEL gives CB_ERR (-1), which
// becomes 0.
int CurrentFilter(HWND hDlg) {
    return static_cast<int>(SendDlgItemMessage(hDlg, cmb1, CB_GETCURSEL, 0, 0)) + 1;
}

// Moving to another folder keeps the name field (a save chooser's name goes along), except
// when the field named the folder.
void OpenTypedFolder(HWND hDlg, FileChooser& chooser, const std::wstring& location) {
    // When Show refuses the folder it has already prompted, and the typed text stays so that the
    // user can correct it.
    if (chooser.view.Show(location)) SetDlgItemText(hDlg, edt1, L"");
}

// The names of the selected files go into the name field, as the user picks them.
void NameSelection(HWND hDlg, FileChooser& chooser) {
    // Folders are passed over and an empty result leaves the field alone, so clicking a folder
    // does not wipe the name typed for a save.
    std::vector<std::wstring> names;
    for (const Entry* entry : chooser.view.Selection())
        if (!entry->folder) names.push_back(entry->name);
    if (names.empty()) return;
    std::wstring text;
    if (names.size() == 1) {
        text = names.front();
    } else {
        // Gives "a.h265" "b.h265" with the quotes, the form SplitNames takes apart again in
        // Accept.
        for (const std::wstring& name : names) text += (text.empty() ? L"\"" : L" \"") + name + L"\"";
    }
    SetDlgItemText(hDlg, edt1, text.c_str());
}

// Only the last name is searched for a dot: with "h265" as the default, "C:\v1.2\cam" becomes
// "C:\v1.2\cam.h265", while "cam.bin" stays as it is.
std::wstring WithDefaultExtension(const std::wstring& name, const OPENFILENAMEW& ofn) {
    if (!ofn.lpstrDefExt || !*ofn.lpstrDefExt) return name;
    const std::wstring last = NameOf(name);
    return last.find(L'.') == std::wstring::npos ? name + L"." + ofn.lpstrDefExt : name;
}

// What OK does with the name field: open a folder, refuse, or choose files and end.
void Accept(HWND hDlg, FileChooser& chooser) {
    // Each refusal returns with the dialog still open and the field unchanged. The paths are
    // collected locally and delivered only when all names have passed, so a refusal at the second
    // name leaves nothing of the first in the caller's structure.
    OPENFILENAMEW& ofn = *chooser.ofn;
    // Enter pressed in the list on a selected folder opens it, whatever the name field holds. With
    // the focus elsewhere this yields null and the field decides.
    if (const Entry* entry = chooser.view.FocusedSelection(); entry && entry->folder) {
        chooser.view.Show(entry->path);
        return;
    }
    std::vector<std::wstring> names = SplitNames(WindowText(GetDlgItem(hDlg, edt1)));
    if (names.empty()) return;
    const std::wstring& location = chooser.view.Location();
    std::vector<std::wstring> paths;
    for (const std::wstring& typed : names) {
        if (names.size() > 1 && !MultiSelect(ofn)) {
            Prompt(hDlg, Text::kInvalidName, WindowText(GetDlgItem(hDlg, edt1)), MB_OK | MB_ICONWARNING);
            return;
        }
        Resolved resolved = Resolve(location, typed);
        if (resolved.outside) {
            Prompt(hDlg, Text::kOutside, resolved.path, MB_OK | MB_ICONWARNING);
            return;
        }
        // Only a folder named alone is opened; one among several names is refused by the parent
        // check below.
        if (names.size() == 1 && resolved.folder) {
            OpenTypedFolder(hDlg, chooser, resolved.path);
            return;
        }
        // Names Windows refuses would make paths the programs cannot write back.
        if (NameOf(resolved.path).find_first_of(L"<>:\"|?*") != std::wstring::npos) {
            // Just the last name is tested, because the colon of the drive is legal in the rest of
            // the path.
            Prompt(hDlg, Text::kInvalidName, resolved.path, MB_OK | MB_ICONWARNING);
            return;
        }
        // An existing file without an extension keeps its name, so it can be saved over. A new
        // name is resolved again once extended, because "cam" may be missing while "cam.h265" is
        // there, and the replace prompt below depends on `exists` being true for the final name.
        if (chooser.save && !resolved.exists) {
            const std::wstring named = WithDefaultExtension(resolved.path, ofn);
            if (named != resolved.path) resolved = Resolve(location, named);
        }
        const DWORD parent = GetFileAttributesW(ParentOf(resolved.path).c_str());
        // The parent has to be a folder that exists, whatever the caller's flags.
        // `resolved.folder` can still be true here for a folder among several names, or when the
        // name with its extension turns out to be a folder.
        if (parent == INVALID_FILE_ATTRIBUTES || !(parent & FILE_ATTRIBUTE_DIRECTORY) || resolved.folder) {
            Prompt(hDlg, Text::kMissingPath, resolved.path, MB_OK | MB_ICONWARNING);
            return;
        }
        // Without this flag a name that does not exist yet is accepted, in the open chooser too.
        if (!resolved.exists && (ofn.Flags & OFN_FILEMUSTEXIST)) {
            Prompt(hDlg, Text::kFileNotFound, resolved.path, MB_OK | MB_ICONWARNING);
            return;
        }
        // Cancel is the default button, so a second Enter does not replace the file by accident;
        // any answer but OK goes back to the chooser.
        if (chooser.save && resolved.exists && (ofn.Flags & OFN_OVERWRITEPROMPT) &&
            Prompt(hDlg, Text::kReplace, resolved.path, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
            return;
        paths.push_back(resolved.path);
    }
    // Several names are the current folder's; a name with a path of its own stands alone.
    for (const std::wstring& path : paths)
        if (ParentOf(path) != ParentOf(paths.front())) {
            // Deliver writes one folder for all the names, so names from different folders could
            // not be told apart by the caller.
            Prompt(hDlg, Text::kMissingPath, path, MB_OK | MB_ICONWARNING);
            return;
        }
    // A buffer that is too small ends the dialog as well, with IDABORT, so that Run can hand the
    // error and the needed length to the caller.
    chooser.error = Deliver(ofn, paths, CurrentFilter(hDlg));
    chooser.pickedFolder = ParentOf(paths.front());
    EndDialog(hDlg, chooser.error ? IDABORT : IDOK);
}

// Attach comes first, because SetPatterns and Show send to the controls it looks up. The patterns
// are set before the start folder is shown, so its files are already filtered when they appear.
void Initialise(HWND hDlg, FileChooser& chooser) {
    chooser.view.Attach(hDlg);
    HWND types = GetDlgItem(hDlg, cmb1);
    for (const auto& [description, patterns] : chooser.filters)
        SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
    // The caller's index counts from 1, and 0 is taken as the first type: 2 selects row 1 of the
    // box and filters[1]. An index past the end selects nothing and sets no patterns.
    const DWORD index = chooser.ofn->nFilterIndex ? chooser.ofn->nFilterIndex : 1;
    if (index <= chooser.filters.size()) {
        SendMessage(types, CB_SETCURSEL, index - 1, 0);
        chooser.view.SetPatterns(chooser.filters[index - 1].second);
    }
    chooser.view.Show(chooser.startFolder);
    SetDlgItemText(hDlg, edt1, chooser.initialName.c_str());
}

// Run's FileChooser arrives as the lParam of WM_INITDIALOG and is kept in DWLP_USER; the command
// and notify branches work on it from there.
INT_PTR ChooserProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* chooser = reinterpret_cast<FileChooser*>(GetWindowLongPtr(hDlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            chooser = reinterpret_cast<FileChooser*>(lParam);
            SetWindowLongPtr(hDlg, DWLP_USER, lParam);
            Initialise(hDlg, *chooser);
            SetFocus(GetDlgItem(hDlg, edt1));
            // FALSE tells the dialog manager to leave the focus on the name field, where it was
            // just set.
            return FALSE;
        case WM_COMMAND: {
            const WORD id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == IDOK) {
                Accept(hDlg, *chooser);
            } else if (id == IDCANCEL) {
                EndDialog(hDlg, IDCANCEL);
            } else if (id == cmb1 && code == CBN_SELCHANGE) {
                const int index = CurrentFilter(hDlg);
                if (index >= 1 && index <= static_cast<int>(chooser->filters.size()))
                    chooser->view.SetPatterns(chooser->filters[index - 1].second);
            } else if (!chooser->view.OnCommand(id, code)) {
                return FALSE;
            }
            return TRUE;
        }
        case WM_NOTIFY: {
            const Entry* activated = nullptr;
            // The view handles the notification first, since NameSelection reads the selection
            // order it updates.
            if (!chooser->view.OnNotify(*reinterpret_cast<const NMHDR*>(lParam), &activated)) return FALSE;
            if (reinterpret_cast<const NMHDR*>(lParam)->code == LVN_ITEMCHANGED)
                NameSelection(hDlg, *chooser);
            if (activated && activated->folder) {
                chooser->view.Show(activated->path);
            } else if (activated) {
                // A double-clicked file goes through the name field, so it passes the same checks
                // and prompts as a typed name. A double click beside the rows leaves `activated`
                // null and does nothing.
                SetDlgItemText(hDlg, edt1, activated->name.c_str());
                Accept(hDlg, *chooser);
            }
            return TRUE;
        }
        default: return FALSE;
    }
}

dialog::Template FileChooserTemplate(const OPENFILENAMEW& ofn, bool save, const std::wstring& title) {
    dialog::Template tpl = ChooserTemplate(title, kWidth);
    tpl.cy = 180;
    // The save chooser's list takes one file at a time even when the caller's flags allow several.
    AddFolderControls(tpl, 7, kWidth, kListHeight, MultiSelect(ofn) && !save ? 0 : LVS_SINGLESEL);
    // With the sizes above row1 is 143, row2 is 161 and the buttons start at 223. The Cancel
    // button ends at 160 + 14 = 174, inside the height of 180; a taller list needs a larger tpl.cy
    // too.
    const short row1 = 7 + 18 + kListHeight + 8, row2 = row1 + 18, fieldLeft = 62,
                buttonLeft = kWidth - 7 - 50;
    // Each label comes directly before its field, because a label's mnemonic moves the focus to
    // the next control that can take it.
    tpl.controls.push_back(Item(L"Static", TextOf(Text::kFileName), -1, SS_LEFT, 7, row1 + 2, 54, 8));
    tpl.controls.push_back(Item(L"Edit", L"", edt1, WS_TABSTOP | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL,
                                fieldLeft, row1, buttonLeft - fieldLeft - 8, 12));
    tpl.controls.push_back(Item(L"Button", TextOf(save ? Text::kSave : Text::kOpen), IDOK,
                                WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, buttonLeft, row1 - 1, 50, 14));
    tpl.controls.push_back(Item(L"Static", TextOf(Text::kFilesOfType), -1, SS_LEFT, 7, row2 + 2, 54, 8));
    // The height of a drop-down box includes its opened list, hence 100 in a row of 18.
    tpl.controls.push_back(Item(L"ComboBox", L"", cmb1, WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                fieldLeft, row2, buttonLeft - fieldLeft - 8, 100));
    tpl.controls.push_back(Item(L"Button", TextOf(Text::kCancel), IDCANCEL,
                                WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, buttonLeft, row2 - 1, 50, 14));
    return tpl;
}

BOOL Run(LPOPENFILENAMEW ofn, bool save) {
    lastError = 0;
    // A structure that ends before pvReserved is accepted too, the shorter size of older callers;
    // the fields used here all lie before it.
    if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // The buffer is both input, the initial name, and output, so without it there is nothing to
    // start from or deliver to.
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    FileChooser chooser;
    chooser.ofn = ofn;
    chooser.save = save;
    chooser.filters = ParseFilter(ofn->lpstrFilter);
    // A path in the initial name names the initial folder.
    chooser.initialName = std::wstring(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
    std::wstring callerFolder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
    // "D:\rec\cam.h265" starts in "D:\rec" with "cam.h265" in the field, taking precedence over
    // lpstrInitialDir; if the whole path is a folder, the field starts empty. A path outside every
    // volume changes neither the folder nor the name.
    if (chooser.initialName.find_first_of(L"\\/") != std::wstring::npos) {
        const Resolved named = Resolve(L"", chooser.initialName);
        if (!named.outside) {
            callerFolder = named.folder ? named.path : ParentOf(named.path);
            chooser.initialName = named.folder ? L"" : NameOf(named.path);
        }
    }
    chooser.startFolder = StartFolder(callerFolder);
    const std::wstring title = ofn->lpstrTitle && *ofn->lpstrTitle
                                   ? ofn->lpstrTitle
                                   : TextOf(save ? Text::kSaveTitle : Text::kOpenTitle);

    // The caller may pass a child window; the dialog is owned by the top-level window above it.
    HWND owner = ofn->hwndOwner ? GetAncestor(ofn->hwndOwner, GA_ROOT) : 0;
    // Filled by position, so the order here has to follow the fields of ChooserCall.
    seams::ChooserCall call{save ? seams::ChooserCall::Kind::kSave : seams::ChooserCall::Kind::kOpen,
                            owner,
                            ofn->lpstrTitle ? ofn->lpstrTitle : L"",
                            chooser.filters,
                            static_cast<int>(ofn->nFilterIndex),
                            callerFolder,
                            chooser.initialName,
                            ofn->lpstrDefExt ? ofn->lpstrDefExt : L"",
                            ofn->Flags,
                            chooser.startFolder};
    // An answer takes the place of the dialog and goes straight to Deliver, without the checks and
    // prompts of Accept. One with no paths counts as a cancel: FALSE with the error left at 0.
    if (auto answer = seams::AnswerChooser(call)) {
        if (answer->paths.empty()) return FALSE;
        lastError = Deliver(*ofn, answer->paths, answer->filterIndex);
        if (lastError == 0) RememberPick(ParentOf(answer->paths.front()));
        return lastError == 0;
    }

    const INT_PTR result = dialog::RunModal(0, FileChooserTemplate(*ofn, save, title), owner, ChooserProc,
                                            reinterpret_cast<LPARAM>(&chooser), 0);
    if (result == -1) lastError = CDERR_DIALOGFAILURE;
    // Set when Deliver failed inside the dialog; the result is then IDABORT, so the folder is not
    // remembered and the caller gets FALSE.
    if (chooser.error) lastError = chooser.error;
    if (result == IDOK) RememberPick(chooser.pickedFolder);
    return result == IDOK;
}

}  // namespace
}  // namespace px::win::choosers

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return px::win::choosers::Run(lpofn, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return px::win::choosers::Run(lpofn, true); }
DWORD CommDlgExtendedError() { return px::win::choosers::lastError; }
