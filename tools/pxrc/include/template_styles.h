// The styles dialog templates may give their windows, read from the window layer's own headers
// at build time: the names and values are the layer's constants, and a style counts as
// implemented only when the layer marks its constant so. A mark is the comment that ends the
// constant's declaration:
//
//   constexpr DWORD WS_BORDER = 0x00800000;              // template style of windows
//   constexpr DWORD DS_CENTER = 0x800;                   // template style of dialogs
//   constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;       // template extended style of windows
//   constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;        // template style of Button
//   constexpr DWORD BS_TYPEMASK = 0x0000000F;            // template style field of Button
//
// "windows" styles may stand in any STYLE, "dialogs" styles only in a dialog's; a class's styles
// only on controls of that class (named as the layer registers it, compared without case). A
// class's field holds alternatives (button kinds, combo box kinds): one of the field values
// marked for the class, besides any of its other marked bits. Constants without a mark are still
// known by name and value, so that a refusal can tell a style the layer declares but does not
// implement from a name it has never heard of.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "source_files.h"

namespace pxrc {

enum class StyleScope { kWindow, kDialog, kExtended, kControl };

struct TemplateStyle {
    std::string name;
    uint32_t value = 0;
    StyleScope scope = StyleScope::kWindow;
    std::string owner;  // the control class of a kControl style
};

// What a control class implements of the low word of its style.
struct ClassStyles {
    std::string className;
    uint32_t kindMask = 0;     // its field of alternatives, 0 when it has none
    std::set<uint32_t> kinds;  // the values of the field it implements
    uint32_t flags = 0;        // the other bits it implements

    bool Implements(uint32_t lowWord) const;
};

class StyleCatalogue {
public:
    // Reads the marked constants of the headers; throws CompileError naming the header and line
    // of a mark it cannot use.
    static StyleCatalogue Read(const std::vector<std::string>& headers, const ReadFile& read);

    // A marked style, or null.
    const TemplateStyle* Find(std::string_view name) const;
    // The value of any constant of the headers whose value is a number or names joined by '|'.
    std::optional<uint32_t> Constant(std::string_view name) const;
    // A constant of the headers with this value whose name starts as the class's styles do, for
    // naming a refused value ("BS_3STATE"); empty when there is none.
    std::string NameOf(const ClassStyles& owner, uint32_t value) const;
    // The class's styles, compared without case; null for a class without marks.
    const ClassStyles* Class(std::string_view className) const;
    // The bits of every style marked for the scope (not kControl).
    uint32_t Bits(StyleScope scope) const;

    const std::vector<TemplateStyle>& Styles() const { return styles_; }
    const std::vector<ClassStyles>& Classes() const { return classes_; }
    const std::vector<std::string>& Headers() const { return headers_; }

private:
    struct Declaration {
        std::string file;
        int line = 0;
        std::string expression;
    };
    std::optional<uint32_t> Evaluate(std::string_view name, int depth) const;

    std::map<std::string, Declaration, std::less<>> declarations_;
    std::map<std::string, uint32_t, std::less<>> values_;  // of the declarations that have one
    std::vector<TemplateStyle> styles_;
    std::vector<ClassStyles> classes_;
    std::vector<std::string> headers_;
};

}  // namespace pxrc
