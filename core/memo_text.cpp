/*
 * Implements the editors' text routines on Windows-1251 text with CR LF line ends. Indenting,
 * unindenting and trimming go through EachLine, which splits the selection with SetText and
 * rejoins every line with CR LF. AddLineBreaksText flattens the selection into one paragraph and
 * re-wraps it with WrapText. The remaining routines stand alone: a search with Latin case folding,
 * line-break normalisation, naming a new memo, the editor's acceptance test and window scaling.
 */
#include "core/memo_text.h"

#include "core/strlist.h"
#include "core/text1251.h"

namespace kv {

namespace {

// Each line that SetText yields is changed in place and followed by CR LF, including a last line
// that had no end.
template <class Change>
std::string EachLine(std::string_view selected, Change change) {
    std::string out;
    for (std::string& line : SetText(selected)) {
        change(line);
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string TrimmedLines(std::string_view text) {
    return EachLine(text, [](std::string& line) { line = Trim(line); });
}

// Only a-z fold to upper case. Cyrillic bytes are compared exactly, so a lower-case Cyrillic
// letter does not match its capital.
unsigned char FoldLatin(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace

std::string IndentText(std::string_view selected, int count) {
    // A zero or negative count gives no padding.
    const std::string pad(count > 0 ? count : 0, ' ');
    return EachLine(selected, [&](std::string& line) { line.insert(0, pad); });
}

std::string UnindentText(std::string_view selected, int count) {
    return EachLine(selected, [&](std::string& line) {
        // Stops at the first byte that is not a blank or after count blanks. With a count of 2, "
        // x" becomes "  x", and "\tx" stays as it is.
        std::size_t cut = 0;
        while (cut < line.size() && static_cast<int>(cut) < count && line[cut] == ' ') ++cut;
        line.erase(0, cut);
    });
}

std::string AddLineBreaksText(std::string_view selected, int width) {
    // Lines are trimmed before they are joined with blanks, so indentation does not turn into runs
    // of blanks inside the paragraph.
    std::string text = TrimmedLines(selected);
    text = StringReplaceAll(text, "\r\n", " ");
    text = StringReplaceAll(text, "\t", " ");
    text = StringReplaceAll(text, "  ", " ");
    // Blank, tab, plus, comma, period and slash are break points. The final TrimmedLines removes a
    // blank left at a line end when the break came after a blank.
    text = WrapText(text, "\r\n", "\t +,./", width);
    text += "\r\n";
    return TrimmedLines(text);
}

// Positions are 1-based as in the routine this reproduces, so that the
// column arithmetic reads the same.
std::string WrapText(std::string_view line, std::string_view breakStr, std::string_view breakChars, int maxCol) {
    const auto isBreakChar = [&](char c) { return breakChars.find(c) != std::string_view::npos; };
    // at() takes a 1-based position, so at(1) is line[0].
    const auto at = [&](long pos) { return line[static_cast<std::size_t>(pos - 1)]; };
    const long lineLen = static_cast<long>(line.size());
    const long breakLen = static_cast<long>(breakStr.size());
    std::string result;
    // col is the output column of the byte at pos, linePos is the first byte not yet copied, and
    // breakPos is the last break point seen (0 for none).
    long col = 1, pos = 1, linePos = 1, breakPos = 0;
    bool existingBreak = false;
    while (pos <= lineLen) {
        const char cur = at(pos);
        // A byte equal to the first byte of breakStr is tested as the start of a break already in
        // the text. If it is one, pos jumps to the break's last byte, which becomes the break
        // point.
        if (breakLen > 0 && cur == breakStr[0]) {
            existingBreak = line.substr(static_cast<std::size_t>(pos - 1), breakStr.size()) == breakStr;
            if (existingBreak) {
                pos += breakLen - 1;
                breakPos = pos;
            }
        } else if (isBreakChar(cur)) {
            breakPos = pos;
        }
        ++pos;
        ++col;
        // Past maxCol, a break is made only if a break point lies beyond linePos, so a word longer
        // than the width stays whole. With maxCol 5 and a blank as the break character, "ab cd ef"
        // breaks after the blank at 3 when 'd' reaches column 6, giving "ab " CR LF "cd ef".
        if (existingBreak || (col > maxCol && breakPos > linePos)) {
            // The new column counts the bytes already read past the break point.
            col = pos - breakPos;
            result.append(line.substr(static_cast<std::size_t>(linePos - 1),
                                      static_cast<std::size_t>(breakPos - linePos + 1)));
            // Break characters and line breaks right after the break point are
            // not taken as break points again (they stay in the text).
            while (pos <= lineLen) {
                if (isBreakChar(at(pos)))
                    ++pos;
                else if (line.substr(static_cast<std::size_t>(pos - 1), 2) == "\r\n")
                    pos += 2;
                else
                    break;
            }
            // A break goes in whenever some text follows it (even a single
            // character, which would otherwise overrun the width).
            if (!existingBreak && pos <= lineLen) result.append(breakStr);
            // linePos restarts right after the break point rather than after the skipped
            // characters, which is why those characters stay in the text.
            linePos = ++breakPos;
            existingBreak = false;
        }
    }
    // The rest after the last break is copied as it is, with no break after it.
    if (linePos <= lineLen) result.append(line.substr(static_cast<std::size_t>(linePos - 1)));
    return result;
}

std::size_t FindNextText(std::string_view text, std::size_t from, std::string_view needle) {
    // The size checks also keep text.size() - from from wrapping; a needle longer than the text
    // that remains gives npos at once.
    if (needle.empty() || from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && FoldLatin(static_cast<unsigned char>(text[i + k])) ==
                                        FoldLatin(static_cast<unsigned char>(needle[k])))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

std::string NormalizeLineBreaks(std::string_view text) {
    std::string out;
    // The extra room allows for some lone CR or LF bytes growing to two bytes each; it only saves
    // reallocations.
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // CR followed by LF is one break, so the LF is skipped. "a\r\nb" stays the same, and
            // "a\rb" and "a\nb" both become "a\r\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string DeriveMemoName(std::string_view name, std::string_view text, bool isNew) {
    // Only a new memo still carrying the placeholder name is renamed. A text with no line break
    // counts as one line.
    if (!isNew || name != kNoMemoName) return std::string(name);
    const std::string first = Trim(text.substr(0, text.find_first_of("\r\n")));
    if (first.empty()) return std::string(name);
    // A trimmed first line of up to 250 bytes becomes the name as it is; one of 251 bytes or more
    // is cut to 250 and gets "...".
    if (first.size() <= kMaxDerivedMemoName) return first;
    return first.substr(0, kMaxDerivedMemoName) + "...";
}

bool MemoAccepted(std::string_view name, std::string_view text) {
    return !Trim(name).empty() || !Trim(text).empty();
}

WindowSize GrowWindowSize(WindowSize design, WindowSize screen) {
    // Integer arithmetic: on a 1024 x 768 screen, a 400 x 300 design becomes 512 x 384. An
    // 800-wide screen uses the 640 x 480 base, so 400 x 300 at 800 x 600 becomes 500 x 375.
    if (screen.width >= 801)
        return {screen.width * design.width / 800, screen.height * design.height / 600};
    if (screen.width > 640)
        return {screen.width * design.width / 640, screen.height * design.height / 480};
    return design;
}

}  // namespace kv
