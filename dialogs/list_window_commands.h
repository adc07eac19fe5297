#pragma once
// What the secondary windows that list records share: a list that looks like
// the main window's contact list (font, colour, grid lines), items that
// carry their record's hint as tool tip, and the print and send-to-Excel
// commands with their texts.  The windows talk to the main window through
// IListWindowHost.
#include <QColor>
#include <QFont>
#include <QString>
#include <QTreeWidget>
#include <functional>
#include <string>

class QPrinter;

namespace kv {

class IShellOpen;

class TReminderRecord;
class ITaskEffects;

// The main window's private messages these windows post (same numbers).
enum class ListWindowMsg : int {
    SyncTrayState = 0x909,  // on destruction
    StopIconFlash = 0x90E,  // on close
};

class IListWindowHost {
public:
    virtual ~IListWindowHost() = default;
    // Queued delivery to the main window.
    virtual void Post(ListWindowMsg message) = 0;
    // Shows the contact with this record key in the contacts root and
    // selects it.
    virtual void GoToContact(const std::string& key) = 0;
    // The task with this record key, nullptr when it no longer exists.
    virtual TReminderRecord* FindTask(const std::string& key) = 0;
    virtual void DefaultBeep() = 0;
    // What a task run from the window does.
    virtual ITaskEffects& TaskEffects() = 0;
    // Shows the print dialog for `printer`; true when the user chose to
    // print.  By default Qt's print dialog.
    virtual bool ChoosePrinter(QPrinter& printer, QWidget* owner);
    // What opens the workbook a list is sent to.
    virtual IShellOpen& Desktop() = 0;
};

// The look of the main window's contact list.
struct ListLook {
    QFont font;
    QColor color;  // background; invalid keeps the style's own
    bool gridLines = false;
};

// A report list with optional grid lines between the cells.  Items sort by
// the comparison the window installs.
class TRecordsListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TRecordsListView(QWidget* parent = nullptr);

    void ApplyLook(const ListLook& look);
    void SetGridLines(bool on);
    bool GridLines() const { return gridLines_; }

    // Negative when a comes before b; unset sorts by the display texts.
    using Compare = std::function<int(const QTreeWidgetItem& a, const QTreeWidgetItem& b, int column)>;
    void SetCompare(Compare compare) { compare_ = std::move(compare); }
    const Compare& Comparison() const { return compare_; }

    // A new row whose every cell shows the record's hint text as tool tip.
    QTreeWidgetItem* AddRow(const QStringList& cells, const std::string& hint);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool gridLines_ = false;
    Compare compare_;
};

// The print command: the host's print dialog, then the list's model in the
// list's font under the title, with the date of printing, the summary and
// the page numbers.  Errors end in the error box.  False when cancelled or
// failed.
bool PrintListWindow(IListWindowHost& host, QWidget* owner, const QAbstractItemView& list, bool gridLines,
                     const std::string& title, const std::string& summary);
inline bool PrintListWindow(IListWindowHost& host, QWidget* owner, const TRecordsListView& list,
                            const std::string& title, const std::string& summary) {
    return PrintListWindow(host, owner, list, list.GridLines(), title, summary);
}
// "Всего записей: N".
std::string RecordCountSummary(int count);

// The send-to-Excel command: the whole list as a new workbook named after
// the window's caption; a failure is reported in the error box.
bool SendListWindowToExcel(IShellOpen& desktop, QWidget* owner, const QAbstractItemView& list,
                           const QString& caption);

}  // namespace kv
