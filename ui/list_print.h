#pragma once
// Printing a list (a table model, as the list view shows it) on a printer or
// into a PDF: the layout comes from LayOutListPrint, this class measures
// text on the device and paints the result page by page.  Callers show the
// print dialog themselves and hand over the chosen printer.
#include <QFont>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/errors.h"
#include "core/list_print_layout.h"

class QAbstractItemModel;
class QPagedPaintDevice;
class QPixmap;

namespace kv {

class EListViewPrintError : public Exception {
public:
    using Exception::Exception;
};

class TListViewPrint {
public:
    // The model's columns and rows, in the list's font.  A null model raises
    // EListViewPrintError.
    TListViewPrint(const QAbstractItemModel* model, const QFont& listFont, bool gridLines = true,
                   bool showColumnHeaders = true);

    // Where to print (not owned); the margins follow from its text metrics.
    void SetPrinter(QPagedPaintDevice* printer);
    QFont& TitleFont() { return titleFont_; }

    // Windows-1251 texts, as everywhere in the program.
    std::string Title;
    std::string SummaryText;
    std::string HeaderText;
    std::string FooterText;
    bool ShowPageNumbers = true;
    // The items' pictures (column 0's decoration) before their texts; on
    // when the model gives any item one.
    bool ShowImages = false;
    bool GridLines = true;
    bool ShowColumnHeaders = true;

    // Runs `work`, which touches no window and no model, on another thread
    // while the caller's windows keep repainting; `where` tells how far it
    // has come (done, of how much).  It raises again what `work` throws.
    using Aside = std::function<void(const std::function<void()>& work,
                                     const std::function<std::pair<std::uint64_t, std::uint64_t>()>& where)>;
    // Prints every row; the number of pages printed.  The list is read
    // here; laying it out and painting it are done through `aside` when
    // given.  Raises EListViewPrintError when the device cannot be printed
    // on, and EFileError when the file printed into cannot be put in place.
    int Print(const Aside& aside = {});
    // The layout Print would paint, for the current printer.
    PrintLayout Layout() const;

private:
    PrintTable Table() const;
    PrintTexts Texts() const;
    QPixmap Picture(int row) const;

    const QAbstractItemModel* model_;
    QFont textFont_;
    QFont titleFont_;
    QPagedPaintDevice* printer_ = nullptr;
};

// The settings every list window prints with: the title font four points
// larger and bold, the window's caption as the title, "Всего записей: N",
// the date of printing and the page numbers.
void PrepareStandardListPrint(TListViewPrint& print, const std::string& title, int count);

}  // namespace kv
