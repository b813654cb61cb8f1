// The styles the public headers mark for dialog templates against what each control reads of its
// style. A mark no control reads would let the resource compiler pass a style that then loads as
// something else; a style a control reads without its mark is refused in templates for nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls/control_classes.h"
#include "template_styles.h"
#include "winuser.h"

namespace {

using px::win::controls::StyleSupport;
using px::win::controls::TemplateControlStyles;

std::vector<std::string> StyleHeaders() {
    std::vector<std::string> headers;
    std::stringstream list(PX_TEMPLATE_STYLE_HEADERS);  // the build's list, joined with ','
    for (std::string header; std::getline(list, header, ',');) headers.push_back(header);
    return headers;
}

const StyleSupport* Support(const std::string& className) {
    for (const auto& [name, support] : TemplateControlStyles())
        if (std::string(name.begin(), name.end()) == className) return support;
    return nullptr;
}

// A kind must be one the class reads, a flag among its flags.
bool Reads(const StyleSupport& support, DWORD style) {
    const DWORD kind = style & support.kindMask;
    const bool isKind = support.kindMask && (kind || style == 0);
    if (isKind && std::find(support.kinds.begin(), support.kinds.end(), kind) == support.kinds.end())
        return false;
    return (style & ~support.kindMask & ~support.flags) == 0;
}

TEST(TemplateStylesTest, EachMarkedStyleIsReadByTheClassThatClaimsIt) {
    const pxrc::StyleCatalogue catalogue = pxrc::StyleCatalogue::Read(StyleHeaders(), pxrc::ReadSourceFile);
    for (const pxrc::TemplateStyle& style : catalogue.Styles()) {
        if (style.scope != pxrc::StyleScope::kControl) continue;
        SCOPED_TRACE(style.name);
        const StyleSupport* support = Support(style.owner);
        ASSERT_NE(support, nullptr) << "marked for " << style.owner << ", which no control of the layer is";
        WNDCLASS registered;
        const std::wstring wide(style.owner.begin(), style.owner.end());
        EXPECT_TRUE(GetClassInfo(0, wide.c_str(), &registered));
        EXPECT_TRUE(Reads(*support, style.value)) << style.owner << " does not read " << style.name;
    }
}

TEST(TemplateStylesTest, EachStyleAControlReadsIsMarked) {
    const pxrc::StyleCatalogue catalogue = pxrc::StyleCatalogue::Read(StyleHeaders(), pxrc::ReadSourceFile);
    for (const auto& [name, support] : TemplateControlStyles()) {
        const std::string className(name.begin(), name.end());
        SCOPED_TRACE(className);
        const pxrc::ClassStyles* marked = catalogue.Class(className);
        ASSERT_NE(marked, nullptr) << "no style of the class is marked";
        EXPECT_EQ(marked->kindMask, support->kindMask) << "the marked field differs from the one read";
        EXPECT_EQ(marked->kinds, std::set<uint32_t>(support->kinds.begin(), support->kinds.end()));
        EXPECT_EQ(marked->flags, support->flags)
            << "read but not marked: " << (support->flags & ~marked->flags)
            << ", marked but not read: " << (marked->flags & ~support->flags);
    }
}

}  // namespace
