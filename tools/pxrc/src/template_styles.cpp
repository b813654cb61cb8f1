/*
 * Builds a catalogue of window styles out of C++ headers, taking each value from a constexpr
 * declaration and its role from the "template ..." comment behind it. Reading runs in passes: all
 * headers are split into declarations and marks, the constants are evaluated, the marks become
 * styles and classes, and last the class styles are divided into kinds and flags. Each pass needs
 * the one before it complete, because a constant may name another that is declared further down or
 * in a later header. The query methods then answer from the finished tables without changing them.
 */
#include "template_styles.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "compile_error.h"
#include "lexer.h"

namespace pxrc {
namespace {

// Evaluate starts at depth 0, so a chain of 17 names still resolves and the next one gives no
// value. The limit also ends a constant that refers to itself.
constexpr int kMaxReferenceDepth = 16;  // a constant naming a constant naming ...

// The result is a view into the argument and must not outlive it. Trimming also takes off the '\r'
// that a CRLF header leaves at the end of each line.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Compares without regard to ASCII case. The four-iterator form of std::equal also demands equal
// lengths, so a prefix never matches.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsIdentifier(std::string_view s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A header line split into its code and its trailing comment; block comments are dropped (they
// may run over lines), and "//" inside a string or character literal is no comment.
struct LineParts {
    std::string code;
    std::string comment;
};

class LineSplitter {
public:
    // Lines must be passed in file order, as an open block comment carries over in inBlock_. The
    // quote state is local, so a literal ends with its line at the latest.
    LineParts Split(std::string_view line) {
        LineParts parts;
        char quote = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (inBlock_) {
                // The extra step skips the '/' of the closing mark, which would otherwise be taken
                // for code or for the start of a new comment.
                if (c == '*' && next == '/') inBlock_ = false, ++i;
                continue;
            }
            if (quote) {
                parts.code.push_back(c);
                // An escaped character is copied together with its backslash, so that \" inside a
                // string does not close it.
                if (c == '\\' && next)
                    parts.code.push_back(line[++i]);
                else if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '/' && next == '/') {
                parts.comment = Trimmed(line.substr(i + 2));
                break;
            }
            if (c == '/' && next == '*') {
                inBlock_ = true;
                ++i;
                continue;
            }
            if (c == '"' || c == '\'') quote = c;
            parts.code.push_back(c);
        }
        return parts;
    }

private:
    bool inBlock_ = false;
};

// What a mark says: the scope and, for a class, its name; a field mark names its class.
struct Mark {
    StyleScope scope = StyleScope::kWindow;
    std::string owner;
    bool field = false;
};

// "template ..." comments are marks; nullopt for other comments. A comment that starts like a
// mark but says nothing known is refused, so that a slip in a mark cannot go unseen.
std::optional<Mark> ReadMark(const std::string& comment, const std::string& file, int line) {
    // The trailing space is part of the prefix: a comment that reads just "template", or starts
    // with "templates", is an ordinary comment.
    constexpr std::string_view kPrefix = "template ";
    if (!comment.starts_with(kPrefix)) return std::nullopt;
    const std::string_view rest = std::string_view(comment).substr(kPrefix.size());
    // Gives the class name after the lead, or nothing unless the remainder is a single identifier.
    // "style of all windows" fails here, since "all windows" has a space, and ends in the throw
    // below.
    const auto owner = [&](std::string_view lead) -> std::optional<std::string> {
        if (!rest.starts_with(lead)) return std::nullopt;
        const std::string_view name = rest.substr(lead.size());
        return IsIdentifier(name) ? std::optional<std::string>(name) : std::nullopt;
    };
    // The fixed phrases come before the class marks: "windows" and "dialogs" are identifiers too,
    // and "style of windows" would otherwise name a class called windows.
    if (rest == "style of windows") return Mark{StyleScope::kWindow, {}, false};
    if (rest == "style of dialogs") return Mark{StyleScope::kDialog, {}, false};
    if (rest == "extended style of windows") return Mark{StyleScope::kExtended, {}, false};
    if (auto name = owner("style field of ")) return Mark{StyleScope::kControl, *name, true};
    if (auto name = owner("style of ")) return Mark{StyleScope::kControl, *name, false};
    throw CompileError(file, line, "unknown mark '// " + comment + "'");
}

}  // namespace

// The field's value must be one of the marked kinds, and the bits left over must all be known
// flags. With field 0xF, kinds 0 and 1 and flag 0x4000, the word 0x4001 passes; 0x5 fails on its
// kind and 0x2000 on its flag. Without a field every bit counts as a flag.
bool ClassStyles::Implements(uint32_t lowWord) const {
    if (kindMask) {
        if (!kinds.count(lowWord & kindMask)) return false;
        lowWord &= ~kindMask;
    }
    return (lowWord & ~flags) == 0;
}

StyleCatalogue StyleCatalogue::Read(const std::vector<std::string>& headers, const ReadFile& read) {
    StyleCatalogue catalogue;
    struct Marked {
        std::string name;
        Declaration where;
        Mark mark;
    };
    std::vector<Marked> marked;
    for (const std::string& header : headers) {
        FileText file = read(header);
        if (!file.text)
            throw CompileError(header, 0,
                               "window layer header " +
                                   (file.refusal.empty() ? std::string("cannot be read") : file.refusal));
        catalogue.headers_.push_back(header);
        if (int bad = FirstInvalidUtf8Line(*file.text)) throw CompileError(header, bad, "invalid UTF-8");
        // Splitter and statement start afresh for each header, so a comment or declaration left
        // open at the end of one cannot swallow lines of the next.
        LineSplitter splitter;
        std::string statement;  // a constexpr declaration read so far
        int start = 0;
        int number = 0;
        // The "<=" lets a last line without a newline through; after it pos is size + 1 and the
        // loop ends.
        for (size_t pos = 0; pos <= file.text->size();) {
            size_t end = file.text->find('\n', pos);
            if (end == std::string::npos) end = file.text->size();
            const LineParts parts = splitter.Split(std::string_view(*file.text).substr(pos, end - pos));
            pos = end + 1;
            ++number;
            const std::string_view code = Trimmed(parts.code);
            const std::optional<Mark> mark = ReadMark(parts.comment, header, number);
            const bool declares = code.starts_with("constexpr ") || code.starts_with("inline constexpr ");
            const bool ends = code.find(';') != std::string_view::npos;
            // Called wherever a line does not complete a constant, so a mark there stops the run
            // instead of being dropped.
            const auto markMisplaced = [&] {
                if (mark) throw CompileError(header, number, "a mark ends the declaration of a constant");
            };
            if (statement.empty() && !declares) {
                markMisplaced();
                continue;
            }
            // Errors about a declaration that runs over several lines name its first line, not the
            // one carrying the mark.
            if (statement.empty()) start = number;
            // The added space keeps words from two joined lines apart.
            statement += std::string(code) + " ";
            if (!ends) {
                markMisplaced();
                continue;
            }
            // "constexpr TYPE NAME = EXPRESSION;" (functions and braced initialisers are no constants)
            const std::string text = std::exchange(statement, std::string());
            const size_t equals = text.find('=');
            const size_t semicolon = text.find(';');
            const std::string_view left =
                Trimmed(std::string_view(text).substr(0, std::min(equals, semicolon)));
            // A missing '=' is npos and so larger than the semicolon's position, which rules out a
            // function body such as "{ return 2 * x; }". The bracket test rules out a function
            // whose first '=' belongs to a default argument.
            const bool constant = equals < semicolon && left.find_first_of("({") == std::string_view::npos;
            if (!constant) {
                markMisplaced();
                continue;
            }
            // The name is the last word before '=', so the type may have any number of words; '*'
            // and '&' may touch the name.
            const size_t nameStart = left.find_last_of(" \t*&");
            const std::string name(nameStart == std::string_view::npos ? left : left.substr(nameStart + 1));
            Declaration declaration{
                header, start,
                std::string(Trimmed(std::string_view(text).substr(equals + 1, semicolon - equals - 1)))};
            // Marks are only collected here, since their values may rest on declarations not read
            // yet.
            if (mark) marked.push_back(Marked{name, declaration, *mark});
            catalogue.declarations_.insert_or_assign(name, std::move(declaration));
        }
    }

    // A constant whose expression cannot be evaluated simply gets no value. That becomes an error
    // below only when it is marked.
    for (const auto& [name, declaration] : catalogue.declarations_)
        if (const std::optional<uint32_t> value = catalogue.Evaluate(name, 0))
            catalogue.values_.emplace(name, *value);
    for (const Marked& m : marked) {
        const std::optional<uint32_t> value = catalogue.Constant(m.name);
        if (!value)
            throw CompileError(
                m.where.file, m.where.line,
                "the value of the marked " + m.name + " is not a number or names joined by '|'");
        if (catalogue.Find(m.name))
            throw CompileError(m.where.file, m.where.line, m.name + " is marked twice");
        if (m.mark.scope != StyleScope::kControl) {
            catalogue.styles_.push_back(TemplateStyle{m.name, *value, m.mark.scope, {}});
            continue;
        }
        if (*value > 0xFFFF)
            throw CompileError(m.where.file, m.where.line,
                               m.name + ": a style of a class lies in the style's low word");
        // The first mark of a class fixes its spelling. Later marks are matched without regard to
        // case and store that same spelling as owner, which the exact comparisons further down
        // rely on.
        auto owner = std::find_if(catalogue.classes_.begin(), catalogue.classes_.end(),
                                  [&](const ClassStyles& c) { return SameName(c.className, m.mark.owner); });
        if (owner == catalogue.classes_.end())
            owner = catalogue.classes_.insert(catalogue.classes_.end(), ClassStyles{m.mark.owner, 0, {}, 0});
        if (m.mark.field) {
            // A field names the bits that hold the kind and is not itself added to the styles. A
            // class has one such field at most.
            if (owner->kindMask)
                throw CompileError(m.where.file, m.where.line, m.mark.owner + " has a second style field");
            owner->kindMask = *value;
        } else {
            catalogue.styles_.push_back(
                TemplateStyle{m.name, *value, StyleScope::kControl, owner->className});
        }
    }
    // Field values and flags are told apart once every field is known, whatever the order: a
    // style with bits in the field (or none at all) is a kind, the bits outside it are flags.
    for (const TemplateStyle& style : catalogue.styles_) {
        if (style.scope != StyleScope::kControl) continue;
        // The search always succeeds: a class style is stored only after its class has been
        // entered above.
        ClassStyles& owner = *std::find_if(catalogue.classes_.begin(), catalogue.classes_.end(),
                                           [&](const ClassStyles& c) { return c.className == style.owner; });
        if (owner.kindMask && ((style.value & owner.kindMask) || style.value == 0))
            owner.kinds.insert(style.value & owner.kindMask);
        owner.flags |= style.value & ~owner.kindMask;
    }
    return catalogue;
}

// Ors together the terms between '|' signs, following names recursively, and gives nothing as soon
// as one term fails. WS_POPUP | WS_BORDER | WS_SYSMENU becomes 0x80000000 | 0x00800000 |
// 0x00080000 = 0x80880000.
std::optional<uint32_t> StyleCatalogue::Evaluate(std::string_view name, int depth) const {
    auto it = declarations_.find(name);
    if (it == declarations_.end() || depth > kMaxReferenceDepth) return std::nullopt;
    uint32_t value = 0;
    std::string_view rest = it->second.expression;
    for (;;) {
        const size_t bar = rest.find('|');
        const std::string_view term = Trimmed(rest.substr(0, bar));
        if (IsIdentifier(term)) {
            const std::optional<uint32_t> named = Evaluate(term, depth + 1);
            if (!named) return std::nullopt;
            value |= *named;
        } else {
            std::vector<Token> tokens;
            try {
                tokens = Tokenize(it->second.file, std::string(term));
            } catch (const CompileError&) {
                return std::nullopt;
            }
            // A lone number yields exactly two tokens, the number and one more after it; an
            // expression such as "1 + 2" yields more and has no value here.
            if (tokens.size() != 2 || tokens[0].kind != Token::Kind::kNumber) return std::nullopt;
            value |= static_cast<uint32_t>(tokens[0].number);
        }
        if (bar == std::string_view::npos) return value;
        rest = rest.substr(bar + 1);
    }
}

// Finds marked styles only. The pointer refers into the catalogue and is valid no longer than the
// catalogue is.
const TemplateStyle* StyleCatalogue::Find(std::string_view name) const {
    auto it =
        std::find_if(styles_.begin(), styles_.end(), [&](const TemplateStyle& s) { return s.name == name; });
    return it == styles_.end() ? nullptr : &*it;
}

std::optional<uint32_t> StyleCatalogue::Constant(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? std::nullopt : std::optional<uint32_t>(it->second);
}

// Takes the name prefix from the first marked style of the class, "BS_" from BS_PUSHBUTTON, and
// looks through all constants with it. Messages can thus name a value that is declared but not
// marked, such as BS_3STATE for 5.
std::string StyleCatalogue::NameOf(const ClassStyles& owner, uint32_t value) const {
    auto marked = std::find_if(styles_.begin(), styles_.end(),
                               [&](const TemplateStyle& s) { return s.owner == owner.className; });
    if (marked == styles_.end()) return {};
    const std::string prefix = marked->name.substr(0, marked->name.find('_') + 1);
    for (const auto& [name, constant] : values_)
        if (name.starts_with(prefix) && constant == value) return name;
    return {};
}

const ClassStyles* StyleCatalogue::Class(std::string_view className) const {
    auto it = std::find_if(classes_.begin(), classes_.end(),
                           [&](const ClassStyles& c) { return SameName(c.className, className); });
    return it == classes_.end() ? nullptr : &*it;
}

// Unmarked constants add nothing, so a bit missing from the result is one no mark of this scope
// covers.
uint32_t StyleCatalogue::Bits(StyleScope scope) const {
    uint32_t bits = 0;
    for (const TemplateStyle& style : styles_)
        if (style.scope == scope) bits |= style.value;
    return bits;
}

}  // namespace pxrc
