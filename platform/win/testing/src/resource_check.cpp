/*
 * Tries out the resources built into the running program and returns one line of text per problem,
 * so an empty list means none was found. CheckProgramResources enumerates the ids of each type it
 * covers and loads every one. Dialogs, string blocks and toolbars get closer checks, which read
 * the raw bytes as well as going through the loading calls. Checking dialogs creates real windows,
 * which are destroyed again before the next dialog.
 */
#include "px_ui_testing/resource_check.h"

#include <map>
#include <set>
#include <span>

#include "codepage.h"
#include "dialog/dialog_internal.h"
#include "fileapi.h"
#include "image/image.h"
#include "resource_layout.h"
#include "winuser.h"

namespace px::ui_testing {
namespace {

// The callback can't capture, so the vector travels through the LONG_PTR argument. Names are taken
// as integer ids carried in the pointer value.
std::vector<UINT> IdsOf(LPCWSTR type) {
    std::vector<UINT> ids;
    EnumResourceNames(
        0, type,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
            reinterpret_cast<std::vector<UINT>*>(list)->push_back(
                static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

// The span points into the resource's own data without copying; it is empty when the resource
// isn't found.
std::span<const uint8_t> BytesOf(LPCWSTR type, UINT id) {
    const px::ResourceEntry* entry = px::ResourceOf(FindResource(0, MAKEINTRESOURCE(id), type));
    if (!entry) return {};
    return {static_cast<const uint8_t*>(entry->data), entry->size};
}

// FALSE leaves each message to the default dialog handling, so the dialog is tested without
// program code behind it.
INT_PTR QuietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

HWND HostWindow() {
    // The static initialiser registers the class once, however many child dialogs ask for a host.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = L"PxResourceCheckHost";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return CreateWindowEx(0, L"PxResourceCheckHost", L"", WS_POPUP, 0, 0, 800, 600, 0, 0, 0, nullptr);
}

void CheckDialog(UINT id, std::vector<std::string>& problems) {
    const std::string name = "DIALOG " + std::to_string(id);
    auto tplBytes = BytesOf(RT_DIALOG, id);
    auto tpl = win::dialog::ReadTemplate(reinterpret_cast<LPCDLGTEMPLATE>(tplBytes.data()));
    if (!tpl) {
        problems.push_back(name + ": the template cannot be read");
        return;
    }
    // Looked up before creation so that the report can name the control and its class, which a
    // failed creation below doesn't tell.
    for (const auto& c : tpl->controls)
        if (!px::FindWindowClass(c.className.c_str()))
            problems.push_back(name + ": control " + std::to_string(c.id) + " is of the unregistered class " +
                               px::ToUtf8(c.className));
    // A WS_CHILD template can't be created without a parent; other dialogs get none.
    HWND host = (tpl->style & WS_CHILD) ? HostWindow() : 0;
    HWND dialog = CreateDialogIndirectParam(
        kProgramInstance, reinterpret_cast<LPCDLGTEMPLATE>(tplBytes.data()), host, QuietProc, 0);
    if (!dialog) {
        problems.push_back(name + ": cannot be created");
    } else {
        px::win::AddDialogItems(dialog, reinterpret_cast<LPCDLGTEMPLATE>(tplBytes.data()));
        std::set<int> ids;
        size_t children = 0;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++children) {
            int controlId = GetDlgCtrlID(c);
            // Controls that are never addressed share the id -1, so it may repeat. For the others,
            // a failed insert means the id was seen before.
            if (controlId != -1 && !ids.insert(controlId).second)
                problems.push_back(name + ": control id " + std::to_string(controlId) + " used twice");
        }
        if (children != tpl->controls.size())
            problems.push_back(name + ": " + std::to_string(children) + " of its " +
                               std::to_string(tpl->controls.size()) + " controls were made");
        // Compares what the control holds with what the template lists. This has to follow
        // AddDialogItems above.
        for (const auto& c : tpl->controls) {
            if (c.items.empty()) continue;
            auto count = SendDlgItemMessage(dialog, c.id, CB_GETCOUNT, 0, 0);
            if (count != static_cast<LRESULT>(c.items.size()))
                problems.push_back(name + ": control " + std::to_string(c.id) + " has " +
                                   std::to_string(count) + " of its " + std::to_string(c.items.size()) +
                                   " items");
        }
        DestroyWindow(dialog);
    }
    // The host goes last, after the dialog it is parent to.
    if (host) DestroyWindow(host);
}

// A string block packs 16 strings, each a length in UTF-16 units followed by that many two-byte
// units. A zero length is an unused slot and isn't loaded.
void CheckStrings(UINT block, std::vector<std::string>& problems) {
    px::rc::ByteReader in(BytesOf(RT_STRING, block));
    for (UINT i = 0; i < 16; ++i) {
        const size_t length = in.U16();
        in.Skip(length * 2);
        // Block ids start at 1: entry 3 of block 7 is string 6 * 16 + 3 = 99.
        const UINT id = (block - 1) * 16 + i;
        // Eight characters are enough, because LoadString truncates longer text and only a result
        // of 0 matters here.
        wchar_t text[8];
        if (length && LoadString(0, id, text, 8) == 0)
            problems.push_back("STRING " + std::to_string(id) + ": cannot be loaded");
    }
    if (!in.Ok() || !in.AtEnd())
        problems.push_back("STRINGTABLE block " + std::to_string(block) + ": malformed");
}

// Reads a version, skips four bytes, then takes a count and skips two bytes per item. With a count
// of 5 that makes 2 + 4 + 2 + 10 = 18 bytes, and any left over make it malformed.
void CheckToolbar(UINT id, std::vector<std::string>& problems) {
    px::rc::ByteReader in(BytesOf(RT_TOOLBAR, id));
    const uint16_t version = in.U16();
    in.Skip(4);
    in.Skip(size_t{in.U16()} * 2);
    if (!in.Ok() || !in.AtEnd() || version != 1)
        problems.push_back("TOOLBAR " + std::to_string(id) + ": malformed");
    // The toolbar's picture is a bitmap resource with the same id.
    if (HBITMAP bitmap = LoadBitmap(kProgramInstance, MAKEINTRESOURCE(id)))
        DeleteObject(bitmap);
    else
        problems.push_back("TOOLBAR " + std::to_string(id) + ": its bitmap cannot be loaded");
}

}  // namespace

std::vector<std::string> CheckProgramResources() {
    std::vector<std::string> problems;
    auto expect = [&](bool loaded, const std::string& what, UINT id) {
        if (!loaded) problems.push_back(what + " " + std::to_string(id) + ": cannot be loaded");
    };
    for (UINT id : IdsOf(RT_DIALOG)) CheckDialog(id, problems);
    for (UINT id : IdsOf(RT_MENU)) {
        HMENU menu = LoadMenu(kProgramInstance, MAKEINTRESOURCE(id));
        expect(menu != 0, "MENU", id);
        DestroyMenu(menu);
    }
    for (UINT block : IdsOf(RT_STRING)) CheckStrings(block, problems);
    for (UINT id : IdsOf(RT_ACCELERATOR)) {
        HACCEL table = LoadAccelerators(kProgramInstance, MAKEINTRESOURCE(id));
        expect(table != 0, "ACCELERATORS", id);
        DestroyAcceleratorTable(table);
    }
    for (UINT id : IdsOf(RT_TOOLBAR)) CheckToolbar(id, problems);
    for (UINT id : IdsOf(RT_BITMAP)) {
        HBITMAP bitmap = LoadBitmap(kProgramInstance, MAKEINTRESOURCE(id));
        expect(bitmap != 0, "BITMAP", id);
        DeleteObject(bitmap);
    }
    // LoadIcon and LoadCursor hand out shared handles, which the caller must not destroy, unlike
    // the menus, tables and bitmaps above.
    for (UINT id : IdsOf(RT_GROUP_ICON))
        expect(LoadIcon(kProgramInstance, MAKEINTRESOURCE(id)) != 0, "ICON", id);
    for (UINT id : IdsOf(RT_GROUP_CURSOR))
        expect(LoadCursor(kProgramInstance, MAKEINTRESOURCE(id)) != 0, "CURSOR", id);
    for (UINT id : IdsOf(L"PNG"))
        expect(px::win::DecodePng(BytesOf(L"PNG", id)).image.has_value(), "PNG", id);
    for (UINT id : IdsOf(RT_VERSION)) {
        // The version functions take a file name, so the program looks itself up by its own path;
        // the id serves only for the report.
        wchar_t self[MAX_PATH];
        GetModuleFileName(0, self, MAX_PATH);
        DWORD size = GetFileVersionInfoSize(self, nullptr);
        std::vector<uint8_t> block(size);
        LPVOID fixed = nullptr;
        UINT length = 0;
        // The order matters: a size of 0 stops the chain before the empty block is used.
        expect(size && GetFileVersionInfo(self, 0, size, block.data()) &&
                   VerQueryValue(block.data(), L"\\", &fixed, &length),
               "VERSIONINFO", id);
    }
    return problems;
}

}  // namespace px::ui_testing
