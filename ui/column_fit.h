#pragma once
// Column widths of a report list that follow what the list shows.  A column
// the user has not sized by hand fits its caption and its cells again when
// the list's font, width or contents change; a column the user dragged keeps
// the width given to it.  The columns that fit themselves share the room the
// others leave as ShareColumnRoom (core/column_room.h) shares it, the last
// one taking what is left over.  None is narrower than the header's minimum
// section size: where the minimums do not fit, or a column sized by hand
// leaves the others less, the columns stay wider than the list and it
// scrolls sideways; the width the user gave is kept as given.
#include <QObject>
#include <QTimer>
#include <string>
#include <vector>

#include "core/column_room.h"

class QTreeView;

namespace kv {

class ColumnFitter : public QObject {
    Q_OBJECT

public:
    // Follows the view's model, font, width and header from now on.
    explicit ColumnFitter(QTreeView* view);

    // The stored form: each column followed by "|", the width for a column
    // sized by hand and nothing for one that fits itself; empty when no
    // column is sized by hand.  Reading it, any width is the user's (older
    // files hold widths only) and an empty or bad entry fits itself.
    std::string WidthsText() const;
    void SetWidthsText(const std::string& text);
    bool SizedByHand(int column) const;

    // Forgets every width set by hand and fits all columns at once.
    void FitAll();
    // Fits now instead of at the end of the current burst of events (a
    // hidden list waits until it is shown).
    void FitNow();
    // The width all shown columns want: what the others need beside the
    // widths set by hand.
    int ContentsWidth();
    bool FitPending() const { return timer_.isActive() || waitingForShow_; }

signals:
    // A column was sized by hand (the drag has ended).
    void sizedByHand();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Schedule(bool contentsChanged);
    void Fit();
    void NoteRows(int first, int last);
    std::vector<ColumnNeed> Measure();
    void MeasureIfNeeded();
    void SyncColumnCount();

    QTreeView* view_;
    // Kept to tell the watched widgets apart without asking the view, which
    // may be half destroyed when the last of their events arrive.
    QWidget* viewport_;
    QWidget* headerViewport_;
    // Every change of a burst asks; the timer fits once after it.
    QTimer timer_;
    // Per column: the width set by hand, 0 for a column that fits itself.
    std::vector<int> hand_;
    // What each column needed when last measured.
    std::vector<ColumnNeed> needs_;
    bool measure_ = true;
    bool waitingForShow_ = false;
    bool applying_ = false;
    bool dragging_ = false;
    bool draggedByHand_ = false;
    bool fitAfterDrag_ = false;
    // Rows changed since the last measure (besides the spread sample and the
    // rows in sight); a few hundred at most.
    std::vector<int> changedRows_;
};

}  // namespace kv
