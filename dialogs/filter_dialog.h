#pragma once
// The search window: a query, searched after a short pause, lists the
// matching records of one kind or of all three; the user picks one and the
// caller goes to it.  The result list is a model over the main window's
// records (never copies), so a search over 100,000 contacts stays quick.
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <functional>
#include <vector>

#include "core/strlist.h"
#include "dialogs/filter_dialog_logic.h"
#include "ui/zt_form.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QTimer;
class QTreeView;

namespace kv {

class IShellOpen;

class TImageList;

// The rows of a search, with the cells, pictures, colours and hints of the
// record lists.
class FilterResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FilterResultModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetMode(int mode);
    int Mode() const { return mode_; }
    // The contact, memo and task pictures (not owned; null: none).
    void SetImages(const TImageList* contacts, const TImageList* memos, const TImageList* tasks);
    void SetRows(std::vector<FoundRecord> rows);
    const std::vector<FoundRecord>& Rows() const { return rows_; }
    TAbstractRecord* Record(int row) const;
    void SetBaseFont(const QFont& font) { font_ = font; }
    // Sorts the rows by the state; the rows keep their order when it sorts nothing.
    void Sort(const FilterSortState& state);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QIcon Picture(const FoundRecord& row) const;

    int mode_ = fmContacts;
    std::vector<FoundRecord> rows_;
    const TImageList* images_[3] = {};
    QFont font_;
};

// What the window borrows from its caller.
struct FilterDialogContext {
    FilterLists lists;
    bool searchInAllFields = true;
    bool regExpSearch = false;         // "MainWindow"/"UseRegExpSearch": the terms are expressions
    bool useMapi = false;              // "MailSettings"/"UseMAPI": several rows selectable in mode 0
    bool showNickNameInMailTo = false;
    StringList* history = nullptr;     // the search history, updated when the window goes
    const TImageList* contactImages = nullptr;
    const TImageList* memoImages = nullptr;
    const TImageList* taskImages = nullptr;
    // The look of the main window's contact list.
    QFont listFont;
    QColor listColor = Qt::white;
    bool gridLines = true;
    // The last column sort of any search window, kept by the caller for the
    // whole run; null: this window's own.
    FilterSortState* sortState = nullptr;
    // Asks for the printer; false when cancelled.  Unset: the print dialog.
    std::function<bool(QPrinter& printer, QWidget* owner)> choosePrinter;
    // Opens the workbook the results are sent to; without one sending fails.
    IShellOpen* desktop = nullptr;
};

class TFilterDialog : public TZTDialog {
    Q_OBJECT
public:
    // Shows one record without changing it.
    using BrowseFunc = std::function<void(TFilterDialog& dialog, TAbstractRecord& record)>;
    // Sends a message to the recipients; false on failure.  Unset: no mail.
    using MailFunc = std::function<bool(const StringList& recipients)>;

    explicit TFilterDialog(FilterDialogContext context, QWidget* parent = nullptr);
    ~TFilterDialog() override;
    void ApplyLanguage() override;

    // 0 contacts, 1 memos, 2 tasks, 3 all data; set before showing.
    int Mode = fmContacts;
    BrowseFunc OnBrowseRecFunc;
    MailFunc SendMailToList;

    // The count text, the go-to button and the menu's state.
    void UpdateControls();
    // Runs the search of the current mode for the query now.
    void Search();
    // The record of the selected row when exactly one is selected.
    TAbstractRecord* SelectedRecord() const;
    std::vector<const TAbstractRecord*> SelectedRecords() const;
    // The recipients of the selected contacts; with more than one the user
    // chooses among them.  False when there is none or none was chosen.
    bool CollectMailRecipients(StringList& list);

    // The column sort in use (the caller's when it gave one).
    FilterSortState& SortState() { return context_.sortState ? *context_.sortState : ownSort_; }
    // Sorts by the column as a header click does.
    void ColumnClick(int column);

    QLabel* Label1;
    QComboBox* SearchText;
    QLabel* SearchLabel;
    QLabel* CountLabel;
    QTreeView* SearchResultListView;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QTimer* WaitSilentTimer;
    QMenu* PopupMenu;
    QAction* GotoSelectedItem;
    QAction* ViewSelectedItem;
    QAction* PrintSearchResultItem;
    QAction* SendSearchResultItem;
    QAction* MailListSeparatorItem;
    QAction* CreateMailListItem;
    FilterResultModel* Model() const { return model_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SearchTextChanged();
    void WaitSilentTimerTimer();
    void TryAccept();
    void ViewSelected();
    void PrintList();
    void SendToExcel();
    void CreateMailList();
    void LayOutColumns();
    void UpdateMenu();

    FilterSortState ownSort_;
    FilterDialogContext context_;
    FilterResultModel* model_;
};

}  // namespace kv
