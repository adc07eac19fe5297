#include "exchange/tagged_text.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/format.h"
#include "core/text1251.h"

namespace kv {

namespace {

// The escaped characters in table order.  Escaping walks the table forwards,
// unescaping backwards with " &amp " last: the '&' that unescaping brings back
// must not be seen by another row, and the '&' of the entities that escaping
// inserts must not be escaped again.
constexpr std::array<unsigned char, 41> kEscapedChars = {
    '&',  0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   11,  12,  14,
    15,   16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,
    29,   30,  31,  '!', '"', '#', '$', '%', '\'', '<', '>', '/', '\\'};

std::string EntityOf(unsigned char c) {
    if (c == '&') return " &amp ";
    char buf[8];
    std::snprintf(buf, sizeof buf, " &%03u ", static_cast<unsigned>(c));
    return buf;
}

struct EscapeTable {
    std::array<std::string, 256> entity;  // empty for a character written as it is
    std::array<std::string, 41> rowEntity;
    std::array<int, 256> rowOfCode;  // the row of " &ddd ", -1 when no row has it
    EscapeTable() {
        rowOfCode.fill(-1);
        for (size_t row = 0; row < kEscapedChars.size(); ++row) {
            rowEntity[row] = EntityOf(kEscapedChars[row]);
            entity[kEscapedChars[row]] = rowEntity[row];
            if (row > 0) rowOfCode[kEscapedChars[row]] = static_cast<int>(row);
        }
    }
};

const EscapeTable& Table() {
    static const EscapeTable table;
    return table;
}

bool IsNameChar(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsBlankChar(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text before the first delimiter, removed from source together with the
// delimiter; the whole rest when there is none.
std::string_view CutAt(std::string_view& source, char delimiter) {
    const size_t p = source.find(delimiter);
    const std::string_view token = source.substr(0, p);
    source = p == std::string_view::npos ? std::string_view() : source.substr(p + 1);
    return token;
}

// Trimmed as Trim() does (every byte up to 32), without a copy.
std::string_view TrimView(std::string_view s) {
    size_t begin = 0, end = s.size();
    while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
    return s.substr(begin, end - begin);
}

bool ParseDecimal(std::string_view piece, int& out) { return TryStrToInt(TrimView(piece), out); }

// The row of the entity whose '&' stands at p (blanks around it not checked),
// -1 when the three characters after it name no row.
int RowAt(std::string_view text, size_t p) {
    if (p + 3 >= text.size()) return -1;
    const char* code = text.data() + p + 1;
    if (code[0] == 'a' && code[1] == 'm' && code[2] == 'p') return 0;
    if (code[0] < '0' || code[0] > '2' || code[1] < '0' || code[1] > '9' || code[2] < '0' ||
        code[2] > '9')
        return -1;
    const int c = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    return c > 255 ? -1 : Table().rowOfCode[static_cast<size_t>(c)];
}

// The row-by-row replacement, marking every character that an entity gave.
// Rows run backwards and each row scans the text anew: a single left-to-right
// pass would read " &033 &034 " differently where two candidates share a blank.
// A replacement never forms a new entity (no row gives a blank, a digit or a
// letter, and '&' comes back last), so only the rows present at the start can
// match.
void UnescapeMarked(std::string& text, std::string* fromEntity) {
    size_t amp = text.find('&');
    if (amp == std::string::npos) return;
    std::array<bool, kEscapedChars.size()> present{};
    bool any = false;
    for (; amp != std::string::npos; amp = text.find('&', amp + 1)) {
        const int row = RowAt(text, amp);
        if (row >= 0) present[static_cast<size_t>(row)] = any = true;
    }
    if (!any) return;
    std::string out, outMarks;
    for (size_t row = kEscapedChars.size(); row-- > 0;) {
        if (!present[row]) continue;
        const std::string& entity = Table().rowEntity[row];
        out.clear();
        outMarks.clear();
        size_t pos = 0;  // text before pos is copied or replaced already
        bool replaced = false;
        for (size_t p = text.find('&', pos + 1); p != std::string::npos; p = text.find('&', p + 1)) {
            if (p < pos + 1 || text.compare(p - 1, entity.size(), entity) != 0) continue;
            const size_t hit = p - 1;
            out.append(text, pos, hit - pos);
            out.push_back(static_cast<char>(kEscapedChars[row]));
            if (fromEntity) {
                outMarks.append(*fromEntity, pos, hit - pos);
                outMarks.push_back(1);
            }
            pos = hit + entity.size();
            replaced = true;
        }
        if (!replaced) continue;
        out.append(text, pos, std::string::npos);
        text.swap(out);
        if (fromEntity) {
            outMarks.append(*fromEntity, pos, std::string::npos);
            fromEntity->swap(outMarks);
        }
    }
}

constexpr size_t kNone = std::string::npos;

// The row of a whole entity whose '&' stands at p, -1 when there is none.
int EntityRowAt(std::string_view text, size_t p) {
    if (p == 0 || p + 4 >= text.size() || text[p - 1] != ' ' || text[p + 4] != ' ') return -1;
    return RowAt(text, p);
}

// The replacement in one pass from left to right.  It gives what the row-by-row
// replacement gives as long as no two entities share a blank (" &033 &034 "):
// then no replacement can touch another entity, whatever the order of the rows.
// The writer never puts two entities so; for a text that has them it returns
// false and out is left unspecified.  first and last receive the positions in
// out of the first and the last character that an entity gave (kNone when none).
bool UnescapeOnePass(std::string_view text, std::string& out, size_t& first, size_t& last) {
    out.clear();
    first = last = kNone;
    size_t pos = 0;  // text before pos is copied or replaced already
    size_t previous = kNone;
    for (size_t p = text.find('&'); p != kNone; p = text.find('&', p + 1)) {
        const int row = EntityRowAt(text, p);
        if (row < 0) continue;
        if (previous != kNone && p == previous + 5) return false;
        out.append(text.substr(pos, p - 1 - pos));
        last = out.size();
        if (first == kNone) first = last;
        out.push_back(static_cast<char>(kEscapedChars[static_cast<size_t>(row)]));
        pos = p + 5;
        previous = p;
    }
    out.append(text.substr(pos));
    return true;
}

// An element's text: unescaped, then trimmed of the blanks and line breaks that
// stand in the file as they are (the writer's framing and indent).  A character
// written as an entity is never trimmed: a TAB or control byte at the end of a
// remark comes back as it was written.
void UnescapeText(const std::string& padded, std::string& out) {
    size_t first, last;
    if (!UnescapeOnePass(padded, out, first, last)) {
        out = padded;
        std::string fromEntity(out.size(), 0);
        UnescapeMarked(out, &fromEntity);
        first = fromEntity.find('\1');
        last = fromEntity.rfind('\1');
    }
    size_t begin = 0, end = out.size();
    while (begin < end && begin < first && static_cast<unsigned char>(out[begin]) <= ' ') ++begin;
    while (end > begin && (last == kNone || end > last + 1) &&
           static_cast<unsigned char>(out[end - 1]) <= ' ')
        --end;
    out.resize(end);
    out.erase(0, begin);
}

}  // namespace

namespace {

// Every inserted entity is made of a blank, '&', digits or "amp": none of them
// is a later row's character, so one pass gives what the row-by-row
// replacement gives.  Runs that need no entity are copied whole.
void AppendEscaped(std::string& out, std::string_view text) {
    const EscapeTable& table = Table();
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string& e = table.entity[static_cast<unsigned char>(text[i])];
        if (e.empty()) continue;
        out.append(text.substr(runStart, i - runStart));
        out += e;
        runStart = i + 1;
    }
    out.append(text.substr(runStart));
}

}  // namespace

std::string SgmlEscape(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    AppendEscaped(result, text);
    return result;
}

std::string SgmlUnescape(std::string_view text) {
    std::string result;
    size_t first, last;
    if (UnescapeOnePass(text, result, first, last)) return result;
    result.assign(text);
    UnescapeMarked(result, nullptr);
    return result;
}

std::string SgmlDateToStr(TDateTime dt) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    if (y < 0 || y > 9999) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
        return buf;
    }
    // Every date of a large backup passes here: digits by hand, not by printf.
    char buf[19] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0',
                    ' ', '0', '0', ':', '0', '0', ':', '0', '0'};
    auto put = [&buf](int at, int value, int digits) {
        for (int k = at + digits - 1; k >= at; --k, value /= 10) buf[k] = static_cast<char>('0' + value % 10);
    };
    put(0, y, 4);
    put(5, mo, 2);
    put(8, d, 2);
    put(11, h, 2);
    put(14, mi, 2);
    put(17, s, 2);
    return std::string(buf, sizeof buf);
}

TDateTime SgmlStrToDate(std::string_view text, TDateTime defaultValue) {
    std::string_view rest = text;
    int year, month, day, hour, minute;
    if (!ParseDecimal(CutAt(rest, '-'), year) || !ParseDecimal(CutAt(rest, '-'), month) ||
        !ParseDecimal(CutAt(rest, ' '), day) || !ParseDecimal(CutAt(rest, ':'), hour) ||
        !ParseDecimal(CutAt(rest, ':'), minute))
        return defaultValue;
    int second = 0;
    if (!ParseDecimal(rest, second)) second = 0;
    TDateTime date, time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
        return defaultValue;
    return date + time;
}

std::string SgmlBoolToStr(bool value) { return value ? "1" : "0"; }

bool SgmlStrToBool(std::string_view text, bool defaultValue) {
    const std::string t = Trim(text);
    if (t == "1") return true;
    if (t == "0") return false;
    return defaultValue;
}

int SgmlStrToInt(std::string_view text, int defaultValue) {
    int value;
    return TryStrToInt(text, value) ? value : defaultValue;
}

std::string SgmlUnquote(std::string_view value) {
    if (value.size() >= 3 && value.front() == '"' && value.back() == '"')
        return std::string(value.substr(1, value.size() - 2));
    if (value == "\"\"") return std::string();
    return std::string(value);
}

std::string SgmlIndent(int level) {
    return level > 0 ? std::string(static_cast<size_t>(level) * 2, ' ') : std::string();
}

// --- reader -----------------------------------------------------------------

TSGMLParser::TSGMLParser() = default;

void TSGMLParser::SetStream(std::istream* stream) {
    if (parsing_) throw ESGMLError("SGMLError: Cannot SetStream while parsing");
    stream_ = stream;
}

int TSGMLParser::ReadCharSlow() {
    if (havePushBack_) {
        havePushBack_ = false;
        return pushBack_;
    }
    if (bufferPos_ == bufferCount_) {
        int got = 0;
        if (bufferCount_ == kBufferSize && stream_ && !endOfData_) {
            stream_->read(buffer_, kBufferSize);
            got = static_cast<int>(stream_->gcount());
        }
        if (got == 0) {
            // The end of data is reported once and is never handed out as a
            // character: a truncated file must not grow a text of its own.
            bufferPos_ = bufferCount_ = 0;
            if (!endOfData_) {
                endOfData_ = true;
                if (OnEndOfData) OnEndOfData(*this);
            }
            return kEnd;
        }
        bufferCount_ = got;
        bufferPos_ = 0;
    }
    return static_cast<unsigned char>(buffer_[bufferPos_++]);
}

void TSGMLParser::PushBack(int c) {
    if (c == kEnd) return;
    havePushBack_ = true;
    pushBack_ = c;
}

template <class Keep>
void TSGMLParser::TakeRun(std::string& to, Keep keep) {
    if (havePushBack_) return;
    const char* run = buffer_ + bufferPos_;
    const char* end = buffer_ + bufferCount_;
    const char* stop = run;
    while (stop < end && keep(static_cast<unsigned char>(*stop))) ++stop;
    to.append(run, stop);
    bufferPos_ += static_cast<int>(stop - run);
}

void TSGMLParser::SyntaxError(uint8_t code) {
    if (OnSyntaxError) OnSyntaxError(*this, code);
}

void TSGMLParser::Parse() {
    struct ParsingFlag {
        bool& flag;
        explicit ParsingFlag(bool& f) : flag(f) { flag = true; }
        ~ParsingFlag() { flag = false; }
    };
    depth_ = 0;
    tagStack_.clear();
    endOfData_ = false;
    havePushBack_ = false;
    bufferPos_ = bufferCount_ = kBufferSize;
    if (stream_) {
        stream_->clear();
        stream_->seekg(0);
    }
    ParsingFlag parsing(parsing_);

    while (!endOfData_) {
        int c = ReadChar();
        while (IsBlankChar(c)) c = ReadChar();
        if (c == kEnd) break;
        if (c == '<') {
            const int next = ReadChar();
            if (next == '!') continue;  // what follows is read by this same loop
            if (next == '/') {
                ReadEndTag();
            } else {
                PushBack(next);
                ReadStartTag();
            }
        } else if (depth_ > 0) {
            PushBack(c);
            ReadText();
        } else {
            SyntaxError(kSgmlErrTextOutsideElement);
        }
    }
}

void TSGMLParser::CompleteStartTag() {
    if (OnStartTag) OnStartTag(*this, name_);
    tagStack_.push_back(name_);
    ++depth_;
}

void TSGMLParser::CompleteAttribute() {
    // Unquoted in place, as SgmlUnquote does.
    if (value_.size() >= 3 && value_.front() == '"' && value_.back() == '"') {
        value_.pop_back();
        value_.erase(0, 1);
    } else if (value_ == "\"\"") {
        value_.clear();
    }
    if (OnAttribute) OnAttribute(*this, tagStack_.back(), attrName_, value_);
    attrName_.clear();
    value_.clear();
}

void TSGMLParser::ReadStartTag() {
    enum State { BeforeName, InName, BetweenAttributes, InValue };
    State state = BeforeName;
    name_.clear();
    attrName_.clear();
    value_.clear();
    bool quoted = false;
    for (;;) {
        const int c = ReadChar();
        if (c == kEnd) {
            static constexpr uint8_t kCodeAtEnd[] = {kSgmlErrStartTagName, kSgmlErrStartTagName,
                                                     kSgmlErrAttributeName, kSgmlErrAttributeValue};
            SyntaxError(kCodeAtEnd[state]);
            return;
        }
        switch (state) {
        case BeforeName:
            if (IsNameChar(c)) {
                name_.push_back(static_cast<char>(c));
                TakeRun(name_, [](int b) { return IsNameChar(b); });
                state = InName;
            } else if (!IsBlankChar(c)) {
                SyntaxError(kSgmlErrStartTagName);
            }
            break;
        case InName:
            if (IsNameChar(c)) {
                name_.push_back(static_cast<char>(c));
                TakeRun(name_, [](int b) { return IsNameChar(b); });
            } else if (c == '>') {
                CompleteStartTag();
                return;
            } else if (IsBlankChar(c)) {
                CompleteStartTag();
                state = BetweenAttributes;
            } else {
                SyntaxError(kSgmlErrStartTagName);
            }
            break;
        case BetweenAttributes:
            if (IsNameChar(c)) {
                attrName_.push_back(static_cast<char>(c));
                TakeRun(attrName_, [](int b) { return IsNameChar(b); });
            } else if (IsBlankChar(c)) {
                // skipped, so blanks inside an attribute name are dropped
            } else if (c == '=' && !attrName_.empty()) {
                value_.clear();
                quoted = false;
                state = InValue;
            } else if (c == '>') {
                return;
            } else {
                SyntaxError(kSgmlErrAttributeName);
            }
            break;
        case InValue:
            if (c != '"' && c != '>') {
                // A value runs to the next '"' or '>': take the buffered run at once.
                value_.push_back(static_cast<char>(c));
                TakeRun(value_, [](int b) { return b != '"' && b != '>'; });
            } else if (c == '"') {
                if (value_.empty()) {
                    value_ = "\"";
                    quoted = true;
                } else if (!quoted) {
                    SyntaxError(kSgmlErrAttributeValue);
                } else {
                    value_.push_back('"');
                    CompleteAttribute();
                    state = BetweenAttributes;
                }
            } else if (c == '>') {
                if (value_.empty()) {
                    SyntaxError(kSgmlErrAttributeValue);
                } else {
                    CompleteAttribute();
                    return;
                }
            }
            break;
        }
    }
}

void TSGMLParser::ReadEndTag() {
    name_.clear();
    for (;;) {
        int c = ReadChar();
        if (c == kEnd || c == '>') break;
        if (IsNameChar(c)) {
            name_.push_back(static_cast<char>(c));
            TakeRun(name_, [](int b) { return IsNameChar(b); });
        } else if (IsBlankChar(c)) {
            do c = ReadChar();
            while (IsBlankChar(c));
            if (c == kEnd || c == '>') break;
            SyntaxError(kSgmlErrEndTag);
        } else {
            SyntaxError(kSgmlErrEndTag);
        }
    }
    if (tagStack_.empty()) {
        // Nothing is open: the depth must not go negative, or every later text
        // would be taken for data outside the document.
        SyntaxError(kSgmlErrEndTag);
        return;
    }
    if (OnEndTag) OnEndTag(*this, name_);
    --depth_;
    tagStack_.pop_back();
}

void TSGMLParser::ReadText() {
    // The blank on each side lets an entity at either end match.
    text_.assign(1, ' ');
    bool hasNonBlank = false;
    for (;;) {
        if (!havePushBack_ && bufferPos_ < bufferCount_) {
            // Take the buffered run up to the next '<' at once; the '<' stays
            // in the buffer for the main loop.
            const char* run = buffer_ + bufferPos_;
            const size_t avail = static_cast<size_t>(bufferCount_ - bufferPos_);
            const char* lt = static_cast<const char*>(std::memchr(run, '<', avail));
            const size_t n = lt ? static_cast<size_t>(lt - run) : avail;
            for (size_t i = 0; i < n && !hasNonBlank; ++i)
                if (!IsBlankChar(static_cast<unsigned char>(run[i]))) hasNonBlank = true;
            text_.append(run, n);
            bufferPos_ += static_cast<int>(n);
            if (lt) break;
            continue;
        }
        const int c = ReadChar();
        if (c == kEnd) break;
        if (c == '<') {
            PushBack(c);
            break;
        }
        if (!IsBlankChar(c)) hasNonBlank = true;
        text_.push_back(static_cast<char>(c));
    }
    if (!hasNonBlank || !OnText || depth_ <= 0) return;
    text_.push_back(' ');
    UnescapeText(text_, unescaped_);
    OnText(*this, tagStack_.back(), unescaped_);
}

// --- writer -----------------------------------------------------------------

TSGMLWriter::TSGMLWriter(std::string& target) : out_(target) {}

TSGMLWriter::~TSGMLWriter() {
    WritePendingTag();
    CloseAll();
}

void TSGMLWriter::OpenTag(std::string_view name) {
    WritePendingTag();
    pendingTag_.assign(name);
    tagStack_.emplace_back(name);
    attributes_.clear();
}

void TSGMLWriter::AddAttribute(std::string_view name, std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back('"');
    quoted.append(text);
    quoted.push_back('"');
    for (auto& attribute : attributes_) {
        if (attribute.first == name) {
            attribute.second = std::move(quoted);
            return;
        }
    }
    attributes_.emplace_back(std::string(name), std::move(quoted));
}

void TSGMLWriter::AddIntAttribute(std::string_view name, int64_t value) {
    AddAttribute(name, std::to_string(value));
}

void TSGMLWriter::AddBoolAttribute(std::string_view name, bool value) {
    AddAttribute(name, SgmlBoolToStr(value));
}

void TSGMLWriter::AddDateAttribute(std::string_view name, TDateTime value) {
    AddAttribute(name, SgmlDateToStr(value));
}

void TSGMLWriter::WriteText(std::string_view text) {
    WritePendingTag();
    AppendEscaped(out_, text);
}

void TSGMLWriter::CloseTag() {
    WritePendingTag();
    if (tagStack_.empty()) return;
    out_ += SgmlIndent(static_cast<int>(tagStack_.size()) - 1);
    out_ += "</";
    out_ += tagStack_.back();
    out_ += ">\r\n";
    tagStack_.pop_back();
}

void TSGMLWriter::CloseAll() {
    while (!tagStack_.empty()) CloseTag();
}

// The attribute list stays as it is: only the next OpenTag clears it.
void TSGMLWriter::WritePendingTag() {
    if (pendingTag_.empty()) return;
    out_ += SgmlIndent(static_cast<int>(tagStack_.size()) - 1);
    out_ += '<';
    out_ += pendingTag_;
    for (const auto& [name, value] : attributes_) {
        out_ += ' ';
        out_ += name;
        out_ += '=';
        out_ += value;
    }
    out_ += ">\r\n";
    pendingTag_.clear();
}

}  // namespace kv
