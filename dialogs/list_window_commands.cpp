/*
 * Implements the shared list view for record windows and its print and Excel commands. ListRow is
 * the item type AddRow creates; its ordering defers to the comparison the window installed and
 * falls back to Qt's text order. The view paints grid lines itself in drawRow, after the normal
 * row painting. PrintListWindow asks the host for a printer and then feeds the view's model to
 * TListViewPrint; SendListWindowToExcel hands the model to the Excel exporter and reports any
 * failure.
 */
#include "dialogs/list_window_commands.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>

#include "core/format.h"
#include "dialogs/excel_list_export.h"
#include "kv_strings.h"
#include "ui/image_strips.h"
#include "ui/list_print.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

namespace {

class ListRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        const auto* view = qobject_cast<const TRecordsListView*>(treeWidget());
        // A detached item has no tree, so column 0 is used; view is then null too, and only the
        // fallback below runs.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // The installed comparison returns a signed result, and a negative one puts this item
        // first.
        if (view && view->Comparison()) return view->Comparison()(*this, other, column) < 0;
        return QTreeWidgetItem::operator<(other);
    }
};

}  // namespace

bool IListWindowHost::ChoosePrinter(QPrinter& printer, QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

TRecordsListView::TRecordsListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
}

void TRecordsListView::ApplyLook(const ListLook& look) {
    setFont(look.font);
    if (look.color.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, look.color);
        setPalette(palette);
    }
    SetGridLines(look.gridLines);
}

void TRecordsListView::SetGridLines(bool on) {
    // The view repaints only on a real change; drawRow reads the flag for every row.
    if (on == gridLines_) return;
    gridLines_ = on;
    viewport()->update();
}

QTreeWidgetItem* TRecordsListView::AddRow(const QStringList& cells, const std::string& hint) {
    auto* item = new ListRow(this, cells);
    const QString tip = PlainToolTip(ToQ(hint));
    // The same tip goes on every current column, so hovering anywhere on the row shows it; columns
    // added later get none.
    for (int c = 0; c < columnCount(); ++c) item->setToolTip(c, tip);
    return item;
}

void TRecordsListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QTreeWidget::drawRow(painter, option, index);
    if (!gridLines_) return;
    DrawRowGrid(*painter, option, *this);
}


std::string RecordCountSummary(int count) { return Format(LoadStr(Str::ListPrintSummary), {count}); }

bool PrintListWindow(IListWindowHost& host, QWidget* owner, const QAbstractItemView& list, bool gridLines,
                     const std::string& title,
                     const std::string& summary) {
    QPrinter printer;
    // Cancelling the printer choice returns false before any print object is built.
    if (!host.ChoosePrinter(printer, owner)) return false;
    try {
        TListViewPrint print(list.model(), list.font());
        print.GridLines = gridLines;
        PrepareStandardListPrint(print, title, list.model() ? list.model()->rowCount() : 0);
        print.SummaryText = summary;
        print.SetPrinter(&printer);
        print.Print();
        return true;
    } catch (const std::exception& e) {
        ShowError(owner, std::string(e.what()));
        return false;
    }
}

bool SendListWindowToExcel(IShellOpen& desktop, QWidget* owner, const QAbstractItemView& list,
                           const QString& caption) {
    std::filesystem::path written;
    // With no model the export is skipped and reported as a failure; written may then stay empty.
    if (list.model() && ExportListViewToExcel(desktop, *list.model(), caption, false, nullptr, &written)) return true;
    ReportExcelHandOff(owner, written, LoadStr(Str::ExcelListFailed));
    return false;
}

}  // namespace kv
