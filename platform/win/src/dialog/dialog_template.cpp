// Compiled dialog templates and dialog units.
#include <cwctype>
#include <span>

#include "dialog_internal.h"
#include "resource_layout.h"

namespace px::win::dialog {
namespace {

// Turns a template's packed bytes into a Template and converts dialog units to pixels.
// ReadTemplate takes a pointer, such as one from FindTemplate, and walks it front to back through
// a ByteReader, whose position and failure state are all the parsing keeps. BaseUnitsFor picks the
// pixel size for a font, while MapDialogRect scales by the base units held in the dialog's data,
// so the same rectangle can map differently in two dialogs.
std::wstring Text(px::rc::ByteReader& in) { return px::rc::WideFromUtf16(in.Text()); }

// Pixels per 4 x 8 dialog units by template font. Faces compare without case; a size not in
// the table scales the 8-point row of its face (or of "MS Shell Dlg").
struct BaseUnitRow {
    const wchar_t* face;
    WORD points;
    SIZE units;
};
constexpr BaseUnitRow kBaseUnits[] = {
    {L"ms shell dlg", 8, {6, 13}}, {L"ms shell dlg 2", 8, {6, 13}}, {L"ms sans serif", 8, {6, 13}},
    {L"tahoma", 8, {6, 13}},       {L"宋体", 9, {7, 15}},           {L"simsun", 9, {7, 15}},
};

}  // namespace

std::optional<Template> ReadTemplate(LPCDLGTEMPLATE tpl) {
    if (!tpl) return std::nullopt;
    const px::ResourceEntry* entry = px::ResourceAt(tpl);
    // A template handed in by a program carries no size; its own structure bounds the reading.
    const size_t size = entry ? entry->size : SIZE_MAX / 2;
    px::rc::ByteReader in({reinterpret_cast<const uint8_t*>(tpl), size});
    if (in.U32() != px::rc::kDialogMagic || in.U16() != px::rc::kDialogLayoutVersion) return std::nullopt;
    Template t;
    const uint16_t count = in.U16();
    t.style = in.U32();
    t.exStyle = in.U32();
    t.x = in.I16();
    t.y = in.I16();
    t.cx = in.I16();
    t.cy = in.I16();
    t.pointSize = in.U16();
    t.weight = in.U16();
    t.italic = in.U8();
    t.charset = in.U8();
    t.caption = Text(in);
    t.face = Text(in);
    // The count comes from the template itself, so the loop also stops once a read has failed. A
    // template cut short is then rejected as a whole below, never returned half filled.
    for (uint16_t i = 0; i < count && in.Ok(); ++i) {
        Control c;
        c.style = in.U32();
        c.exStyle = in.U32();
        c.id = in.I32();
        c.x = in.I16();
        c.y = in.I16();
        c.cx = in.I16();
        c.cy = in.I16();
        c.className = Text(in);
        const uint16_t length = in.U16();
        // This word is either a marker or a length: kOrdinal means a 16-bit ordinal follows, while
        // another value is the number of UTF-16 units of text to read.
        if (length == px::rc::kOrdinal)
            c.ordinal = in.U16();
        else
            c.text = px::rc::WideFromUtf16(in.Units(length));
        const uint16_t items = in.U16();
        for (uint16_t k = 0; k < items && in.Ok(); ++k) c.items.push_back(Text(in));
        t.controls.push_back(std::move(c));
    }
    if (!in.Ok()) return std::nullopt;
    return t;
}

LPCDLGTEMPLATE FindTemplate(HINSTANCE instance, LPCWSTR name) {
    HRSRC found = FindResource(instance, name, RT_DIALOG);
    return found ? static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(instance, found))) : nullptr;
}

UINT TemplateId(LPCDLGTEMPLATE tpl) {
    const px::ResourceEntry* entry = px::ResourceAt(tpl);
    return entry ? entry->id : 0;
}

SIZE BaseUnitsFor(const std::wstring& face, WORD pointSize) {
    std::wstring lower;
    for (wchar_t c : face) lower.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
    // An unknown face scales this first row. Tahoma at 12 points matches its face but no size,
    // giving 6 * 12 / 8 = 9 and 13 * 12 / 8 = 19.5, which MulDiv rounds to 20.
    const BaseUnitRow* scale = &kBaseUnits[0];
    for (const BaseUnitRow& row : kBaseUnits) {
        if (lower != row.face) continue;
        if (row.points == pointSize) return row.units;
        scale = &row;
    }
    return SIZE{MulDiv(scale->units.cx, pointSize, scale->points),
                MulDiv(scale->units.cy, pointSize, scale->points)};
}

}  // namespace px::win::dialog

using namespace px::win::dialog;

LONG GetDialogBaseUnits() { return static_cast<LONG>(MAKELONG(8, 16)); }

BOOL MapDialogRect(HWND hDlg, LPRECT r) {
    DialogData* data = Data(hDlg);
    if (!data || !r) return FALSE;
    // With base units of 6 x 13, a right edge of 50 becomes 75 and a bottom edge of 14 becomes 23
    // (22.75 rounded).
    r->left = MulDiv(r->left, data->baseUnits.cx, 4);
    r->right = MulDiv(r->right, data->baseUnits.cx, 4);
    r->top = MulDiv(r->top, data->baseUnits.cy, 8);
    r->bottom = MulDiv(r->bottom, data->baseUnits.cy, 8);
    return TRUE;
}
