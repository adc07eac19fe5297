#include "core/list_print_layout.h"

#include <algorithm>
#include <array>

#include "core/column_room.h"
#include "core/text1251.h"

namespace kv {

namespace {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

int LineHeight(const IPrintMetrics& m, PrintFont f) { return m.TextHeight(f, "jXy"); }
int CharWidth(const IPrintMetrics& m, PrintFont f) { return m.TextWidth(f, "W"); }

const std::string& Cell(const std::vector<std::string>& row, std::size_t column) {
    static const std::string kEmpty;
    return column < row.size() ? row[column] : kEmpty;
}

// Where a cell's text starts inside its column: one "W"; the first column
// of a list with pictures also leaves a "W" and a picture's width (a square
// as high as a line of text) before it.
int CellIndent(const PrintTable& table, std::size_t column, const IPrintMetrics& m) {
    const int W = CharWidth(m, PrintFont::Text);
    if (column != 0 || !table.images) return W;
    return W + W + LineHeight(m, PrintFont::Text);
}

class Layouter {
public:
    Layouter(const PrintTable& table, const PrintPage& page, const PrintTexts& texts, const IPrintMetrics& m)
        : table_(table), page_(page), texts_(texts), m_(m) {}

    PrintLayout Run() {
        const bool has_table = !table_.captions.empty();
        if (has_table) out_.column_widths = PrintColumnWidths(table_, page_, m_);
        y_ = page_.top;
        Title();
        const int H = LineHeight(m_, PrintFont::Text);
        const int row_gap = H + 5;  // one text line and its spacing
        bool page_starts = true;
        for (std::size_t i = 0; has_table && i < table_.rows.size(); ++i) {
            // A row that would run into the footer goes whole to the next page.
            if (!page_starts && y_ + RowHeight(table_.rows[i]) > page_.height - page_.bottom) {
                NextPage();
                page_starts = true;
            }
            if (page_starts) {
                HeaderLines();
                ColumnHeader();
                page_starts = false;
            }
            Row(i);
            if (y_ >= page_.height - (page_.top + page_.bottom + 2 * row_gap)) {
                NextPage();
                page_starts = true;
            }
        }
        Summary();
        Footer();
        return std::move(out_);
    }

private:
    void Text(PrintFont font, int x, int y, std::string text) {
        PrintCommand c;
        c.op = PrintCommand::Op::Text;
        c.font = font;
        c.x = x;
        c.y = y;
        c.text = std::move(text);
        out_.commands.push_back(std::move(c));
    }

    void Line(int x, int y, int x2, int y2, int pen) {
        PrintCommand c;
        c.op = PrintCommand::Op::Line;
        c.x = x;
        c.y = y;
        c.x2 = x2;
        c.y2 = y2;
        c.pen = pen;
        out_.commands.push_back(std::move(c));
    }

    void NextPage() {
        Footer();
        PrintCommand c;
        c.op = PrintCommand::Op::NewPage;
        out_.commands.push_back(c);
        ++out_.pages;
        y_ = page_.top;
    }

    void Lines(PrintFont font, const std::string& text, bool centred) {
        const int H = LineHeight(m_, font);
        for (const std::string& line : SplitLines(Trim(text))) {
            const int x = centred ? (page_.width - page_.left - page_.right - m_.TextWidth(font, line)) / 2
                                  : page_.left;
            Text(font, x, y_, line);
            y_ += m_.TextHeight(font, line) + H / 4;
        }
        y_ += H;
    }

    void Title() {
        if (!Trim(texts_.title).empty()) Lines(PrintFont::Title, texts_.title, true);
    }

    void HeaderLines() {
        if (!Trim(texts_.header).empty()) Lines(PrintFont::Text, texts_.header, false);
    }

    void VerticalLines(int top, int bottom) {
        int x = page_.left;
        Line(x, top, x, bottom, 1);
        for (int w : out_.column_widths) {
            x += w;
            Line(x, top, x, bottom, 1);
        }
    }

    void ColumnHeader() {
        const int right = page_.width - page_.right;
        if (!texts_.column_headers) {
            if (texts_.grid_lines) Line(page_.left, y_, right, y_, 1);
            return;
        }
        const int top = y_;
        Line(page_.left, y_, right, y_, 5);
        y_ += 4;
        const int W = CharWidth(m_, PrintFont::Bold);
        int x = page_.left;
        // A caption wider than its column is shortened, so it never runs
        // into the caption of the next one.
        const auto bold = [this](std::string_view t) { return m_.TextWidth(PrintFont::Bold, t); };
        for (std::size_t c = 0; c < table_.captions.size(); ++c) {
            const int room = out_.column_widths[c] - 2 - 2 * W;
            Text(PrintFont::Bold, x + 2 + W, y_ + 2, ElideToWidth(table_.captions[c], room, bold));
            x += out_.column_widths[c];
        }
        y_ += LineHeight(m_, PrintFont::Bold) + 4 + 4;
        Line(page_.left, y_, right, y_, 5);
        if (texts_.grid_lines) VerticalLines(top, y_);
    }

    // The cell's lines: the text as it is when it fits, else wrapped to
    // the room between its indent and a "W" before the column's end.
    std::vector<std::string> CellLines(const std::string& text, std::size_t column) const {
        const int width = out_.column_widths[column];
        const int indent = CellIndent(table_, column, m_);
        if (indent + m_.TextWidth(PrintFont::Text, text + "WW") < width) return {text};
        return WrapCellText(text, width - indent - CharWidth(m_, PrintFont::Text) - 2,
                            [this](std::string_view t) { return m_.TextWidth(PrintFont::Text, t); });
    }

    int RowLineCount(const std::vector<std::string>& row) const {
        std::size_t lines = 1;
        for (std::size_t c = 0; c < out_.column_widths.size(); ++c) {
            const std::string& text = Cell(row, c);
            if (!text.empty()) lines = std::max(lines, CellLines(text, c).size());
        }
        return static_cast<int>(lines);
    }

    int RowHeight(const std::vector<std::string>& row) const {
        const int R = LineHeight(m_, PrintFont::Text) + 4;
        return RowLineCount(row) * R + 2 + (texts_.grid_lines ? 2 : 0);
    }

    // The row's picture: a square as high as a line, ending a third of a
    // line before the first column's text.
    void Picture(std::size_t row, int x) {
        const int H = LineHeight(m_, PrintFont::Text);
        const int right = x + CellIndent(table_, 0, m_) - H / 3;
        PrintCommand c;
        c.op = PrintCommand::Op::Image;
        c.x = right - (H - 2);
        c.y = y_ + 2;
        c.x2 = right;
        c.y2 = c.y + H - 2;
        c.row = static_cast<int>(row);
        out_.commands.push_back(c);
    }

    void Row(std::size_t index) {
        const std::vector<std::string>& row = table_.rows[index];
        const int R = LineHeight(m_, PrintFont::Text) + 4;
        const int top = y_;
        int x = page_.left;
        if (table_.images) Picture(index, x);
        for (std::size_t c = 0; c < out_.column_widths.size(); ++c) {
            const std::string& text = Cell(row, c);
            if (!text.empty()) {
                const int indent = CellIndent(table_, c, m_);
                const std::vector<std::string> lines = CellLines(text, c);
                for (std::size_t k = 0; k < lines.size(); ++k)
                    Text(PrintFont::Text, x + 2 + indent, y_ + 2 + static_cast<int>(k) * R, lines[k]);
            }
            x += out_.column_widths[c];
        }
        y_ += RowLineCount(row) * R + 2;
        if (texts_.grid_lines) {
            Line(page_.left, y_, page_.width - page_.right, y_, 1);
            y_ += 2;
            VerticalLines(top, y_);
        }
    }

    void Summary() {
        if (texts_.summary.empty()) return;
        y_ += 2 * LineHeight(m_, PrintFont::Bold);
        Text(PrintFont::Bold, page_.left, y_, texts_.summary);
        y_ += m_.TextHeight(PrintFont::Bold, texts_.summary);
    }

    void Footer() {
        if (texts_.footer.empty()) return;
        std::string text = texts_.footer;
        if (texts_.page_numbers) text += " " + std::to_string(out_.pages);
        Text(PrintFont::Text, page_.width - page_.right - m_.TextWidth(PrintFont::Text, text),
             page_.height - m_.TextHeight(PrintFont::Text, text), text);
    }

    const PrintTable& table_;
    const PrintPage& page_;
    const PrintTexts& texts_;
    const IPrintMetrics& m_;
    PrintLayout out_;
    int y_ = 0;
};

}  // namespace

PrintPage PageWithMargins(int width, int height, const IPrintMetrics& metrics) {
    PrintPage page;
    page.width = width;
    page.height = height;
    page.top = page.bottom = 2 * LineHeight(metrics, PrintFont::Text);
    page.left = 4 * CharWidth(metrics, PrintFont::Text);
    page.right = CharWidth(metrics, PrintFont::Text);
    return page;
}

namespace {

// A value with no blank (an e-mail or web address, a long number) may break
// after one of these before it is cut between two letters.
constexpr std::string_view kBreakAfter = "@/-._?&=";

bool BreaksAfter(char c) { return kBreakAfter.find(c) != std::string_view::npos; }

// The widest part of the text when it is cut at blanks and line ends, and,
// with `atPunctuation`, also after the characters above.
int WidestPiece(std::string_view text, bool atPunctuation, const std::function<int(std::string_view)>& measure) {
    int widest = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const char c = end ? ' ' : text[i];
        if (c == ' ' || c == '\r' || c == '\n') {
            widest = std::max(widest, measure(text.substr(start, i - start)));
            start = i + 1;
        } else if (atPunctuation && BreaksAfter(c)) {
            widest = std::max(widest, measure(text.substr(start, i + 1 - start)));
            start = i + 1;
        }
    }
    return widest;
}

}  // namespace

std::vector<int> PrintColumnWidths(const PrintTable& table, const PrintPage& page, const IPrintMetrics& metrics) {
    const int W = CharWidth(metrics, PrintFont::Text);
    const int boldW = CharWidth(metrics, PrintFont::Bold);
    const std::size_t columns = table.captions.size();
    const std::function<int(std::string_view)> measure = [&](std::string_view text) {
        return metrics.TextWidth(PrintFont::Text, text);
    };
    const int printable = page.width - page.left - page.right;
    // Per column: what its values and its caption need on one line, and the
    // widths below which its values are broken, gentlest first: on one line,
    // at blanks only, and after punctuation too.  Narrower than the last, a
    // value is cut between letters.
    std::vector<ColumnNeed> needs(columns);
    std::vector<std::array<int, 3>> unbroken(columns);
    std::vector<std::size_t> level(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) {
        const int indent = CellIndent(table, c, metrics);
        int width = 0, word = 0, piece = 0;
        for (const auto& row : table.rows) {
            const std::string& text = Cell(row, c);
            width = std::max(width, measure(text));
            word = std::max(word, WidestPiece(text, false, measure));
            piece = std::max(piece, WidestPiece(text, true, measure));
        }
        ColumnNeed& need = needs[c];
        // The caption is drawn bold a "W" from each side of its column.
        const auto bold = [&](std::string_view text) { return metrics.TextWidth(PrintFont::Bold, text) + 2 * boldW + 2; };
        const std::string& caption = table.captions[c];
        // A column with short values or none still shows its caption's
        // first letter.
        need.values = std::max(indent + width + 2 * W, caption.empty() ? 0 : bold(caption.substr(0, 1) + "\x85"));
        need.caption = std::max(measure(caption + "WW") + 2 * W, bold(caption));
        need.least = indent + 3 * W;  // a letter a line
        unbroken[c] = {need.values, indent + word + 2 * W, indent + piece + 2 * W};
    }
    // The common width the page would give every column that needs more,
    // for whole values and for words: a value no wider stays on one line,
    // and a word wider (a long e-mail or web address) breaks after its
    // punctuation rather than hold the others back.
    const auto common = [&](std::size_t step) {
        const auto sumUpTo = [&](int width) {
            long long sum = 0;
            for (const auto& widths : unbroken) sum += std::min(widths[step], width);
            return sum;
        };
        int low = 0;
        for (int high = std::max(printable, 0); low < high;) {
            const int mid = low + (high - low + 1) / 2;
            if (sumUpTo(mid) <= printable) low = mid;
            else high = mid - 1;
        }
        return low;
    };
    const int commonValue = common(0), commonWord = common(1);
    for (std::size_t c = 0; c < columns; ++c) {
        level[c] = unbroken[c][0] <= commonValue                                   ? 0
                   : unbroken[c][1] <= commonWord || unbroken[c][2] >= unbroken[c][1] ? 1
                                                                                    : 2;
        needs[c].word = unbroken[c][level[c]];
    }
    // Where they do not fit side by side, the widest give way a step first
    // (e-mail and web addresses break after their punctuation), so names
    // and phones stay whole as long as they can.
    const auto unbrokenSum = [&] {
        long long sum = 0;
        for (const ColumnNeed& need : needs) sum += std::min(need.word, need.values);
        return sum;
    };
    const auto nextStep = [&](std::size_t c) {
        std::size_t next = level[c] + 1;
        while (next < unbroken[c].size() && unbroken[c][next] >= needs[c].word) ++next;
        return next;
    };
    while (unbrokenSum() > printable) {
        std::size_t widest = columns;
        for (std::size_t c = 0; c < columns; ++c)
            if (nextStep(c) < unbroken[c].size() && (widest == columns || needs[c].word > needs[widest].word))
                widest = c;
        if (widest == columns) break;
        level[widest] = nextStep(widest);
        needs[widest].word = unbroken[widest][level[widest]];
    }
    return ShareColumnRoom(needs, printable, SpareRoom::Spread);
}

std::vector<std::string> WrapCellText(std::string_view text, int max_width,
                                      const std::function<int(std::string_view)>& width) {
    const auto fits = [&](std::string_view line) { return width(line) <= max_width; };
    std::vector<std::string> lines;
    for (const std::string& paragraph : SplitLines(text)) {
        std::string line;
        std::size_t i = 0;
        while (i <= paragraph.size()) {
            const std::size_t end = std::min(paragraph.find(' ', i), paragraph.size());
            std::string_view word(paragraph.data() + i, end - i);
            if (!line.empty() && !fits(line + ' ' + std::string(word))) {
                lines.push_back(std::move(line));
                line.clear();
            }
            // A word wider than a line goes in pieces, cut after its last
            // punctuation that fits, else between letters; a column
            // narrower than one character still shows one a line.
            while (!word.empty() && !fits(word)) {
                if (!line.empty()) {
                    lines.push_back(std::move(line));
                    line.clear();
                }
                std::size_t n = 1;
                while (n < word.size() && fits(word.substr(0, n + 1))) ++n;
                for (std::size_t k = n; k > 0; --k)
                    if (BreaksAfter(word[k - 1])) {
                        n = k;
                        break;
                    }
                lines.emplace_back(word.substr(0, n));
                word.remove_prefix(n);
            }
            if (!word.empty()) {
                if (!line.empty()) line += ' ';
                line += word;
            }
            i = end + 1;
        }
        if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

std::string ElideToWidth(std::string_view text, int max_width, const std::function<int(std::string_view)>& width) {
    if (width(text) <= max_width) return std::string(text);
    constexpr std::string_view kEllipsis = "\x85";  // "…" in Windows-1251
    std::size_t n = text.size();
    while (n > 0 && width(std::string(text.substr(0, n)) + std::string(kEllipsis)) > max_width) --n;
    if (n == 0) return width(kEllipsis) <= max_width ? std::string(kEllipsis) : std::string();
    return std::string(TrimRight(text.substr(0, n))) + std::string(kEllipsis);
}

PrintLayout LayOutListPrint(const PrintTable& table, const PrintPage& page, const PrintTexts& texts,
                            const IPrintMetrics& metrics) {
    return Layouter(table, page, texts, metrics).Run();
}

}  // namespace kv
