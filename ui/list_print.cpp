#include "ui/list_print.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "core/datetime.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/print_file.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Text measured as the device will draw it.  A list repeats most of what
// is measured (names, cities, the pieces of e-mail addresses, each column's
// margins), and shaping a text costs far more than looking it up, so each
// width is kept by its font and bytes.  The store is emptied when full, so
// a long list costs no more memory than a short one.  One object serves one
// thread.
class DeviceMetrics : public IPrintMetrics {
public:
    DeviceMetrics(const QFont& text, const QFont& title, QPaintDevice* device)
        : text_(text, device), bold_(Bolder(text), device), title_(title, device) {}

    int TextWidth(PrintFont font, std::string_view text) const override {
        Widths& widths = widths_[static_cast<std::size_t>(font)];
        if (const auto at = widths.find(text); at != widths.end()) return at->second;
        const int width = Of(font).horizontalAdvance(ToQ(text));
        if (widths.size() >= kKeptWidths) widths.clear();
        widths.emplace(text, width);
        return width;
    }
    int TextHeight(PrintFont font, std::string_view) const override { return Of(font).height(); }
    const QFontMetrics& Of(PrintFont font) const {
        return font == PrintFont::Bold ? bold_ : font == PrintFont::Title ? title_ : text_;
    }
    static QFont Bolder(QFont font) {
        font.setBold(true);
        return font;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Widths = std::unordered_map<std::string, int, Hash, std::equal_to<>>;
    // About 10 MB a font at most, whatever the list.
    static constexpr std::size_t kKeptWidths = 100000;

    QFontMetrics text_, bold_, title_;
    mutable std::array<Widths, 3> widths_;
};

}  // namespace

TListViewPrint::TListViewPrint(const QAbstractItemModel* model, const QFont& listFont, bool gridLines,
                               bool showColumnHeaders)
    : GridLines(gridLines), ShowColumnHeaders(showColumnHeaders), model_(model), textFont_(listFont),
      titleFont_(listFont) {
    if (!model) throw EListViewPrintError(LoadStr(Str::ListPrintNoList));
    textFont_.setBold(false);
    textFont_.setItalic(false);
    // A list with pictures shows one before its items: print them too.
    for (int r = 0, rows = model->rowCount(); r < rows && !ShowImages; ++r)
        ShowImages = !Picture(r).isNull();
}

QPixmap TListViewPrint::Picture(int row) const {
    const QVariant decoration = model_->data(model_->index(row, 0), Qt::DecorationRole);
    if (decoration.canConvert<QIcon>()) {
        const QIcon icon = decoration.value<QIcon>();
        if (!icon.isNull()) return icon.pixmap(icon.availableSizes().value(0, QSize(16, 16)));
    }
    return decoration.value<QPixmap>();
}

void TListViewPrint::SetPrinter(QPagedPaintDevice* printer) { printer_ = printer; }

PrintTable TListViewPrint::Table() const {
    PrintTable table;
    const int columns = model_->columnCount();
    for (int c = 0; c < columns; ++c)
        table.captions.push_back(FromQ(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
    const int rows = model_->rowCount();
    table.images = ShowImages;
    table.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c)
            cells.push_back(FromQ(model_->data(model_->index(r, c), Qt::DisplayRole).toString()));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

PrintTexts TListViewPrint::Texts() const {
    PrintTexts texts;
    texts.title = Title;
    texts.header = HeaderText;
    texts.summary = SummaryText;
    texts.footer = FooterText;
    texts.page_numbers = ShowPageNumbers;
    texts.grid_lines = GridLines;
    texts.column_headers = ShowColumnHeaders;
    return texts;
}

PrintLayout TListViewPrint::Layout() const {
    if (!printer_) return {};
    const DeviceMetrics metrics(textFont_, titleFont_, printer_);
    return LayOutListPrint(Table(), PageWithMargins(printer_->width(), printer_->height(), metrics), Texts(),
                           metrics);
}

int TListViewPrint::Print(const Aside& aside) {
    if (!printer_) return 0;
    // What the work needs of the list and its pictures is taken here, on
    // the list's thread.  Items share a few pictures: each is converted once.
    const PrintTable table = Table();
    std::vector<QImage> pictures;
    if (table.images) {
        std::map<qint64, QImage> converted;
        pictures.reserve(table.rows.size());
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const QPixmap picture = Picture(static_cast<int>(r));
            auto [at, added] = converted.try_emplace(picture.cacheKey());
            if (added) at->second = picture.toImage();
            pictures.push_back(at->second);
        }
    }
    const PrintTexts texts = Texts();
    // Each row is counted once measured, once laid out and once painted.
    const std::uint64_t rows = table.rows.size();
    PrintProgress laidOut{0};
    std::atomic<std::uint64_t> painted{0};
    const auto where = [&] { return std::pair(laidOut.load() + painted.load(), 3 * rows); };
    int pages = 0;
    TPrintFile file(printer_);
    const auto work = [&] {
        // Fonts of this thread's own: a copy of the list's would share
        // its cache with the windows painting meanwhile.
        const auto own = [](const QFont& font) {
            QFont copy;
            copy.fromString(font.toString());
            return copy;
        };
        const QFont text = own(textFont_), title = own(titleFont_);
        const DeviceMetrics metrics(text, title, printer_);
        const PrintLayout layout = LayOutListPrint(
            table, PageWithMargins(printer_->width(), printer_->height(), metrics), texts, metrics, &laidOut);
        QPainter painter(printer_);  // ends, writing the file, before the file's place is taken
        if (!painter.isActive()) throw EListViewPrintError(LoadStr(Str::DetPrintError));
        const QFont fonts[] = {text, DeviceMetrics::Bolder(text), title};
        const std::size_t count = layout.commands.size();
        for (std::size_t i = 0; i < count; ++i) {
            const PrintCommand& c = layout.commands[i];
            switch (c.op) {
                case PrintCommand::Op::Text:
                    painter.setFont(fonts[static_cast<int>(c.font)]);
                    painter.drawText(c.x, c.y + metrics.Of(c.font).ascent(), ToQ(c.text));
                    break;
                case PrintCommand::Op::Line:
                    painter.setPen(QPen(Qt::black, c.pen));
                    painter.drawLine(c.x, c.y, c.x2, c.y2);
                    break;
                case PrintCommand::Op::Image: {
                    const std::size_t row = static_cast<std::size_t>(c.row);
                    if (row < pictures.size() && !pictures[row].isNull())
                        painter.drawImage(QRect(QPoint(c.x, c.y), QPoint(c.x2, c.y2)), pictures[row]);
                    break;
                }
                case PrintCommand::Op::NewPage:
                    printer_->newPage();
                    break;
            }
            if (i % 256 == 0) painted = rows * i / count;
        }
        const auto* printer = dynamic_cast<const QPrinter*>(printer_);
        if (!painter.end() || (printer && printer->printerState() == QPrinter::Error))
            throw EListViewPrintError(LoadStr(Str::DetPrintError));
        painted = rows;
        pages = layout.pages;
    };
    if (aside) aside(work, where);
    else work();
    file.Commit();
    return pages;
}

void PrepareStandardListPrint(TListViewPrint& print, const std::string& title, int count) {
    QFont& titleFont = print.TitleFont();
    if (titleFont.pointSizeF() > 0) titleFont.setPointSizeF(titleFont.pointSizeF() + 4);
    else titleFont.setPixelSize(titleFont.pixelSize() + 4);
    titleFont.setBold(true);
    print.ShowPageNumbers = true;
    print.Title = title;
    print.SummaryText = Format(LoadStr(Str::ListPrintSummary), {count});
    print.HeaderText = StringReplaceAll(LoadStr(Str::ListPrintDateHeader) + DateTimeToStr(Now()), "\t", " ");
    print.FooterText = LoadStr(Str::ListPrintFooter);
}

}  // namespace kv
