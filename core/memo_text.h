#pragma once
// What the multi-line editors (memo text, contact remarks) do to a text,
// without the toolkit.  Texts are Windows-1251 with CR LF line ends, the
// form they are stored in; each routine takes the selected text and returns
// what replaces it.
#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// The most a memo text or a contact's remarks may hold, in bytes of the
// stored form (CR LF counts two).
inline constexpr std::size_t kMaxMemoText = 32768;
// The width the editors wrap selected text at.
inline constexpr int kWrapWidth = 65;
// The name a new memo gets until its text names it.
inline constexpr std::string_view kNoMemoName = "(\xED\xE5\xF2)";  // "(нет)"
inline constexpr std::size_t kMaxDerivedMemoName = 250;

// The selection split into lines (CR LF, CR or LF; a last line without an
// end counts), each with `count` blanks in front, each followed by CR LF.
std::string IndentText(std::string_view selected, int count);
// As IndentText, taking up to `count` leading blanks (not tabs) from each line.
std::string UnindentText(std::string_view selected, int count);
// Re-wraps the selection as one paragraph at `width` columns: lines trimmed,
// line breaks and tabs made blanks, then word-wrapped and trimmed again; every
// line followed by CR LF.
std::string AddLineBreaksText(std::string_view selected, int width);

// The class library's word wrap: breaks after the last of the break
// characters once the column passes maxCol (a longer word stays whole),
// skips the break characters and line breaks that follow a break, keeps a
// break already in the text without doubling it, adds none at the very end.
std::string WrapText(std::string_view line, std::string_view breakStr, std::string_view breakChars, int maxCol);

// Where `needle` next occurs at or after `from`, Latin a-z folded to upper
// case on both sides and every other byte compared as it is; npos when it
// does not occur or the needle is empty.
std::size_t FindNextText(std::string_view text, std::size_t from, std::string_view needle);

// Line breaks (CR LF, lone CR, lone LF) as CR LF.
std::string NormalizeLineBreaks(std::string_view text);

// A new memo still named "(нет)" takes the first line of its text, trimmed,
// when that is not empty; a name longer than 250 characters is cut to 250
// and "..." follows.  Any other name stays.
std::string DeriveMemoName(std::string_view name, std::string_view text, bool isNew);
// The memo editor's OK: the trimmed text or the trimmed name is not empty.
bool MemoAccepted(std::string_view name, std::string_view text);

// A design size scaled to the screen: screens of 801 pixels and wider as
// against 800 x 600, screens over 640 as against 640 x 480, smaller ones
// unchanged.
struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};
WindowSize GrowWindowSize(WindowSize design, WindowSize screen);

}  // namespace kv
