/*
 * Sets menu texts in one of two ways. With a language file selected, it walks the live menu
 * recursively and looks up a key for each command or pop-up; without one, it walks the binary menu
 * template and the live menu side by side and puts the resource texts back. TranslateMenu chooses
 * between them. Both reach the menu through the installed access, whose pointer is read once per
 * walk, and both limit the nesting depth.
 */
#include "common/menu_translation.h"

#include <atomic>
#include <string>

#include "common/language.h"
#include "profile.h"

namespace {

constexpr WORD kMenuPopup = 0x0010;  // MF_POPUP
constexpr WORD kMenuEnd = 0x0080;    // MF_END
// Menus nest no deeper than this; a deeper template or menu is not followed further.
constexpr int kMaxMenuDepth = 32;

// Not owned. Atomic, so installing it and reading it from different threads does not race.
std::atomic<MenuTextAccess*> g_access{nullptr};

// Reads a standard menu template word by word, every read checked against its end.
class TemplateReader {
public:
    explicit TemplateReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    bool Word(WORD& value) {
        if (offset_ + 2 > bytes_.size()) return false;
        // Low byte first: the bytes 90 00 give 0x0090.
        value = static_cast<WORD>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
        offset_ += 2;
        return true;
    }
    bool Skip(size_t count) {
        if (count > bytes_.size() - offset_) return false;
        offset_ += count;
        return true;
    }
    // A NUL-terminated UTF-16 text; surrogate pairs become one character.
    bool Text(std::wstring& text) {
        text.clear();
        WORD unit = 0;
        while (Word(unit)) {
            if (unit == 0) return true;
            WORD low = 0;
            // The next unit is only peeked at and is consumed once it proves to be a low
            // surrogate. An unpaired one is kept as it is, and the unit after it is read normally.
            if (unit >= 0xD800 && unit <= 0xDBFF && offset_ + 2 <= bytes_.size() &&
                (low = static_cast<WORD>(bytes_[offset_] | (bytes_[offset_ + 1] << 8))) >= 0xDC00 &&
                low <= 0xDFFF) {
                offset_ += 2;
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which needs a wchar_t wider
                // than 16 bits.
                text += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            } else {
                text += static_cast<wchar_t>(unit);
            }
        }
        // The bytes ended before the terminator; `text` then holds only a part and must not be
        // used.
        return false;
    }
    bool AtEnd() const { return offset_ >= bytes_.size(); }

private:
    const std::vector<uint8_t>& bytes_;
    size_t offset_ = 0;
};

void TranslateLevel(MenuTextAccess& access, HMENU menu, const std::wstring& section,
                    const std::wstring& parentKey, const std::wstring& file, int depth) {
    if (!menu || depth > kMaxMenuDepth) return;
    const int count = access.GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        const HMENU popup = access.GetSubMenu(menu, position);
        const UINT id = popup ? 0 : access.GetMenuItemID(menu, position);
        // A separator is skipped but still takes up a position, so pop-up keys count it: with a
        // separator at 1, a pop-up after it has "|2".
        if (!popup && id == 0) continue;
        const std::wstring key = popup ? parentKey + L"|" + std::to_wstring(position) : std::to_wstring(id);
        wchar_t text[kLangTextSize] = {};
        GetPrivateProfileString(section.c_str(), key.c_str(), L"", text, kLangTextSize, file.c_str());
        // Addressed by position, so exactly this item changes even if its command id occurs
        // elsewhere in the menu.
        if (text[0]) access.SetMenuItemText(menu, static_cast<UINT>(position), TRUE, text);
        if (popup) TranslateLevel(access, popup, section, key, file, depth + 1);
    }
}

}  // namespace

void SetMenuTextAccess(MenuTextAccess* access) { g_access = access; }

void TranslateMenu(HMENU menu, LPCWSTR menuIdOrSection) {
    const auto value = reinterpret_cast<uintptr_t>(menuIdOrSection);
    // Resource ids travel as pointer values of at most 16 bits; anything larger is a real string
    // pointer. Null counts as id 0.
    const bool isId = value <= 0xFFFF;
    if (!IsLanguageFileSelected()) {
        // A section name does not identify a menu resource, so without a language file such a menu
        // keeps its texts.
        if (isId) RestoreMenuText(menu, static_cast<UINT>(value));
        return;
    }
    const std::wstring section = isId ? std::to_wstring(value) : std::wstring(menuIdOrSection);
    TranslateMenuItems(menu, section.c_str(), L"");
}

void TranslateMenuItems(HMENU menu, LPCWSTR section, LPCWSTR parentKey) {
    MenuTextAccess* access = g_access;
    // Fetched once, so the whole menu is translated from one file even if the language changes
    // meanwhile.
    const CString file = GetLanguageFile();
    if (!access || !section || file.IsEmpty()) return;
    TranslateLevel(*access, menu, section, parentKey ? parentKey : L"", file.Str(), 0);
}

void RestoreMenuText(HMENU menu, UINT menuId) {
    MenuTextAccess* access = g_access;
    std::vector<uint8_t> bytes;
    if (!access || !menu || !access->LoadMenuTemplate(menuId, bytes)) return;
    TemplateReader reader(bytes);
    WORD version = 0;
    WORD headerSize = 0;
    // The second header word is the number of further header bytes to pass over before the first
    // item.
    if (!reader.Word(version) || !reader.Word(headerSize) || !reader.Skip(headerSize)) return;

    // The pop-up being walked, the position of the next item in it, and whether the pop-up
    // was the last item of its own parent (its end then ends the parent as well).
    struct Level {
        HMENU menu;
        int position;
        bool wasLast;
    };
    Level levels[kMaxMenuDepth + 1] = {{menu, 0, true}};
    int depth = 0;
    std::wstring text;
    while (!reader.AtEnd()) {
        WORD option = 0;
        WORD id = 0;
        if (!reader.Word(option)) return;
        const bool popup = option & kMenuPopup;
        // A pop-up item has no id word; reading one would shift everything that follows.
        if (!popup && !reader.Word(id)) return;
        if (!reader.Text(text)) return;
        Level& level = levels[depth];
        if (popup) {
            // `levels` has kMaxMenuDepth + 1 entries, so the increment below stays within the
            // array.
            if (depth == kMaxMenuDepth) return;
            if (level.menu)
                access->SetMenuItemText(level.menu, static_cast<UINT>(level.position), TRUE, text.c_str());
            // If the live menu lacks this pop-up, `sub` is 0 and the walk goes on, to keep its
            // place in the template. Positional changes are then skipped down there.
            const HMENU sub = level.menu ? access->GetSubMenu(level.menu, level.position) : 0;
            // The parent's position is not advanced yet; that happens when this pop-up ends.
            levels[++depth] = {sub, 0, (option & kMenuEnd) != 0};
            continue;
        }
        // Searched by id from the top menu, so a command is found even if its position differs
        // from the template. Separators have id 0 and only advance the position.
        if (id != 0) access->SetMenuItemText(menu, id, FALSE, text.c_str());
        ++level.position;
        if (!(option & kMenuEnd)) continue;
        // The level ends, and with it every enclosing level whose pop-up was its last item.
        while (true) {
            if (depth == 0) return;
            // Read before `depth` drops, since it belongs to the level being left. If a last
            // pop-up ends with its last command, the first round returns to depth 0 and the second
            // finishes the walk; if the pop-up was not last, its parent goes on with the next
            // item.
            const bool wasLast = levels[depth].wasLast;
            ++levels[--depth].position;
            if (!wasLast) break;
        }
    }
}
