#pragma once
// A small RTF writer: a document of Windows-1251 paragraphs, each with its
// own size, style, left indent, tab stops and alignment.  Every paragraph
// states its whole format (\pard\plain ...), so nothing carries over from
// the one before.
//
// Text is escaped so that a record can never become RTF control words: "\",
// "{" and "}" get a backslash, a TAB is \tab, bytes from 128 are \'hh, and
// other control bytes are dropped.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class TRtfStyle { None, Bold, BoldUnderline };

struct TRtfParagraph {
    int sizePt = 10;
    TRtfStyle style = TRtfStyle::None;
    int indentPt = 0;
    std::vector<int> tabsPt;
    bool right = false;
};

class TRtfWriter {
public:
    TRtfWriter();
    // One paragraph per line of the text (CR LF, CR or LF end a line; an
    // empty text is one empty paragraph).
    void AddLines(std::string_view text, const TRtfParagraph& format);
    // One paragraph holding every line of the text, joined by line breaks.
    void AddBlock(std::string_view text, const TRtfParagraph& format);
    // The whole document: the start, the paragraphs, the end.
    std::string Document() const;
    static std::string DocumentStart();
    static std::string DocumentEnd();
    // The paragraphs made so far, handed over; the writer starts empty again.
    std::string TakeParagraphs();

    static std::string Escaped(std::string_view text);

private:
    void AddParagraph(std::string_view escapedText, const TRtfParagraph& format);
    static std::vector<std::string_view> Lines(std::string_view text);
    std::string body_;
};

}  // namespace kv
