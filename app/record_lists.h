#pragma once
// The three record lists of the main window (contacts, memos, tasks): which
// records each shows for the selected tree node, their sorting, styles,
// counts and hints.  The main window puts the three views on the pages of its
// note book, connects the signals and hands in the state it owns.
#include <QObject>
#include <QTreeView>
#include <functional>
#include <string>

#include "app/group_tree.h"
#include "app/record_list_model.h"
#include "ui/column_fit.h"

namespace kv {

class TAbstractRecord;

// A report-style list: whole rows, several selected, no tree decoration.
// Ctrl or Alt on a header click hands every column back to the fit (the
// widths set by hand are forgotten) instead of sorting.
class RecordListView : public QTreeView {
    Q_OBJECT

public:
    explicit RecordListView(RecordListModel* model, QWidget* parent = nullptr);
    RecordListModel* ListModel() const { return model_; }
    // SetColumnWidthLimits: at least 30 pixels, at most the screen's width
    // less two scroll bars.  Every list has them from its creation.
    void SetColumnWidthLimits();

    // Grid lines between the cells, drawn over the rows' own painting so a
    // selected row keeps its text and colours.
    void SetGridLines(bool on);
    bool GridLines() const { return gridLines_; }

    // The columns fit their captions and cells whenever the font, the
    // list's width or its rows change, but for those the user sized by hand.
    // The stored form (ColumnFitter::WidthsText) keeps only those widths.
    std::string ColumnWidthsText() const { return fitter_->WidthsText(); }
    void SetColumnWidthsText(const std::string& text) { fitter_->SetWidthsText(text); }
    ColumnFitter& Fitter() const { return *fitter_; }

signals:
    void columnsFitted();

protected:
    // A drag carries no records, only where it came from: the tree asks the
    // list for its selection when it takes the drop.
    void startDrag(Qt::DropActions supportedActions) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordListModel* model_;
    ColumnFitter* fitter_;
    bool gridLines_ = false;
    Qt::KeyboardModifiers clickModifiers_;
};

// Which page of the note book shows a list.
enum TListPage : int { lpContacts = 0, lpMemos = 1, lpTasks = 2 };

class RecordLists : public QObject {
    Q_OBJECT

public:
    explicit RecordLists(QWidget* parentWidget);

    void SetLists(const TGroupTreeLists& lists) { lists_ = lists; }
    // The contact columns (BuildContactColumns when it changes).
    void SetFieldSet(const TContactFieldsSet* fields) { contactModel_->SetFieldSet(fields); }

    // Options (section MainWindow).
    bool ShowSubgroups = false;
    bool SearchInAllFields = true;
    // A letter of the alphabet branch holds the contacts GetAlphabetLetter
    // files under it with this (the tree is built with the same value).
    bool AllLettersInAlphabet = false;
    // The quick filter's terms are expressions (MainWindow/UseRegExpSearch).
    bool UseRegExpSearch = false;
    int MCtrlDblAction = 0;
    void SetTwoColorMode(bool on, const QColor& color1);
    // Grid lines in all three lists.
    void SetGridLines(bool on);
    bool GridLines() const { return views_[lpContacts]->GridLines(); }

    // The quick filter: its trimmed text while its bar is shown, else empty.
    std::function<std::string()> QuickFilterText;
    // Told before ShowNode fills the list of another node than the one shown
    // last (the tree's selection changed), with the new node's image.
    std::function<void(int image)> NodeChanging;

    RecordListView* ContactsView() const { return views_[lpContacts]; }
    RecordListView* MemosView() const { return views_[lpMemos]; }
    RecordListView* TasksView() const { return views_[lpTasks]; }
    RecordListView* View(int page) const { return page >= 0 && page < 3 ? views_[page] : nullptr; }
    ContactListModel* ContactModel() const { return contactModel_; }
    MemoListModel* MemoModel() const { return memoModel_; }
    TaskListModel* TaskModel() const { return taskModel_; }

    // GroupTreeChange: fills the list of the node's kind and makes its page
    // current.  Connect GroupTree::nodeSelected here.
    void ShowNode(int image, const std::string& path);

    // The fills that apply the quick filter raise ERegExpr for a filter that
    // is not a valid expression (in the expression search), before any
    // record is tried; the list then keeps what it showed.
    void FillContactsAll();
    void FillContactsByGroup(const std::string& path);
    void FillContactsByLetter(const std::string& letter);
    void FillMemosAll();
    void FillMemosByGroup(const std::string& path);
    void FillTasksAll();
    void FillTasksByGroup(const std::string& path);

    // A record to select after the next fill of a group's list; every fill
    // clears it.
    const TAbstractRecord* SelectAfterFill = nullptr;
    // True while a list is refilled: selection changes then tell nobody.
    bool TreeChangeInProgress() const { return treeChangeDepth_ > 0; }

    int CurrentPage() const { return page_; }
    void SetCurrentPage(int page);

    // The records selected in a page's list, in list order.  Read from the
    // selection once after each change of it or of the list, however many
    // features ask; the reference holds until the next change, so a command
    // that changes the list or the selection copies it first.
    const std::vector<TAbstractRecord*>& SelectedRecords(int page) const;
    TAbstractRecord* FocusedRecord(int page) const;
    // Takes the listed records of `gone` out of a page's list at once.  The
    // current row ends where removing them one by one from the last up
    // leaves it (on the nearest kept row above, else below), the kept
    // selected rows stay selected, and the selection's change is told once.
    void RemoveRecords(int page, const RecordSet& gone);
    // After a refill that dropped some of the rows `before` it (the current
    // row then being `current`): the current row goes where RemoveRecords
    // would have left it, unselected, and comes into sight.
    void KeepPlace(int page, const std::vector<TAbstractRecord*>& before, int current);
    void SelectRecord(int page, const TAbstractRecord* record);
    void ClearListSelection(int page);
    // ListViewEnter: selects and focuses the current row when none is
    // selected, the first row when there is no current one.
    void SelectFirstItemIfNone(int page);

    // ChangeDrawStyleClick: on the current page's selection; false (and a
    // beep) when nothing is selected.
    bool ChangeDrawStyle(int tag);
    // Status bar: panel 1 "(фильтр)" or empty, panel 2 the counts.
    QString FilterStatusText() const;
    QString CountStatusText() const;
    void UpdateStatusCounts();
    // The hint tool tips, on while the detail pane is hidden.
    void SetHintsEnabled(bool on);

    // Memo double click: Alt runs MCtrlDblAction, else editing is asked for.
    void MemoDoubleClicked(bool altDown);

signals:
    void pageChanged(int page);
    void statusChanged(const QString& filterPanel, const QString& countPanel);
    // A selection changed in a list (not while a fill runs): restart the
    // detail timer.
    void listSelectionChanged(int page);
    // A double click without Alt on a contact or memo.
    void editRequested(int page);
    // ShowNode has filled a list and shown its page: the detail pane shows
    // that list's selection now.
    void nodeShown(int page);
    void dataModified();
    // Ctrl/Alt on a header fitted the columns: store their widths
    // (View(page)->ColumnWidthsText(), none set by hand now) at once.
    void columnWidthsChanged(int page);

private:
    struct FillGuard;
    template <class List, class Pred>
    std::vector<TAbstractRecord*> Collect(const List* list, bool quickFilter, Pred&& pred) const;
    void FinishFill(int page, bool useSelectAfterFill);
    std::string FilterText() const;
    std::vector<TAbstractRecord*> ReadSelection(int page) const;
    void SelectRows(int page, const std::vector<int>& rows);

    // What SelectedRecords read last, per page; forgotten by every change
    // of the selection or of the rows.
    struct SelectionCache {
        bool known = false;
        std::vector<TAbstractRecord*> records;
    };
    mutable SelectionCache selection_[3];
    const std::vector<TAbstractRecord*> noRecords_;

    TGroupTreeLists lists_;
    ContactListModel* contactModel_;
    MemoListModel* memoModel_;
    TaskListModel* taskModel_;
    RecordListView* views_[3];
    int page_ = lpContacts;
    int treeChangeDepth_ = 0;
    // The node ShowNode filled last (image -1: none yet).
    int shownImage_ = -1;
    std::string shownPath_;
};

}  // namespace kv
