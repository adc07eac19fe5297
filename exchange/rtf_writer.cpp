/*
 * Builds RTF text in body_. AddLines and AddBlock split the text into lines and escape each line,
 * and AddParagraph appends one \pard paragraph with the given format. Document wraps body_ in a
 * fixed header, which names the Windows-1251 code page and a single font f0, and adds the closing
 * brace. TakeParagraphs lets callers take the body in parts and wrap it with DocumentStart and
 * DocumentEnd themselves.
 */
#include "exchange/rtf_writer.h"

#include <utility>

namespace kv {

namespace {
// RTF measures indents and tab stops in twips.
constexpr int kTwipsPerPoint = 20;
}

TRtfWriter::TRtfWriter() = default;

std::string TRtfWriter::Escaped(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += ch;
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 128) {
            out += "\\'";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c >= 32) {
            out += ch;
        }
    }
    return out;
}

void TRtfWriter::AddParagraph(std::string_view escapedText, const TRtfParagraph& format) {
    body_ += "\\pard";
    if (format.right) body_ += "\\qr";
    // At an indent of 0 no \li is written. For example, 40 pt gives \li800.
    if (format.indentPt) body_ += "\\li" + std::to_string(format.indentPt * kTwipsPerPoint);
    for (int tab : format.tabsPt) body_ += "\\tx" + std::to_string(tab * kTwipsPerPoint);
    // For example, 10 pt gives \fs20.
    body_ += "\\plain\\f0\\fs" + std::to_string(format.sizePt * 2);
    if (format.style != TRtfStyle::None) body_ += "\\b";
    if (format.style == TRtfStyle::BoldUnderline) body_ += "\\ul";
    body_ += " {";
    body_ += escapedText;
    body_ += "}\\par\r\n";
}

std::vector<std::string_view> TRtfWriter::Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The loop runs up to i == size, so the last line is pushed even without a closing break.
    // "a\n\nb" gives "a", "", "b", and "" gives a single empty line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF counts as one break, while a lone CR or a lone LF each end a line.
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

void TRtfWriter::AddLines(std::string_view text, const TRtfParagraph& format) {
    for (std::string_view line : Lines(text)) AddParagraph(Escaped(line), format);
}

void TRtfWriter::AddBlock(std::string_view text, const TRtfParagraph& format) {
    std::string escaped;
    bool first = true;
    for (std::string_view line : Lines(text)) {
        // \line breaks the line inside the same paragraph, so the alignment holds for every line.
        if (!first) escaped += "\\line ";
        first = false;
        escaped += Escaped(line);
    }
    AddParagraph(escaped, format);
}

std::string TRtfWriter::DocumentStart() {
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n"
           "\\viewkind4\\uc1\r\n";
}

std::string TRtfWriter::DocumentEnd() { return "}\r\n"; }

std::string TRtfWriter::Document() const { return DocumentStart() + body_ + DocumentEnd(); }

std::string TRtfWriter::TakeParagraphs() { return std::exchange(body_, {}); }

}  // namespace kv
