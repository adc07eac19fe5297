#include "core/list_print_layout.h"

#include <algorithm>
#include <cmath>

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
            Row(table_.rows[i]);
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
        for (std::size_t c = 0; c < table_.captions.size(); ++c) {
            Text(PrintFont::Bold, x + 2 + W, y_ + 2, table_.captions[c]);
            x += out_.column_widths[c];
        }
        y_ += LineHeight(m_, PrintFont::Bold) + 4 + 4;
        Line(page_.left, y_, right, y_, 5);
        if (texts_.grid_lines) VerticalLines(top, y_);
    }

    // The cell's lines, or none when it fits on one line as it is.
    std::vector<std::string> CellLines(const std::string& text, int width, bool& wrapped) const {
        const int W = CharWidth(m_, PrintFont::Text);
        wrapped = W + m_.TextWidth(PrintFont::Text, text + "WW") >= width;
        if (!wrapped) return {text};
        return WrapCellText(text, width / (W + 1));
    }

    int RowLineCount(const std::vector<std::string>& row) const {
        std::size_t lines = 1;
        for (std::size_t c = 0; c < out_.column_widths.size(); ++c) {
            const std::string& text = Cell(row, c);
            if (text.empty()) continue;
            bool wrapped = false;
            lines = std::max(lines, CellLines(text, out_.column_widths[c], wrapped).size());
        }
        return static_cast<int>(lines);
    }

    int RowHeight(const std::vector<std::string>& row) const {
        const int R = LineHeight(m_, PrintFont::Text) + 4;
        return RowLineCount(row) * R + 2 + (texts_.grid_lines ? 2 : 0);
    }

    void Row(const std::vector<std::string>& row) {
        const int R = LineHeight(m_, PrintFont::Text) + 4;
        const int W = CharWidth(m_, PrintFont::Text);
        const int top = y_;
        int x = page_.left;
        for (std::size_t c = 0; c < out_.column_widths.size(); ++c) {
            const std::string& text = Cell(row, c);
            if (!text.empty()) {
                bool wrapped = false;
                const std::vector<std::string> lines = CellLines(text, out_.column_widths[c], wrapped);
                for (std::size_t k = 0; k < lines.size(); ++k)
                    Text(PrintFont::Text, x + 2 + W, y_ + 2 + static_cast<int>(k) * R, lines[k]);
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

std::vector<int> PrintColumnWidths(const PrintTable& table, const PrintPage& page, const IPrintMetrics& metrics) {
    const int W = CharWidth(metrics, PrintFont::Text);
    std::vector<double> natural;
    double total = 0;
    for (std::size_t c = 0; c < table.captions.size(); ++c) {
        int width = metrics.TextWidth(PrintFont::Text, table.captions[c] + "WW");
        for (const auto& row : table.rows) {
            if (c == 0)
                width = std::max(width, W + metrics.TextWidth(PrintFont::Text, Cell(row, 0)));
            else if (c < row.size())
                width = std::max(width, metrics.TextWidth(PrintFont::Text, row[c] + "W"));
        }
        natural.push_back(width + 2.0 * W);
        total += natural.back();
    }
    const double printable = page.width - page.left - page.right;
    std::vector<int> widths;
    for (double w : natural) widths.push_back(static_cast<int>(std::lround(w * printable / total)));
    return widths;
}

std::vector<std::string> WrapCellText(std::string_view text, int max_chars) {
    // A column narrower than one character still shows one a line.
    const std::size_t limit = static_cast<std::size_t>(std::max(1, max_chars));
    std::vector<std::string> lines;
    for (const std::string& paragraph : SplitLines(text)) {
        std::string line;
        std::size_t i = 0;
        while (i <= paragraph.size()) {
            const std::size_t end = std::min(paragraph.find(' ', i), paragraph.size());
            std::string_view word(paragraph.data() + i, end - i);
            if (!line.empty() && line.size() + 1 + word.size() > limit) {
                lines.push_back(std::move(line));
                line.clear();
            }
            while (word.size() > limit) {
                if (!line.empty()) {
                    lines.push_back(std::move(line));
                    line.clear();
                }
                lines.emplace_back(word.substr(0, limit));
                word.remove_prefix(limit);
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

PrintLayout LayOutListPrint(const PrintTable& table, const PrintPage& page, const PrintTexts& texts,
                            const IPrintMetrics& metrics) {
    return Layouter(table, page, texts, metrics).Run();
}

}  // namespace kv
