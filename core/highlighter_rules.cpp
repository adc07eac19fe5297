#include "core/highlighter_rules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "core/base64.h"
#include "core/datetime.h"
#include "core/durable_file.h"
#include "core/regexpr.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/small_xml.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

// --- value stream ----------------------------------------------------------
//
// A typed value stream: a kind byte, then the payload, little-endian.
//   2 int8 | 3 int16 | 4 int32 | 6 string, 1-byte length | 12 string, 4-byte length
// The writer picks the smallest integer kind; the reader takes any integer kind
// where an integer is expected and either string kind where a string is.  The
// rule list is the byte 1, the rules, the byte 0.

namespace {

enum : uint8_t { vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaLString = 12 };

void PutLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

void WriteInteger(std::string& out, int32_t v) {
    if (v >= -128 && v <= 127) {
        out += char(vaInt8);
        PutLE(out, uint32_t(v), 1);
    } else if (v >= -32768 && v <= 32767) {
        out += char(vaInt16);
        PutLE(out, uint32_t(v), 2);
    } else {
        out += char(vaInt32);
        PutLE(out, uint32_t(v), 4);
    }
}

void WriteString(std::string& out, std::string_view s) {
    if (s.size() <= 255) {
        out += char(vaString);
        PutLE(out, uint32_t(s.size()), 1);
    } else {
        out += char(vaLString);
        PutLE(out, uint32_t(s.size()), 4);
    }
    out.append(s);
}

// Every read checks what remains; a short or wrong value ends the whole load.
class ValueReader {
public:
    explicit ValueReader(std::string_view bytes) : b_(bytes) {}

    std::optional<uint8_t> Byte() {
        if (pos_ >= b_.size()) return std::nullopt;
        return uint8_t(b_[pos_++]);
    }
    std::optional<uint8_t> PeekByte() const {
        if (pos_ >= b_.size()) return std::nullopt;
        return uint8_t(b_[pos_]);
    }
    std::optional<int32_t> Integer() {
        const auto kind = Byte();
        if (!kind) return std::nullopt;
        switch (*kind) {
            case vaInt8: return Signed(1);
            case vaInt16: return Signed(2);
            case vaInt32: return Signed(4);
            default: return std::nullopt;
        }
    }
    std::optional<std::string> String() {
        const auto kind = Byte();
        if (!kind) return std::nullopt;
        std::optional<uint32_t> len;
        if (*kind == vaString)
            len = Unsigned(1);
        else if (*kind == vaLString)
            len = Unsigned(4);
        if (!len || *len > b_.size() - pos_) return std::nullopt;
        std::string s(b_.substr(pos_, *len));
        pos_ += *len;
        return s;
    }

private:
    std::optional<uint32_t> Unsigned(int bytes) {
        if (b_.size() - pos_ < size_t(bytes)) return std::nullopt;
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(b_[pos_ + i])) << (8 * i);
        pos_ += size_t(bytes);
        return v;
    }
    std::optional<int32_t> Signed(int bytes) {
        const auto u = Unsigned(bytes);
        if (!u) return std::nullopt;
        switch (bytes) {
            case 1: return int8_t(*u);
            case 2: return int16_t(*u);
            default: return int32_t(*u);
        }
    }

    std::string_view b_;
    size_t pos_ = 0;
};

constexpr uint8_t kTargetMask = 1 | 2 | 4;

bool ReadRule(ValueReader& r, TDetailHighlighter& rule) {
    if (!r.Integer()) return false;  // always 0, kept for the format
    auto expr = r.String(), name = r.String(), action = r.String();
    if (!expr || !name || !action) return false;
    rule.Expr = std::move(*expr);
    rule.Name = std::move(*name);
    rule.Action = std::move(*action);
    // Integer order on the stream: Color Bold Italic Strikeout Underline Size Targets.
    uint8_t* fields[] = {&rule.Color, &rule.Bold, &rule.Italic, &rule.Strikeout,
                         &rule.Underline, &rule.Size, &rule.Targets};
    for (uint8_t* f : fields) {
        const auto v = r.Integer();
        if (!v) return false;
        *f = uint8_t(*v);
    }
    rule.Targets &= kTargetMask;
    return true;
}

}  // namespace

void TDetailHighlighter::SetTarget(int target, bool on) {
    if (target < 0 || target > 2) return;
    if (on)
        Targets |= uint8_t(1 << target);
    else
        Targets &= uint8_t(~(1 << target));
}

void TDetailHighlighter::WriteToWriter(std::string& out) const {
    WriteInteger(out, 0);
    WriteString(out, Expr);
    WriteString(out, Name);
    WriteString(out, Action);
    for (uint8_t v : {Color, Bold, Italic, Strikeout, Underline, Size, Targets}) WriteInteger(out, v);
}

std::string TDetailHighlightersList::SaveToString() const {
    std::string bytes(1, char(vaList));
    for (const auto& rule : items_) rule.WriteToWriter(bytes);
    bytes += char(vaNull);
    return Base64EncodeStr(bytes);
}

void TDetailHighlightersList::LoadFromString(std::string_view text) {
    items_.clear();
    // Text that is not Base64 decodes to nothing, which has no list start.
    const std::string bytes = Base64DecodeStr(text);
    ValueReader r(bytes);
    if (r.Byte() != vaList) return;
    std::vector<TDetailHighlighter> rules;
    while (true) {
        const auto next = r.PeekByte();
        if (!next) return;  // no list end
        if (*next == vaNull) break;
        TDetailHighlighter rule;
        if (!ReadRule(r, rule)) return;
        rules.push_back(std::move(rule));
    }
    items_ = std::move(rules);
}

// --- XML form --------------------------------------------------------------

namespace {

constexpr char kTargetLetters[] = {'C', 'M', 'R'};

struct NumericElement {
    const char* name;
    uint8_t TDetailHighlighter::*field;
};
constexpr NumericElement kNumeric[] = {
    {"bold", &TDetailHighlighter::Bold},         {"italic", &TDetailHighlighter::Italic},
    {"strikeout", &TDetailHighlighter::Strikeout}, {"underline", &TDetailHighlighter::Underline},
    {"color", &TDetailHighlighter::Color},       {"size", &TDetailHighlighter::Size},
};

struct TextElement {
    const char* name;
    std::string TDetailHighlighter::*field;
};
constexpr TextElement kTexts[] = {
    {"name", &TDetailHighlighter::Name},
    {"expr", &TDetailHighlighter::Expr},
    {"action", &TDetailHighlighter::Action},
};

}  // namespace

void TDetailHighlighter::SaveToXmlNode(TGmXmlNodeList& nodes) const {
    for (const TextElement& e : kTexts) nodes.AddLeaf(e.name)->SetAsString(this->*e.field);
    for (const NumericElement& e : kNumeric) nodes.AddLeaf(e.name)->SetAsInteger(this->*e.field);
    std::string letters;
    for (int t = 0; t < 3; ++t)
        if (HasTarget(t)) letters += kTargetLetters[t];
    nodes.AddLeaf("targets")->SetAsString(letters);
}

bool TDetailHighlighter::LoadFromXmlNode(const TGmXmlNode& node) {
    for (int i = 0; i < node.Children.Count(); ++i) {
        const TGmXmlNode& child = *node.Children.Node(i);
        for (const TextElement& e : kTexts)
            if (SameText(child.Name, e.name)) this->*e.field = child.AsString();
        for (const NumericElement& e : kNumeric) {
            if (!SameText(child.Name, e.name)) continue;
            try {
                this->*e.field = uint8_t(child.AsInteger());
            } catch (const Exception&) {
                return false;
            }
        }
        if (SameText(child.Name, "targets")) {
            const std::string text = child.AsString();
            Targets = 0;
            for (int t = 0; t < 3; ++t)
                if (text.find(kTargetLetters[t]) != std::string::npos) SetTarget(t, true);
        }
    }
    return true;
}

std::string TDetailHighlightersList::SaveToXml() const { return SaveToXml(DateTimeToStr(Now())); }

std::string TDetailHighlightersList::SaveToXml(std::string_view comment) const {
    TGmXML xml;
    xml.IncludeHeader = true;
    xml.AutoIndent = true;
    xml.Encoding = "windows-1251";
    xml.Comment = std::string(comment);
    xml.Nodes.AddOpenTag("highlighters");
    for (const auto& rule : items_) {
        xml.Nodes.AddOpenTag("highlighter");
        rule.SaveToXmlNode(xml.Nodes);
        xml.Nodes.AddCloseTag();
    }
    xml.Nodes.AddCloseTag();
    return xml.Text();
}

bool TDetailHighlightersList::LoadFromXml(std::string_view text) {
    TGmXML xml;
    xml.SetText(text);
    if (xml.Nodes.Count() == 0 || !SameText(xml.Nodes.Node(0)->Name, "highlighters")) return false;
    const TGmXmlNode& top = *xml.Nodes.Node(0);
    items_.clear();
    for (int i = 0; i < top.Children.Count(); ++i) {
        const TGmXmlNode& child = *top.Children.Node(i);
        if (!SameText(child.Name, "highlighter")) continue;
        TDetailHighlighter rule;
        if (rule.LoadFromXmlNode(child)) items_.push_back(std::move(rule));
    }
    return true;
}

namespace {

// Rule files are small; anything far beyond is not one and is refused before
// it is read into memory.
constexpr std::uintmax_t kMaxRuleFileSize = 16u << 20;

}  // namespace

void TDetailHighlightersList::SaveToFile(const std::filesystem::path& file) const {
    // Rule files go where the user says, which may be a folder shared with others.
    WriteUserFile(file, SaveToXml());
}

void TDetailHighlightersList::LoadFromFile(const std::filesystem::path& file) {
    std::string text;
    if (const int err = ReadWholeFile(file, text, kMaxRuleFileSize)) throw EFileError("Cannot read", file, err);
    // A file of another kind would otherwise load as nothing at all, and the
    // user would not learn why.
    if (!LoadFromXml(text)) throw Exception(Format(LoadStr(Str::HlNotRulesFile), {Utf8ToCp1251(file.string())}));
}

// --- finding links and rule matches -----------------------------------------

const char* const kWebAddressPattern =
    R"re(((FTP|HTTP(S)?)://|www\.)([\w\d\-]+(\.[\w\d\-]+)+)(:\d\d?\d?\d?\d?)?)re"
    R"re((((/[%+\w\d\-\\\.~\?\=\&\#\:]*)+)*)(\?[^\s=&]+=[^\s=&]+(&[^\s=&]+=[^\s=&]+)*)?(#[\w\d\-%+]+)?)re";
const char* const kEmailPattern = R"re([_a-zA-Z\d\-\.]+@[_a-zA-Z\d\-]+(\.[_a-zA-Z\d\-]+)+)re";
// KV_RU is the range а-Я in Windows-1251 bytes; with the modifier r it stands
// for all 66 Russian letters.
#define KV_RU "\xE0-\xDF"
const char* const kFilePathWithUncPattern =
    R"re((([A-Z]:\\|\\\\)([_$~#&!)re" KV_RU R"re(_a-zA-Z\d\-\.\\]+))|)re"
    R"re((\"([A-Z]:\\|\\\\)([ _$~#&!)re" KV_RU R"re(_a-zA-Z\d\-\.\\]+)\"))re";
const char* const kFilePathPattern =
    R"re(([A-Z]:\\([_$~#&!)re" KV_RU R"re(_a-zA-Z\d\-\.\\]+))|)re"
    R"re((\"[A-Z]:\\([ _$~#&!)re" KV_RU R"re(_a-zA-Z\d\-\.\\]+)\"))re";
#undef KV_RU

bool IsURL(std::string_view text) {
    TRegExpr re;
    re.SetModifier(1, true);
    re.SetExpression(kWebAddressPattern);
    try {
        return re.Exec(text) && re.MatchLen(0) == static_cast<int>(text.size());
    } catch (const ERegExpr&) {
        return false;
    }
}

namespace {

bool IsBlank(unsigned char c) { return c <= ' '; }

// Where a path may begin: the text start or after one of these.  0xAB is the
// opening guillemet in Windows-1251.
bool OpensPath(unsigned char c) {
    return IsBlank(c) || c == '(' || c == '[' || c == '{' || c == '<' || c == '"' || c == '\'' || c == 0xAB;
}

// What ends an unquoted path besides a blank: brackets and quotes (0xBB is
// the closing guillemet).
bool EndsPath(unsigned char c) {
    return IsBlank(c) || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == '<' ||
           c == '>' || c == '"' || c == '\'' || c == 0xAB || c == 0xBB;
}

bool EndsSentence(unsigned char c) { return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?'; }

// The length of "/" or "~/" at `i`, or 0.
size_t PathPrefix(std::string_view text, size_t i) {
    if (text[i] == '/') return 1;
    if (text[i] == '~' && i + 1 < text.size() && text[i + 1] == '/') return 2;
    return 0;
}

// A path needs a name after its prefix: "/", "//" and "~/" alone are no paths.
bool HasName(std::string_view path) { return path.find_first_not_of("/~") != std::string_view::npos; }

}  // namespace

void FindUnixPathMatches(std::string_view text, std::vector<TTextMatch>& matches) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t prefix = PathPrefix(text, i);
        if (prefix == 0 || (i > 0 && !OpensPath(static_cast<unsigned char>(text[i - 1])))) {
            ++i;
            continue;
        }
        if (i > 0 && text[i - 1] == '"') {
            const size_t close = text.find_first_of("\"\r\n", i);
            if (close != std::string_view::npos && text[close] == '"' && HasName(text.substr(i, close - i))) {
                matches.push_back({static_cast<int>(i - 1), static_cast<int>(close - i + 2)});
                i = close + 1;
                continue;
            }
        }
        size_t end = i + prefix;
        while (end < text.size() && !EndsPath(static_cast<unsigned char>(text[end]))) ++end;
        while (end > i + prefix && EndsSentence(static_cast<unsigned char>(text[end - 1]))) --end;
        if (HasName(text.substr(i, end - i))) matches.push_back({static_cast<int>(i), static_cast<int>(end - i)});
        i = std::max(end, i + 1);
    }
}

bool FindPatternMatches(std::string_view pattern, std::string_view text, std::vector<TTextMatch>& matches,
                        uint64_t stepBudget, std::chrono::steady_clock::duration timeLimit) {
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    TRegExpr re;
    re.SetModifier(1, true);
    re.SetModifier(2, true);
    re.SetStepBudget(stepBudget);
    try {
        re.SetExpression(pattern);
        // ExecNext moves one byte on after an empty match, so a pattern that
        // can match nothing still walks to the end of the text.
        for (bool found = re.Exec(text); found; found = re.ExecNext()) {
            if (re.MatchLen(0) > 0) matches.push_back({re.MatchPos(0) - 1, re.MatchLen(0)});
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
    } catch (const ERegExpr&) {
        return false;
    }
    return !re.BudgetExceeded();
}

}  // namespace kv
