#pragma once
// A list printed as a table: the title on the first page, header lines and
// the column header on every page, one row per item with its cells wrapped
// inside their columns, optional grid lines, a bold summary after the last
// row and the page number in the footer.  The layout is worked out here as
// a list of drawing commands over text measurements that the caller
// supplies, so it is the same on any device; a painter then carries them
// out.  All sizes are in the device's units.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class PrintFont { Text, Bold, Title };

class IPrintMetrics {
public:
    virtual ~IPrintMetrics() = default;
    // Size of one line of Windows-1251 text.
    virtual int TextWidth(PrintFont font, std::string_view text) const = 0;
    virtual int TextHeight(PrintFont font, std::string_view text) const = 0;
};

struct PrintTable {
    std::vector<std::string> captions;            // one per column
    std::vector<std::vector<std::string>> rows;   // cells, column 0 first; may be short
    // The list shows a small picture before each item: the first column
    // makes room for it and every row draws its row's picture.
    bool images = false;
};

struct PrintPage {
    int width = 0, height = 0;
    int top = 0, left = 0, right = 0, bottom = 0;  // margins
};

// Margins from the text font: twice a line's height above and below, four
// "W" on the left and one on the right.
PrintPage PageWithMargins(int width, int height, const IPrintMetrics& metrics);

struct PrintTexts {
    std::string title;    // lines; first page only
    std::string header;   // lines; top of every page
    std::string summary;  // one bold line after the last row
    std::string footer;   // bottom right of every page
    bool page_numbers = true;
    bool grid_lines = true;
    bool column_headers = true;
};

struct PrintCommand {
    enum class Op { Text, Line, Image, NewPage };
    Op op = Op::Text;
    PrintFont font = PrintFont::Text;
    int x = 0, y = 0;    // text: top left; line: start
    int x2 = 0, y2 = 0;  // line: end; image: bottom right
    int pen = 1;         // line width
    int row = -1;        // image: the row whose picture it is
    std::string text;
};

struct PrintLayout {
    std::vector<int> column_widths;
    std::vector<PrintCommand> commands;
    int pages = 1;
};

// The columns fill the printable width.  When every value and caption fits
// on one line, each column is widened in proportion.  When they do not, the
// columns share the width by what their cells need (ShareColumnRoom):
// captions are shortened first, then the values wrap at their blanks.  Each
// column asks to keep whole the widest word of its values; where those do
// not fit side by side, the column with the widest words that have
// punctuation in them (a long e-mail or web address) asks only for the
// pieces between it, then the next widest, and so on.  Beside those words,
// the short values (phones, dates) stay on one line, the narrowest first,
// as far as they fit.  What still does not fit is cut between letters, the
// widest first.  A column, an empty one too, keeps room for its caption's
// first letter.
std::vector<int> PrintColumnWidths(const PrintTable& table, const PrintPage& page, const IPrintMetrics& metrics);
// The text cut at blanks and line ends into lines no wider than max_width
// as `width` measures them; a word wider than a line is cut after the last
// of its punctuation ("@", "/", "-", ".", ...) that fits on the line, else
// after as many letters as fit, one at least.
std::vector<std::string> WrapCellText(std::string_view text, int max_width,
                                      const std::function<int(std::string_view)>& width);
// The text, or as much of it as fits with "..." (the one character) after it.
std::string ElideToWidth(std::string_view text, int max_width, const std::function<int(std::string_view)>& width);
// How far a layout has come, for a progress bar on another thread: it
// counts up to twice the rows, each once measured and once laid out.
using PrintProgress = std::atomic<std::size_t>;

// Every cell is wrapped once.  A row that would run into the footer goes to
// the next page; a row taller than a page goes on over the next pages under
// their headers, and nothing but the footer is drawn below the page's
// bottom margin.
PrintLayout LayOutListPrint(const PrintTable& table, const PrintPage& page, const PrintTexts& texts,
                            const IPrintMetrics& metrics, PrintProgress* progress = nullptr);

}  // namespace kv
