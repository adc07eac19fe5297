#include "core/list_print_layout.h"

#include <algorithm>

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

// A value with no blank (an e-mail or web address, a long number) may break
// after one of these before it is cut between two letters.
constexpr std::string_view kBreakAfter = "@/-._?&=";

bool BreaksAfter(char c) { return kBreakAfter.find(c) != std::string_view::npos; }
bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

using Measure = std::function<int(std::string_view)>;

// What a cell needs: its width on one line (-1 when it has line ends, so it
// never prints on one), its widest word between blanks and line ends, and
// its widest piece when it also breaks after punctuation.  Each part of the
// text is measured once, and a piece only where a word has punctuation.
struct CellNeed {
    int whole = 0, one_line = 0, word = 0, piece = 0;
};

CellNeed MeasureCell(std::string_view text, const Measure& measure) {
    CellNeed need;
    const int whole = need.whole = measure(text);
    const bool blanks = std::any_of(text.begin(), text.end(), IsBlank);
    need.one_line = text.find_first_of("\r\n") == std::string_view::npos ? whole : -1;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = start;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        const std::string_view word = text.substr(start, end - start);
        const int width = blanks ? measure(word) : whole;
        need.word = std::max(need.word, width);
        if (std::any_of(word.begin(), word.end(), BreaksAfter)) {
            for (std::size_t from = 0, i = 0; i < word.size(); ++i)
                if (BreaksAfter(word[i]) || i + 1 == word.size()) {
                    need.piece = std::max(need.piece, measure(word.substr(from, i + 1 - from)));
                    from = i + 1;
                }
        } else {
            need.piece = std::max(need.piece, width);
        }
        start = end + 1;
    }
    return need;
}

struct ColumnPlan {
    std::vector<int> widths;
    // Each cell's width on one line (CellNeed::one_line), row by row.
    std::vector<int> cell_widths;
};

// One column's cells: the widths on one line, sorted, and the widest word
// and piece of them all.
class ColumnCells {
public:
    void Add(int one_line, int word, int piece) {
        if (one_line >= 0) one_line_.push_back(one_line);
        word_ = std::max(word_, word);
        piece_ = std::max(piece_, piece);
    }
    void Sort() { std::sort(one_line_.begin(), one_line_.end()); }
    int Widest(bool pieces) const { return pieces ? piece_ : word_; }
    // The widest of the values no wider than `most` on one line.
    int ShortUpTo(int most) const {
        const auto wider = std::upper_bound(one_line_.begin(), one_line_.end(), most);
        return wider == one_line_.begin() ? 0 : *(wider - 1);
    }

private:
    std::vector<int> one_line_;
    int word_ = 0, piece_ = 0;
};

ColumnPlan PlanColumns(const PrintTable& table, const PrintPage& page, const IPrintMetrics& metrics,
                       PrintProgress* progress) {
    ColumnPlan plan;
    const int W = CharWidth(metrics, PrintFont::Text);
    const int boldW = CharWidth(metrics, PrintFont::Bold);
    const std::size_t columns = table.captions.size(), rows = table.rows.size();
    const Measure measure = [&](std::string_view text) { return metrics.TextWidth(PrintFont::Text, text); };
    const auto bold = [&](std::string_view text) { return metrics.TextWidth(PrintFont::Bold, text) + 2 * boldW + 2; };
    const int printable = page.width - page.left - page.right;
    plan.cell_widths.assign(rows * columns, 0);
    std::vector<ColumnCells> cells(columns);
    std::vector<ColumnNeed> needs(columns);
    std::vector<int> letter(columns, 0), margin(columns), widest(columns, 0);
    for (std::size_t c = 0; c < columns; ++c) {
        // Widths with the cell's margins: its indent before and two "W" after.
        margin[c] = CellIndent(table, c, metrics) + 2 * W;
        // Every column, an empty one too, shows at least its caption's
        // first letter.
        const std::string& caption = table.captions[c];
        if (!caption.empty()) letter[c] = bold(caption.substr(0, 1) + "\x85");
    }
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string& text = Cell(table.rows[r], c);
            if (text.empty()) continue;
            const CellNeed need = MeasureCell(text, measure);
            plan.cell_widths[r * columns + c] = need.one_line;
            widest[c] = std::max(widest[c], need.whole);
            cells[c].Add(need.one_line < 0 ? -1 : margin[c] + need.one_line, margin[c] + need.word,
                         margin[c] + need.piece);
        }
        if (progress) progress->fetch_add(1, std::memory_order_relaxed);
    }
    for (std::size_t c = 0; c < columns; ++c) {
        cells[c].Sort();
        const std::string& caption = table.captions[c];
        needs[c].values = std::max(margin[c] + widest[c], letter[c]);
        needs[c].caption = std::max(measure(caption + "WW") + 2 * W, bold(caption));
        needs[c].least = std::max(margin[c] + W, letter[c]);  // a letter a line
    }
    // What each column asks to keep whole: the widest word of its values,
    // and its short values on one line.  Where the words do not fit side by
    // side, the column with the widest words that have punctuation in them
    // (a long e-mail or web address) asks only for the pieces between it,
    // then the next widest, and so on, so names and phones are broken
    // between letters only where nothing else can give way.
    std::vector<bool> pieces(columns, false);
    const auto word = [&](std::size_t c) { return std::max(cells[c].Widest(pieces[c]), letter[c]); };
    for (;;) {
        long long sum = 0;
        std::size_t widest = columns;
        for (std::size_t c = 0; c < columns; ++c) {
            sum += std::min(word(c), needs[c].values);
            if (!pieces[c] && cells[c].Widest(true) < cells[c].Widest(false) &&
                (widest == columns || word(c) > word(widest)))
                widest = c;
        }
        if (sum <= printable || widest == columns) break;
        pieces[widest] = true;
    }
    // Then the short values stay on one line (phones, dates), the narrowest
    // first, as far as they fit beside the widest words of the others: the
    // values up to the widest width that all fit so.
    int common = 0;
    for (int high = std::max(printable, 0); common < high;) {
        const int mid = common + (high - common + 1) / 2;
        long long sum = 0;
        for (std::size_t c = 0; c < columns; ++c) sum += std::max(word(c), cells[c].ShortUpTo(mid));
        if (sum <= printable) common = mid;
        else high = mid - 1;
    }
    for (std::size_t c = 0; c < columns; ++c) needs[c].word = std::max(word(c), cells[c].ShortUpTo(common));
    plan.widths = ShareColumnRoom(needs, printable, SpareRoom::Spread);
    return plan;
}

class Layouter {
public:
    Layouter(const PrintTable& table, const PrintPage& page, const PrintTexts& texts, const IPrintMetrics& m)
        : table_(table), page_(page), texts_(texts), m_(m) {}

    PrintLayout Run(PrintProgress* progress) {
        const bool has_table = !table_.captions.empty();
        if (has_table) {
            ColumnPlan plan = PlanColumns(table_, page_, m_, progress);
            out_.column_widths = std::move(plan.widths);
            cell_widths_ = std::move(plan.cell_widths);
        }
        y_ = page_.top;
        Title();
        const int H = LineHeight(m_, PrintFont::Text);
        const int row_gap = H + 5;  // one text line and its spacing
        page_starts_ = true;
        for (std::size_t i = 0; has_table && i < table_.rows.size(); ++i) {
            Row(i);
            if (y_ >= page_.height - (page_.top + page_.bottom + 2 * row_gap)) {
                NextPage();
                page_starts_ = true;
            }
            if (progress) progress->fetch_add(1, std::memory_order_relaxed);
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

    // The cell's lines: the text as it is when it fits on one line, else
    // wrapped to the room between its indent and a "W" before the column's
    // end.  `one_line` is its width on one line, -1 when it has line ends.
    std::vector<std::string> CellLines(const std::string& text, std::size_t column, int one_line) const {
        const int width = out_.column_widths[column];
        const int indent = CellIndent(table_, column, m_);
        const int W = CharWidth(m_, PrintFont::Text);
        if (one_line >= 0 && indent + one_line + 2 * W <= width) return {text};
        return WrapCellText(text, width - indent - W - 2,
                            [this](std::string_view t) { return m_.TextWidth(PrintFont::Text, t); });
    }

    int RowHeight(std::size_t lines) const {
        const int R = LineHeight(m_, PrintFont::Text) + 4;
        return static_cast<int>(lines) * R + 2 + (texts_.grid_lines ? 2 : 0);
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

    // A row goes whole to the next page when it would run into the footer
    // there; one taller than a page goes on over as many pages as it needs,
    // each part under the page's headers.  Every cell is wrapped once.
    void Row(std::size_t index) {
        const std::vector<std::string>& row = table_.rows[index];
        const std::size_t columns = out_.column_widths.size();
        std::vector<std::vector<std::string>> cells(columns);
        std::size_t lines = 1;
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string& text = Cell(row, c);
            if (text.empty()) continue;
            cells[c] = CellLines(text, c, cell_widths_[index * columns + c]);
            lines = std::max(lines, cells[c].size());
        }
        const int R = LineHeight(m_, PrintFont::Text) + 4;
        const int bottom = page_.height - page_.bottom;
        if (!page_starts_ && y_ + RowHeight(lines) > bottom) {
            NextPage();
            page_starts_ = true;
        }
        for (std::size_t from = 0; from < lines;) {
            if (page_starts_) {
                HeaderLines();
                ColumnHeader();
                page_starts_ = false;
            }
            // The lines this page has room for; at least one, so a page too
            // small for any still moves the row on.
            const std::size_t room = static_cast<std::size_t>(std::max((bottom - y_ - RowHeight(0)) / R, 1));
            const std::size_t count = std::min(lines - from, room);
            const int top = y_;
            int x = page_.left;
            if (from == 0 && table_.images) Picture(index, x);
            for (std::size_t c = 0; c < columns; ++c) {
                const int indent = CellIndent(table_, c, m_);
                for (std::size_t k = from; k < std::min(from + count, cells[c].size()); ++k)
                    Text(PrintFont::Text, x + 2 + indent, y_ + 2 + static_cast<int>(k - from) * R,
                         std::move(cells[c][k]));
                x += out_.column_widths[c];
            }
            y_ += static_cast<int>(count) * R + 2;
            if (texts_.grid_lines) {
                Line(page_.left, y_, page_.width - page_.right, y_, 1);
                y_ += 2;
                VerticalLines(top, y_);
            }
            from += count;
            if (from < lines) {
                NextPage();
                page_starts_ = true;
            }
        }
    }

    void Summary() {
        if (texts_.summary.empty()) return;
        const int gap = 2 * LineHeight(m_, PrintFont::Bold);
        if (y_ + gap + m_.TextHeight(PrintFont::Bold, texts_.summary) > page_.height - page_.bottom) NextPage();
        y_ += gap;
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
    std::vector<int> cell_widths_;
    int y_ = 0;
    bool page_starts_ = true;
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

std::vector<int> PrintColumnWidths(const PrintTable& table, const PrintPage& page, const IPrintMetrics& metrics) {
    return PlanColumns(table, page, metrics, nullptr).widths;
}

namespace {

// The longest start of a word that is no wider than max_width, one letter
// at least, for a word that does not fit whole.  A start is the wider the
// longer it is, and widths of letters differ little, so each guess is put
// where the widths measured so far say the edge is, and its neighbour is
// measured too: a long address costs two or three measurements a line
// where halving took ten.  A guess that narrows the range less than
// halving would is followed by a halving, so no word costs more than
// twice what halving does.
// `over` is a start known not to fit, `over_width` its width.  Gives the
// length found and, in `first_over`, the shortest start that does not fit.
std::size_t LongestFittingPrefix(std::string_view word, std::size_t over, int over_width, int max_width,
                                 const Measure& width, std::size_t& first_over) {
    // lo fits (the empty start, at first), hi does not.
    std::size_t lo = 0, hi = over;
    long long lo_width = 0, hi_width = over_width;
    bool halve = false;
    const auto measure = [&](std::size_t k) {
        const int w = width(word.substr(0, k));
        if (w <= max_width) lo = k, lo_width = w;
        else hi = k, hi_width = w;
        return w <= max_width;
    };
    while (hi - lo > 1) {
        const std::size_t before = hi - lo;
        std::size_t k = lo + before / 2;
        if (!halve && hi_width > lo_width) {
            const long long room = std::max<long long>(max_width - lo_width, 0);
            const long long guess = static_cast<long long>(lo) +
                                    room * static_cast<long long>(before) / (hi_width - lo_width);
            k = static_cast<std::size_t>(
                std::clamp<long long>(guess, static_cast<long long>(lo) + 1, static_cast<long long>(hi) - 1));
        }
        if (measure(k)) {
            if (k + 1 < hi) measure(k + 1);
        } else if (k - 1 > lo) {
            measure(k - 1);
        }
        halve = !halve && (hi - lo) * 2 > before;
    }
    first_over = hi;
    return std::max<std::size_t>(lo, 1);
}

}  // namespace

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
            // What is left of a long word after a cut is as long as the
            // address it came from, and each piece of it would be shaped
            // whole just to learn it does not fit.  Its start as long as
            // what did not fit on the line before tells that as well in
            // most cases, and bounds the search for the next cut.
            std::size_t probe = 0;
            while (!word.empty()) {
                std::size_t over = 0;
                int over_width = 0;
                if (probe > 0 && probe < word.size()) {
                    const int w = width(word.substr(0, probe));
                    if (w > max_width) over = probe, over_width = w;
                }
                if (over == 0) {
                    over_width = width(word);
                    if (over_width <= max_width) break;
                    over = word.size();
                }
                if (!line.empty()) {
                    lines.push_back(std::move(line));
                    line.clear();
                }
                std::size_t n = LongestFittingPrefix(word, over, over_width, max_width, width, probe);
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
                            const IPrintMetrics& metrics, PrintProgress* progress) {
    return Layouter(table, page, texts, metrics).Run(progress);
}

}  // namespace kv
