#pragma once
// The history window: one action history (calls, mail, web links) or the
// clipboard history in a list from which an entry is used again, saved,
// printed or sent to a spreadsheet, or the whole history cleared.
#include <QColor>
#include <QIcon>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/action_history.h"
#include "ui/image_strips.h"
#include "ui/zt_form.h"

class QAction;
class QPrinter;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace kv {

class IShellOpen;

// The modal result that asks the caller to empty the history.
inline constexpr int kHistoryClearResult = 3;

// What the window takes over from the main window: the colours of its
// record lists and the pictures of its commands for the pop-up menu.
struct HistoryLook {
    // Invalid colours leave the style's own.
    QColor listColor;
    QColor listTextColor;
    // Null pictures leave their items without one.  The OK item shows the
    // picture of what it does in its mode: dial, mail, open a link, copy.
    QIcon okIcon;
    QIcon clearIcon;
    QIcon saveIcon;
    QIcon printIcon;
    QIcon excelIcon;
};

class THistoryForm : public TZTDialog {
    Q_OBJECT
public:
    // The send-to-Excel command opens its workbook through `desktop`.
    THistoryForm(IShellOpen& desktop, HistoryMode mode, QWidget* parent = nullptr);
    void ApplyLanguage() override;

    HistoryMode Mode() const { return mode_; }
    // Modes 0-2: the entries of a history, newest first.
    void FillHistory(const StringList& entries);
    // Mode 3: the caller's clipboard items, newest first.
    void FillClipboard(const std::vector<ClipboardEntry>& items);

    // The selected items' places in the filled list, in the list's order.
    std::vector<int> SelectedPositions() const;

    void ApplyLook(const HistoryLook& look);

    // Shows the print dialog for `printer`; true when the user chose to
    // print.  Unset: the print dialog.  Tests print into a PDF file.
    using ChoosePrinterAsk = std::function<bool(QPrinter& printer, QWidget* owner)>;
    ChoosePrinterAsk choosePrinter;

    // The column click: sorts by that column.
    void SortByColumn(int column);
    void UpdateCommands();

    QTreeWidget* HistoryListView;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QMenu* HistoryPopupMenu;
    QAction* OkItem;
    QAction* ClearHistoryItem;
    QAction* SaveToFileItem;
    QAction* PrintListItem;
    QAction* SendToExcelItem;
    TImageList HistoryImageList;

    void ClearHistoryItemClick();
    void SaveToFileItemClick();
    void PrintListItemClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FitColumns();
    void ShowPopup(const QPoint& at);

    IShellOpen& desktop_;
    HistoryMode mode_;
    std::vector<ClipboardEntry> clipboard_;
};

// Modes 0-2 over one of `histories`.  True on OK with the selected entry's
// value (and note); the clear answer empties that history.
bool ShowCallHistory(IShellOpen& desktop, QWidget* owner, const HistoryLook& look, ActionHistories& histories,
                     std::string& number, std::string& contactName);
bool ShowMailHistory(IShellOpen& desktop, QWidget* owner, const HistoryLook& look, ActionHistories& histories,
                     std::string& address, std::string& name);
bool ShowWebHistory(IShellOpen& desktop, QWidget* owner, const HistoryLook& look, ActionHistories& histories,
                    std::string& link);
// Mode 3 over the caller's list.  On OK the selected text goes to the
// clipboard.  Returns the modal result: QDialog::Accepted, Rejected, or
// kHistoryClearResult, on which the caller empties its list.
int ShowClipboardHistory(IShellOpen& desktop, QWidget* owner, const HistoryLook& look,
                         const std::vector<ClipboardEntry>& items);

}  // namespace kv
