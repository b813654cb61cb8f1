// The resource compiler on good and malformed input: what it accepts lands in the documented
// layouts; what it refuses names the file and line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "compiler.h"
#include "resource_layout.h"

namespace {

using pxrc::CompiledResource;

// The window layer's headers the build gives the tool (joined with ',').
std::vector<std::string> LayerStyleHeaders() {
    // The macro is a string fixed when the test is built; an empty one gives an empty list, not a
    // list with one empty name.
    std::vector<std::string> headers;
    std::stringstream list(PX_TEMPLATE_STYLE_HEADERS);
    for (std::string header; std::getline(list, header, ',');) headers.push_back(header);
    return headers;
}

std::shared_ptr<const pxrc::StyleCatalogue> LayerStyles() {
    // Read once and shared by all tests in the process. The catalogue is const, so no test can
    // change what another sees; a test that needs other styles replaces its own pointer.
    static const auto catalogue = std::make_shared<const pxrc::StyleCatalogue>(
        pxrc::StyleCatalogue::Read(LayerStyleHeaders(), pxrc::ReadSourceFile));
    return catalogue;
}

// Runs the compiler on files held in memory: files_ maps a path to its contents and stands for the
// disk. Tests add files to it before they compile, and GoogleTest builds a new fixture for each
// test, so nothing carries over from one to the next.
class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ids are written in several forms on purpose of coverage: plain, in parentheses and
        // in hexadecimal. IDI_APP 0x80 equals IDR_MENU 128, which is allowed as they name
        // resources of different types.
        files_["app/resource.h"] =
            "\xEF\xBB\xBF#pragma once\n"  // a byte-order mark, as some editors write
            "// ids shared with the program's sources\n"
            "#define IDD_MAIN 102\n"
            "#define IDC_FORMAT 1005\n"
            "#define IDC_NAME (1006)\n"
            "#define IDR_MENU 128\n"
            "#define IDI_APP 0x80\n"
            "#define ID_OPEN 32771\n";
        // The length is given because the bytes contain zeros, at which a string built from the
        // bare literal would stop. The third byte tells an icon (1) from a cursor (2) in this file
        // format.
        files_["pics/app.ico"] = std::string("\0\0\1\0\1\0", 6) + "icon bytes";
        files_["pics/tools.bmp"] = "BMtool bitmap";
        files_["pics/strip.png"] = "\x89PNG\r\n\x1A\nrest";
        files_["pics/hand.cur"] = std::string("\0\0\2\0\1\0", 6) + "cursor";
    }

    // A path not in the map reads as a file that cannot be read, which is how the tests produce
    // missing files.
    pxrc::FileText Read(const std::string& path) const {
        auto it = files_.find(path);
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }

    // Each call replaces app/app.pxrc, so one test can compile many scripts in turn. Other entries
    // of files_ stay and remain visible to the next script.
    pxrc::Compiled Compile(const std::string& script) {
        files_["app/app.pxrc"] = script;
        pxrc::Options options;
        options.sources = {"app/app.pxrc"};
        options.pictureFolder = "pics";
        // Four different parts show in the version test whether any of them is swapped or lost.
        options.version = "1.2.3.4";
        options.styles = styles_;
        return pxrc::CompileResources(options, [this](const std::string& path) { return Read(path); });
    }

    // The refusal message of a script, or "" when it compiles.
    std::string Refusal(const std::string& script) {
        // Catches CompileError alone; any other exception escapes and fails the test, so a crash
        // in the compiler is not mistaken for a refusal.
        try {
            Compile(script);
        } catch (const pxrc::CompileError& e) {
            return e.what();
        }
        return "";
    }

    // Looks up by numeric type: 5 for dialogs, 4 menus, 6 string blocks, 9 accelerators. A
    // resource with a named type such as PNG has type id 0 and must be looked for by name. The
    // pointer refers into the argument, which must stay alive while it is used.
    static const CompiledResource* Find(const pxrc::Compiled& c, uint32_t type, uint16_t id) {
        for (const CompiledResource& r : c.resources)
            if (r.typeId == type && r.id == id) return &r;
        return nullptr;
    }

    std::map<std::string, std::string> files_;
    // Starts with the styles of the real window layer; a test may put another catalogue here
    // before its first call of Compile.
    std::shared_ptr<const pxrc::StyleCatalogue> styles_ = LayerStyles();
};

TEST_F(CompilerTest, DialogKeepsStylesUnitsFontControlsAndComboItems) {
    auto c = Compile(
        "\xEF\xBB\xBF#include \"resource.h\"\n"
        "IDD_MAIN DIALOGEX 0, 0, 495, 315\n"
        "STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
        "CAPTION \"转换\"\n"
        "FONT 8, \"MS Shell Dlg\", 400, 0, 0x1\n"
        "BEGIN\n"
        "    LTEXT \"Convert Format:\", IDC_STATIC, 10, 20, 60, 8\n"
        "    COMBOBOX IDC_FORMAT, 80, 18, 48, 30, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP\n"
        "        ITEMS \"MP4\", \"AVI\"\n"
        "    EDITTEXT IDC_NAME, 80, 40, 100, 14, ES_AUTOHSCROLL | NOT WS_BORDER\n"
        "    CONTROL \"\", 1000, \"SysListView32\", LVS_REPORT | WS_BORDER, 7, 60, 480, 200, "
        "WS_EX_CLIENTEDGE\n"
        "    ICON IDI_APP, -1, 7, 7\n"
        "    DEFPUSHBUTTON \"OK\", IDOK, 380, 290, 50, 14\n"
        "END\n"
        "IDI_APP ICON FILE \"app.ico\"\n");
    // The numeric id 102 comes from IDD_MAIN in resource.h, so finding the dialog also proves the
    // #include was followed.
    const CompiledResource* r = Find(c, 5, 102);
    ASSERT_TRUE(r);
    // Each read moves the reader on, so the order of the checks below is the order of the fields
    // in the layout. Leaving one out would shift all that follow.
    px::rc::ByteReader in(r->bytes);
    EXPECT_EQ(in.U32(), px::rc::kDialogMagic);
    EXPECT_EQ(in.U16(), px::rc::kDialogLayoutVersion);
    EXPECT_EQ(in.U16(), 6);            // controls
    EXPECT_EQ(in.U32(), 0x80C800C0u);  // DS_SETFONT|DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
    EXPECT_EQ(in.U32(), 0u);           // no extended style
    // The braces matter: elements of a braced list are evaluated from left to right, while the
    // order of function arguments is not fixed and could mix up the four reads.
    EXPECT_EQ((std::vector<int>{in.I16(), in.I16(), in.I16(), in.I16()}), (std::vector<int>{0, 0, 495, 315}));
    EXPECT_EQ(in.U16(), 8);    // points
    EXPECT_EQ(in.U16(), 400);  // weight
    EXPECT_EQ(in.U8(), 0);     // italic
    EXPECT_EQ(in.U8(), 1);     // character set
    EXPECT_EQ(in.Text(), u"转换");
    EXPECT_EQ(in.Text(), u"MS Shell Dlg");

    // One row per control, in script order. Coordinates are left out and skipped when the bytes
    // are read.
    struct Expected {
        uint32_t style;
        uint32_t exStyle;
        int32_t id;
        std::u16string className;
        std::u16string text;  // "#n" for a picture id
        std::vector<std::u16string> items;
    };
    // Each style word is the child and visible bits, 0x50000000, plus what the statement and
    // script add. For the combo box that is 0x00200000 (WS_VSCROLL), 0x00010000 (WS_TABSTOP) and 3
    // (CBS_DROPDOWNLIST), together 0x50210003. The edit control keeps its default tab stop and
    // gains 0x80, giving 0x50010080.
    const Expected expected[] = {
        {0x50020000, 0, -1, u"Static", u"Convert Format:", {}},  // WS_GROUP by default
        {0x50210003, 0, 1005, u"ComboBox", u"", {u"MP4", u"AVI"}},
        {0x50010080, 0, 1006, u"Edit", u"", {}},  // NOT WS_BORDER removed the default
        {0x50800001, 0x200, 1000, u"SysListView32", u"", {}},
        {0x50000003, 0, -1, u"Static", u"#128", {}},  // SS_ICON naming icon 128
        {0x50010001, 0, 1, u"Button", u"OK", {}},
    };
    for (const Expected& e : expected) {
        // Names the control by its id when a check fails; the two static controls share -1.
        SCOPED_TRACE(e.id);
        EXPECT_EQ(in.U32(), e.style);
        EXPECT_EQ(in.U32(), e.exStyle);
        EXPECT_EQ(in.I32(), e.id);
        // Four 16-bit values, x, y, cx and cy.
        in.Skip(8);  // coordinates
        EXPECT_EQ(in.Text(), e.className);
        std::u16string text;
        // This word is either the length of the text or the marker kOrdinal; after the marker
        // comes a picture id instead of characters. The id is turned into "#128" so that both
        // forms compare with one field.
        uint16_t count = in.U16();
        if (count == px::rc::kOrdinal)
            for (char c : "#" + std::to_string(in.U16())) text.push_back(static_cast<char16_t>(c));
        else
            text = in.Units(count);
        EXPECT_EQ(text, e.text);
        // A count comes before the items, and is 0 for a control without any. The vector is sized
        // from it first and then filled in reading order.
        std::vector<std::u16string> items(in.U16());
        for (auto& item : items) item = in.Text();
        EXPECT_EQ(items, e.items);
    }
    // Both checks are needed: the first shows that no read ran past the data, the second that no
    // bytes are left over after the last control.
    EXPECT_TRUE(in.Ok());
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(CompilerTest, MenuIsTheStandardTemplateInItemOrder) {
    auto c = Compile(
        "#include \"resource.h\"\n"
        "IDR_MENU MENU\n"
        "{\n"
        "    POPUP \"&File\" { MENUITEM \"&Open\", ID_OPEN  MENUITEM SEPARATOR  MENUITEM \"E&xit\", 2, "
        "GRAYED }\n"
        "    MENUITEM \"Help\", 3, CHECKED\n"
        "}\n");
    const CompiledResource* r = Find(c, 4, 128);
    ASSERT_TRUE(r);
    px::rc::ByteWriter w;
    // The template starts with two zero words, followed directly by the items.
    w.U16(0), w.U16(0);
    // A pop-up has flags and text but no id, and its own items follow at once. "&File" has just
    // 0x10 because another item comes after it on the same level.
    w.U16(0x10), w.Terminated(u"&File");
    w.U16(0), w.U16(32771), w.Terminated(u"&Open");
    // A separator is an item whose flags, id and text are all zero or empty.
    w.U16(0), w.U16(0), w.Terminated(u"");
    // The last item of each level carries the end flag 0x80: with GRAYED (0x01) it makes 0x81, and
    // with CHECKED (0x08) the "Help" item below gets 0x88.
    w.U16(0x81), w.U16(2), w.Terminated(u"E&xit");
    w.U16(0x88), w.U16(3), w.Terminated(u"Help");
    EXPECT_EQ(r->bytes, w.Bytes());
}

TEST_F(CompilerTest, StringsGoToBlocksOfSixteenInUtf16) {
    // One entry has a comma after its id and the others have none, so both spellings are covered.
    auto c = Compile("STRINGTABLE\n{\n    130 \"Start\"\n    131, \"停止\"\n    145 \"😀\"\n}\n");
    // The block number is id / 16 + 1: 130 / 16 is 8, so block 9, and 145 / 16 is 9, so block 10.
    const CompiledResource* block9 = Find(c, 6, 9);  // ids 128..143
    const CompiledResource* block10 = Find(c, 6, 10);
    ASSERT_TRUE(block9 && block10);
    px::rc::ByteReader in(block9->bytes);
    // A block holds a counted string for each of its ids, and an absent one is a single zero
    // length word. Two of them must be read to reach 130.
    in.U16(), in.U16();  // 128, 129 absent
    EXPECT_EQ(in.Text(), u"Start");
    EXPECT_EQ(in.Text(), u"停止");
    px::rc::ByteReader in10(block10->bytes);
    // Block 10 starts at id 144, which is absent; 145 is its second string.
    in10.U16();
    EXPECT_EQ(in10.Text(), u"😀");  // a surrogate pair
}

TEST_F(CompilerTest, AcceleratorsToolbarVersionAndPictures) {
    // The bitmap with id 130 is there for the toolbar as well, as a TOOLBAR without a BITMAP of
    // the same id is refused.
    auto c = Compile(
        "#include \"resource.h\"\n"
        "128 ACCELERATORS { \"^O\", ID_OPEN  VK_F5, 5, VIRTKEY, CONTROL, SHIFT  \"a\", 6, VIRTKEY }\n"
        "129 ACCELERATORS { }\n"
        "130 TOOLBAR 32, 32 { BUTTON ID_OPEN  SEPARATOR  BUTTON 7 }\n"
        "130 BITMAP FILE \"tools.bmp\"\n"
        "198 PNG FILE \"strip.png\"\n"
        "158 CURSOR FILE \"hand.cur\"\n"
        "1 VERSIONINFO FROM_BUILD\n");
    px::rc::ByteWriter accel;
    // Each entry is four words: flags, key, command and a zero. "^O" becomes 15, O being the 15th
    // letter. VK_F5 has 1 (VIRTKEY) + 4 (SHIFT) + 8 (CONTROL) = 0x0D. The "a" with VIRTKEY is
    // stored as the key code 0x41, and 0x81 adds the mark of the last entry.
    for (uint16_t v : {0, 15, 32771, 0, 0x0D, 0x74, 5, 0, 0x81, 0x41, 6, 0}) accel.U16(v);
    EXPECT_EQ(Find(c, 9, 128)->bytes, accel.Bytes());
    // A table without entries is still a resource, with no bytes; there is no last entry to carry
    // the end mark.
    EXPECT_TRUE(Find(c, 9, 129)->bytes.empty());
    px::rc::ByteWriter toolbar;
    // A leading 1, the button width and height and the number of entries come before the commands.
    // The separator counts as an entry and is stored as 0, hence 3.
    for (uint16_t v : {1, 32, 32, 3, 32771, 0, 7}) toolbar.U16(v);
    EXPECT_EQ(Find(c, 241, 130)->bytes, toolbar.Bytes());
    // The size equals that of the whole file, so the "BM" header at its start is kept in the
    // resource.
    EXPECT_EQ(Find(c, 2, 130)->bytes.size(), files_["pics/tools.bmp"].size());
    EXPECT_EQ(Find(c, 12, 158)->bytes.size(), files_["pics/hand.cur"].size());
    bool png = false;
    // PNG is a named type, so Find with a numeric type cannot be used for it.
    for (const CompiledResource& r : c.resources) png |= r.typeName == "PNG" && r.id == 198;
    EXPECT_TRUE(png);

    px::rc::ByteReader version(Find(c, 16, 1)->bytes);
    // The first word of a version resource is its own total length.
    EXPECT_EQ(version.U16(), Find(c, 16, 1)->bytes.size());
    // 52 is the size of the fixed file information, 13 values of 4 bytes each.
    EXPECT_EQ(version.U16(), 52);
    version.U16();
    EXPECT_EQ(version.Terminated(), px::rc::kVersionKey);
    // The key has a variable length, and the fixed information after it must start on a multiple
    // of 4.
    version.AlignTo(4);
    EXPECT_EQ(version.U32(), px::rc::kFixedFileInfoSignature);
    version.U32();
    EXPECT_EQ(version.U32(), 0x00010002u);
    EXPECT_EQ(version.U32(), 0x00030004u);

    // Every file read is a dependency of the generated source.
    std::vector<std::string> deps = c.dependencies;
    // Sorting both lists leaves the order open but still demands the same entries the same number
    // of times.
    std::sort(deps.begin(), deps.end());
    std::vector<std::string> expected = LayerStyleHeaders();
    // app.ico is not expected: it exists in files_, but this script does not name it. The style
    // headers belong to the list although they were read earlier, when the catalogue was built.
    expected.insert(expected.end(),
                    {"app/app.pxrc", "app/resource.h", "pics/hand.cur", "pics/strip.png", "pics/tools.bmp"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(deps, expected);
}

TEST_F(CompilerTest, MalformedInputIsRefusedWithFileAndLine) {
    // The fault stands on the second line, so the expected "bad.h:2" shows that errors in a header
    // name the header and its own line, not the #include.
    files_["app/bad.h"] = "#define GOOD 1\nint x = 3;\n";
    const struct {
        std::string script;
        std::string where;    // file:line
        std::string message;  // part of the message
    } cases[] = {
        {"STRINGTABLE {\n 1 \"a\"\n 1 \"b\"\n}\n", "app.pxrc:3", "string 1 defined twice"},
        {"5 MENU { MENUITEM \"a\", 1 }\n5 MENU { MENUITEM \"b\", 2 }\n", "app.pxrc:2",
         "MENU 5 defined twice"},
        {"5 DIALOG 0,0,10,10\n{\n PUSHBUTTON \"a\", 7, 0,0,1,1\n PUSHBUTTON \"b\", 7, 0,0,1,1\n}\n",
         "app.pxrc:4", "control id 7 used twice in dialog 5"},
        {"5 DIALOG 0,0,10,10 STYLE WS_POPUP | WS_BOGUS { }\n", "app.pxrc:1", "unknown style name 'WS_BOGUS'"},
        {"5 DIALOG 0,0,10,10\n{\n EDITTEXT 3, 0,0,1,1 ITEMS \"x\"\n}\n", "app.pxrc:3",
         "ITEMS on a control that is not a combo box"},
        {"5 DIALOG 0,0,10,10 { ICON 77, -1, 0, 0 }\n", "app.pxrc:1", "ICON 77 is not defined"},
        {"5 ICON FILE \"missing.ico\"\n", "app.pxrc:1", "cannot be read"},
        {"5 ICON FILE \"tools.bmp\"\n", "app.pxrc:1", "is not a ICON picture"},
        {"5 TOOLBAR 16, 16 { BUTTON 1 }\n", "app.pxrc:1", "needs a BITMAP of the same id"},
        {"\n\nSTRINGTABLE { 1 \"\xC3\x28\" }\n", "app.pxrc:3", "invalid UTF-8"},
        {"STRINGTABLE { 1 \"never closed }\n", "app.pxrc:1", "string not closed"},
        {"IDD_NOWHERE DIALOG 0,0,1,1 { }\n", "app.pxrc:1", "undefined name 'IDD_NOWHERE'"},
        {"5 DIALOG 0,0,10,10\n{\n  PUSHBUTTON \"a\" 7, 0,0,1,1\n}\n", "app.pxrc:3", "expected ','"},
        {"5 DIALOG 0,0,10,10 MENU 3 { }\n", "app.pxrc:1", "dialogs carry no MENU"},
        {"5 DIALOG 0,0,40000,10 { }\n", "app.pxrc:1", "coordinate 40000 out of range"},
        {"5 MENU { POPUP \"x\" { } }\n", "app.pxrc:1", "empty pop-up menu"},
        {"5 FROBNICATE\n", "app.pxrc:1", "unknown resource type 'FROBNICATE'"},
        {"2 VERSIONINFO FROM_BUILD\n", "app.pxrc:1", "id 1"},
        {"#include \"bad.h\"\n", "bad.h:2", "only #define lines"},
        {"#define X 3\n", "app.pxrc:1", "only #include"},
        {"5 DIALOG 0,0,10,10 {\n", "app.pxrc:2", "expected a control, found the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string refusal = Refusal(c.script);
        EXPECT_NE(refusal.find(c.where + ": error: "), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal;
    }
}

TEST_F(CompilerTest, DeepNestingIsRefusedWithFileAndLine) {
    // Puts the inner text between depth copies of the opening and closing parts. An empty closing
    // part gives a pure prefix chain, as with the minus signs below.
    auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += inner;
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    const std::string menuItem = "MENUITEM \"a\", 1";
    const struct {
        std::string script;
        std::string header;   // app/deep.h, when the script includes it
        std::string refusal;  // "file:line: error: ..." in part; empty when the script compiles
    } cases[] = {
        {nested(32, "(", "5", ")") + " MENU { " + menuItem + " }\n", "", ""},
        {"\n" + nested(33, "(", "5", ")") + " MENU { " + menuItem + " }\n", "",
         "app.pxrc:2: error: expression nested deeper than 32 levels"},
        {nested(100000, "(", "5", ")") + " MENU { " + menuItem + " }\n", "",
         "app.pxrc:1: error: expression nested deeper than 32 levels"},
        {"5 DIALOG 0, 0, " + nested(100000, "-", "7", "") + ", 10 { }\n", "",
         "app.pxrc:1: error: expression nested deeper than 32 levels"},
        {"#include \"deep.h\"\n", "#define DEEP " + nested(32, "(", "1", ")") + "\n", ""},
        {"#include \"deep.h\"\n", "\n#define DEEP " + nested(100000, "(", "1", ")") + "\n",
         "deep.h:2: error: #define value nested deeper than 32 levels"},
        {"5 MENU " + nested(64, "{ POPUP \"p\" ", "{ " + menuItem + " }", " }") + "\n", "", ""},
        {"5 MENU\n" + nested(65, "{ POPUP \"p\"\n", "{ " + menuItem + " }", " }") + "\n", "",
         "app.pxrc:66: error: pop-up menus nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        // Cut to 80 characters, as some of these scripts are over 100000 characters long.
        SCOPED_TRACE(c.script.substr(0, 80));
        // Written for every case, even when empty, so that the header of an earlier case does not
        // stay behind.
        files_["app/deep.h"] = c.header;
        const std::string refusal = Refusal(c.script);
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal.substr(0, 200);
    }
}

TEST_F(CompilerTest, IdsMayRepeatAcrossKindsAndLabelsMayShareMinusOne) {
    // Ids need to be unique per resource type, so 128 can be a menu, an accelerator table and a
    // bitmap at once. Within a dialog -1 is exempt from the rule against repeated control ids.
    // IDC_STATIC is known without a definition, as resource.h here has none.
    EXPECT_EQ(Refusal("#include \"resource.h\"\n"
                      "128 MENU { MENUITEM \"a\", 1 }\n"
                      "128 ACCELERATORS { }\n"
                      "128 BITMAP FILE \"tools.bmp\"\n"
                      "5 DIALOG 0,0,10,10 { LTEXT \"a\", -1, 0,0,1,1  LTEXT \"b\", IDC_STATIC, 0,0,1,1 }\n"),
              "");
}

TEST_F(CompilerTest, ScriptsOfOneProgramShareTheirIds) {
    // Each script is valid by itself; the clash arises because ids are checked over all sources
    // together.
    files_["app/ui.pxrc"] = "434 BITMAP FILE \"tools.bmp\"\n";
    files_["app/app.pxrc"] = "434 BITMAP FILE \"tools.bmp\"\n";
    pxrc::Options options;
    // The order of the sources decides which definition is the second one, and the error expected
    // below names ui.pxrc for that reason. The Compile helper takes a single script, so the
    // options are filled in here.
    options.sources = {"app/app.pxrc", "app/ui.pxrc"};
    options.pictureFolder = "pics";
    options.styles = styles_;
    try {
        pxrc::CompileResources(options, [this](const std::string& p) { return Read(p); });
        // Reached only when nothing was thrown; without it a clash that goes unnoticed would pass
        // the test.
        ADD_FAILURE() << "a bitmap id used in two scripts of one program was accepted";
    } catch (const pxrc::CompileError& e) {
        EXPECT_NE(std::string(e.what()).find("ui.pxrc:1: error: BITMAP 434 defined twice"), std::string::npos)
            << e.what();
    }
}

// A small window layer: what it marks, declares without a mark, and does not know.
const char kLayerHeader[] = R"(// the layer's styles
#pragma once
constexpr DWORD WS_POPUP = 0x80000000;     // template style of windows
constexpr DWORD WS_CHILD = 0x40000000;     // template style of windows
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;   // template style of windows
constexpr DWORD WS_CAPTION = 0x00C00000;   // template style of windows
constexpr DWORD WS_BORDER = 0x00800000;    // template style of windows
constexpr DWORD WS_SYSMENU = 0x00080000;   // template style of windows
constexpr DWORD WS_GROUP = 0x00020000;     // template style of windows
constexpr DWORD WS_TABSTOP = 0x00010000;   // template style of windows
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_POPUPWINDOW =
    WS_POPUP | WS_BORDER | WS_SYSMENU;     // template style of windows
constexpr DWORD WS_EX_CLIENTEDGE = 0x200;  // template extended style of windows
constexpr DWORD DS_SETFONT = 0x40;         // template style of dialogs
constexpr DWORD DS_CENTER = 0x800;         // template style of dialogs
/* constexpr DWORD DS_BOGUS = 0x1;         // template style of dialogs */
constexpr DWORD BS_TYPEMASK = 0xF;         // template style field of Button
constexpr DWORD BS_PUSHBUTTON = 0x0;       // template style of Button
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;    // template style of Button
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_NOTIFY = 0x4000;        // template style of Button
constexpr DWORD ES_LEFT = 0x0;             // template style of Edit
constexpr DWORD ES_NUMBER = 0x2000;        // template style of Edit
namespace px::win {
constexpr DWORD kComboBoxKinds = 0x3;      // template style field of ComboBox
}
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWNLIST = 0x3;    // template style of ComboBox
constexpr DWORD CBS_SORT = 0x100;          // template style of ComboBox
constexpr DWORD LVS_ICON = 0x0;
constexpr DWORD LVS_REPORT = 0x1;          // template style of SysListView32
constexpr DWORD LVS_TYPEMASK = 0x3;        // template style field of SysListView32
constexpr DWORD SS_LEFT = 0x0;             // template style of Static
constexpr DWORD SS_ICON = 0x3;             // template style of Static
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_TYPEMASK = 0x1F;        // template style field of Static
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
constexpr UINT WM_USER = 0x400;
inline constexpr int Twice(int x) { return 2 * x; }
)";

pxrc::StyleCatalogue ReadLayer(const std::map<std::string, std::string>& files) {
    // The return type is spelled out because the two returns, nullopt and a string, have different
    // types and both must convert to FileText. An empty map makes the one header unreadable.
    return pxrc::StyleCatalogue::Read({"layer/styles.h"}, [&](const std::string& path) -> pxrc::FileText {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    });
}

TEST(StyleCatalogueTest, MarksGiveNamesValuesScopesAndClasses) {
    const pxrc::StyleCatalogue layer = ReadLayer({{"layer/styles.h", kLayerHeader}});
    EXPECT_EQ(layer.Headers(), std::vector<std::string>{"layer/styles.h"});
    ASSERT_TRUE(layer.Find("WS_POPUPWINDOW"));
    // The declaration runs over two lines and names three others: 0x80000000 | 0x00800000 |
    // 0x00080000.
    EXPECT_EQ(layer.Find("WS_POPUPWINDOW")->value, 0x80880000u);
    EXPECT_EQ(layer.Find("WS_EX_CLIENTEDGE")->scope, pxrc::StyleScope::kExtended);
    EXPECT_EQ(layer.Find("DS_CENTER")->scope, pxrc::StyleScope::kDialog);
    EXPECT_EQ(layer.Find("BS_NOTIFY")->owner, "Button");
    // Declared without a mark: known by value, not a template style; in a comment: unknown.
    EXPECT_FALSE(layer.Find("BS_3STATE"));
    EXPECT_EQ(layer.Constant("BS_3STATE"), 5u);
    EXPECT_EQ(layer.Constant("WM_USER"), 0x400u);
    // The mark of DS_BOGUS is inside a block comment and must count neither as a mark nor as a
    // declaration.
    EXPECT_FALSE(layer.Find("DS_BOGUS") || layer.Constant("DS_BOGUS"));
    EXPECT_FALSE(layer.Constant("CW_USEDEFAULT"));  // not a number or names joined by '|'
    EXPECT_FALSE(layer.Constant("Twice"));
    // Popup, child and visible give 0xD0000000; caption 0x00C00000, system menu 0x00080000, group
    // 0x00020000 and tab stop 0x00010000 add the rest. WS_BORDER lies within the caption bits.
    EXPECT_EQ(layer.Bits(pxrc::StyleScope::kWindow), 0xD0CB0000u);  // WS_MINIMIZE not among them
    EXPECT_EQ(layer.Bits(pxrc::StyleScope::kDialog), 0x840u);

    // "button" in lower case shows that class lookup ignores case. The combo box refuses 0x100
    // alone because its kind bits are then 0, which is not a marked kind, and accepts 0x103. The
    // list view's field is marked after its style, so kinds must be worked out once all marks are
    // read. Edit has no field, so its words are judged by flags alone.
    const struct {
        std::string className;
        uint32_t kindMask;
        std::set<uint32_t> kinds;
        uint32_t flags;
        std::vector<std::pair<uint32_t, bool>> implements;
    } classes[] = {
        {"button", 0xF, {0, 1}, 0x4000, {{0x4001, true}, {0x5, false}, {0x2000, false}}},
        {"ComboBox",
         0x3,
         {3},
         0x100,
         {{3, true}, {1, false}, {0x103, true}, {0x100, false}}},  // a flag is no kind
        {"SysListView32", 0x3, {1}, 0, {{1, true}, {0, false}}},   // its field follows its kinds
        {"Edit", 0, {}, 0x2000, {{0, true}, {0x2000, true}, {0x20, false}}},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.className);
        const pxrc::ClassStyles* found = layer.Class(c.className);
        // Stops the test here, as the checks below follow the pointer.
        ASSERT_TRUE(found);
        EXPECT_EQ(found->kindMask, c.kindMask);
        EXPECT_EQ(found->kinds, c.kinds);
        EXPECT_EQ(found->flags, c.flags);
        for (auto [style, implemented] : c.implements)
            EXPECT_EQ(found->Implements(style), implemented) << style;
    }
    // A class no mark names gives a null pointer, which callers can tell from a class with no
    // flags.
    EXPECT_FALSE(layer.Class("SysTreeView32"));
    EXPECT_EQ(layer.NameOf(*layer.Class("Button"), 5), "BS_3STATE");
}

TEST(StyleCatalogueTest, MarksItCannotUseAreRefusedWithHeaderAndLine) {
    // Each header breaks one rule, and the line in the expected text is the one a maintainer has
    // to open. For a mark on an unfinished declaration that is the mark's line; for a bad value it
    // is the line the declaration starts on. 0x10000 is the first value above the low word.
    const struct {
        std::string header;
        std::string refusal;
    } cases[] = {
        {"constexpr DWORD A = 1;  // template style of all windows\n", "styles.h:1: error: unknown mark"},
        {"\n// template style of windows\n", "styles.h:2: error: a mark ends the declaration of a constant"},
        {"constexpr DWORD A =  // template style of windows\n    1;\n",
         "styles.h:1: error: a mark ends the declaration of a constant"},
        {"constexpr int F(int x) { return x; }  // template style of windows\n",
         "styles.h:1: error: a mark ends the declaration of a constant"},
        {"constexpr DWORD A = 1 + 2;  // template style of windows\n",
         "styles.h:1: error: the value of the marked A is not a number or names joined by '|'"},
        {"constexpr DWORD A = B;  // template style of windows\n",
         "styles.h:1: error: the value of the marked A"},
        {"constexpr DWORD A = 1;  // template style of windows\nconstexpr DWORD A = 1;  // template style of "
         "windows\n",
         "styles.h:2: error: A is marked twice"},
        {"constexpr DWORD A = 0x10000;  // template style of Button\n",
         "styles.h:1: error: A: a style of a class lies in the style's low word"},
        {"constexpr DWORD A = 3;  // template style field of Button\nconstexpr DWORD B = 7;  // template "
         "style field of "
         "Button\n",
         "styles.h:2: error: Button has a second style field"},
        {"constexpr DWORD A = 1;  // template style of windows\n\xC3\x28\n",
         "styles.h:2: error: invalid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // Stays empty when the header is accepted, so the search below then fails and reports it.
        std::string refusal;
        try {
            ReadLayer({{"layer/styles.h", c.header}});
        } catch (const pxrc::CompileError& e) {
            refusal = e.what();
        }
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
    try {
        ReadLayer({});
        ADD_FAILURE() << "a missing header was accepted";
    } catch (const pxrc::CompileError& e) {
        EXPECT_NE(std::string(e.what()).find("layer/styles.h:0: error: window layer header cannot be read"),
                  std::string::npos)
            << e.what();
    }
}

// Whatever sets a style word (a name, a statement's default, a number), the word must be one
// the layer implements for the place it stands in.
TEST_F(CompilerTest, StylesAreThoseTheLayerImplementsWhereTheyStand) {
    files_["layer/styles.h"] = kLayerHeader;
    // Replaces the real layer before anything is compiled, so the expected messages depend on
    // kLayerHeader alone and not on the headers of the build.
    styles_ = std::make_shared<const pxrc::StyleCatalogue>(ReadLayer(files_));
    const std::string head = "5 DIALOG 0, 0, 100, 100\nSTYLE WS_POPUP\n{\n";
    // Unimplemented styles are refused whether written as a name or a number: WS_MINIMIZE is
    // declared without a mark, and its value 0x20000000 fails too. Defaults count as well, so a
    // plain COMBOBOX fails on kind 1 (CBS_SIMPLE). A class the layer has no marks for keeps its
    // low word unchecked, which lets 0x1234 through. In 0x2001 the Button kind 1 is accepted and
    // just the bit 0x2000 is reported.
    const struct {
        std::string script;
        std::string refusal;  // "app.pxrc:line: error: ..." in part; empty when it compiles
    } cases[] = {
        {head +
             "  PUSHBUTTON \"a\", 1, 0, 0, 10, 10, BS_NOTIFY | NOT WS_TABSTOP\n"
             "  COMBOBOX 2, 0, 0, 10, 10, CBS_DROPDOWNLIST\n"
             "  CONTROL \"\", 3, \"sysLISTview32\", LVS_REPORT | WS_BORDER, 0, 0, 10, 10, WS_EX_CLIENTEDGE\n"
             "  CONTROL \"\", 4, \"Program's own\", 0x1234 | WS_TABSTOP, 0, 0, 10, 10\n"
             "  ICON 128, -1, 0, 0\n}\n128 ICON FILE \"app.ico\"\n",
         ""},
        {"5 DIALOG 0, 0, 10, 10 CAPTION \"c\" FONT 8, \"f\" STYLE WS_POPUPWINDOW | DS_CENTER { }\n", ""},
        {"5 DIALOG 0, 0, 10, 10 STYLE WS_POPUP | WS_BOGUS { }\n",
         "app.pxrc:1: error: unknown style name 'WS_BOGUS'"},
        {"5 DIALOG 0, 0, 10, 10 STYLE WS_POPUP |\n WS_MINIMIZEBOX { }\n",
         "app.pxrc:2: error: style 'WS_MINIMIZEBOX' is not implemented by the window layer"},
        {"5 DIALOG 0, 0, 10, 10 STYLE WS_POPUP | 0x20000000 { }\n",
         "app.pxrc:1: error: dialog 5: the window layer does not implement the style bits 0x20000000"},
        {"5 DIALOG 0, 0, 10, 10 STYLE WS_POPUP | 0x1 { }\n",
         "app.pxrc:1: error: dialog 5: the window layer does not implement the style bits 0x00000001"},
        {"5 DIALOG 0, 0, 10, 10 STYLE WS_POPUP | ES_NUMBER { }\n",
         "app.pxrc:1: error: 'ES_NUMBER' is a style of Edit, not of a dialog"},
        {"5 DIALOG 0, 0, 10, 10 STYLE WS_EX_CLIENTEDGE { }\n",
         "app.pxrc:1: error: 'WS_EX_CLIENTEDGE' is an extended style"},
        {"5 DIALOG 0, 0, 10, 10 STYLE WS_POPUP EXSTYLE WS_BORDER { }\n",
         "app.pxrc:1: error: 'WS_BORDER' is not an extended style"},
        {head + "  STATE3 \"a\", 1, 0, 0, 10, 10\n}\n",
         "app.pxrc:4: error: STATE3: the window layer does not implement Button kind 0x00000005 (BS_3STATE)"},
        {head + "  AUTO3STATE \"a\", 1, 0, 0, 10, 10\n}\n",
         "app.pxrc:4: error: AUTO3STATE needs BS_AUTO3STATE, which the window layer does not declare"},
        {head + "  COMBOBOX 1, 0, 0, 10, 10\n}\n",
         "app.pxrc:4: error: COMBOBOX: the window layer does not implement ComboBox kind 0x00000001 "
         "(CBS_SIMPLE)"},
        {head + "  CONTROL \"\", 1, \"SysListView32\", WS_BORDER, 0, 0, 10, 10\n}\n",
         "app.pxrc:4: error: CONTROL: the window layer does not implement SysListView32 kind 0x00000000 "
         "(LVS_ICON)"},
        {head + "  CONTROL \"\", 1, \"Button\", 0x2001, 0, 0, 10, 10\n}\n",
         "app.pxrc:4: error: CONTROL: the window layer does not implement Button style bits 0x00002000"},
        {head + "  PUSHBUTTON \"a\", 1, 0, 0, 10, 10, BS_3STATE\n}\n",
         "app.pxrc:4: error: style 'BS_3STATE' is not implemented by the window layer"},
        {head + "  EDITTEXT 1, 0, 0, 10, 10, BS_NOTIFY\n}\n",
         "app.pxrc:4: error: 'BS_NOTIFY' is a style of Button, not of Edit"},
        {head + "  CONTROL \"\", 1, \"MyButton\", BS_NOTIFY, 0, 0, 10, 10\n}\n",
         "app.pxrc:4: error: 'BS_NOTIFY' is a style of Button, not of MyButton"},
        {head + "  PUSHBUTTON \"a\", 1, 0, 0, 10, 10, DS_CENTER\n}\n",
         "app.pxrc:4: error: 'DS_CENTER' is a style of dialogs, not of Button"},
        {head + "  PUSHBUTTON \"a\", 1, 0, 0, 10, 10, WS_TABSTOP, 0x8\n}\n",
         "app.pxrc:4: error: PUSHBUTTON: the window layer does not implement the extended style bits "
         "0x00000008"},
        {head + "  CONTROL 128, 1, \"Static\", SS_BITMAP, 0, 0, 10, 10\n}\n",
         "app.pxrc:4: error: style 'SS_BITMAP' is not implemented by the window layer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string refusal = Refusal(c.script);
        // An empty expectation needs its own branch: find("") succeeds on any text and would
        // accept a refusal.
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
}

// The tool's own reader on a real folder: what an #include, a script or a picture names must be a
// regular file (a folder read as an empty header, a FIFO blocked the build), and an #include must
// name a header, so that no refusal ever quotes another file's text.
TEST(CompilerFilesTest, OnlyRegularFilesAndHeadersAreRead) {
    // mkdtemp overwrites the six X characters in place, so the string keeps its length and
    // afterwards holds the real folder name.
    std::string folder = (std::filesystem::temp_directory_path() / "pxrc-files-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    // Removes the folder when the test function is left, also when a later ASSERT returns early or
    // an exception passes through. It is declared after the folder is known to exist.
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{folder};
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the compiler opens it.
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    };
    // Holds a recognisable text that must not turn up in any message; the last check of the loop
    // looks for it.
    write("notes.txt", "token=s3cret\n");
    write("resource.h", "#define IDD_MAIN 102\n");
    // The folders carry the names of a header and a picture, so they get past any test of the
    // extension and reach the check of the file's type.
    std::filesystem::create_directory(folder + "/sub.h");
    std::filesystem::create_directory(folder + "/pictures");
    std::filesystem::create_directory(folder + "/pictures/folder.ico");
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait for
    // ever. ReadSourceFile opens with O_NONBLOCK and then refuses it by type.
    ASSERT_EQ(mkfifo((folder + "/pipe.h").c_str(), 0600), 0);

    const struct {
        std::string script;   // app.pxrc; empty: the script named is the folder itself
        std::string refusal;  // in part; empty when it compiles
    } cases[] = {
        {"#include \"resource.h\"\nIDD_MAIN DIALOG 0, 0, 10, 10 { }\n", ""},
        {"\n#include \"sub.h\"\n", "app.pxrc:2: error: header '" + folder + "/sub.h' is not a regular file"},
        {"#include \"pipe.h\"\n", "app.pxrc:1: error: header '" + folder + "/pipe.h' is not a regular file"},
        {"#include \"notes.txt\"\n",
         "app.pxrc:1: error: #include names a header (a .h file), not 'notes.txt'"},
        {"#include \"sub\"\n", "app.pxrc:1: error: #include names a header (a .h file), not 'sub'"},
        {"5 ICON FILE \"folder.ico\"\n",
         "app.pxrc:1: error: picture '" + folder + "/pictures/folder.ico' is not a regular file"},
        {"", "error: resource script '" + folder + "' is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        pxrc::Options options;
        options.styles = LayerStyles();
        options.pictureFolder = folder + "/pictures";
        // An empty script stands for the case in which the source itself is a folder; app.pxrc is
        // still written below but not named.
        options.sources = {c.script.empty() ? folder : folder + "/app.pxrc"};
        // Opening the file anew empties it, so each case sees its own script alone.
        write("app.pxrc", c.script);
        std::string refusal;
        try {
            pxrc::CompileResources(options, pxrc::ReadSourceFile);
        } catch (const pxrc::CompileError& e) {
            refusal = e.what();
        }
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        // Checked for every case, including those that refuse something else, as no message may
        // quote the contents of a file that is not a header.
        EXPECT_EQ(refusal.find("s3cret"), std::string::npos) << refusal;
    }
}

}  // namespace
