/*
 * Turns resource scripts and the headers they include into laid-out resource blocks.
 * CompileResources runs one ScriptParser over the sources in order with one shared Program, so
 * names, ids and strings read from one script are known to the later ones. The parser descends
 * recursively over a file's tokens: most resource types are laid out as soon as their statement
 * ends, while dialogs and strings are collected and laid out after the last source. References
 * between resources are also checked only then, so their order in the scripts does not matter. The
 * first refusal throws CompileError and ends the whole compilation, which is why no parsing state
 * is restored on failure.
 */
#include "compiler.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "model.h"
#include "resource_layout.h"
#include "virtual_keys.h"

namespace pxrc {
namespace {

// Resource types as ids (RT_*) and the names used in messages.
constexpr uint32_t kRtGroupCursor = 12, kRtBitmap = 2, kRtMenu = 4, kRtDialog = 5, kRtString = 6,
                   kRtAccelerator = 9, kRtGroupIcon = 14, kRtVersion = 16, kRtToolbar = 241;

// Types with a numeric id leave the name empty; PNG, the one named type here, keeps id 0. The
// defaulted comparison lets the pair serve inside the key of Program::defined, so ICON 5 and
// BITMAP 5 do not collide.
struct TypeKey {
    uint32_t id = 0;
    std::string name;
    auto operator<=>(const TypeKey&) const = default;
};

// An id without a case falls back to the name, which is what serves PNG. String blocks do not come
// through here: StringTable words its own message for duplicates.
std::string Describe(const TypeKey& type) {
    switch (type.id) {
        case kRtGroupCursor: return "CURSOR";
        case kRtBitmap: return "BITMAP";
        case kRtMenu: return "MENU";
        case kRtDialog: return "DIALOG";
        case kRtAccelerator: return "ACCELERATORS";
        case kRtGroupIcon: return "ICON";
        case kRtVersion: return "VERSIONINFO";
        case kRtToolbar: return "TOOLBAR";
        default: return type.name;
    }
}

struct Where {
    std::string file;
    int line = 0;
};

// Parentheses and signs nest at most this deep: real scripts stay far below, and without a bound
// a hostile script's depth would become the compiler's recursion depth.
constexpr int kMaxNesting = 32;

// Shared by DefineValue and Term, so that both report the same limit in the same words.
std::string NestingMessage(const std::string& what) {
    return what + " nested deeper than " + std::to_string(kMaxNesting) + " levels";
}

// A control statement's class and the styles the language gives it before its own, by the
// names the window layer declares them under.
struct ControlKind {
    // Null only for CONTROL, whose class is read from the script.
    const char16_t* className;
    // Kept as names, not numbers: LanguageStyle looks them up when a statement uses them, so a
    // constant the layer does not declare fails only the statements that need it.
    const char* defaultStyle;
    // Decides what stands before the control id: a string for kText, a picture id for kIcon,
    // either of them for kGeneric, nothing for kNoText. Control() also takes from it where class
    // and style are written and whether the size may be left out.
    enum Form { kText, kNoText, kIcon, kGeneric } form;
};

// The table is built on the first call and lives to the end of the program, so Control() can hold
// a reference to an entry while it reads the rest of the statement.
const std::map<std::string, ControlKind, std::less<>>& ControlKinds() {
    static const std::map<std::string, ControlKind, std::less<>> kinds = {
        {"LTEXT", {u"Static", "SS_LEFT | WS_GROUP", ControlKind::kText}},
        {"RTEXT", {u"Static", "SS_RIGHT | WS_GROUP", ControlKind::kText}},
        {"CTEXT", {u"Static", "SS_CENTER | WS_GROUP", ControlKind::kText}},
        {"PUSHBUTTON", {u"Button", "BS_PUSHBUTTON | WS_TABSTOP", ControlKind::kText}},
        {"DEFPUSHBUTTON", {u"Button", "BS_DEFPUSHBUTTON | WS_TABSTOP", ControlKind::kText}},
        {"CHECKBOX", {u"Button", "BS_CHECKBOX | WS_TABSTOP", ControlKind::kText}},
        {"AUTOCHECKBOX", {u"Button", "BS_AUTOCHECKBOX | WS_TABSTOP", ControlKind::kText}},
        {"RADIOBUTTON", {u"Button", "BS_RADIOBUTTON | WS_TABSTOP", ControlKind::kText}},
        {"STATE3", {u"Button", "BS_3STATE | WS_TABSTOP", ControlKind::kText}},
        {"AUTO3STATE", {u"Button", "BS_AUTO3STATE | WS_TABSTOP", ControlKind::kText}},
        {"GROUPBOX", {u"Button", "BS_GROUPBOX", ControlKind::kText}},
        {"AUTORADIOBUTTON", {u"Button", "BS_AUTORADIOBUTTON | WS_TABSTOP", ControlKind::kText}},
        {"EDITTEXT", {u"Edit", "ES_LEFT | WS_BORDER | WS_TABSTOP", ControlKind::kNoText}},
        {"COMBOBOX", {u"ComboBox", "CBS_SIMPLE | WS_TABSTOP", ControlKind::kNoText}},
        {"ICON", {u"Static", "SS_ICON", ControlKind::kIcon}},
        {"CONTROL", {nullptr, "", ControlKind::kGeneric}},
    };
    return kinds;
}

// Class names are ASCII (the layer's and the programs' own); anything else cannot match one.
std::string Narrow(const std::u16string& text) {
    std::string out;
    // Replacing a foreign unit matters more than how it looks: if it were dropped, a class named
    // "Button" plus one accented letter would turn into "Button" and be held to that class's
    // styles.
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

std::string Hex(uint32_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out = "0x";
    // Runs from the top four bits down and keeps leading zeros, so 0x800 is printed as 0x00000800.
    for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
    return out;
}

// Where a style expression stands: a dialog's STYLE, a control's style (of that class), or an
// extended style of either.
struct StylePlace {
    enum Kind { kDialog, kControl, kExtended } kind;
    std::string className;  // kControl
};

// `lower` must already be lower case, since only `name` is folded. The folding covers A to Z
// alone, so the result does not depend on the locale.
bool SameClass(const std::u16string& name, std::u16string_view lower) {
    if (name.size() != lower.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i] >= u'A' && name[i] <= u'Z' ? static_cast<char16_t>(name[i] + 32) : name[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// Without a catalogue an empty one stands in: scripts without dialogs still compile, while any
// style name is refused as unknown. It is static because ScriptParser keeps the returned
// reference.
const StyleCatalogue& StylesOf(const Options& options) {
    static const StyleCatalogue kNone;
    return options.styles ? *options.styles : kNone;
}

struct DialogEntry {
    uint16_t id;
    Where where;
    DialogDef dialog;
};

// Everything read from the program's files.
struct Program {
    // Seeded with the standard ids so that scripts can use them without a header. A header may
    // define them again with the same value; ParseHeader refuses a different one.
    std::map<std::string, int64_t, std::less<>> symbols = {
        {"IDOK", 1},        {"IDCANCEL", 2},        {"IDABORT", 3},
        {"IDRETRY", 4},     {"IDIGNORE", 5},        {"IDYES", 6},
        {"IDNO", 7},        {"IDCLOSE", 8},         {"IDHELP", 9},
        {"IDC_STATIC", -1}, {"VS_VERSION_INFO", 1},
    };
    // Where each resource was first defined, for the duplicate message. CompileResources also
    // walks it to find the toolbars that lack a bitmap.
    std::map<std::pair<TypeKey, uint16_t>, Where> defined;
    std::map<uint16_t, std::u16string> strings;
    // Filled in step with `strings`; this map detects the duplicate, the other holds the text.
    std::map<uint16_t, Where> stringWhere;
    // Dialogs wait here until CompileResources lays them out, so they are entered in `defined`
    // without being in `resources` yet.
    std::vector<DialogEntry> dialogs;
    std::vector<CompiledResource> resources;
    std::vector<std::string> dependencies;
    // Normalised paths as Join makes them. They stop a second reading of the same header's lines
    // and with it any include cycle.
    std::set<std::string> headersRead;

    // Only finds types with a numeric id, because the key it builds has an empty name.
    bool Has(uint32_t type, uint16_t id) const { return defined.count({TypeKey{type, {}}, id}) > 0; }
};

// A bare file name has an empty parent path. The "." returned for it disappears again in Join:
// "fuzz.pxrc" including "resource.h" gives "./resource.h" and then "resource.h".
std::string FolderOf(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

std::string Join(const std::string& folder, const std::string& name) {
    // Normalising gives one spelling to one path, as in "inc/../resource.h" and "resource.h",
    // which headersRead relies on to recognise a header it has seen. It works on the text alone
    // and does not consult the disk.
    return (std::filesystem::path(folder) / name).lexically_normal().string();
}

std::string Trim(std::string s) {
    // The carriage return is in the set so that files with CRLF line ends give the same text as
    // files with LF.
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string ReadOrFail(Program& program, const ReadFile& read, const std::string& path, const Where& from,
                       const std::string& what) {
    // `from` is the place that asked for the file, so a missing header is reported at its #include
    // line and not inside the header.
    FileText file = read(path);
    if (!file.text)
        throw CompileError(
            from.file, from.line,
            what + " '" + path + "' " + (file.refusal.empty() ? "cannot be read" : file.refusal));
    // Recorded only after a successful read, and for scripts, headers and pictures alike, since
    // all of them are read through here.
    program.dependencies.push_back(path);
    return std::move(*file.text);
}

// "#include "name.h"" of a directive line; the name, or a failure. Only headers are included:
// their lines are quoted in refusals, which must never show the text of some other file.
std::string IncludedName(const std::string& directive, const Where& where) {
    // The directive must begin with "include", whose seven characters are cut off here; both
    // callers have checked that.
    std::string rest = Trim(directive.substr(7));
    // The length test comes first because a single quote character would otherwise count as both
    // the opening and the closing one.
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
        throw CompileError(where.file, where.line, "#include needs a name in double quotes");
    std::string name = rest.substr(1, rest.size() - 2);
    // Three characters are the least that leave something before the suffix, so ".h" alone is
    // refused.
    if (name.size() < 3 || !name.ends_with(".h"))
        throw CompileError(where.file, where.line, "#include names a header (a .h file), not '" + name + "'");
    return name;
}

// ---- headers ---------------------------------------------------------------------------------

int64_t DefineValue(const Program& program, const std::string& definition, const Where& where) {
    auto fail = [&](const std::string& m) -> int64_t { throw CompileError(where.file, where.line, m); };
    // Parentheses are peeled off in place: copying the rest for each pair costs the square of
    // the line's length.
    size_t first = 0, last = definition.size();
    auto trim = [&] {
        while (first < last && std::isspace(static_cast<unsigned char>(definition[first]))) ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(definition[last - 1]))) --last;
    };
    trim();
    // Each turn drops one pair by moving the two ends inwards. "((-1))" takes two turns and leaves
    // "-1". The loop only looks at the outermost characters, so "(1)+(2)" becomes "1)+(2" and is
    // refused below as not being a number.
    for (int depth = 1; last - first >= 2 && definition[first] == '(' && definition[last - 1] == ')';
         ++depth) {
        if (depth > kMaxNesting) return fail(NestingMessage("#define value"));
        ++first, --last;
        trim();
    }
    std::string text = definition.substr(first, last - first);
    bool negative = false;
    // The sign is taken after the parentheses, and only one. What follows must be a plain number
    // or name, so "(-5)" is accepted and "-(5)" is not.
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text = Trim(text.substr(1));
    }
    if (text.empty()) return fail("#define without a value that is a number");
    int64_t value = 0;
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        std::vector<Token> tokens;
        // A failure of the tokenizer leaves `tokens` empty, so it ends in the message below, which
        // quotes the #define value.
        try {
            tokens = Tokenize(where.file, text);
        } catch (const CompileError&) {}
        // Two tokens means the number and the end token. Anything after the number, as in "5 + 1",
        // makes more and is refused.
        if (tokens.size() != 2 || tokens[0].kind != Token::Kind::kNumber)
            return fail("#define value '" + text + "' is not a number");
        value = tokens[0].number;
    } else {
        // Only names defined earlier are found, so a header must define a name before another
        // #define uses it.
        auto it = program.symbols.find(text);
        if (it == program.symbols.end())
            return fail("#define value '" + text + "' is neither a number nor a defined name");
        value = it->second;
    }
    return negative ? -value : value;
}

// The lines of a header without comments, with their numbers; blank lines left out.
std::vector<std::pair<int, std::string>> HeaderLines(const std::string& path, const std::string& text) {
    // Checked on the whole text up front, because the lines cut out below are quoted in error
    // messages.
    if (int bad = FirstInvalidUtf8Line(text)) throw CompileError(path, bad, "invalid UTF-8");
    std::vector<std::pair<int, std::string>> lines;
    std::string current;
    int line = 1, start = 1;
    bool inComment = false;
    // The loop runs one step past the text and supplies a newline there, so a last line without
    // one is still emitted. A leading byte order mark is skipped, as it would otherwise stand in
    // front of the first '#'.
    for (size_t i = text.rfind(kUtf8Bom, 0) == 0 ? kUtf8Bom.size() : 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : '\n';
        if (inComment) {
            if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') inComment = false, ++i;
            if (c == '\n') ++line;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            inComment = true;
            ++i;
            continue;
        }
        // Skips up to the newline without passing it, then handles it below like any other line
        // end, so the line is counted once.
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            c = '\n';
        }
        if (c != '\n') {
            current.push_back(c);
            continue;
        }
        if (std::string t = Trim(current); !t.empty()) lines.emplace_back(start, t);
        current.clear();
        // The next line starts at the line after this newline, even when the line just finished
        // spanned several because of a comment.
        start = ++line;
    }
    // The newline supplied at the end of the text was counted as well; taking one off names the
    // last real line.
    if (inComment) throw CompileError(path, line - 1, "comment not closed");
    return lines;
}

// Adds a header's names to program.symbols, going into nested headers at the point of their
// #include, so names from an inner header are available to the lines after it. `from` is the line
// that includes this header, and `depth` counts the headers above it, 0 for one included by a
// script.
void ParseHeader(Program& program, const ReadFile& read, const std::string& path, const Where& from,
                 int depth) {
    if (depth > 16) throw CompileError(from.file, from.line, "headers include each other too deeply");
    std::string text = ReadOrFail(program, read, path, from, "header");
    // Entered before the lines are parsed: a header that includes itself, directly or through
    // others, returns here on the second visit.
    if (!program.headersRead.insert(path).second) return;
    for (const auto& [number, content] : HeaderLines(path, text)) {
        Where where{path, number};
        // HeaderLines leaves out blank lines, so there is a first character to look at.
        if (content[0] != '#')
            throw CompileError(path, number, "a header may hold only #define lines, found '" + content + "'");
        std::string line = Trim(content.substr(1));
        std::string word = line.substr(0, line.find_first_of(" \t"));
        std::string rest = Trim(line.substr(word.size()));
        if (word == "define") {
            // A parenthesis ends the name too, so that a value written directly after it, as in
            // "A(5)", is not taken for part of the name.
            std::string name = rest.substr(0, rest.find_first_of(" \t("));
            if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
                throw CompileError(path, number, "#define needs a name");
            std::string value = Trim(rest.substr(name.size()));
            if (value.empty()) continue;  // include guard
            int64_t v = DefineValue(program, value, where);
            // Defining a name again with an equal value is accepted, so two headers may share a
            // constant; only a conflict is refused.
            auto [it, added] = program.symbols.emplace(name, v);
            if (!added && it->second != v)
                throw CompileError(path, number, name + " defined again with another value");
        } else if (word == "include") {
            // The path is relative to the folder of the including header, not to the script that
            // started the chain.
            ParseHeader(program, read, Join(FolderOf(path), IncludedName(line, where)), where, depth + 1);
        } else if (word == "pragma") {
            if (rest != "once") throw CompileError(path, number, "unknown #pragma '" + rest + "'");
        } else if (word != "ifdef" && word != "ifndef" && word != "if" && word != "elif" && word != "else" &&
                   word != "endif") {
            // The conditional directives listed above pass without being evaluated, so the lines
            // of both branches are read. A name given different values in the two branches is
            // refused as a conflicting definition.
            throw CompileError(path, number, "unknown directive #" + word);
        }
    }
}

// ---- scripts ---------------------------------------------------------------------------------

class ScriptParser {
public:
    // Keeps references to its arguments, so program, reader and options must outlive the parser.
    ScriptParser(Program& program, const ReadFile& read, const Options& options)
        : program_(program), read_(read), options_(options), styles_(StylesOf(options)) {}

    // Starts a new token list but keeps the Program and the collected picture references, so one
    // parser serves several scripts. file_ is set first because the error messages are built from
    // it.
    void ParseFile(const std::string& path) {
        file_ = path;
        tokens_ = Tokenize(path, ReadOrFail(program_, read_, path, Where{path, 0}, "resource script"));
        pos_ = 0;
        while (Peek().kind != Token::Kind::kEnd) Statement();
    }

private:
    // -- token cursor --
    const Token& Peek(size_t ahead = 0) const { return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)]; }
    // Stays on the last token, the end of the file, instead of running past it, so Peek is valid
    // after any number of calls. The reference returned remains good until ParseFile replaces the
    // token list.
    const Token& Next() {
        const Token& t = Peek();
        if (pos_ < tokens_.size() - 1) ++pos_;
        return t;
    }
    // Only identifiers and punctuation match, so a quoted "END" is text and does not close a
    // block.
    bool Is(const std::string& text, size_t ahead = 0) const {
        const Token& t = Peek(ahead);
        return (t.kind == Token::Kind::kIdentifier || t.kind == Token::Kind::kPunct) && t.text == text;
    }
    bool Accept(const std::string& text) {
        if (!Is(text)) return false;
        Next();
        return true;
    }
    // Reports the line of the current token. Code that has already moved past the offending token
    // saves its line beforehand and throws CompileError itself.
    [[noreturn]] void Fail(const std::string& message) const {
        throw CompileError(file_, Peek().line, message);
    }
    std::string Found() const {
        const Token& t = Peek();
        switch (t.kind) {
            case Token::Kind::kEnd: return "the end of the file";
            case Token::Kind::kString: return "a string";
            case Token::Kind::kDirective: return "#" + t.text;
            default: return "'" + t.text + "'";
        }
    }
    void Expect(const std::string& text) {
        if (!Accept(text)) Fail("expected '" + text + "', found " + Found());
    }
    void Comma() { Expect(","); }
    bool OpenBlock() { return Accept("{") || Accept("BEGIN"); }
    void ExpectOpen() {
        if (!OpenBlock()) Fail("expected '{' or BEGIN, found " + Found());
    }
    bool CloseBlock() { return Accept("}") || Accept("END"); }

    // The limit counts UTF-16 units and is applied after conversion, so a character outside the
    // basic plane counts as two.
    std::u16string String(size_t limit = 0xFFFE) {
        if (Peek().kind != Token::Kind::kString) Fail("expected a string, found " + Found());
        std::u16string s = Utf16FromUtf8(Next().text);
        if (s.size() > limit) Fail("text longer than " + std::to_string(limit) + " UTF-16 units");
        return s;
    }

    // Numbers: literals and names from the headers, with unary minus, + and - and parentheses.
    int64_t Number() {
        // Works from left to right with equal rank for both operators: "10 - 3 + 2" is 9. A
        // leading minus belongs to its term alone, so "-5 + 3" is -2.
        int64_t value = Term();
        while (Is("+") || Is("-")) {
            bool plus = Next().text == "+";
            int64_t rhs = Term();
            value = plus ? value + rhs : value - rhs;
        }
        return value;
    }
    // One sign, parenthesis, number or name. Term and Number call each other, and nesting_ counts
    // the signs and parentheses open at the moment: "-(2 + 3)" uses two levels. The count is not
    // lowered when something fails, since a failure ends the compilation.
    int64_t Term() {
        if (Is("-") || Is("(")) {
            if (nesting_ == kMaxNesting) Fail(NestingMessage("expression"));
            ++nesting_;
            int64_t v;
            if (Accept("-")) {
                v = -Term();
            } else {
                Next();
                v = Number();
                Expect(")");
            }
            --nesting_;
            return v;
        }
        const Token& t = Peek();
        if (t.kind == Token::Kind::kNumber) return Next().number;
        if (t.kind == Token::Kind::kIdentifier) {
            auto it = program_.symbols.find(t.text);
            if (it == program_.symbols.end())
                Fail("undefined name '" + t.text + "' (ids come from the program's resource.h)");
            Next();
            return it->second;
        }
        Fail("expected a number, found " + Found());
    }
    int64_t Ranged(int64_t low, int64_t high, const std::string& what) {
        // Saved before Number moves on, so the message names the line where the expression starts.
        // Callers rely on the check when they cast the result to a narrower type.
        int line = Peek().line;
        int64_t v = Number();
        if (v < low || v > high)
            throw CompileError(file_, line,
                               what + " " + std::to_string(v) + " out of range " + std::to_string(low) +
                                   ".." + std::to_string(high));
        return v;
    }
    // Zero is refused, so 0 can be used elsewhere to mean that there is no id.
    uint16_t ResourceId() { return static_cast<uint16_t>(Ranged(1, 0xFFFF, "resource id")); }
    int16_t Coordinate() { return static_cast<int16_t>(Ranged(-32768, 32767, "coordinate")); }

    // Style expressions: names and numbers joined by '|', "NOT x" clearing bits. A name must be
    // a style the window layer implements for the place it stands in.
    uint32_t Style(uint32_t defaults, const StylePlace& place) {
        // Bits to set and bits to clear are gathered separately and applied at the end, so a NOT
        // wins wherever it stands. With defaults 0x50000000, "NOT 0x10000000 | 0x1" gives
        // 0x40000001.
        uint32_t set = 0, clear = 0;
        do {
            bool negate = Accept("NOT");
            uint32_t bits;
            const Token& t = Peek();
            if (t.kind == Token::Kind::kNumber) {
                // A number is not checked against the place here; the callers pass the finished
                // style to CheckImplemented or CheckControlStyle.
                bits = static_cast<uint32_t>(Next().number);
            } else if (t.kind == Token::Kind::kIdentifier) {
                bits = StyleName(t.text, place);
                Next();
            } else {
                Fail("expected a style, found " + Found());
            }
            (negate ? clear : set) |= bits;
        } while (Accept("|"));
        return (defaults | set) & ~clear;
    }
    // Judges a name in steps: whether the catalogue marks it, whether it is extended exactly where
    // an extended style is expected, then whether dialog and class styles stand in their own
    // place. A style of windows in general passes for dialogs and controls alike.
    uint32_t StyleName(const std::string& name, const StylePlace& place) const {
        const TemplateStyle* style = styles_.Find(name);
        if (!style)
            Fail(styles_.Constant(name) ? "style '" + name + "' is not implemented by the window layer"
                                        : "unknown style name '" + name + "'");
        const bool extended = style->scope == StyleScope::kExtended;
        if (place.kind == StylePlace::kExtended && !extended) Fail("'" + name + "' is not an extended style");
        if (place.kind != StylePlace::kExtended && extended) Fail("'" + name + "' is an extended style");
        const std::string where = place.kind == StylePlace::kDialog ? "a dialog" : place.className;
        if (style->scope == StyleScope::kDialog && place.kind != StylePlace::kDialog)
            Fail("'" + name + "' is a style of dialogs, not of " + where);
        // Class finds the entry whatever the case in the script, after which the catalogue's own
        // spellings can be compared exactly. For a class without marks the owner is null: other
        // classes' styles are then refused by name, though still possible as numbers.
        const ClassStyles* owner =
            place.kind == StylePlace::kControl ? styles_.Class(place.className) : nullptr;
        if (style->scope == StyleScope::kControl && !(owner && owner->className == style->owner))
            Fail("'" + name + "' is a style of " + style->owner + ", not of " + where);
        return style->value;
    }
    // The value of style names the language itself gives (a statement's defaults); the layer
    // must declare each, implemented or not (what is not implemented is refused by value).
    uint32_t LanguageStyle(std::string_view names, int line, const std::string& user) const {
        uint32_t bits = 0;
        for (size_t start = 0; start < names.size();) {
            // Without another bar, find returns npos and the minimum makes the rest of the text
            // the last name. "SS_LEFT | WS_GROUP" gives two pieces, trimmed before the lookup.
            const size_t bar = std::min(names.find('|', start), names.size());
            const std::string name = Trim(std::string(names.substr(start, bar - start)));
            const std::optional<uint32_t> value = styles_.Constant(name);
            if (!value)
                throw CompileError(file_, line,
                                   user + " needs " + name + ", which the window layer does not declare");
            bits |= *value;
            start = bar + 1;
        }
        return bits;
    }
    // Refuses style bits the layer does not implement: a default of a statement or a number
    // may hold them where no name does.
    void CheckImplemented(uint32_t bits, StyleScope scope, int line, const std::string& what) const {
        // Only set bits can be missing. If the layer marks 0x00C00000 for the scope, a style of
        // 0x00C10000 is refused with 0x00010000.
        const uint32_t missing = bits & ~styles_.Bits(scope);
        if (missing)
            throw CompileError(file_, line,
                               what + ": the window layer does not implement the " +
                                   (scope == StyleScope::kExtended ? "extended " : "") + "style bits " +
                                   Hex(missing));
    }
    // Judges the finished style in three parts: the high word against the styles of windows, the
    // extended style on its own, and the low word against the control's class, because the same
    // low bits mean different things in different classes.
    void CheckControlStyle(const ControlDef& c, const std::string& statement) const {
        CheckImplemented(c.style & 0xFFFF0000u, StyleScope::kWindow, c.line, statement);
        CheckImplemented(c.exStyle, StyleScope::kExtended, c.line, statement);
        const ClassStyles* owner = styles_.Class(Narrow(c.className));
        if (!owner) return;  // a class of the program's own: its low word is its business
        const uint32_t low = c.style & 0xFFFF;
        if (owner->Implements(low)) return;
        // From here on the code only works out which bits to name. A value of the kind field is
        // one alternative, not a set of bits, so it is reported whole: with a mask of 0xF, kind 5
        // is shown as 5 and not as 4 and 1. If the kind is fine, the bits outside the field that
        // have no mark are shown.
        const uint32_t kind = low & owner->kindMask;
        const bool kindRefused = owner->kindMask && !owner->kinds.count(kind);
        const uint32_t refused = kindRefused ? kind : low & ~owner->kindMask & ~owner->flags;
        const std::string name = styles_.NameOf(*owner, refused);
        throw CompileError(file_, c.line,
                           statement + ": the window layer does not implement " + owner->className +
                               (kindRefused ? " kind " : " style bits ") + Hex(refused) +
                               (name.empty() ? "" : " (" + name + ")"));
    }

    // Type and id together must be unique across every script of the compilation, so the message
    // names the file of the first definition.
    void Define(TypeKey type, uint16_t id, int line) {
        auto [it, added] = program_.defined.emplace(std::pair{type, id}, Where{file_, line});
        if (!added)
            throw CompileError(file_, line,
                               Describe(type) + " " + std::to_string(id) + " defined twice (first at " +
                                   it->second.file + ":" + std::to_string(it->second.line) + ")");
    }
    // The bytes are made before the call, so a duplicate is reported only after its whole body has
    // been parsed.
    void Add(TypeKey type, uint16_t id, int line, std::vector<uint8_t> bytes) {
        Define(type, id, line);
        program_.resources.push_back(CompiledResource{type.id, type.name, id, std::move(bytes)});
    }

    // -- statements --
    void Statement() {
        const Token& t = Peek();
        if (t.kind == Token::Kind::kDirective) {
            Where where{file_, t.line};
            // Scripts therefore cannot define names themselves; these come from headers or from
            // the seeded ids.
            if (t.text.rfind("include", 0) != 0) Fail("only #include is allowed in a resource script");
            std::string name = IncludedName(t.text, where);
            Next();
            ParseHeader(program_, read_, Join(FolderOf(file_), name), where, 0);
            return;
        }
        // Handled before the id is read, because a string table has none of its own; its strings
        // carry their ids.
        if (Accept("STRINGTABLE")) return StringTable();
        int line = t.line;
        uint16_t id = ResourceId();
        const Token& kind = Peek();
        if (kind.kind != Token::Kind::kIdentifier)
            Fail("expected a resource type after the id, found " + Found());
        std::string type = Next().text;
        if (type == "DIALOG" || type == "DIALOGEX") return Dialog(id, line, type == "DIALOGEX");
        // The body is parsed while the argument is evaluated, so the layout receives a complete
        // menu.
        if (type == "MENU") return Add(TypeKey{kRtMenu, {}}, id, line, LayoutMenu(MenuLevel(0)));
        if (type == "ACCELERATORS")
            return Add(TypeKey{kRtAccelerator, {}}, id, line, LayoutAccelerators(Accelerators()));
        if (type == "TOOLBAR") return Add(TypeKey{kRtToolbar, {}}, id, line, LayoutToolbar(Toolbar()));
        if (type == "ICON") return Picture(TypeKey{kRtGroupIcon, {}}, id, line);
        if (type == "CURSOR") return Picture(TypeKey{kRtGroupCursor, {}}, id, line);
        if (type == "BITMAP") return Picture(TypeKey{kRtBitmap, {}}, id, line);
        if (type == "PNG") return Picture(TypeKey{0, "PNG"}, id, line);
        if (type == "VERSIONINFO") return Version(id, line);
        throw CompileError(file_, kind.line, "unknown resource type '" + type + "'");
    }

    void StringTable() {
        ExpectOpen();
        while (!CloseBlock()) {
            int line = Peek().line;
            auto id = static_cast<uint16_t>(Ranged(0, 0xFFFF, "string id"));
            // The comma between id and text is optional.
            Accept(",");
            std::u16string text = String();
            // In the standard string block a missing string is an entry of length zero, so an
            // empty one could not be told from an absent one.
            if (text.empty()) throw CompileError(file_, line, "string " + std::to_string(id) + " is empty");
            auto [it, added] = program_.stringWhere.emplace(id, Where{file_, line});
            if (!added)
                throw CompileError(file_, line,
                                   "string " + std::to_string(id) + " defined twice (first at " +
                                       it->second.file + ":" + std::to_string(it->second.line) + ")");
            program_.strings[id] = std::move(text);
        }
    }

    // Reads the position, then the optional clauses in any order, then the controls. `extended`
    // only admits the additional fields of DIALOGEX: the help id, and the weight, italic and
    // character set of the font.
    void Dialog(uint16_t id, int line, bool extended) {
        DialogDef d;
        d.x = Coordinate();
        Comma();
        d.y = Coordinate();
        Comma();
        d.cx = Coordinate();
        Comma();
        d.cy = Coordinate();
        if (extended && Accept(",")) Number();  // help id, unused
        // A flag of its own, since a style of 0 does not show whether STYLE was given: "STYLE 0"
        // is a choice and must not receive the defaults below.
        bool styled = false;
        uint32_t style = 0;
        for (;;) {
            if (Accept("STYLE")) {
                style = Style(0, StylePlace{StylePlace::kDialog, {}});
                styled = true;
            } else if (Accept("EXSTYLE")) {
                d.exStyle = Style(0, StylePlace{StylePlace::kExtended, {}});
            } else if (Accept("CAPTION")) {
                const int captionLine = Peek().line;
                d.caption = String();
                // Implied bits go straight into d.style while those of STYLE wait in `style`. Both
                // are joined after the loop, so CAPTION has the same effect before and after
                // STYLE, and a NOT in STYLE does not remove it.
                d.style |= LanguageStyle("WS_CAPTION", captionLine, "CAPTION");
            } else if (Accept("FONT")) {
                d.hasFont = true;
                d.pointSize = static_cast<uint16_t>(Ranged(1, 0xFFFF, "point size"));
                Comma();
                // The usual Windows limit for a face name is 32 units including the terminating
                // zero.
                d.face = String(31);
                if (extended && Accept(",")) {
                    d.weight = static_cast<uint16_t>(Ranged(0, 1000, "weight"));
                    Comma();
                    d.italic = static_cast<uint8_t>(Ranged(0, 1, "italic"));
                    if (Accept(",")) d.charset = static_cast<uint8_t>(Ranged(0, 255, "character set"));
                }
                d.style |= LanguageStyle("DS_SETFONT", line, "FONT");
            } else if (Is("MENU") || Is("CLASS")) {
                Fail("dialogs carry no " + Peek().text);
            } else {
                break;
            }
        }
        d.style |= styled
                       ? style
                       : LanguageStyle("WS_POPUP | WS_BORDER | WS_SYSMENU", line, "a dialog without STYLE");
        // Names were checked one by one as they were read; this catches numbers and implied bits.
        // The high word is judged by the styles of windows, the low word by those of dialogs.
        CheckImplemented(d.style & 0xFFFF0000u, StyleScope::kWindow, line, "dialog " + std::to_string(id));
        CheckImplemented(d.style & 0xFFFF, StyleScope::kDialog, line, "dialog " + std::to_string(id));
        CheckImplemented(d.exStyle, StyleScope::kExtended, line, "dialog " + std::to_string(id));
        ExpectOpen();
        std::map<int32_t, int> controlIds;
        while (!CloseBlock()) {
            ControlDef c = Control();
            // -1 is the value of IDC_STATIC and may be repeated, as labels the program does not
            // address share it. Any other id must be unique within its dialog.
            if (c.id != -1) {
                auto [it, added] = controlIds.emplace(c.id, c.line);
                if (!added)
                    throw CompileError(file_, c.line,
                                       "control id " + std::to_string(c.id) + " used twice in dialog " +
                                           std::to_string(id) + " (first at line " +
                                           std::to_string(it->second) + ")");
            }
            d.controls.push_back(std::move(c));
        }
        // The standard dialog template keeps its number of controls in 16 bits.
        if (d.controls.size() > 0xFFFF) Fail("too many controls");
        // Define and not Add: the id is reserved now, while the bytes are made in
        // CompileResources.
        Define(TypeKey{kRtDialog, {}}, id, line);
        program_.dialogs.push_back(DialogEntry{id, Where{file_, line}, std::move(d)});
    }

    // Reads one control statement. CONTROL puts class and style before the coordinates; the other
    // statements take the class from the table and allow a style after the size. Both ways meet at
    // CheckControlStyle, and the checks for pictures and ITEMS follow.
    ControlDef Control() {
        const Token& t = Peek();
        if (t.kind != Token::Kind::kIdentifier) Fail("expected a control, found " + Found());
        auto kind = ControlKinds().find(t.text);
        if (kind == ControlKinds().end()) Fail("unknown control '" + t.text + "'");
        ControlDef c;
        c.line = t.line;
        const std::string statement = t.text;
        Next();
        const ControlKind& k = kind->second;
        // A picture is referred to by the id of its resource, which takes the place of the text.
        auto pictureText = [&] {
            c.textIsOrdinal = true;
            c.ordinal = ResourceId();
        };
        switch (k.form) {
            case ControlKind::kText:
                c.text = String();
                Comma();
                break;
            case ControlKind::kIcon:
                pictureText();
                Comma();
                break;
            case ControlKind::kGeneric:
                if (Peek().kind == Token::Kind::kString)
                    c.text = String();
                else
                    pictureText();
                Comma();
                break;
            case ControlKind::kNoText: break;
        }
        // The range spans signed and unsigned 32-bit writing, and the cast folds the two together:
        // 4294967295 becomes -1 and counts as IDC_STATIC.
        c.id = static_cast<int32_t>(Ranged(INT32_MIN, UINT32_MAX, "control id"));
        Comma();
        const uint32_t base = LanguageStyle("WS_CHILD | WS_VISIBLE", c.line, statement) |
                              (*k.defaultStyle ? LanguageStyle(k.defaultStyle, c.line, statement) : 0);
        // A function because the class is not known yet: it must be called only after c.className
        // is set, or the styles would be judged for an empty class name.
        const auto place = [&] { return StylePlace{StylePlace::kControl, Narrow(c.className)}; };
        const StylePlace extendedPlace{StylePlace::kExtended, {}};
        if (k.form == ControlKind::kGeneric) {
            c.className = String(255);
            if (c.className.empty()) Fail("empty class name");
            Comma();
            c.style = Style(base, place());
            Comma();
        } else {
            c.className = k.className;
        }
        c.x = Coordinate();
        Comma();
        c.y = Coordinate();
        // ICON may end after its position, but a comma there must introduce the size. A style can
        // thus follow only once both extents are given.
        bool sized = k.form != ControlKind::kIcon;
        if (sized || Is(",")) {
            Comma();
            c.cx = Coordinate();
            Comma();
            c.cy = Coordinate();
        }
        if (k.form == ControlKind::kGeneric) {
            if (Accept(",")) c.exStyle = Style(0, extendedPlace);
        } else {
            // A written style is added to the statement's defaults and does not replace them;
            // taking a default away needs NOT.
            c.style = base;
            if (Accept(",")) {
                c.style = Style(base, place());
                if (Accept(",")) c.exStyle = Style(0, extendedPlace);
            }
        }
        CheckControlStyle(c, statement);
        if (c.textIsOrdinal) {
            const uint32_t icon = LanguageStyle("SS_ICON", c.line, statement);
            // The low bits of a static hold one type value, so they are masked and compared whole.
            // With the usual Windows values, 0x50000003 masked by 0x1F is 3, an icon.
            const uint32_t type = c.style & LanguageStyle("SS_TYPEMASK", c.line, statement);
            const bool picture = SameClass(c.className, u"static") &&
                                 (type == icon || type == LanguageStyle("SS_BITMAP", c.line, statement));
            if (!picture)
                throw CompileError(file_, c.line,
                                   "a picture id as text needs an SS_ICON or SS_BITMAP static");
            // Only noted here, because the picture may be defined further down or in a later
            // script.
            pictureRefs_.push_back(
                {type == icon ? kRtGroupIcon : kRtBitmap, c.ordinal, Where{file_, c.line}});
        }
        if (Is("ITEMS")) {
            if (!SameClass(c.className, u"combobox")) Fail("ITEMS on a control that is not a combo box");
            Next();
            // The loop reads before it tests for a comma, so ITEMS needs at least one string.
            do c.items.push_back(String());
            while (Accept(","));
            if (c.items.size() > 0xFFFF) Fail("too many items");
        }
        return c;
    }

    // `depth` counts the pop-ups above the level (0 for the menu itself).
    std::vector<MenuItemDef> MenuLevel(int depth) {
        ExpectOpen();
        std::vector<MenuItemDef> items;
        while (!CloseBlock()) {
            MenuItemDef item;
            if (Accept("MENUITEM")) {
                // A separator is an item left at its defaults. It is stored at once, so no text,
                // id or options are read for it.
                if (Accept("SEPARATOR")) {
                    items.push_back(item);
                    continue;
                }
                item.text = String();
                Comma();
                item.id = static_cast<uint16_t>(Ranged(0, 0xFFFF, "menu item id"));
            } else if (Is("POPUP")) {
                // Tested before the keyword is consumed, so the message names the line of the
                // POPUP. The limit also bounds the recursion of this method.
                if (depth == px::rc::kMaxMenuDepth)
                    Fail("pop-up menus nested deeper than " + std::to_string(px::rc::kMaxMenuDepth) +
                         " levels");
                Next();
                item.popup = true;
                item.text = String();
            } else {
                Fail("expected MENUITEM or POPUP, found " + Found());
            }
            while (Accept(",")) item.flags |= MenuOption();
            // Options come before the block, so the flags of a pop-up are complete when its own
            // level is read.
            if (item.popup) item.items = MenuLevel(depth + 1);
            items.push_back(std::move(item));
        }
        // A standard menu template marks the last item of each level, so a level without items has
        // no way to be written.
        if (items.empty()) Fail(depth == 0 ? "empty menu" : "empty pop-up menu");
        return items;
    }
    uint16_t MenuOption() {
        static const std::map<std::string, uint16_t, std::less<>> kOptions = {
            {"GRAYED", 0x1},        {"INACTIVE", 0x2},   {"CHECKED", 0x8},
            {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}, {"HELP", 0x4000}};
        // The kind is tested along with the text, so the quoted string "GRAYED" is not taken for
        // the option.
        auto it = kOptions.find(Peek().text);
        if (Peek().kind != Token::Kind::kIdentifier || it == kOptions.end())
            Fail("unknown menu option " + Found());
        Next();
        return it->second;
    }

    std::vector<AcceleratorDef> Accelerators() {
        constexpr uint16_t kVirtKey = 0x01, kNoInvert = 0x02, kShift = 0x04, kControl = 0x08, kAlt = 0x10;
        ExpectOpen();
        std::vector<AcceleratorDef> entries;
        while (!CloseBlock()) {
            AcceleratorDef a;
            int line = Peek().line;
            bool text = false;
            if (Peek().kind == Token::Kind::kString) {
                std::u16string key = String();
                text = true;
                // A caret and a letter give the control character: "^A" is 'A' minus '@', which is
                // 1, and "^a" gives 1 by the next branch. A lone "^" is an ordinary one-character
                // key.
                if (key.size() == 2 && key[0] == u'^' && key[1] >= u'@' && key[1] <= u'_')
                    a.key = static_cast<uint16_t>(key[1] - u'@');
                else if (key.size() == 2 && key[0] == u'^' && key[1] >= u'a' && key[1] <= u'z')
                    a.key = static_cast<uint16_t>(key[1] - u'a' + 1);
                else if (key.size() == 1)
                    a.key = key[0];
                else
                    throw CompileError(file_, line, "an accelerator key is one character or ^ and a letter");
            } else if (Peek().kind == Token::Kind::kIdentifier && VirtualKeyValue(Peek().text)) {
                // Virtual key names are tried before numbers, so they win over a header's name of
                // the same spelling. The name does not set VIRTKEY; that takes the option.
                a.key = *VirtualKeyValue(Next().text);
            } else {
                a.key = static_cast<uint16_t>(Ranged(0, 0xFFFF, "key"));
            }
            Comma();
            a.command = static_cast<uint16_t>(Ranged(0, 0xFFFF, "command id"));
            while (Accept(",")) {
                const std::string option = Peek().text;
                if (Peek().kind != Token::Kind::kIdentifier)
                    Fail("expected an accelerator option, found " + Found());
                Next();
                // VIRTKEY and ASCII act on the same bit, so the later one in the list counts.
                if (option == "VIRTKEY")
                    a.flags |= kVirtKey;
                else if (option == "ASCII")
                    a.flags &= ~kVirtKey;
                else if (option == "NOINVERT")
                    a.flags |= kNoInvert;
                else if (option == "SHIFT")
                    a.flags |= kShift;
                else if (option == "CONTROL")
                    a.flags |= kControl;
                else if (option == "ALT")
                    a.flags |= kAlt;
                else
                    throw CompileError(file_, line, "unknown accelerator option '" + option + "'");
            }
            // Virtual key codes of letters equal their upper-case ASCII codes, so "a" (0x61)
            // becomes 0x41. This waits until the options are read, as VIRTKEY may come last. Only
            // quoted keys change: a number 0x61 is the numeric keypad's 1 and must stay.
            if ((a.flags & kVirtKey) && text && a.key >= u'a' && a.key <= u'z') a.key -= 32;
            if (!(a.flags & kVirtKey) && (a.flags & (kShift | kControl)))
                throw CompileError(file_, line, "SHIFT and CONTROL need VIRTKEY");
            entries.push_back(a);
        }
        return entries;
    }

    ToolbarDef Toolbar() {
        ToolbarDef t;
        t.width = static_cast<uint16_t>(Ranged(1, 0xFFFF, "button width"));
        Comma();
        t.height = static_cast<uint16_t>(Ranged(1, 0xFFFF, "button height"));
        ExpectOpen();
        while (!CloseBlock()) {
            // A separator is stored as command 0, which is why a button's command starts at 1.
            if (Accept("SEPARATOR"))
                t.commands.push_back(0);
            else if (Accept("BUTTON"))
                t.commands.push_back(static_cast<uint16_t>(Ranged(1, 0xFFFF, "command id")));
            else
                Fail("expected BUTTON or SEPARATOR, found " + Found());
        }
        return t;
    }

    // The file is stored as it is, after a look at its first bytes: a picture of the wrong type is
    // refused at its script line.
    void Picture(TypeKey type, uint16_t id, int line) {
        Expect("FILE");
        std::string name;
        if (Peek().kind != Token::Kind::kString) Fail("expected the picture's file name, found " + Found());
        name = Next().text;
        // Refuses ".." anywhere in the name, even inside a longer part such as "a..b.ico", so the
        // joined path does not climb out of the picture folder.
        if (name.empty() || std::filesystem::path(name).is_absolute() || name.find("..") != std::string::npos)
            throw CompileError(file_, line, "picture names are relative to the picture folder");
        std::string path = Join(options_.pictureFolder, name);
        std::string bytes = ReadOrFail(program_, read_, path, Where{file_, line}, "picture");
        // A file shorter than the signature compares as different and is refused. The signatures
        // with zero bytes need their length spelled out, as a plain literal would end at the first
        // zero.
        auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
        bool right = false;
        switch (type.id) {
            case kRtBitmap: right = starts("BM"); break;
            case kRtGroupIcon: right = starts(std::string_view("\0\0\1\0", 4)); break;
            case kRtGroupCursor: right = starts(std::string_view("\0\0\2\0", 4)); break;
            default: right = starts("\x89PNG\r\n\x1A\n"); break;
        }
        if (!right) throw CompileError(file_, line, "'" + name + "' is not a " + Describe(type) + " picture");
        Add(type, id, line, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    void Version(uint16_t id, int line) {
        Expect("FROM_BUILD");
        if (id != 1) throw CompileError(file_, line, "the version block has id 1 (VS_VERSION_INFO)");
        VersionDef v;
        std::vector<std::string> parts;
        // Cuts at each dot and keeps empty pieces, so "1..2" gives three parts and an empty
        // version gives one; the check below refuses both.
        for (size_t start = 0;;) {
            size_t dot = options_.version.find('.', start);
            parts.push_back(options_.version.substr(start, dot == std::string::npos ? dot : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        // Tested before the loop, because i indexes v.parts. Fewer than four parts are accepted
        // and leave the others at their defaults.
        bool valid = parts.size() <= 4;
        for (size_t i = 0; valid && i < parts.size(); ++i) {
            const std::string& p = parts[i];
            // The order of the tests matters: std::stoul sees only one to five digits, so it
            // cannot throw. Five digits can still exceed 16 bits, and 65536 is refused by the last
            // test.
            valid = !p.empty() && p.size() <= 5 &&
                    std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                    std::stoul(p) <= 0xFFFF;
            if (valid) v.parts[i] = static_cast<uint16_t>(std::stoul(p));
        }
        if (!valid)
            throw CompileError(
                file_, line,
                "VERSIONINFO FROM_BUILD needs the build's version a.b.c.d, given '" + options_.version + "'");
        Add(TypeKey{kRtVersion, {}}, id, line, LayoutVersion(v));
    }

public:
    // A control's use of an icon or bitmap, with the line to blame if that picture is not defined.
    struct PictureRef {
        uint32_t type;
        uint16_t id;
        Where where;
    };
    // Collected over all scripts and read by CompileResources after the last one.
    std::vector<PictureRef> pictureRefs_;

private:
    Program& program_;
    const ReadFile& read_;
    const Options& options_;
    const StyleCatalogue& styles_;
    std::string file_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int nesting_ = 0;  // parentheses and signs open in the expression being read
};

}  // namespace

Compiled CompileResources(const Options& options, const ReadFile& read) {
    Program program;
    ScriptParser parser(program, read, options);
    // Must come before the scripts are parsed: this assignment replaces the list, and reading
    // files appends to it. The window layer's headers count as inputs because the accepted styles
    // come from them.
    program.dependencies = StylesOf(options).Headers();
    for (const std::string& source : options.sources) parser.ParseFile(source);

    for (const auto& ref : parser.pictureRefs_)
        if (!program.Has(ref.type, ref.id))
            throw CompileError(
                ref.where.file, ref.where.line,
                Describe(TypeKey{ref.type, {}}) + " " + std::to_string(ref.id) + " is not defined");
    // A toolbar takes its button images from the bitmap of the same id, which may be defined in
    // any of the scripts.
    for (const auto& [key, where] : program.defined)
        if (key.first.id == kRtToolbar && !program.Has(kRtBitmap, key.second))
            throw CompileError(where.file, where.line,
                               "TOOLBAR " + std::to_string(key.second) + " needs a BITMAP of the same id");
    for (DialogEntry& entry : program.dialogs)
        program.resources.push_back(CompiledResource{kRtDialog, {}, entry.id, LayoutDialog(entry.dialog)});
    std::set<uint16_t> blocks;
    // Strings are stored in blocks of sixteen, numbered from 1: id 100 falls in block 100 / 16 + 1
    // = 7, which covers 96 to 111. The set names each block once, however many of its strings
    // exist.
    for (const auto& [id, text] : program.strings) blocks.insert(static_cast<uint16_t>(id / 16 + 1));
    for (uint16_t block : blocks)
        program.resources.push_back(
            CompiledResource{kRtString, {}, block, LayoutStringBlock(program.strings, block)});

    return Compiled{std::move(program.resources), std::move(program.dependencies)};
}

// Adds the last step, the generated source text, to CompileResources, which callers can use
// directly when they want the resources themselves.
Output Compile(const Options& options, const ReadFile& read) {
    Compiled compiled = CompileResources(options, read);
    return Output{EmitSource(std::move(compiled.resources), options.sources),
                  std::move(compiled.dependencies)};
}

}  // namespace pxrc
