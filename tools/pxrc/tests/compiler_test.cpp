// The resource compiler on good and malformed input: what it accepts lands in the documented
// layouts; what it refuses names the file and line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "compiler.h"
#include "resource_layout.h"

namespace {

using pxrc::CompiledResource;

class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        files_["app/resource.h"] =
            "\xEF\xBB\xBF#pragma once\n"  // a byte-order mark, as some editors write
            "// ids shared with the program's sources\n"
            "#define IDD_MAIN 102\n"
            "#define IDC_FORMAT 1005\n"
            "#define IDC_NAME (1006)\n"
            "#define IDR_MENU 128\n"
            "#define IDI_APP 0x80\n"
            "#define ID_OPEN 32771\n";
        files_["pics/app.ico"] = std::string("\0\0\1\0\1\0", 6) + "icon bytes";
        files_["pics/tools.bmp"] = "BMtool bitmap";
        files_["pics/strip.png"] = "\x89PNG\r\n\x1A\nrest";
        files_["pics/hand.cur"] = std::string("\0\0\2\0\1\0", 6) + "cursor";
    }

    pxrc::Compiled Compile(const std::string& script) {
        files_["app/app.pxrc"] = script;
        pxrc::Options options;
        options.sources = {"app/app.pxrc"};
        options.pictureFolder = "pics";
        options.version = "1.2.3.4";
        return pxrc::CompileResources(options, [this](const std::string& path) -> std::optional<std::string> {
            auto it = files_.find(path);
            if (it == files_.end()) return std::nullopt;
            return it->second;
        });
    }

    // The refusal message of a script, or "" when it compiles.
    std::string Refusal(const std::string& script) {
        try {
            Compile(script);
        } catch (const pxrc::CompileError& e) {
            return e.what();
        }
        return "";
    }

    static const CompiledResource* Find(const pxrc::Compiled& c, uint32_t type, uint16_t id) {
        for (const CompiledResource& r : c.resources)
            if (r.typeId == type && r.id == id) return &r;
        return nullptr;
    }

    std::map<std::string, std::string> files_;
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
    const CompiledResource* r = Find(c, 5, 102);
    ASSERT_TRUE(r);
    px::rc::ByteReader in(r->bytes);
    EXPECT_EQ(in.U32(), px::rc::kDialogMagic);
    EXPECT_EQ(in.U16(), px::rc::kDialogLayoutVersion);
    EXPECT_EQ(in.U16(), 6);            // controls
    EXPECT_EQ(in.U32(), 0x80C800C0u);  // DS_SETFONT|DS_MODALFRAME|WS_POPUP|WS_CAPTION|WS_SYSMENU
    EXPECT_EQ(in.U32(), 0u);           // no extended style
    EXPECT_EQ((std::vector<int>{in.I16(), in.I16(), in.I16(), in.I16()}), (std::vector<int>{0, 0, 495, 315}));
    EXPECT_EQ(in.U16(), 8);    // points
    EXPECT_EQ(in.U16(), 400);  // weight
    EXPECT_EQ(in.U8(), 0);     // italic
    EXPECT_EQ(in.U8(), 1);     // character set
    EXPECT_EQ(in.Text(), u"转换");
    EXPECT_EQ(in.Text(), u"MS Shell Dlg");

    struct Expected {
        uint32_t style;
        uint32_t exStyle;
        int32_t id;
        std::u16string className;
        std::u16string text;  // "#n" for a picture id
        std::vector<std::u16string> items;
    };
    const Expected expected[] = {
        {0x50020000, 0, -1, u"Static", u"Convert Format:", {}},  // WS_GROUP by default
        {0x50210003, 0, 1005, u"ComboBox", u"", {u"MP4", u"AVI"}},
        {0x50010080, 0, 1006, u"Edit", u"", {}},  // NOT WS_BORDER removed the default
        {0x50800001, 0x200, 1000, u"SysListView32", u"", {}},
        {0x50000003, 0, -1, u"Static", u"#128", {}},  // SS_ICON naming icon 128
        {0x50010001, 0, 1, u"Button", u"OK", {}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(in.U32(), e.style);
        EXPECT_EQ(in.U32(), e.exStyle);
        EXPECT_EQ(in.I32(), e.id);
        in.Skip(8);  // coordinates
        EXPECT_EQ(in.Text(), e.className);
        std::u16string text;
        uint16_t count = in.U16();
        if (count == px::rc::kOrdinal)
            for (char c : "#" + std::to_string(in.U16())) text.push_back(static_cast<char16_t>(c));
        else
            text = in.Units(count);
        EXPECT_EQ(text, e.text);
        std::vector<std::u16string> items(in.U16());
        for (auto& item : items) item = in.Text();
        EXPECT_EQ(items, e.items);
    }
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
    w.U16(0), w.U16(0);
    w.U16(0x10), w.Terminated(u"&File");
    w.U16(0), w.U16(32771), w.Terminated(u"&Open");
    w.U16(0), w.U16(0), w.Terminated(u"");
    w.U16(0x81), w.U16(2), w.Terminated(u"E&xit");
    w.U16(0x88), w.U16(3), w.Terminated(u"Help");
    EXPECT_EQ(r->bytes, w.Bytes());
}

TEST_F(CompilerTest, StringsGoToBlocksOfSixteenInUtf16) {
    auto c = Compile("STRINGTABLE\n{\n    130 \"Start\"\n    131, \"停止\"\n    145 \"😀\"\n}\n");
    const CompiledResource* block9 = Find(c, 6, 9);  // ids 128..143
    const CompiledResource* block10 = Find(c, 6, 10);
    ASSERT_TRUE(block9 && block10);
    px::rc::ByteReader in(block9->bytes);
    in.U16(), in.U16();  // 128, 129 absent
    EXPECT_EQ(in.Text(), u"Start");
    EXPECT_EQ(in.Text(), u"停止");
    px::rc::ByteReader in10(block10->bytes);
    in10.U16();
    EXPECT_EQ(in10.Text(), u"😀");  // a surrogate pair
}

TEST_F(CompilerTest, AcceleratorsToolbarVersionAndPictures) {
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
    for (uint16_t v : {0, 15, 32771, 0, 0x0D, 0x74, 5, 0, 0x81, 0x41, 6, 0}) accel.U16(v);
    EXPECT_EQ(Find(c, 9, 128)->bytes, accel.Bytes());
    EXPECT_TRUE(Find(c, 9, 129)->bytes.empty());
    px::rc::ByteWriter toolbar;
    for (uint16_t v : {1, 32, 32, 3, 32771, 0, 7}) toolbar.U16(v);
    EXPECT_EQ(Find(c, 241, 130)->bytes, toolbar.Bytes());
    EXPECT_EQ(Find(c, 2, 130)->bytes.size(), files_["pics/tools.bmp"].size());
    EXPECT_EQ(Find(c, 12, 158)->bytes.size(), files_["pics/hand.cur"].size());
    bool png = false;
    for (const CompiledResource& r : c.resources) png |= r.typeName == "PNG" && r.id == 198;
    EXPECT_TRUE(png);

    px::rc::ByteReader version(Find(c, 16, 1)->bytes);
    EXPECT_EQ(version.U16(), Find(c, 16, 1)->bytes.size());
    EXPECT_EQ(version.U16(), 52);
    version.U16();
    EXPECT_EQ(version.Terminated(), px::rc::kVersionKey);
    version.AlignTo(4);
    EXPECT_EQ(version.U32(), px::rc::kFixedFileInfoSignature);
    version.U32();
    EXPECT_EQ(version.U32(), 0x00010002u);
    EXPECT_EQ(version.U32(), 0x00030004u);

    // Every file read is a dependency of the generated source.
    std::vector<std::string> deps = c.dependencies;
    std::sort(deps.begin(), deps.end());
    EXPECT_EQ(deps, (std::vector<std::string>{"app/app.pxrc", "app/resource.h", "pics/hand.cur",
                                              "pics/strip.png", "pics/tools.bmp"}));
}

TEST_F(CompilerTest, MalformedInputIsRefusedWithFileAndLine) {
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
        SCOPED_TRACE(c.script.substr(0, 80));
        files_["app/deep.h"] = c.header;
        const std::string refusal = Refusal(c.script);
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal.substr(0, 200);
    }
}

TEST_F(CompilerTest, IdsMayRepeatAcrossKindsAndLabelsMayShareMinusOne) {
    EXPECT_EQ(Refusal("#include \"resource.h\"\n"
                      "128 MENU { MENUITEM \"a\", 1 }\n"
                      "128 ACCELERATORS { }\n"
                      "128 BITMAP FILE \"tools.bmp\"\n"
                      "5 DIALOG 0,0,10,10 { LTEXT \"a\", -1, 0,0,1,1  LTEXT \"b\", IDC_STATIC, 0,0,1,1 }\n"),
              "");
}

TEST_F(CompilerTest, ScriptsOfOneProgramShareTheirIds) {
    files_["app/ui.pxrc"] = "434 BITMAP FILE \"tools.bmp\"\n";
    files_["app/app.pxrc"] = "434 BITMAP FILE \"tools.bmp\"\n";
    pxrc::Options options;
    options.sources = {"app/app.pxrc", "app/ui.pxrc"};
    options.pictureFolder = "pics";
    try {
        pxrc::CompileResources(options, [this](const std::string& p) { return std::optional(files_.at(p)); });
        ADD_FAILURE() << "a bitmap id used in two scripts of one program was accepted";
    } catch (const pxrc::CompileError& e) {
        EXPECT_NE(std::string(e.what()).find("ui.pxrc:1: error: BITMAP 434 defined twice"), std::string::npos)
            << e.what();
    }
}

// The tool's own reader on a real folder: what an #include, a script or a picture names must be a
// regular file (a folder read as an empty header, a FIFO blocked the build), and an #include must
// name a header, so that no refusal ever quotes another file's text.
TEST(CompilerFilesTest, OnlyRegularFilesAndHeadersAreRead) {
    std::string folder = (std::filesystem::temp_directory_path() / "pxrc-files-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{folder};
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder + "/" + name, std::ios::binary) << text;
    };
    write("notes.txt", "token=s3cret\n");
    write("resource.h", "#define IDD_MAIN 102\n");
    std::filesystem::create_directory(folder + "/sub.h");
    std::filesystem::create_directory(folder + "/pictures");
    std::filesystem::create_directory(folder + "/pictures/folder.ico");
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
        options.pictureFolder = folder + "/pictures";
        options.sources = {c.script.empty() ? folder : folder + "/app.pxrc"};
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
        EXPECT_EQ(refusal.find("s3cret"), std::string::npos) << refusal;
    }
}

}  // namespace
