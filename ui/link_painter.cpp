/*
 * Finds links and user-rule matches in a rich-text document and formats them in place. Each pass
 * first flattens the document to Windows-1251 bytes with DocumentBytes, one byte per cursor
 * position, so the offsets the pattern search returns serve directly as QTextCursor positions in
 * MergeFormat. The link passes also record each marked link as a tab-separated span, which
 * ParseLinkSpan splits back into its parts. Only character formats are merged, so the text the
 * offsets point into stays the same while the passes run.
 */
#include "ui/link_painter.h"

#include <QTextCursor>
#include <QDir>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/format.h"
#include "core/text1251.h"
#include "ui/qstr.h"

namespace kv {

// Codes 1 to 5 index kColors from zero, so code 3 reads kColors[2]. Any other code, 0 included,
// gives a default QColor whose isValid is false, and RuleCharFormat then leaves the foreground
// unset.
QColor RuleColor(int code) {
    static const int kColors[] = {0x0000FF, 0x008000, 0xFF0000, 0x000000, 0x00FFFF};
    if (code < 1 || code > 5) return {};
    return WinColorToQColor(kColors[code - 1]);
}

std::string DocumentBytes(const QTextDocument& doc) {
    QString text = doc.toPlainText();
    // The engine counts bytes; a character outside the code page must still
    // take exactly one position, or every later span would drift.
    for (QChar& c : text)
        if (c.isSurrogate()) c = QLatin1Char('?');
    std::string bytes = FromQ(text);
    // When the whole-string conversion does not give one byte per QChar, each character is
    // converted alone. Any character that does not come out as exactly one byte becomes '?', so
    // byte i still matches document position i.
    if (bytes.size() != static_cast<size_t>(text.size())) {
        bytes.clear();
        for (QChar c : text) {
            const std::string b = FromQ(QString(c));
            bytes += b.size() == 1 ? b[0] : '?';
        }
    }
    return bytes;
}

std::string MakeLinkSpan(int start, int end, std::string_view text) {
    // For example, start 4, end 9 and text "a.txt" give "4\t9\ta.txt".
    return Format("%d\t%d\t%s", {start, end, text});
}

// Only the first two tabs split the span, so link text that holds tabs comes back whole. Fewer
// than two tabs, or a bound that is not a number, gives false, and text is assigned only on
// success.
bool ParseLinkSpan(std::string_view span, int& start, int& end, std::string& text) {
    const size_t t1 = span.find('\t');
    if (t1 == std::string_view::npos) return false;
    const size_t t2 = span.find('\t', t1 + 1);
    if (t2 == std::string_view::npos) return false;
    if (!TryStrToInt(span.substr(0, t1), start) || !TryStrToInt(span.substr(t1 + 1, t2 - t1 - 1), end))
        return false;
    text = std::string(span.substr(t2 + 1));
    return true;
}

QString LinkLocalPath(std::string_view cp1251Path) {
    std::string_view s = cp1251Path;
    // Quotes are stripped only when both ends hold one and there are at least two bytes, so a lone
    // '"' is kept as it is.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    QString path = ToQ(std::string(s));
    // Only the tilde is replaced and the slash is kept: "~/a" with the home folder "/home/u"
    // becomes "/home/u/a".
    if (path.startsWith("~/")) path.replace(0, 1, QDir::homePath());
    return path;
}

bool LinkTargetExists(std::string_view cp1251Path) {
    try {
        const QString path = LinkLocalPath(cp1251Path);
        if (path.isEmpty()) return false;
        std::error_code ec;
        // The error_code overload reports failures such as a denied permission through ec instead
        // of throwing. The path reaches the filesystem as the UTF-8 bytes from toStdString.
        return std::filesystem::exists(std::filesystem::path(path.toStdString()), ec) && !ec;
    } catch (...) {
        return false;
    }
}

namespace {

// The anchor stays at start and the cursor moves to end, selecting [start, end). mergeCharFormat
// sets only the properties fmt holds and keeps the rest of each character's format.
void MergeFormat(QTextDocument& doc, int start, int end, const QTextCharFormat& fmt) {
    QTextCursor cursor(&doc);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(fmt);
}

// Underlines and colours each match (in text order) and adds its span.
void MarkMatches(QTextDocument& doc, const std::string& text, const std::vector<TTextMatch>& matches,
                 const QColor& color, bool checkExists, StringList& spans) {
    QTextCharFormat fmt;
    fmt.setFontUnderline(true);
    fmt.setForeground(color);
    for (const TTextMatch& m : matches) {
        const std::string link = text.substr(static_cast<size_t>(m.start), static_cast<size_t>(m.length));
        // A skipped match gets neither the format nor a span, so the span list names only the
        // links that were marked.
        if (checkExists && !LinkTargetExists(link)) continue;
        MergeFormat(doc, m.start, m.start + m.length, fmt);
        spans.push_back(MakeLinkSpan(m.start, m.start + m.length, link));
    }
}

}  // namespace

void MarkPatternLinks(QTextDocument& doc, const TLinkPainterOptions& options, std::string_view pattern,
                      const QColor& color, bool checkExists, StringList& spans) {
    spans.clear();
    // The spans were cleared first, so this early return still leaves them empty.
    if (!options.UseWWWLinksIdentification && !options.UseLocalFilesIdentification) return;
    const std::string text = DocumentBytes(doc);
    std::vector<TTextMatch> matches;
    FindPatternMatches(pattern, text, matches);
    MarkMatches(doc, text, matches, color, checkExists, spans);
}

void MarkFileLinks(QTextDocument& doc, const TLinkPainterOptions& options, StringList& spans) {
    spans.clear();
    if (!options.UseWWWLinksIdentification && !options.UseLocalFilesIdentification) return;
    const std::string text = DocumentBytes(doc);
    std::vector<TTextMatch> found;
    FindPatternMatches(options.UseUNCFilesIdentification ? kFilePathWithUncPattern : kFilePathPattern, text, found);
    // Unix paths are appended after the drive or network matches, so the combined list has to be
    // sorted by start.
    FindUnixPathMatches(text, found);
    // The sort is stable, so when two matches start at the same place, the one from the first
    // search stays ahead and survives the overlap filter below.
    std::stable_sort(found.begin(), found.end(),
                     [](const TTextMatch& a, const TTextMatch& b) { return a.start < b.start; });
    // A quoted drive path may hold " /x": the first link to start keeps its text.
    std::vector<TTextMatch> matches;
    for (const TTextMatch& m : found)
        if (matches.empty() || m.start >= matches.back().start + matches.back().length) matches.push_back(m);
    MarkMatches(doc, text, matches, WinColorToQColor(options.FileColor), options.CheckExistanceOnIdentification,
                spans);
}

void ApplyLinkHighlighting(QTextDocument& doc, const TLinkPainterOptions& options, StringList& webSpans,
                           StringList& mailSpans, StringList& fileSpans) {
    if (options.UseWWWLinksIdentification) {
        MarkPatternLinks(doc, options, kWebAddressPattern, WinColorToQColor(options.WebColor), false, webSpans);
        // This pass runs after the web pass, so text that matches both patterns ends up in the
        // e-mail colour and has a span in both lists.
        MarkPatternLinks(doc, options, kEmailPattern, WinColorToQColor(options.EMailColor), false, mailSpans);
    }
    if (options.UseLocalFilesIdentification) MarkFileLinks(doc, options, fileSpans);
}

QTextCharFormat RuleCharFormat(const TDetailHighlighter& rule) {
    QTextCharFormat fmt;
    // Only hsOn and hsOff set an attribute. Any other state leaves it out of the format, so the
    // document keeps what it already has.
    if (rule.Bold == hsOn) fmt.setFontWeight(QFont::Bold);
    if (rule.Bold == hsOff) fmt.setFontWeight(QFont::Normal);
    if (rule.Italic == hsOn || rule.Italic == hsOff) fmt.setFontItalic(rule.Italic == hsOn);
    if (rule.Underline == hsOn || rule.Underline == hsOff) fmt.setFontUnderline(rule.Underline == hsOn);
    if (rule.Strikeout == hsOn || rule.Strikeout == hsOff) fmt.setFontStrikeOut(rule.Strikeout == hsOn);
    const QColor color = RuleColor(rule.Color);
    if (color.isValid()) fmt.setForeground(color);
    return fmt;
}

void ApplyUserHighlighters(QTextDocument& doc, const TDetailHighlightersList& rules, int target) {
    // One time allowance for all rules together, so a list of slow rules
    // cannot hold the pane either; a rule after it is spent still gets its
    // first search.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(500);
    std::string text;
    bool haveText = false;
    for (const TDetailHighlighter& rule : rules.Rules()) {
        if (!rule.HasTarget(target) || Trim(rule.Expr).empty()) continue;
        const QTextCharFormat fmt = RuleCharFormat(rule);
        if (fmt.properties().isEmpty()) continue;  // changes nothing
        // The document is flattened at most once, and not at all when no rule applies.
        if (!haveText) {
            text = DocumentBytes(doc);  // rules change formats only, never the text
            haveText = true;
        }
        std::vector<TTextMatch> matches;
        // Once the deadline has passed, deadline - now is negative, and the max clamps it to zero
        // rather than passing a negative duration.
        FindPatternMatches(rule.Expr, text, matches, 2'000'000, std::max(Clock::duration::zero(), deadline - Clock::now()));
        // Later rules merge over earlier ones, so when two rules colour the same text, the one
        // later in the list wins.
        for (const TTextMatch& m : matches) MergeFormat(doc, m.start, m.start + m.length, fmt);
    }
}

}  // namespace kv
