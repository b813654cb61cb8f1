// Fuzz target of the language-file and skin.ini readers: the input is installed as the
// selected language file, the public-strings file and skin.ini of a program folder, then every
// kind of lookup runs over it. A translated text must be safe to use as the format the
// built-in text is: it is formatted with the built-in's arguments.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/language.h"
#include "common/menu_translation.h"
#include "common/skin.h"
#include "cstring.h"
#include "volumes.h"
#include "wformat.h"

namespace {

namespace fs = std::filesystem;

// Built-in texts with the argument lists their callers pass.
const std::map<UINT, std::wstring> kBuiltIns = {
    {191, L"没有访问权限"},         {343, L"磁盘 %c: 空间读取失败"},
    {195, L"设备已经在分组 %s 中"}, {400, L"%d 台设备，%s"},
    {401, L"%I64d 字节"},           {402, L"100%%"},
};

std::wstring FormatWithCallersArguments(UINT id, LPCWSTR format) {
    switch (id) {
        case 343: return px::FormatWide(format, L'D');
        case 195: return px::FormatWide(format, L"group");
        case 400: return px::FormatWide(format, 5, L"online");
        case 401: return px::FormatWide(format, static_cast<long long>(1) << 40);
        default: return px::FormatWide(format);
    }
}

class FakeMenus : public MenuTextAccess {
public:
    int GetMenuItemCount(HMENU menu) override { return menu == 1 ? 3 : menu == 2 ? 2 : 0; }
    UINT GetMenuItemID(HMENU menu, int position) override { return menu == 2 ? 32874 + position : 0; }
    HMENU GetSubMenu(HMENU menu, int position) override { return menu == 1 && position == 0 ? 2 : 0; }
    BOOL SetMenuItemText(HMENU, UINT, BOOL, LPCWSTR text) override { return text != nullptr; }
    bool LoadMenuTemplate(UINT, std::vector<uint8_t>&) override { return false; }
};

struct ProgramFolder {
    fs::path root;
    FakeMenus menus;

    ProgramFolder() {
        std::string pattern = (fs::temp_directory_path() / "language-fuzz-XXXXXX").string();
        root = fs::path(::mkdtemp(pattern.data()));
        fs::create_directories(root / "Data");
        fs::create_directories(root / "language");
        fs::create_directories(root / "skin");
        std::ofstream(root / "Data" / "config.ini")
            << "[Selected Language]\nLanguage ID=1033\n[Language ID to File]\n1033=language\\fuzz.lan\n";
        px::SetProgramFolder(root.string());
        px::SetStringLoader([](UINT id, std::wstring& text) {
            const auto found = kBuiltIns.find(id);
            if (found == kBuiltIns.end()) return false;
            text = found->second;
            return true;
        });
        SetMenuTextAccess(&menus);
    }
    ~ProgramFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Replaced whole (a new file each time), as an edit by hand would.
    void Install(const fs::path& relative, const uint8_t* data, size_t size) const {
        const fs::path target = root / relative;
        const fs::path temporary = target.string() + ".new";
        std::ofstream(temporary, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
        fs::rename(temporary, target);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ProgramFolder folder;
    folder.Install("language/fuzz.lan", data, size);
    folder.Install("language/public_string.lan", data, size);
    folder.Install("skin/skin.ini", data, size);

    InitLanguage();
    for (UINT id : {0u, 1u, 191u, 195u, 343u, 400u, 401u, 402u, 500u, 100013u}) {
        const LPCWSTR text = LoadLangString(id);
        if (!text) std::abort();
        (void)FormatWithCallersArguments(id, text);
    }
    for (UINT id : {100013u, 100015u}) (void)LoadPublicString(id);
    TranslateMenu(1, 178u);
    TranslateMenu(1, L"menu");

    for (int skin : {0, 1033}) {
        SetSkinID(skin);
        for (int index = 0; index < 8; ++index) {
            const CString path = GetSkinImagePath(index);
            if (!path.IsEmpty() && path.Find(L"skin\\") < 0) std::abort();
        }
    }
    return 0;
}
