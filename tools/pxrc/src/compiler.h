// The resource compiler: reads a program's .pxrc files (and the headers they include), checks
// them, and writes the C++ source of the program's resource table.
//
// The input is a strict subset of the classic resource-script language:
//   #include "resource.h"            ids: #define NAME value lines (conditionals are ignored)
//   STRINGTABLE { id "text" ... }
//   id DIALOG | DIALOGEX x, y, cx, cy  STYLE/EXSTYLE/CAPTION/FONT  { controls }
//      controls: LTEXT RTEXT CTEXT PUSHBUTTON DEFPUSHBUTTON CHECKBOX AUTOCHECKBOX RADIOBUTTON
//      AUTORADIOBUTTON STATE3 AUTO3STATE GROUPBOX ("text", id, x, y, cx, cy [, style [, exstyle]]),
//      EDITTEXT COMBOBOX (id, x, y, cx, cy [, style [, exstyle]]),
//      ICON (icon id, id, x, y [, cx, cy [, style [, exstyle]]]),
//      CONTROL ("text" or picture id, id, "class", style, x, y, cx, cy [, exstyle]);
//      any of them followed by ITEMS "a", "b", ... (combo boxes only: their initial strings)
//   id MENU { MENUITEM "text", id [, CHECKED | GRAYED | INACTIVE | MENUBREAK | MENUBARBREAK | HELP]
//             MENUITEM SEPARATOR   POPUP "text" [, options] { ... } }
//   id ACCELERATORS { "a" | "^A" | number | VK_NAME, id [, VIRTKEY | ASCII]
//                     [, CONTROL, SHIFT, ALT, NOINVERT] }
//   id TOOLBAR width, height { BUTTON id  SEPARATOR }    (needs a BITMAP of the same id)
//   id ICON | CURSOR | BITMAP | PNG FILE "name"          (a picture of the build's picture folder)
//   1 VERSIONINFO FROM_BUILD                             (the build's version)
// BEGIN/END may stand for braces. Refused, with file and line: malformed input, invalid UTF-8,
// undefined names, unknown style names, an id used twice for one kind of resource, a control id
// used twice in one dialog (other than -1), ITEMS on a control that is not a combo box, a missing
// or mistyped picture, a referenced icon or bitmap that is not defined, an #include of anything
// but a .h header, a file that is not a regular file, expressions nested deeper than 32 levels
// and pop-up menus deeper than the layer loads (px::rc::kMaxMenuDepth).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lexer.h"
#include "model.h"
#include "source_files.h"
#include "template_styles.h"

namespace pxrc {

struct Options {
    std::vector<std::string> sources;  // the program's .pxrc files, compiled into one table
    std::string pictureFolder;         // where FILE names are found
    std::string version;               // "a.b.c.d", for VERSIONINFO FROM_BUILD
    // What the window layer implements (its headers become dependencies); none: every style refused.
    std::shared_ptr<const StyleCatalogue> styles;
};

struct Output {
    std::string source;                     // the generated C++ source
    std::vector<std::string> dependencies;  // every file that was read
};

// Throws CompileError for input it refuses.
Output Compile(const Options& options, const ReadFile& read);

// The resources as laid out, before they become source text.
struct Compiled {
    std::vector<CompiledResource> resources;
    std::vector<std::string> dependencies;
};
Compiled CompileResources(const Options& options, const ReadFile& read);

}  // namespace pxrc
