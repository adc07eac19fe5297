#pragma once
// A list printed as a table: the title on the first page, header lines and
// the column header on every page, one row per item with its cells wrapped
// inside their columns, optional grid lines, a bold summary after the last
// row and the page number in the footer.  The layout is worked out here as
// a list of drawing commands over text measurements that the caller
// supplies, so it is the same on any device; a painter then carries them
// out.  All sizes are in the device's units.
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
// captions are shortened first, then every column gives way in proportion,
// a long value wrapping at its blanks.  A short value (no wider than the
// width the page could give every column alike) stays on one line; a word
// wider than that (a long e-mail or web address) breaks after its
// punctuation ("@", "/", "-", ".", ...).  Where the words still do not fit
// side by side, the widest give way that way first, so names and phones are
// broken between letters only where nothing else can give way.
std::vector<int> PrintColumnWidths(const PrintTable& table, const PrintPage& page, const IPrintMetrics& metrics);
// The text cut at blanks into lines no wider than max_width as `width`
// measures them; a word wider than a line is broken after its punctuation
// where it can be, else between letters.
std::vector<std::string> WrapCellText(std::string_view text, int max_width,
                                      const std::function<int(std::string_view)>& width);
// The text, or as much of it as fits with "..." (the one character) after it.
std::string ElideToWidth(std::string_view text, int max_width, const std::function<int(std::string_view)>& width);
PrintLayout LayOutListPrint(const PrintTable& table, const PrintPage& page, const PrintTexts& texts,
                            const IPrintMetrics& metrics);

}  // namespace kv
