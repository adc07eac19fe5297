#include "ui/list_print.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QIcon>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>

#include "core/datetime.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/print_file.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Text measured as the device will draw it.
class DeviceMetrics : public IPrintMetrics {
public:
    DeviceMetrics(const QFont& text, const QFont& title, QPaintDevice* device)
        : text_(text, device), bold_(Bolder(text), device), title_(title, device) {}

    int TextWidth(PrintFont font, std::string_view text) const override {
        return Of(font).horizontalAdvance(ToQ(text));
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
    QFontMetrics text_, bold_, title_;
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

PrintLayout TListViewPrint::Layout() const {
    if (!printer_) return {};
    const DeviceMetrics metrics(textFont_, titleFont_, printer_);
    PrintTexts texts;
    texts.title = Title;
    texts.header = HeaderText;
    texts.summary = SummaryText;
    texts.footer = FooterText;
    texts.page_numbers = ShowPageNumbers;
    texts.grid_lines = GridLines;
    texts.column_headers = ShowColumnHeaders;
    return LayOutListPrint(Table(), PageWithMargins(printer_->width(), printer_->height(), metrics), texts,
                           metrics);
}

int TListViewPrint::Print() {
    if (!printer_) return 0;
    const PrintLayout layout = Layout();
    const DeviceMetrics metrics(textFont_, titleFont_, printer_);
    TPrintFile file(printer_);  // outlives the painter, which writes the file as it ends
    QPainter painter(printer_);
    if (!painter.isActive()) throw EListViewPrintError(LoadStr(Str::DetPrintError));
    const QFont fonts[] = {textFont_, DeviceMetrics::Bolder(textFont_), titleFont_};
    for (const PrintCommand& c : layout.commands) {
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
                const QPixmap picture = Picture(c.row);
                if (!picture.isNull()) painter.drawPixmap(QRect(QPoint(c.x, c.y), QPoint(c.x2, c.y2)), picture);
                break;
            }
            case PrintCommand::Op::NewPage:
                printer_->newPage();
                break;
        }
    }
    const auto* printer = dynamic_cast<const QPrinter*>(printer_);
    if (!painter.end() || (printer && printer->printerState() == QPrinter::Error))
        throw EListViewPrintError(LoadStr(Str::DetPrintError));
    file.Commit();
    return layout.pages;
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
