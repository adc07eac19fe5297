/*
 * Turns any item model into a spreadsheet: the horizontal header and each row's display texts
 * become strings, which are built into a sheet, written to a time-stamped file in the cache folder
 * and handed to the desktop. The two message functions turn the written path, empty when nothing
 * was written, into the text and kind of message the user sees.
 */
#include "dialogs/excel_list_export.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>

#include "core/format.h"
#include "exchange/excel_sheet.h"
#include "kv_strings.h"
#include "platform/shell_open.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

bool ExportListViewToExcel(IShellOpen& desktop, const QAbstractItemModel& model, const QString& sheetTitle,
                           bool selectedOnly, const QItemSelectionModel* selection, std::filesystem::path* written) {
    StringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header.push_back(FromQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
    std::vector<StringList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        // With selectedOnly set but no selection model, every row is exported.
        if (selectedOnly && selection && !selection->isRowSelected(r, QModelIndex())) continue;
        StringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row.push_back(FromQ(model.data(model.index(r, c), Qt::DisplayRole).toString()));
        rows.push_back(std::move(row));
    }
    const std::string title = FromQ(sheetTitle);
    // Any exception while building or writing returns false before `written` is set, so an empty
    // path tells the caller that nothing was written.
    try {
        const TExcelSheet sheet = BuildListSheet(title, header, rows);
        const std::filesystem::path file = ExcelCacheFileName(ExcelCacheFolder(), ExcelSheetName(title), Now());
        WriteXlsxFile(sheet, file);
        if (written) *written = file;
        return desktop.OpenFile(QString::fromStdString(file.string()),
                                [file] { ReportExcelHandOff(QApplication::activeWindow(), file, {}); });
    } catch (const std::exception&) {
        return false;
    }
}

std::string ExcelListFailureText(const std::filesystem::path& written, const std::string& notWritten) {
    // An empty path means the write failed, so the caller's own text is used.
    if (written.empty()) return notWritten;
    return Format(LoadStr(Str::ExcelNotOpened), {FromQ(QString::fromStdString(written.string()))});
}

void ReportExcelHandOff(QWidget* owner, const std::filesystem::path& written, const std::string& notWritten) {
    const std::string text = ExcelListFailureText(written, notWritten);
    if (written.empty()) ShowError(owner, text);
    else ShowInfo(owner, text);
}

}  // namespace kv
