#pragma once
// The quick filter: a text bar above (or below) the record lists.  While it
// is shown and holds text, the list of the selected group shows only the
// records that match it, refilled 500 ms after the last keystroke.
#include <QObject>
#include <string>

class QComboBox;
class QLabel;
class QTimer;
class QWidget;

namespace kv {

class GroupTree;
class RecordLists;

// The setting MainWindow/UseRegExpSearch: search terms are expressions,
// else plain text.
bool LoadUseRegExpSearch();
void SaveUseRegExpSearch(bool on);

// Whether a change of the tree's selection to a node of this kind hides the
// bar first: always with autohide, and always for the alphabet, whose
// letters are never filtered.
bool QuickFilterHidesOnTreeChange(bool autohide, int targetImage);

class QuickFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefillDelay = 500;

    // The bar is the panel the main window made (with its label); the edit
    // box goes into it.  The lists ask the filter's text from now on.
    QuickFilter(QWidget& panel, GroupTree& tree, RecordLists& lists);

    bool AutohideQuickFilter = true;

    bool IsQuickFilterOn() const;
    void SetQuickFilterVisible(bool on);
    // Before a record command: the list of the group unfiltered, the
    // selected record kept.
    void DropQuickFilter();
    // The filter in force: the trimmed text while the bar is shown.
    std::string FilterText() const;
    // Moves the bar between the top and the bottom of the list panel.
    void QFilterLabelDblClick();
    bool AtTop() const;
    void SetAtTop(bool top);
    // The pause is over: the list is refilled with the text as it is now.
    void QFilterTimerTimer();
    // The settings just restored the bar: the start-up folder the window
    // selects next is no change of the user's, so the bar stays until the
    // window's events run.
    void KeepThroughStartUp();

    QComboBox* QFilterComboBox;
    QTimer* QFilterTimer;
    QLabel* QFilterLabel;

signals:
    // After every refill the filter made.
    void refilled();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void QFilterComboBoxChange();
    // GroupTreeChanging: runs before the list of a new node is filled.
    void GroupTreeChanging(int image);
    // GroupTreeChange for the selected node; a bad expression is reported.
    void Refill();
    // Refills with the selected record (if any) selected again afterwards.
    void RefillKeepingSelection();

    QWidget& panel_;
    bool keepThroughStartUp_ = false;
    GroupTree& tree_;
    RecordLists& lists_;
};

}  // namespace kv
