#pragma once
// Marks links and applies the user's highlighter rules in a rich-text
// document.  Positions in the spans are document positions (QTextCursor),
// so the detail pane can find the link under the caret directly.
#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <string>
#include <string_view>

#include "core/highlighter_rules.h"
#include "core/strlist.h"
#include "ui/win_colors.h"

class QTextDocument;

namespace kv {

// The "Details" options and "HLColors" colours the painter reads.  Colours
// are Windows colour values ($00BBGGRR) as the settings file keeps them.
struct TLinkPainterOptions {
    bool UseWWWLinksIdentification = true;
    bool UseLocalFilesIdentification = true;
    bool UseUNCFilesIdentification = false;
    bool CheckExistanceOnIdentification = false;
    int WebColor = 0xFF0000;
    int EMailColor = 0xFF0000;
    int FileColor = 0;
};

// The colour of a rule's colour code; invalid for 0 and unknown codes.
QColor RuleColor(int code);

// The document text as Windows-1251 bytes, one byte per document position
// (a character the code page lacks becomes '?').
std::string DocumentBytes(const QTextDocument& doc);

// A link span: "%d\t%d\t%s" of start, end (one past the last character) and
// the link text.
std::string MakeLinkSpan(int start, int end, std::string_view text);
// Parses a span; false when it is not one.
bool ParseLinkSpan(std::string_view span, int& start, int& end, std::string& text);

// The local path a file link names: one pair of surrounding double quotes
// removed, and "~/" at its start taken as the home folder.
QString LinkLocalPath(std::string_view cp1251Path);

// True when a file or folder of that name (one pair of surrounding double
// quotes removed) exists; false on any failure.
bool LinkTargetExists(std::string_view cp1251Path);

// Clears `spans`, then (unless both link kinds are switched off) underlines
// and colours every match of `pattern` and adds its span.  With checkExists a
// match whose target does not exist is skipped.
void MarkPatternLinks(QTextDocument& doc, const TLinkPainterOptions& options, std::string_view pattern,
                      const QColor& color, bool checkExists, StringList& spans);

// The file-path pass: drive and (with its option) network paths, and this
// system's absolute paths ("/..." and "~/..."), in text order.
void MarkFileLinks(QTextDocument& doc, const TLinkPainterOptions& options, StringList& spans);

// Web and e-mail addresses, then file paths, as the options say.  A span list
// whose kind is switched off is not touched.
void ApplyLinkHighlighting(QTextDocument& doc, const TLinkPainterOptions& options, StringList& webSpans,
                           StringList& mailSpans, StringList& fileSpans);

// Applies the rules whose targets hold `target` in list order.  A rule that
// does not compile or runs out of steps stops there; the next one applies.
void ApplyUserHighlighters(QTextDocument& doc, const TDetailHighlightersList& rules, int target);

// The character format one rule applies (only the attributes it changes).
QTextCharFormat RuleCharFormat(const TDetailHighlighter& rule);

}  // namespace kv
