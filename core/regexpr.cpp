#include "core/regexpr.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "core/debug_log.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Modifier bits, by index - 1.
enum : uint8_t { kModI = 1, kModR = 2, kModS = 4, kModG = 8, kModM = 16, kModX = 32 };
constexpr uint8_t kDefaultModifiers = kModR | kModS | kModG;
constexpr const char kModifierLetters[] = "irsgmx";

constexpr int kMaxGroups = 14;
constexpr int32_t kBraceLimit = 2147483646;
constexpr int32_t kInfinite = INT32_MAX;
// A pattern that parses into more nodes than this is refused (101); the
// compiled program stays a few times this size.
constexpr size_t kMaxNodes = 65536;
// Backtracking entries one search may hold; beyond it the search gives up as
// if its step budget had run out.
constexpr size_t kMaxBacktrack = size_t(1) << 22;

constexpr unsigned char kCR = '\r', kLF = '\n';
constexpr unsigned char kLowerYo = 0xB8, kUpperYo = 0xA8;    // ё Ё
constexpr unsigned char kLowerA = 0xE0, kLowerYa = 0xFF;     // а я
constexpr unsigned char kUpperA = 0xC0, kUpperYa = 0xDF;     // А Я

// A character's other case: its upper case when that differs, else its lower case.
unsigned char OtherCase(unsigned char c) {
    unsigned char u = UpperChar(c);
    return u != c ? u : LowerChar(c);
}

bool IsWordChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsSpaceChar(unsigned char c) { return c == ' ' || c == '\t' || c == kLF || c == kCR || c == '\f'; }
bool IsDigitChar(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLineSeparator(unsigned char c) { return c == kCR || c == kLF; }

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct CharSet {
    uint64_t w[4] = {0, 0, 0, 0};
    bool Has(unsigned char c) const { return (w[c >> 6] >> (c & 63)) & 1; }
    void Add(unsigned char c) { w[c >> 6] |= uint64_t(1) << (c & 63); }
    void AddRange(unsigned lo, unsigned hi) {
        for (unsigned c = lo; c <= hi; ++c) Add(static_cast<unsigned char>(c));
    }
    void AddSet(const CharSet& o) {
        for (int i = 0; i < 4; ++i) w[i] |= o.w[i];
    }
    void Invert() {
        for (auto& x : w) x = ~x;
    }
    int Count() const {
        int n = 0;
        for (auto x : w) n += __builtin_popcountll(x);
        return n;
    }
    bool operator==(const CharSet&) const = default;
    static CharSet Of(bool (*pred)(unsigned char)) {
        CharSet s;
        for (unsigned c = 0; c < 256; ++c)
            if (pred(static_cast<unsigned char>(c))) s.Add(static_cast<unsigned char>(c));
        return s;
    }
    static CharSet All() {
        CharSet s;
        s.Invert();
        return s;
    }
};

// ---------------------------------------------------------------------------
// Parse tree.  The parser checks everything the dialect forbids, so that the
// compiler and the matcher never meet an inconsistent tree.

enum class NodeKind : uint8_t {
    Empty, Char, Set, Bol, Eol, BolMulti, EolMulti, BufBeg, BufEnd, WordB, NotWordB,
    Backref, Group, Concat, Alt, Repeat
};

struct Node {
    NodeKind kind = NodeKind::Empty;
    unsigned char ch = 0;
    bool fold = false;    // Backref: compare case-folded
    int32_t index = 0;    // Set: set index; Group, Backref: group number
    int32_t min = 0, max = 0;
    bool greedy = true;
    std::vector<Node*> kids;

    bool IsSimple() const { return kind == NodeKind::Char || kind == NodeKind::Set; }
};

struct ParseError {
    int code;
    int pos;  // 0-based index into the pattern
};

class Parser {
public:
    Parser(std::string_view pattern, uint8_t modifiers, std::vector<CharSet>& sets)
        : p_(pattern), mods_(modifiers), sets_(sets) {}

    Node* Parse(int& groupCount) {
        Node* root = ParseAlternation();
        if (pos_ < p_.size()) {
            // Only a ')' stops the top-level alternation before the end.
            if (p_[pos_] == ')') Fail(reeCompParseRegUnmatchedBrackets2, pos_);
            Fail(reeCompParseRegJunkOnEnd, pos_);
        }
        groupCount = groups_;
        return root;
    }

private:
    [[noreturn]] void Fail(int code, size_t at) { throw ParseError{code, static_cast<int>(at)}; }

    Node* NewNode(NodeKind kind) {
        if (pool_.size() >= kMaxNodes) Fail(reeCompRegexpTooBig, pos_);
        pool_.push_back(std::make_unique<Node>());
        pool_.back()->kind = kind;
        return pool_.back().get();
    }
    Node* SetNode(const CharSet& set) {
        Node* n = NewNode(NodeKind::Set);
        // Identical sets (common with repeated \d or '.') share one entry.
        for (size_t i = 0; i < sets_.size(); ++i)
            if (sets_[i] == set) {
                n->index = static_cast<int32_t>(i);
                return n;
            }
        n->index = static_cast<int32_t>(sets_.size());
        sets_.push_back(set);
        return n;
    }
    Node* CharNode(unsigned char c) {
        if ((mods_ & kModI) && OtherCase(c) != c) {
            CharSet s;
            s.Add(c);
            s.Add(OtherCase(c));
            return SetNode(s);
        }
        Node* n = NewNode(NodeKind::Char);
        n->ch = c;
        return n;
    }

    bool AtEnd() const { return pos_ >= p_.size(); }
    unsigned char Peek(size_t ahead = 0) const {
        return pos_ + ahead < p_.size() ? static_cast<unsigned char>(p_[pos_ + ahead]) : 0;
    }

    // Under x, blanks and '#' comments to the end of the line are not part of the pattern.
    void SkipExtended() {
        if (!(mods_ & kModX)) return;
        while (!AtEnd()) {
            unsigned char c = Peek();
            if (IsSpaceChar(c)) {
                ++pos_;
            } else if (c == '#') {
                while (!AtEnd() && !IsLineSeparator(Peek())) ++pos_;
            } else {
                break;
            }
        }
    }

    Node* ParseAlternation() {
        std::vector<Node*> branches{ParseBranch()};
        while (!AtEnd() && Peek() == '|') {
            ++pos_;
            branches.push_back(ParseBranch());
        }
        if (branches.size() == 1) return branches[0];
        Node* alt = NewNode(NodeKind::Alt);
        alt->kids = std::move(branches);
        return alt;
    }

    Node* ParseBranch() {
        Node* seq = NewNode(NodeKind::Concat);
        for (;;) {
            SkipExtended();
            if (AtEnd() || Peek() == '|' || Peek() == ')') break;
            if (Node* piece = ParsePiece()) seq->kids.push_back(piece);
        }
        return seq;
    }

    // Reads {n}, {n,} or {n,m} at pos_ without consuming it.  False when the
    // text there is not a well-formed repetition (then '{' is an ordinary
    // character).  Too big an argument or n > m are errors only of a
    // well-formed repetition.
    bool ReadBraces(int32_t& min, int32_t& max, size_t& length) {
        size_t i = pos_ + 1;
        auto number = [&](int64_t& value) {
            size_t start = i;
            value = 0;
            while (i < p_.size() && IsDigitChar(static_cast<unsigned char>(p_[i]))) {
                if (value <= kBraceLimit) value = value * 10 + (p_[i] - '0');
                ++i;
            }
            return i > start;
        };
        int64_t n = 0, m = 0;
        if (!number(n)) return false;
        bool open = false;  // "{n,}"
        if (i < p_.size() && p_[i] == ',') {
            ++i;
            if (!number(m)) open = true;
        } else {
            m = n;
        }
        if (i >= p_.size() || p_[i] != '}') return false;
        length = i + 1 - pos_;
        if (n > kBraceLimit || (!open && m > kBraceLimit)) Fail(reeBRACESArgTooBig, pos_);
        if (!open && n > m) Fail(reeBracesMinParamGreaterMax, pos_);
        min = static_cast<int32_t>(n);
        max = open ? kInfinite : static_cast<int32_t>(m);
        return true;
    }

    // A repetition operator at pos_: consumes it and gives its bounds.
    bool ReadRepetition(int32_t& min, int32_t& max, bool& braces) {
        braces = false;
        switch (Peek()) {
        case '*': min = 0; max = kInfinite; ++pos_; return true;
        case '+': min = 1; max = kInfinite; ++pos_; return true;
        case '?': min = 0; max = 1; ++pos_; return true;
        case '{': {
            size_t length = 0;
            if (!ReadBraces(min, max, length)) return false;
            pos_ += length;
            braces = true;
            return true;
        }
        default: return false;
        }
    }

    bool RepetitionAhead() {
        if (AtEnd()) return false;
        unsigned char c = Peek();
        if (c == '*' || c == '+' || c == '?') return true;
        if (c != '{') return false;
        int32_t mn, mx;
        size_t length;
        return ReadBraces(mn, mx, length);
    }

    Node* ParsePiece() {
        const size_t atomPos = pos_;
        unsigned char c = Peek();
        if (c == '*' || c == '+' || c == '?') Fail(reeQPSBFollowsNothing, atomPos);
        Node* atom = ParseAtom();
        if (!atom) return nullptr;  // a comment or a modifier switch
        SkipExtended();
        const size_t opPos = pos_;
        int32_t min, max;
        bool braces;
        if (AtEnd() || !ReadRepetition(min, max, braces)) return atom;
        bool lazySuffix = false;
        if (!AtEnd() && Peek() == '?') {
            lazySuffix = true;
            ++pos_;
        }
        if ((braces || lazySuffix) && !atom->IsSimple()) Fail(reeComplexBracesNotImplemented, opPos);
        if (max > 1 && CanBeEmpty(atom)) Fail(rePlusStarOperandCouldBeEmpty, opPos);
        SkipExtended();
        if (RepetitionAhead()) Fail(reeNestedSQP, pos_);
        Node* rep = NewNode(NodeKind::Repeat);
        rep->min = min;
        rep->max = max;
        // Without g every repetition is non-greedy.
        rep->greedy = !lazySuffix && (mods_ & kModG);
        rep->kids.push_back(atom);
        return rep;
    }

    // Whether the operand could match without consuming input.  A back
    // reference counts as consuming; the matcher still stops a loop that made
    // no progress.
    static bool CanBeEmpty(const Node* n) {
        switch (n->kind) {
        case NodeKind::Char:
        case NodeKind::Set:
        case NodeKind::Backref: return false;
        case NodeKind::Group: return CanBeEmpty(n->kids[0]);
        case NodeKind::Concat:
            for (const Node* k : n->kids)
                if (!CanBeEmpty(k)) return false;
            return true;
        case NodeKind::Alt:
            for (const Node* k : n->kids)
                if (CanBeEmpty(k)) return true;
            return false;
        case NodeKind::Repeat: return n->min == 0 || CanBeEmpty(n->kids[0]);
        default: return true;
        }
    }

    Node* ParseAtom() {
        const size_t start = pos_;
        unsigned char c = Peek();
        ++pos_;
        switch (c) {
        case '^': return NewNode((mods_ & kModM) ? NodeKind::BolMulti : NodeKind::Bol);
        case '$': return NewNode((mods_ & kModM) ? NodeKind::EolMulti : NodeKind::Eol);
        case '.': {
            CharSet s = CharSet::All();
            if (!(mods_ & kModS)) {
                s.w[kCR >> 6] &= ~(uint64_t(1) << (kCR & 63));
                s.w[kLF >> 6] &= ~(uint64_t(1) << (kLF & 63));
            }
            return SetNode(s);
        }
        case '[': return ParseClass(start);
        case '(': return ParseGroup(start);
        case '\\': return ParseEscape(start);
        default: return CharNode(c);
        }
    }

    Node* ParseGroup(size_t open) {
        if (!AtEnd() && Peek() == '?') {
            ++pos_;
            if (!AtEnd() && Peek() == '#') {
                size_t close = p_.find(')', pos_);
                if (close == std::string_view::npos) Fail(reeUnclosedComment, open);
                pos_ = close + 1;
                return nullptr;
            }
            ParseModifierSwitch(open);
            return nullptr;
        }
        if (groups_ >= kMaxGroups) Fail(reeCompParseRegTooManyBrackets, open);
        Node* group = NewNode(NodeKind::Group);
        group->index = ++groups_;
        group->kids.push_back(ParseAlternation());
        if (AtEnd() || Peek() != ')') Fail(reeCompParseRegUnmatchedBrackets, open);
        ++pos_;
        return group;
    }

    // (?imsrgx-imsrgx): the switch holds from here to the end of the pattern.
    void ParseModifierSwitch(size_t open) {
        uint8_t mods = mods_;
        bool on = true;
        for (;;) {
            if (AtEnd()) Fail(reeCompParseRegUnmatchedBrackets, open);
            unsigned char c = Peek();
            if (c == ')') break;
            if (c == '-') {
                on = false;
            } else {
                const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
                const char* letter = lower ? std::strchr(kModifierLetters, lower) : nullptr;
                if (!letter) Fail(reeUrecognizedModifier, pos_);
                uint8_t bit = static_cast<uint8_t>(1u << (letter - kModifierLetters));
                mods = on ? (mods | bit) : (mods & ~bit);
            }
            ++pos_;
        }
        ++pos_;
        mods_ = mods;
    }

    // A character escape after the backslash at pos_ - 1 (\t \n \r \f \a \e
    // \xhh \x{h..}); false when the escape is not one of them.
    bool ReadCharEscape(unsigned char c, unsigned char& out) {
        switch (c) {
        case 't': out = '\t'; return true;
        case 'n': out = kLF; return true;
        case 'r': out = kCR; return true;
        case 'f': out = '\f'; return true;
        case 'a': out = 7; return true;
        case 'e': out = 27; return true;
        case 'x': out = ReadHex(); return true;
        default: return false;
        }
    }

    // After "\x": two hexadecimal digits, or digits in braces up to 255.
    unsigned char ReadHex() {
        if (AtEnd()) Fail(reeNoHexCodeAfterBSlashX, pos_);
        if (Peek() == '{') {
            const size_t first = ++pos_;
            unsigned value = 0;
            while (!AtEnd() && Peek() != '}') {
                int d = HexValue(Peek());
                if (d < 0) Fail(reeBadHexDigit, pos_);
                value = value * 16 + static_cast<unsigned>(d);
                if (value > 255) Fail(reeHexCodeAfterBSlashXTooBig, first);
                ++pos_;
            }
            if (AtEnd() || pos_ == first) Fail(reeNoHexCodeAfterBSlashX, pos_);
            ++pos_;
            return static_cast<unsigned char>(value);
        }
        unsigned value = 0;
        for (int i = 0; i < 2; ++i) {
            if (AtEnd()) Fail(reeNoHexCodeAfterBSlashX, pos_);
            int d = HexValue(Peek());
            if (d < 0) Fail(reeBadHexDigit, pos_);
            value = value * 16 + static_cast<unsigned>(d);
            ++pos_;
        }
        return static_cast<unsigned char>(value);
    }

    // \w \W \d \D \s \S: false when c is not one of them.
    static bool ClassEscape(unsigned char c, CharSet& out) {
        switch (c) {
        case 'w': out = CharSet::Of(IsWordChar); return true;
        case 'd': out = CharSet::Of(IsDigitChar); return true;
        case 's': out = CharSet::Of(IsSpaceChar); return true;
        case 'W': out = CharSet::Of(IsWordChar); out.Invert(); return true;
        case 'D': out = CharSet::Of(IsDigitChar); out.Invert(); return true;
        case 'S': out = CharSet::Of(IsSpaceChar); out.Invert(); return true;
        default: return false;
        }
    }

    Node* ParseEscape(size_t backslash) {
        if (AtEnd()) Fail(reeTrailingBackSlash, backslash);
        unsigned char c = Peek();
        ++pos_;
        CharSet set;
        if (ClassEscape(c, set)) return SetNode(set);
        switch (c) {
        case 'b': return NewNode(NodeKind::WordB);
        case 'B': return NewNode(NodeKind::NotWordB);
        case 'A': return NewNode(NodeKind::BufBeg);
        case 'Z': return NewNode(NodeKind::BufEnd);
        default: break;
        }
        if (c >= '1' && c <= '9') {
            Node* n = NewNode(NodeKind::Backref);
            n->index = c - '0';
            n->fold = (mods_ & kModI) != 0;
            return n;
        }
        unsigned char value;
        if (ReadCharEscape(c, value)) return CharNode(value);
        return CharNode(c);
    }

    // One class member: a character (false) or a class escape (true, in set).
    bool ReadClassItem(unsigned char& ch, CharSet& set) {
        const size_t at = pos_;
        unsigned char c = Peek();
        ++pos_;
        if (c != '\\') {
            ch = c;
            return false;
        }
        if (AtEnd()) Fail(reeParseAtomTrailingBackSlash, at);
        c = Peek();
        ++pos_;
        if (ClassEscape(c, set)) return true;
        if (!ReadCharEscape(c, ch)) ch = c;
        return false;
    }

    Node* ParseClass(size_t open) {
        CharSet set;
        bool negate = false;
        if (!AtEnd() && Peek() == '^') {
            negate = true;
            ++pos_;
        }
        bool first = true;
        for (;;) {
            if (AtEnd()) Fail(reeUnmatchedSqBrackets, open);
            if (Peek() == ']' && !first) {
                ++pos_;
                break;
            }
            first = false;
            const size_t itemPos = pos_;
            unsigned char lo;
            CharSet escape;
            if (ReadClassItem(lo, escape)) {
                set.AddSet(escape);
                continue;
            }
            // A '-' makes a range unless it closes the class.
            if (pos_ + 1 < p_.size() && Peek() == '-' && Peek(1) != ']') {
                ++pos_;
                unsigned char hi;
                if (ReadClassItem(hi, escape)) {
                    // "a-\d": the dash was an ordinary character.
                    set.Add(lo);
                    set.Add('-');
                    set.AddSet(escape);
                    continue;
                }
                AddRange(set, lo, hi, itemPos);
                continue;
            }
            set.Add(lo);
        }
        if (mods_ & kModI) {
            CharSet folded = set;
            for (unsigned c = 0; c < 256; ++c)
                if (set.Has(static_cast<unsigned char>(c))) folded.Add(OtherCase(static_cast<unsigned char>(c)));
            set = folded;
        }
        if (negate) set.Invert();
        return SetNode(set);
    }

    void AddRange(CharSet& set, unsigned char lo, unsigned char hi, size_t at) {
        if (mods_ & kModR) {
            // ё and Ё lie outside а..я and А..Я in this code page.
            const bool lower = lo == kLowerA && (hi == kLowerYa || hi == kUpperYa);
            const bool upper = (lo == kUpperA && hi == kUpperYa) || (lo == kLowerA && hi == kUpperYa);
            if (lower || upper) {
                if (lower) {
                    set.AddRange(kLowerA, kLowerYa);
                    set.Add(kLowerYo);
                }
                if (upper) {
                    set.AddRange(kUpperA, kUpperYa);
                    set.Add(kUpperYo);
                }
                return;
            }
        }
        if (lo > hi) Fail(reeInvalidRange, at);
        set.AddRange(lo, hi);
    }

    std::string_view p_;
    size_t pos_ = 0;
    uint8_t mods_;
    int groups_ = 0;
    std::vector<CharSet>& sets_;

public:
    std::vector<std::unique_ptr<Node>> pool_;
};

// ---------------------------------------------------------------------------
// Program.

enum class Op : uint8_t {
    Char, Set, Bol, Eol, BolMulti, EolMulti, BufBeg, BufEnd, WordB, NotWordB,
    Backref, Save, Split, Jmp, Mark, LoopTail, Repeat, Match
};

struct Inst {
    Op op;
    unsigned char ch = 0;     // Char; Repeat: the literal that must follow (when hint)
    bool greedy = true;       // LoopTail, Repeat
    bool hint = false;        // Repeat: ch is the next instruction's literal
    bool fold = false;        // Backref: compare case-folded
    int32_t a = 0;            // Set/Repeat: set; Save: slot; Backref: group; Mark/LoopTail: register
    int32_t x = 0, y = 0;     // Split: preferred, other; Jmp: x; LoopTail: body, exit; Repeat: min, max
};

size_t FindAnyByte(const unsigned char* s, size_t from, size_t len, const std::vector<unsigned char>& bytes);

// A run of consecutive bytes that every match holds, one set per byte, and
// how a text is searched for it: the place of the run with the fewest bytes
// is looked for first, the rest is compared around each place found.
struct RunScan {
    std::vector<CharSet> sets;
    size_t anchor = 0;
    std::vector<unsigned char> anchorBytes;  // the anchor's bytes when at most three
    bool use = false;

    void Plan() {
        use = false;
        anchorBytes.clear();
        if (sets.empty()) return;
        // Blanks and line breaks stand in most texts many times over; a
        // place that holds one is looked for only when no place is narrower.
        auto cost = [](const CharSet& set) {
            const bool blank = set.Has(' ') || set.Has('\t') || set.Has(kCR) || set.Has(kLF);
            return set.Count() * 2 + (blank ? 1 : 0);
        };
        int best = 257, bestCost = INT_MAX;
        for (size_t k = 0; k < sets.size(); ++k)
            if (cost(sets[k]) < bestCost) {
                bestCost = cost(sets[k]);
                best = sets[k].Count();
                anchor = k;
            }
        // Looking for a byte that most texts are full of costs more than it saves.
        if (best > 16) return;
        if (best >= 1 && best <= 3)
            for (unsigned c = 0; c < 256; ++c)
                if (sets[anchor].Has(static_cast<unsigned char>(c))) anchorBytes.push_back(static_cast<unsigned char>(c));
        use = true;
    }

    // Whether the run stands anywhere in s[from, len).
    bool Found(const unsigned char* s, size_t from, size_t len) const {
        const size_t n = sets.size();
        if (from > len || len - from < n) return false;
        const CharSet& a = sets[anchor];
        const size_t last = len - n + anchor;  // the last place the anchor can stand
        for (size_t p = from + anchor; p <= last; ++p) {
            if (!anchorBytes.empty()) {
                p = FindAnyByte(s, p, last + 1, anchorBytes);
                if (p > last) return false;
            } else if (!a.Has(s[p])) {
                continue;
            }
            const unsigned char* w = s + p - anchor;
            size_t k = 0;
            while (k < n && sets[k].Has(w[k])) ++k;
            if (k == n) return true;
        }
        return false;
    }
};

}  // namespace

struct TRegExpr::Program {
    std::vector<Inst> code;
    std::vector<CharSet> sets;
    int groupCount = 0;
    int registers = 0;
    bool backrefFold = false;
    // Where a match can start: only at 0 (anchored), at a byte of `first`, or anywhere.
    bool anchored = false;
    // Sets of bytes of which every match holds at least one.
    std::vector<CharSet> required;
    // For each required set, its byte when it holds exactly one (found with
    // memchr), else -1.
    std::vector<int> requiredByte;
    bool useFirst = false;
    CharSet first;
    // The bytes of `first` when there are at most three: each is then found
    // with memchr, which beats testing every byte of the text.
    std::vector<unsigned char> firstBytes;
    // The set of an unbounded repetition the program begins with, else -1.
    // A failed attempt inside a run of its characters means every later start
    // in that run fails too: the ends it could reach were all tried already.
    int32_t leadingRunSet = -1;
    // A run every match holds; `mappedRun` is the same run over a text whose
    // bytes are translated through `mappedFor` before the search.
    RunScan run, mappedRun;
    const unsigned char* mappedFor = nullptr;
    // A program without alternatives, loops or back references takes a number
    // of steps bounded by the input's length (see StepsBounded).  Only then
    // may a text without the run be refused unsearched: a search that would
    // have run out of steps must still be seen to do so.
    bool boundable = false;
    int variableRepeats = 0;  // repetitions that can give characters back
    int repeats = 0;
    // The longest input the bound keeps within boundBudget steps (-1: none).
    mutable uint64_t boundBudget = 0;
    mutable int64_t boundedLen = -1;
};

namespace {

class Compiler {
public:
    explicit Compiler(TRegExpr::Program& prog) : prog_(prog) {}

    void Emit(const Node* n) {
        switch (n->kind) {
        case NodeKind::Empty: break;
        case NodeKind::Char: Add({Op::Char, n->ch}); break;
        case NodeKind::Set: { Inst i{Op::Set}; i.a = n->index; Add(i); break; }
        case NodeKind::Bol: Add({Op::Bol}); break;
        case NodeKind::Eol: Add({Op::Eol}); break;
        case NodeKind::BolMulti: Add({Op::BolMulti}); break;
        case NodeKind::EolMulti: Add({Op::EolMulti}); break;
        case NodeKind::BufBeg: Add({Op::BufBeg}); break;
        case NodeKind::BufEnd: Add({Op::BufEnd}); break;
        case NodeKind::WordB: Add({Op::WordB}); break;
        case NodeKind::NotWordB: Add({Op::NotWordB}); break;
        case NodeKind::Backref: {
            Inst i{Op::Backref};
            i.a = n->index;
            i.fold = n->fold;
            Add(i);
            break;
        }
        case NodeKind::Group: {
            Inst open{Op::Save};
            open.a = n->index * 2;
            Add(open);
            Emit(n->kids[0]);
            Inst close{Op::Save};
            close.a = n->index * 2 + 1;
            Add(close);
            break;
        }
        case NodeKind::Concat:
            for (const Node* k : n->kids) Emit(k);
            break;
        case NodeKind::Alt: EmitAlt(n); break;
        case NodeKind::Repeat: EmitRepeat(n); break;
        }
    }

    void Finish() {
        Add({Op::Match});
        // A simple repetition followed by a literal only gives back characters
        // up to a place where that literal stands.
        for (size_t i = 0; i + 1 < prog_.code.size(); ++i) {
            Inst& in = prog_.code[i];
            if (in.op == Op::Repeat && prog_.code[i + 1].op == Op::Char) {
                in.hint = true;
                in.ch = prog_.code[i + 1].ch;
            }
        }
    }

private:
    int32_t Add(Inst i) {
        prog_.code.push_back(i);
        return static_cast<int32_t>(prog_.code.size() - 1);
    }
    int32_t Here() const { return static_cast<int32_t>(prog_.code.size()); }

    void EmitAlt(const Node* n) {
        std::vector<int32_t> jumps;
        for (size_t k = 0; k < n->kids.size(); ++k) {
            if (k + 1 < n->kids.size()) {
                int32_t split = Add({Op::Split});
                prog_.code[split].x = Here();
                Emit(n->kids[k]);
                jumps.push_back(Add({Op::Jmp}));
                prog_.code[split].y = Here();
            } else {
                Emit(n->kids[k]);
            }
        }
        for (int32_t j : jumps) prog_.code[j].x = Here();
    }

    void EmitRepeat(const Node* n) {
        const Node* body = n->kids[0];
        if (body->IsSimple()) {
            Inst i{Op::Repeat};
            i.a = body->kind == NodeKind::Set ? body->index : SetOfChar(body->ch);
            i.x = n->min;
            i.y = n->max;
            i.greedy = n->greedy;
            Add(i);
            return;
        }
        // Complex operands take only ?, * and +.
        if (n->max == 1) {
            int32_t split = Add({Op::Split});
            int32_t bodyStart = Here();
            Emit(body);
            SetSplit(split, bodyStart, Here(), n->greedy);
            return;
        }
        int32_t split = -1;
        if (n->min == 0) split = Add({Op::Split});
        const int32_t reg = prog_.registers++;
        Inst mark{Op::Mark};
        mark.a = reg;
        const int32_t bodyStart = Add(mark);
        Emit(body);
        Inst tail{Op::LoopTail};
        tail.a = reg;
        tail.greedy = n->greedy;
        tail.x = bodyStart;
        const int32_t tailAt = Add(tail);
        prog_.code[tailAt].y = Here();
        if (split >= 0) SetSplit(split, bodyStart, Here(), n->greedy);
    }

    void SetSplit(int32_t split, int32_t body, int32_t exit, bool greedy) {
        prog_.code[split].x = greedy ? body : exit;
        prog_.code[split].y = greedy ? exit : body;
    }

    int32_t SetOfChar(unsigned char c) {
        CharSet s;
        s.Add(c);
        for (size_t i = 0; i < prog_.sets.size(); ++i)
            if (prog_.sets[i] == s) return static_cast<int32_t>(i);
        prog_.sets.push_back(s);
        return static_cast<int32_t>(prog_.sets.size() - 1);
    }

    TRegExpr::Program& prog_;
};

// The bytes a match can begin with; `empty` when it may begin with no byte at all.
void FirstSet(const Node* n, const std::vector<CharSet>& sets, CharSet& out, bool& empty) {
    switch (n->kind) {
    case NodeKind::Char: out.Add(n->ch); empty = false; return;
    case NodeKind::Set: out.AddSet(sets[n->index]); empty = false; return;
    case NodeKind::Backref: out = CharSet::All(); empty = true; return;
    case NodeKind::Group: FirstSet(n->kids[0], sets, out, empty); return;
    case NodeKind::Concat:
        for (const Node* k : n->kids) {
            bool e = true;
            FirstSet(k, sets, out, e);
            if (!e) {
                empty = false;
                return;
            }
        }
        empty = true;
        return;
    case NodeKind::Alt: {
        bool any = false;
        for (const Node* k : n->kids) {
            bool e = true;
            FirstSet(k, sets, out, e);
            any = any || e;
        }
        empty = any;
        return;
    }
    case NodeKind::Repeat: {
        bool e = true;
        FirstSet(n->kids[0], sets, out, e);
        empty = e || n->min == 0;
        return;
    }
    default: empty = true; return;  // assertions and the empty node
    }
}

// Byte sets of which every match must contain a byte: the narrowest
// single-character elements of the top-level sequence that cannot be skipped.
// A text without one of them is refused in one pass.
std::vector<CharSet> RequiredSets(const Node* root, const std::vector<CharSet>& sets) {
    std::vector<CharSet> found;
    if (root->kind != NodeKind::Concat) return found;
    for (const Node* k : root->kids) {
        const Node* n = k;
        if (n->kind == NodeKind::Repeat && n->min >= 1) n = n->kids[0];
        CharSet candidate;
        if (n->kind == NodeKind::Char) candidate.Add(n->ch);
        else if (n->kind == NodeKind::Set) candidate = sets[n->index];
        else continue;
        if (candidate.Count() <= 16) found.push_back(candidate);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const CharSet& a, const CharSet& b) { return a.Count() < b.Count(); });
    if (found.size() > 2) found.resize(2);
    return found;
}

// True when every match must begin at the start of the input.
bool AnchoredAtStart(const Node* n) {
    switch (n->kind) {
    case NodeKind::Bol:
    case NodeKind::BufBeg: return true;
    case NodeKind::Group: return AnchoredAtStart(n->kids[0]);
    case NodeKind::Concat: return !n->kids.empty() && AnchoredAtStart(n->kids[0]);
    case NodeKind::Alt:
        for (const Node* k : n->kids)
            if (!AnchoredAtStart(k)) return false;
        return true;
    default: return false;
    }
}

// The longest run of single bytes that the top-level sequence (groups of a
// plain sequence included) lays down one after another in every match;
// among runs, the one whose narrowest place has the fewest bytes.
class RunFinder {
public:
    explicit RunFinder(const std::vector<CharSet>& sets) : sets_(sets) {}

    std::vector<CharSet> Find(const Node* root) {
        Walk(root);
        Close();
        return best_;
    }

private:
    static constexpr size_t kMaxRun = 64;

    void Walk(const Node* n) {
        switch (n->kind) {
        case NodeKind::Char: {
            CharSet s;
            s.Add(n->ch);
            Append(s, 1);
            return;
        }
        case NodeKind::Set: Append(sets_[n->index], 1); return;
        case NodeKind::Concat:
            for (const Node* k : n->kids) Walk(k);
            return;
        case NodeKind::Group: Walk(n->kids[0]); return;
        case NodeKind::Repeat: {
            const Node* body = n->kids[0];
            if (!body->IsSimple() || n->min == 0) {
                Close();
                return;
            }
            CharSet s;
            if (body->kind == NodeKind::Char) s.Add(body->ch);
            else s = sets_[body->index];
            const size_t copies = std::min<size_t>(static_cast<size_t>(n->min), kMaxRun);
            Append(s, copies);
            if (n->max != n->min || copies < static_cast<size_t>(n->min)) {
                // What follows stands right after the last `copies` of them.
                Close();
                Append(s, copies);
            }
            return;
        }
        // Assertions take no bytes: the bytes around them stay adjacent.
        case NodeKind::Empty: case NodeKind::Bol: case NodeKind::Eol: case NodeKind::BolMulti:
        case NodeKind::EolMulti: case NodeKind::BufBeg: case NodeKind::BufEnd: case NodeKind::WordB:
        case NodeKind::NotWordB: return;
        case NodeKind::Alt: case NodeKind::Backref: Close(); return;
        }
    }

    void Append(const CharSet& s, size_t copies) {
        for (size_t i = 0; i < copies; ++i) {
            if (cur_.size() == kMaxRun) Close();
            cur_.push_back(s);
        }
    }

    static int Narrowest(const std::vector<CharSet>& run) {
        int best = 257;
        for (const CharSet& s : run) best = std::min(best, s.Count());
        return best;
    }

    void Close() {
        if (!cur_.empty()) {
            const int a = Narrowest(cur_), b = Narrowest(best_);
            if (best_.empty() || a < b || (a == b && cur_.size() > best_.size())) best_ = cur_;
        }
        cur_.clear();
    }

    const std::vector<CharSet>& sets_;
    std::vector<CharSet> cur_, best_;
};

// True when no search of a text of `len` bytes can take more than `budget`
// steps.  A start tries at most (len + 1) choices at each repetition that
// gives characters back, and each try costs at most every instruction, a
// scan of the text per repetition and the undoing of every group mark.
bool StepBoundFits(const TRegExpr::Program& prog, size_t len, uint64_t budget) {
    const double l = static_cast<double>(len) + 1;
    double bound = l * (2.0 * static_cast<double>(prog.code.size()) + (prog.repeats + 1) * l + 2);
    for (int i = 0; i < prog.variableRepeats && bound <= static_cast<double>(budget); ++i) bound *= l + 1;
    return bound <= static_cast<double>(budget);
}

bool StepsBounded(const TRegExpr::Program& prog, size_t len, uint64_t budget) {
    if (!prog.boundable) return false;
    if (prog.boundBudget != budget) {
        // The longest text the bound holds for, found once per budget.
        size_t lo = 0, hi = size_t(1) << 32;
        if (!StepBoundFits(prog, 0, budget)) {
            prog.boundedLen = -1;
        } else {
            while (hi - lo > 1) {
                const size_t mid = lo + (hi - lo) / 2;
                (StepBoundFits(prog, mid, budget) ? lo : hi) = mid;
            }
            prog.boundedLen = static_cast<int64_t>(lo);
        }
        prog.boundBudget = budget;
    }
    return static_cast<int64_t>(len) <= prog.boundedLen;
}

// The first place at or after `from` holding one of one to three bytes; len
// when there is none.  Sixteen bytes are compared at a time; the last few
// bytes are copied into a block filled with a byte that is not sought.
size_t FindAnyByte(const unsigned char* s, size_t from, size_t len, const std::vector<unsigned char>& bytes) {
    if (bytes.size() == 1) {
        const void* hit = from < len ? std::memchr(s + from, bytes[0], len - from) : nullptr;
        return hit ? static_cast<size_t>(static_cast<const unsigned char*>(hit) - s) : len;
    }
    typedef unsigned char Bytes16 __attribute__((vector_size(16)));
    const unsigned char b0 = bytes[0], b1 = bytes[1], b2 = bytes.size() > 2 ? bytes[2] : bytes[1];
    const Bytes16 v0 = Bytes16{} + b0, v1 = Bytes16{} + b1, v2 = Bytes16{} + b2;
    unsigned char filler = 0;
    while (filler == b0 || filler == b1 || filler == b2) ++filler;
    // Offset of the first sought byte in a block, or 16.
    auto firstHit = [&](const unsigned char* block) -> size_t {
        Bytes16 v;
        std::memcpy(&v, block, 16);
        const auto hits = (v == v0) | (v == v1) | (v == v2);
        uint64_t half[2];
        std::memcpy(half, &hits, 16);
        if (!(half[0] | half[1])) return 16;
        if constexpr (std::endian::native == std::endian::little)
            return half[0] ? __builtin_ctzll(half[0]) / 8 : 8 + __builtin_ctzll(half[1]) / 8;
        for (size_t k = 0; k < 16; ++k)
            if (block[k] == b0 || block[k] == b1 || block[k] == b2) return k;
        return 16;
    };
    size_t i = from;
    for (; i + 16 <= len; i += 16) {
        const size_t k = firstHit(s + i);
        if (k < 16) return i + k;
    }
    if (i >= len) return len;
    unsigned char tail[16];
    std::memset(tail, filler, sizeof tail);
    std::memcpy(tail, s + i, len - i);
    const size_t k = firstHit(tail);
    return k < 16 ? i + k : len;
}

void LogBudgetExceeded(std::string_view expression, size_t inputLength) {
    LogDebugFmt("TRegExpr: search gave up after its step budget; expression \"%s\", text of %d bytes",
                {expression, static_cast<long long>(inputLength)});
}

struct Backtrack {
    enum Kind : uint8_t { Alt, RestoreSlot, RestoreReg, RepeatGreedy, RepeatLazy };
    Kind kind;
    int32_t a;    // pc, slot or register
    int32_t pos;  // position, or the value to restore
    int32_t n;    // repetition count
};

// The backtracking stack is kept between searches to spare an allocation per
// field; one that a long or pathological search grew (up to kMaxBacktrack
// entries, tens of megabytes) is given back when that search ends.
thread_local std::vector<Backtrack> tBacktrack;
constexpr size_t kKeptBacktrack = size_t(1) << 16;

struct BacktrackTrim {
    ~BacktrackTrim() {
        if (tBacktrack.capacity() > kKeptBacktrack) std::vector<Backtrack>().swap(tBacktrack);
    }
};

}  // namespace

TRegExpr::TRegExpr() : modifiers_(kDefaultModifiers) { slots_.fill(-1); }

TRegExpr::~TRegExpr() = default;

void TRegExpr::InvalidateProgram() { program_.reset(); }

void TRegExpr::SetExpression(std::string_view expression) {
    // The same text again keeps everything, the results of the last search
    // included; only a failed compilation is retried.
    if (expression == expression_ && !compileFailed_) return;
    compileFailed_ = false;
    expression_.assign(expression);
    InvalidateProgram();
    ClearMatches();
}

bool TRegExpr::GetModifier(int index) {
    if (index < 1 || index > 6) {
        Error(reeUrecognizedModifier);
        return false;
    }
    return (modifiers_ >> (index - 1)) & 1;
}

void TRegExpr::SetModifier(int index, bool value) {
    if (index < 1 || index > 6) {
        Error(reeUrecognizedModifier);
        return;
    }
    const uint8_t bit = static_cast<uint8_t>(1u << (index - 1));
    const uint8_t mods = value ? (modifiers_ | bit) : (modifiers_ & ~bit);
    if (mods != modifiers_) {
        modifiers_ = mods;
        InvalidateProgram();
    }
}

void TRegExpr::SetModifierStr(std::string_view modifiers) {
    uint8_t mods = modifiers_;
    bool on = true;
    for (char c : modifiers) {
        if (c == '-') {
            on = false;
            continue;
        }
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const char* letter = lower ? std::strchr(kModifierLetters, lower) : nullptr;
        if (!letter) {
            Error(reeUrecognizedModifier);
            return;
        }
        const uint8_t bit = static_cast<uint8_t>(1u << (letter - kModifierLetters));
        mods = on ? (mods | bit) : (mods & ~bit);
    }
    if (mods != modifiers_) {
        modifiers_ = mods;
        InvalidateProgram();
    }
}

std::string TRegExpr::GetModifierStr() const {
    std::string on, off;
    for (int i = 0; i < 6; ++i) ((modifiers_ >> i) & 1 ? on : off) += kModifierLetters[i];
    return off.empty() ? on : on + "-" + off;
}

void TRegExpr::Compile() {
    InvalidateProgram();
    compileFailed_ = true;  // until the program stands
    if (expression_.empty()) {
        compilerErrorPos_ = 0;
        Error(reeCompNullArgument);
        return;
    }
    auto prog = std::make_unique<Program>();
    Parser parser(expression_, modifiers_, prog->sets);
    Node* root = nullptr;
    try {
        root = parser.Parse(prog->groupCount);
    } catch (const ParseError& e) {
        compilerErrorPos_ = e.pos + 1;
        Error(e.code);
        return;
    }
    compilerErrorPos_ = 0;
    Compiler compiler(*prog);
    compiler.Emit(root);
    compiler.Finish();
    prog->anchored = AnchoredAtStart(root);
    prog->required = RequiredSets(root, prog->sets);
    bool empty = true;
    FirstSet(root, prog->sets, prog->first, empty);
    prog->useFirst = !empty && prog->first.Count() < 256;
    if (prog->useFirst && prog->first.Count() <= 3)
        for (unsigned c = 0; c < 256; ++c)
            if (prog->first.Has(static_cast<unsigned char>(c))) prog->firstBytes.push_back(static_cast<unsigned char>(c));
    // Where the start bytes are searched for, that search already refuses a
    // text that cannot match, unless a required set is narrower.
    if (prog->code[0].op == Op::Repeat && prog->code[0].y == kInfinite) prog->leadingRunSet = prog->code[0].a;
    if (prog->useFirst)
        std::erase_if(prog->required, [&](const CharSet& r) { return r.Count() >= prog->first.Count(); });
    for (const CharSet& r : prog->required) {
        int only = -1;
        if (r.Count() == 1)
            for (unsigned c = 0; c < 256; ++c)
                if (r.Has(static_cast<unsigned char>(c))) only = static_cast<int>(c);
        prog->requiredByte.push_back(only);
    }
    prog->run.sets = RunFinder(prog->sets).Find(root);
    prog->run.Plan();
    prog->boundable = true;
    for (const Inst& in : prog->code) {
        if (in.op == Op::Split || in.op == Op::Jmp || in.op == Op::Mark || in.op == Op::LoopTail ||
            in.op == Op::Backref)
            prog->boundable = false;
        if (in.op == Op::Repeat) {
            ++prog->repeats;
            if (in.x != in.y) ++prog->variableRepeats;
        }
    }
    program_ = std::move(prog);
    compileFailed_ = false;
}

bool TRegExpr::MightMatch(std::string_view input, const unsigned char* map) {
    if (expression_.empty()) return true;  // the search itself reports it
    if (!program_) {
        Compile();
        if (!program_) return true;
    }
    Program& prog = *program_;
    if (!prog.run.use || !StepsBounded(prog, input.size(), stepBudget_)) return true;
    const RunScan* scan = &prog.run;
    if (map) {
        if (prog.mappedFor != map) {
            prog.mappedRun.sets.assign(prog.run.sets.size(), CharSet{});
            for (size_t k = 0; k < prog.run.sets.size(); ++k)
                for (unsigned c = 0; c < 256; ++c)
                    if (prog.run.sets[k].Has(map[c])) prog.mappedRun.sets[k].Add(static_cast<unsigned char>(c));
            prog.mappedRun.Plan();
            prog.mappedFor = map;
        }
        scan = &prog.mappedRun;
        if (!scan->use) return true;
    }
    return scan->Found(reinterpret_cast<const unsigned char*>(input.data()), 0, input.size());
}

void TRegExpr::ClearMatches() {
    slots_.fill(-1);
    hasMatch_ = false;
}

bool TRegExpr::Exec(std::string_view input) {
    input_.assign(input);
    hasInput_ = true;
    return ExecPrim(0);
}

bool TRegExpr::ExecSwap(std::string& input) {
    input_.swap(input);
    hasInput_ = true;
    return ExecPrim(0);
}

bool TRegExpr::ExecPos(int offset) {
    if (!hasInput_) {
        Error(reeNoInputStringSpecified);
        return false;
    }
    if (offset < 1) {
        Error(reeOffsetMustBeGreaterThen0);
        return false;
    }
    return ExecPrim(static_cast<size_t>(offset - 1));
}

bool TRegExpr::ExecNext() {
    if (!hasMatch_) {
        Error(reeExecNextWithoutExec);
        return false;
    }
    size_t offset = static_cast<size_t>(slots_[1]);
    if (slots_[1] == slots_[0]) ++offset;
    return ExecPrim(offset);
}

const std::string& TRegExpr::InputString() {
    if (!hasInput_) Error(reeGetInputStringWithoutInputString);
    return input_;
}

int TRegExpr::MatchPos(int idx) const {
    if (idx < 0 || idx >= NSUBEXP || !hasInput_ || !hasMatch_) return -1;
    if (slots_[idx * 2] < 0 || slots_[idx * 2 + 1] < 0) return -1;
    return slots_[idx * 2] + 1;
}

int TRegExpr::MatchLen(int idx) const {
    if (idx < 0 || idx >= NSUBEXP || !hasInput_ || !hasMatch_) return -1;
    if (slots_[idx * 2] < 0 || slots_[idx * 2 + 1] < 0) return -1;
    return slots_[idx * 2 + 1] - slots_[idx * 2];
}

std::string TRegExpr::Match(int idx) const {
    int pos = MatchPos(idx);
    if (pos < 0) return {};
    return input_.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(MatchLen(idx)));
}

int TRegExpr::SubExprMatchCount() const {
    if (!hasMatch_) return -1;
    int last = 0;
    for (int i = 1; i < NSUBEXP; ++i)
        if (slots_[i * 2] >= 0 && slots_[i * 2 + 1] >= 0) last = i;
    return last;
}

int TRegExpr::LastError() {
    int e = lastError_;
    lastError_ = reeOk;
    return e;
}

std::string TRegExpr::ErrorMsg(int errorId) {
    static const struct {
        int code;
        Str text;
    } kTexts[] = {
        {0, Str::RxErr0}, {100, Str::RxErr100}, {101, Str::RxErr101}, {102, Str::RxErr102},
        {103, Str::RxErr103}, {104, Str::RxErr103}, {105, Str::RxErr105}, {106, Str::RxErr106},
        {107, Str::RxErr107}, {108, Str::RxErr108}, {109, Str::RxErr109}, {110, Str::RxErr110},
        {111, Str::RxErr111}, {112, Str::RxErr112}, {113, Str::RxErr113}, {114, Str::RxErr114},
        {115, Str::RxErr115}, {116, Str::RxErr116}, {119, Str::RxErr119}, {122, Str::RxErr122},
        {124, Str::RxErr124}, {125, Str::RxErr125}, {126, Str::RxErr126}, {127, Str::RxErr127},
        {128, Str::RxErr128}, {1000, Str::RxErr1000}, {1001, Str::RxErr1001},
        {1002, Str::RxErr1002}, {1003, Str::RxErr1003}, {1004, Str::RxErr1004},
        {1005, Str::RxErr1005}, {1006, Str::RxErr1006}, {1007, Str::RxErr1007},
        {1008, Str::RxErr1008}, {1011, Str::RxErr1011}, {1014, Str::RxErr1014},
        {1015, Str::RxErr1015},
    };
    for (const auto& t : kTexts)
        if (t.code == errorId) return LoadStr(t.text);
    return LoadStr(Str::RxErrUnknown);
}

void TRegExpr::Error(int errorId) {
    lastError_ = errorId;
    std::string message = ErrorMsg(errorId);
    const int pos = errorId < 1000 ? compilerErrorPos_ : 0;
    if (errorId < 1000) message += " (pos " + IntToStr(pos) + ")";
    throw ERegExpr(message, errorId, pos);
}

bool TRegExpr::ExecPrim(size_t offset) {
    const BacktrackTrim trim;
    ClearMatches();
    budgetExceeded_ = false;
    if (expression_.empty()) {
        Error(reeNoExpression);
        return false;
    }
    if (!program_) {
        Compile();
        if (!program_) return false;
    }
    const Program& prog = *program_;
    const size_t len = input_.size();
    // Positions are kept in 32 bits.
    if (len >= static_cast<size_t>(INT32_MAX)) {
        ClearMatches();
        return false;
    }
    const unsigned char* s = reinterpret_cast<const unsigned char*>(input_.data());
    uint64_t steps = 0;
    for (size_t r = 0; r < prog.required.size(); ++r) {
        const CharSet& required = prog.required[r];
        size_t i = offset;
        if (prog.requiredByte[r] >= 0) {
            const void* hit = offset < len ? std::memchr(s + offset, prog.requiredByte[r], len - offset) : nullptr;
            i = hit ? static_cast<size_t>(static_cast<const unsigned char*>(hit) - s) : len;
        } else {
            while (i < len && !required.Has(s[i])) ++i;
        }
        if (i >= len) {
            ClearMatches();
            return false;
        }
    }
    if (prog.run.use && StepsBounded(prog, len, stepBudget_) && !prog.run.Found(s, offset, len)) {
        ClearMatches();
        return false;
    }
    for (size_t start = offset; start <= len; ++start) {
        if (prog.anchored && start > 0) break;
        if (prog.useFirst) {
            if (!prog.firstBytes.empty()) {
                start = FindAnyByte(s, start, len, prog.firstBytes);
            } else {
                while (start < len && !prog.first.Has(s[start])) ++start;
            }
            if (start >= len) break;
        }
        if (MatchAt(start, steps)) {
            hasMatch_ = true;
            return true;
        }
        if (prog.leadingRunSet >= 0 && !budgetExceeded_) {
            const CharSet& run = prog.sets[prog.leadingRunSet];
            while (start < len && run.Has(s[start])) ++start;
        }
        if (budgetExceeded_) {
            if (budgetHook_) budgetHook_(expression_, len);
            else LogBudgetExceeded(expression_, len);
            break;
        }
    }
    ClearMatches();
    return false;
}

// Runs the program at one start position.  Backtracking state lives in an
// explicit stack; every instruction and every backtrack costs one step.
bool TRegExpr::MatchAt(size_t start, uint64_t& steps) {
    const Program& prog = *program_;
    const Inst* code = prog.code.data();
    const size_t len = input_.size();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(input_.data());

    std::array<int32_t, NSUBEXP * 2> slots;
    slots.fill(-1);
    std::vector<Backtrack>& stack = tBacktrack;
    static thread_local std::vector<int32_t> regs;
    stack.clear();
    regs.assign(static_cast<size_t>(prog.registers), -1);

    auto wordAt = [&](size_t p) { return p < len && IsWordChar(s[p]); };
    // Scanned bytes count as steps, or ".*x" over a long text without x
    // would cost the square of its length outside the budget.
    auto countRun = [&](const CharSet& set, size_t from, int32_t limit) {
        size_t n = 0;
        const size_t cap = std::min<size_t>(len - from, static_cast<size_t>(limit));
        while (n < cap && set.Has(s[from + n])) ++n;
        steps += n;
        return n;
    };

    size_t pc = 0;
    size_t pos = start;
    for (;;) {
        if (++steps > stepBudget_ || stack.size() > kMaxBacktrack) {
            budgetExceeded_ = true;
            return false;
        }
        const Inst& in = code[pc];
        bool ok = true;
        switch (in.op) {
        case Op::Char:
            ok = pos < len && s[pos] == in.ch;
            if (ok) ++pos, ++pc;
            break;
        case Op::Set:
            ok = pos < len && prog.sets[in.a].Has(s[pos]);
            if (ok) ++pos, ++pc;
            break;
        case Op::Bol: ok = pos == 0; ++pc; break;
        case Op::Eol: ok = pos == len; ++pc; break;
        case Op::BolMulti:
            // CR LF is one separator: no line starts between its two bytes.
            ok = pos == 0 || (IsLineSeparator(s[pos - 1]) && !(s[pos - 1] == kCR && pos < len && s[pos] == kLF));
            ++pc;
            break;
        case Op::EolMulti:
            ok = pos == len || (IsLineSeparator(s[pos]) && !(s[pos] == kLF && pos > 0 && s[pos - 1] == kCR));
            ++pc;
            break;
        case Op::BufBeg: ok = pos == 0; ++pc; break;
        case Op::BufEnd: ok = pos == len; ++pc; break;
        case Op::WordB:
        case Op::NotWordB: {
            const bool boundary = (pos > 0 && IsWordChar(s[pos - 1])) != wordAt(pos);
            ok = boundary == (in.op == Op::WordB);
            ++pc;
            break;
        }
        case Op::Backref: {
            const int32_t b = slots[in.a * 2], e = slots[in.a * 2 + 1];
            ok = b >= 0 && e >= b && pos + static_cast<size_t>(e - b) <= len;
            int32_t i = 0;
            for (; ok && i < e - b; ++i) {
                unsigned char want = s[b + i], got = s[pos + i];
                ok = want == got || (in.fold && OtherCase(want) == got);
            }
            // Every byte compared is a step: "(a*)\1b" over a long run of "a"
            // compares the square of its length.
            steps += static_cast<uint64_t>(i);
            if (ok) pos += static_cast<size_t>(e - b), ++pc;
            break;
        }
        case Op::Save:
            stack.push_back({Backtrack::RestoreSlot, in.a, slots[in.a], 0});
            slots[in.a] = static_cast<int32_t>(pos);
            ++pc;
            break;
        case Op::Split:
            stack.push_back({Backtrack::Alt, in.y, static_cast<int32_t>(pos), 0});
            pc = static_cast<size_t>(in.x);
            break;
        case Op::Jmp: pc = static_cast<size_t>(in.x); break;
        case Op::Mark:
            stack.push_back({Backtrack::RestoreReg, in.a, regs[in.a], 0});
            regs[in.a] = static_cast<int32_t>(pos);
            ++pc;
            break;
        case Op::LoopTail:
            if (static_cast<int32_t>(pos) == regs[in.a]) {
                pc = static_cast<size_t>(in.y);  // an iteration that consumed nothing ends the loop
            } else if (in.greedy) {
                stack.push_back({Backtrack::Alt, in.y, static_cast<int32_t>(pos), 0});
                pc = static_cast<size_t>(in.x);
            } else {
                stack.push_back({Backtrack::Alt, in.x, static_cast<int32_t>(pos), 0});
                pc = static_cast<size_t>(in.y);
            }
            break;
        case Op::Repeat: {
            const CharSet& set = prog.sets[in.a];
            if (in.greedy) {
                size_t n = countRun(set, pos, in.y);
                if (n < static_cast<size_t>(in.x)) {
                    ok = false;
                    break;
                }
                if (in.hint)
                    while (n > static_cast<size_t>(in.x) && (pos + n >= len || s[pos + n] != in.ch)) --n;
                if (n > static_cast<size_t>(in.x))
                    stack.push_back({Backtrack::RepeatGreedy, static_cast<int32_t>(pc), static_cast<int32_t>(pos),
                                     static_cast<int32_t>(n)});
                pos += n;
            } else {
                if (countRun(set, pos, in.x) < static_cast<size_t>(in.x)) {
                    ok = false;
                    break;
                }
                stack.push_back({Backtrack::RepeatLazy, static_cast<int32_t>(pc), static_cast<int32_t>(pos), in.x});
                pos += static_cast<size_t>(in.x);
            }
            ++pc;
            break;
        }
        case Op::Match:
            slots[0] = static_cast<int32_t>(start);
            slots[1] = static_cast<int32_t>(pos);
            slots_ = slots;
            return true;
        }
        if (ok) continue;

        // Backtrack to the most recent alternative.
        for (;;) {
            if (stack.empty()) return false;
            if (++steps > stepBudget_) {
                budgetExceeded_ = true;
                return false;
            }
            Backtrack bt = stack.back();
            stack.pop_back();
            if (bt.kind == Backtrack::RestoreSlot) {
                slots[bt.a] = bt.pos;
                continue;
            }
            if (bt.kind == Backtrack::RestoreReg) {
                regs[bt.a] = bt.pos;
                continue;
            }
            if (bt.kind == Backtrack::Alt) {
                pc = static_cast<size_t>(bt.a);
                pos = static_cast<size_t>(bt.pos);
                break;
            }
            const Inst& rep = code[bt.a];
            if (bt.kind == Backtrack::RepeatGreedy) {
                int32_t n = bt.n - 1;
                if (rep.hint)
                    while (n > rep.x && (static_cast<size_t>(bt.pos + n) >= len || s[bt.pos + n] != rep.ch)) --n;
                if (n > rep.x) stack.push_back({Backtrack::RepeatGreedy, bt.a, bt.pos, n});
                pc = static_cast<size_t>(bt.a) + 1;
                pos = static_cast<size_t>(bt.pos + n);
                break;
            }
            // RepeatLazy: take one more character when the operand allows it.
            const size_t next = static_cast<size_t>(bt.pos + bt.n);
            if (bt.n < rep.y && next < len && prog.sets[rep.a].Has(s[next])) {
                stack.push_back({Backtrack::RepeatLazy, bt.a, bt.pos, bt.n + 1});
                pc = static_cast<size_t>(bt.a) + 1;
                pos = next + 1;
                break;
            }
        }
    }
}

}  // namespace kv
