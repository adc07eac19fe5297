#pragma once
// Any list with its column captions sent to the desktop's spreadsheet
// program as a new workbook.
#include <QString>
#include <filesystem>
#include <string>

class QAbstractItemModel;
class QItemSelectionModel;
class QWidget;

namespace kv {

class IShellOpen;

// The rows of the model (only the selected ones when selectedOnly and a
// selection is given) under its horizontal header, opened through `desktop`.
// False when the workbook could not be written or no program opened it;
// nothing is opened after a failed write.  `written` gets the workbook's path once it is written, so
// the caller can say where it is when no program took it.
bool ExportListViewToExcel(IShellOpen& desktop, const QAbstractItemModel& model, const QString& sheetTitle,
                           bool selectedOnly, const QItemSelectionModel* selection = nullptr,
                           std::filesystem::path* written = nullptr);
// What the user is told after ExportListViewToExcel failed: where the
// workbook is when it was written and no program took it, else `notWritten`.
std::string ExcelListFailureText(const std::filesystem::path& written, const std::string& notWritten);
// Tells the user the same over `owner`: a workbook no program took is still
// there, so that is a notice of where it is; a workbook not written is an
// error.
void ReportExcelHandOff(QWidget* owner, const std::filesystem::path& written, const std::string& notWritten);

}  // namespace kv
