#pragma once
// Any list with its column captions sent to the desktop's spreadsheet
// program as a new workbook.
#include <QString>

class QAbstractItemModel;
class QItemSelectionModel;

namespace kv {

// The rows of the model (only the selected ones when selectedOnly and a
// selection is given) under its horizontal header.  False when the workbook
// could not be written or the program did not open it; nothing is opened
// after a failed write.
bool ExportListViewToExcel(const QAbstractItemModel& model, const QString& sheetTitle, bool selectedOnly,
                           const QItemSelectionModel* selection = nullptr);

}  // namespace kv
