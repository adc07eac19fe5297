#pragma once
// The user's highlighter rules: each colours and styles every match of a
// regular expression in the detail pane.  Two stored forms: the settings value
// (Base64 of a small typed value stream) and an XML file for exchanging rule
// sets between users.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TGmXmlNodeList;
class TGmXmlNode;

// Target index of a rule: the view it paints.
enum THighlightTarget : int { htContacts = 0, htMemos = 1, htTasks = 2 };

// Tri-state style switch of a rule.
enum : uint8_t { hsLeave = 0, hsOn = 1, hsOff = 2 };

class TDetailHighlighter {
public:
    TDetailHighlighter() = default;
    TDetailHighlighter(std::string name, std::string expr) : Expr(std::move(expr)), Name(std::move(name)) {}

    std::string Expr;
    std::string Name;
    uint8_t Color = 0;  // 0 leave, 1 red, 2 green, 3 blue, 4 black, 5 yellow
    uint8_t Size = 0;   // stored only
    std::string Action; // stored only
    uint8_t Targets = 0;  // bit (1 << THighlightTarget)
    uint8_t Bold = hsLeave;
    uint8_t Strikeout = hsLeave;
    uint8_t Italic = hsLeave;
    uint8_t Underline = hsLeave;

    bool HasTarget(int target) const { return target >= 0 && target < 3 && (Targets >> target) & 1; }
    void SetTarget(int target, bool on);

    // The eleven stream values of one rule.
    void WriteToWriter(std::string& out) const;
    // The ten leaf elements inside an open "highlighter" element.
    void SaveToXmlNode(TGmXmlNodeList& nodes) const;
    // False when a numeric element is not an integer.
    bool LoadFromXmlNode(const TGmXmlNode& node);

    bool operator==(const TDetailHighlighter&) const = default;
};

// Ordered rules; a later rule paints over an earlier one.
class TDetailHighlightersList {
public:
    void Add(TDetailHighlighter rule) { items_.push_back(std::move(rule)); }
    TDetailHighlighter& Items(int index) { return items_.at(static_cast<size_t>(index)); }
    const TDetailHighlighter& Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }
    void Delete(int index) { items_.erase(items_.begin() + index); }
    const std::vector<TDetailHighlighter>& Rules() const { return items_; }

    // Settings value.  Loading never fails: damaged text gives an empty list.
    std::string SaveToString() const;
    void LoadFromString(std::string_view text);

    // XML form.  `comment` is the document's comment line; the default is
    // the current date and time.
    std::string SaveToXml() const;
    std::string SaveToXml(std::string_view comment) const;
    // Changes the list only for a document whose first element is
    // "highlighters" (and then answers true); rules that cannot be read are
    // dropped.
    bool LoadFromXml(std::string_view text);
    // Raise kv::Exception when the file cannot be written or read, and when
    // it holds no rule set; the list is then left as it was.  The file is
    // written as to a place the user chose (core/durable_file.h): another
    // user's link in a shared folder is refused, a replaced file keeps its
    // mode.
    void SaveToFile(const std::filesystem::path& file) const;
    void LoadFromFile(const std::filesystem::path& file);

private:
    std::vector<TDetailHighlighter> items_;
};

// --- finding links and rule matches -----------------------------------------
//
// The patterns are in the regular-expression engine's dialect and are always
// used with the modifiers i and r (so [A-Z] takes either case and а-Я every
// Russian letter, Ё and ё included).
extern const char* const kWebAddressPattern;
extern const char* const kEmailPattern;
extern const char* const kFilePathWithUncPattern;
extern const char* const kFilePathPattern;

// True when the whole text is one web address.
bool IsURL(std::string_view text);

// A match as a 0-based byte offset and a length.
struct TTextMatch {
    int start;
    int length;
    bool operator==(const TTextMatch&) const = default;
};

// The absolute paths of this system in free text: "/" or "~/" at the start of
// the text or after a blank, an opening bracket or a quote, then path
// characters up to a blank, a closing bracket or quote, or the line end (a
// full stop or comma that ends a sentence is not part of it).  A double quote
// before the path takes blanks in up to the closing quote on the same line,
// and the match then holds both quotes.  Matches in text order, appended.
void FindUnixPathMatches(std::string_view text, std::vector<TTextMatch>& matches);

// Every non-empty match of `pattern` in text order, with the modifiers i and
// r; `stepBudget` bounds each single search, `timeLimit` the whole walk (a
// pattern can spend nearly a full budget before each of thousands of
// matches).  False when the pattern does not compile, a search ran out of
// steps or the time ran out; `matches` then holds what was found before.
bool FindPatternMatches(std::string_view pattern, std::string_view text, std::vector<TTextMatch>& matches,
                        uint64_t stepBudget = 2'000'000,
                        std::chrono::steady_clock::duration timeLimit = std::chrono::milliseconds(250));

}  // namespace kv
