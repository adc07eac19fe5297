#pragma once
// Table models over the record lists of the main window.  A model holds only
// pointers to records that their list owns; cells are computed when shown, so
// a fill of 100,000 contacts copies nothing but pointers.
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/contact_fields.h"

namespace kv {

class TAbstractRecord;
class TAddressRecord;

// The display style word of a record: low byte colour index (0 black, 1 red,
// 2 green, 3 blue, other: the button-text colour), high byte effect (1
// underline, 2 strike-out).
QColor StyleTextColor(uint16_t style, const QColor& buttonText);
// The style after one of the style actions (tags 1 default, 3 red, 4 green,
// 5 blue, 7 underline, 8 strike-out); other tags change nothing.
uint16_t ApplyStyleAction(uint16_t style, int tag);

// Records by identity: made once from a command's records, asked for each
// row and each list entry the command walks past.
class RecordSet {
public:
    RecordSet() = default;
    explicit RecordSet(const std::vector<TAbstractRecord*>& records);
    bool Contains(const TAbstractRecord* record) const;
    bool Empty() const { return size_ == 0; }
    std::size_t Size() const { return size_; }

private:
    std::size_t Slot(const TAbstractRecord* record) const;

    // Open addressing; nullptr marks a free slot.
    std::vector<const TAbstractRecord*> slots_;
    int shift_ = 64;
    std::size_t size_ = 0;
};

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The record of a row, as a pointer in a quintptr.
    static constexpr int RecordRole = Qt::UserRole + 1;

    explicit RecordListModel(QObject* parent = nullptr);

    // Replaces the rows and sorts them by the current sort state: a stable
    // sort of the rows in the order given.
    void SetRecords(std::vector<TAbstractRecord*> rows);
    const std::vector<TAbstractRecord*>& Records() const { return rows_; }
    TAbstractRecord* Record(int row) const;
    TAbstractRecord* Record(const QModelIndex& index) const { return Record(index.row()); }
    // FindListItem: the row of a record, -1 when it is not listed.
    int RowOf(const TAbstractRecord* record) const;
    // After a record changed: repaint its row.
    void RecordChanged(const TAbstractRecord* record);
    void RecordsChanged();  // every row
    void AppendRecord(TAbstractRecord* record);
    void RemoveRecord(const TAbstractRecord* record);
    // Takes every listed record of `gone` out in one reset of the model:
    // removing rows one at a time costs the views and the selection a pass
    // over what they hold for each row.
    void RemoveRecords(const RecordSet& gone);

    // Sorting: a click on the sort column reverses the order, a click on
    // another column sorts ascending by it.  Either gives exactly what a
    // stable sort of the current rows by Compare gives, equal rows keeping
    // their relative order.
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return sortDescending_; }
    void ColumnClick(int column);
    void SetSort(int column, bool descending);
    // Sorts the rows again, keeping the selection on its records.
    void Resort();

    // Rows 0, 2, 4... get color1 (the others the list's own colour).  Only a
    // change of what the rows show is told, by lookChanged.
    void SetTwoColorMode(bool on, const QColor& color1);
    // The record's hint text as the tool tip (while the detail pane is hidden).
    void SetHintsEnabled(bool on) { hints_ = on; }
    bool HintsEnabled() const { return hints_; }
    void SetBaseFont(const QFont& font) { font_ = font; }
    void SetIconProvider(std::function<QIcon(int)> provider) { icons_ = std::move(provider); }
    void SetHeaderTexts(const QStringList& texts);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Rows may be dragged (the views start drags only when the setting allows).
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsDragEnabled : Qt::NoItemFlags);
    }

    // Ascending comparison of two records by a column (before the sort
    // direction is applied).
    virtual int Compare(const TAbstractRecord& a, const TAbstractRecord& b, int column) const = 0;
    virtual QString CellText(const TAbstractRecord& record, int column) const = 0;

signals:
    // Every row looks different (not its text): a view repaints what it
    // shows.  A change of every cell told as data would have a view work
    // out the place of each of a million cells.
    void lookChanged();

protected:
    virtual int Columns() const = 0;
    virtual QString HeaderText(int column) const;
    virtual int ImageIndex(const TAbstractRecord&) const { return 0; }
    // Orders rows_ by the sort state; the default compares pairs of records.
    virtual void SortRows();
    void SortRowsByCompare();
    QIcon Icon(int index) const { return icons_ ? icons_(index) : QIcon(); }
    // Told of every change to rows_ made here, so a subclass can keep data
    // beside the rows: after SetRecords put new rows (before they are
    // sorted), after a row was appended, before row `row` is removed, before
    // the rows marked in `gone` are removed together, and when records may
    // have changed.
    virtual void RowsReplaced() {}
    virtual void RowAppended() {}
    virtual void RowRemoving(int /*row*/) {}
    virtual void RowsRemoving(const std::vector<bool>& /*gone*/) {}
    virtual void RecordsMayHaveChanged() {}

    std::vector<TAbstractRecord*> rows_;
    QStringList headers_;

private:
    void RepaintAll();

    int sortColumn_ = 0;
    bool sortDescending_ = false;
    bool twoColor_ = false;
    QColor color1_;
    bool hints_ = false;
    QFont font_;
    std::function<QIcon(int)> icons_;
};

// Contacts: one column per field of the field set (which the main window
// owns and keeps in its data-file settings).
class ContactListModel : public RecordListModel {
    Q_OBJECT

public:
    explicit ContactListModel(QObject* parent = nullptr) : RecordListModel(parent) {}
    // BuildContactColumns: call again after the set changed.
    void SetFieldSet(const TContactFieldsSet* fields);
    const TContactFieldsSet* FieldSet() const { return fields_; }

    int Compare(const TAbstractRecord& a, const TAbstractRecord& b, int column) const override;
    QString CellText(const TAbstractRecord& record, int column) const override;

protected:
    int Columns() const override;
    QString HeaderText(int column) const override;
    int ImageIndex(const TAbstractRecord& record) const override;
    // Sorts by each record's rank among the values of the column, kept per
    // field while the records and their values stay: a click on a column
    // seen before, a reverse and a refill of a subset of the rows cost a
    // check of the values and a counting sort, not a sort by comparisons.
    void SortRows() override;
    void RowsReplaced() override;
    void RowAppended() override;
    void RowRemoving(int row) override;
    void RowsRemoving(const std::vector<bool>& gone) override;
    void RecordsMayHaveChanged() override { keys_.clear(); }

private:
    // The ranks of one field's values for the records of base_, by their
    // place there: equal values share a rank, and rank order is Compare's
    // order.  `check` holds a hash of the value each rank was taken from, so
    // a value changed behind the model's back (or a record freed and another
    // made at its address) is seen before its rank is used.
    struct FieldKeys {
        TContactField field;
        std::vector<uint32_t> rank;  // kNoRank: not taken
        std::vector<uint64_t> check;
        uint32_t distinct = 0;
    };
    static constexpr uint32_t kNoRank = UINT32_MAX;
    // The keys of a field, checked against or taken from the current rows;
    // nullptr when the field's values cannot be ranked.
    FieldKeys* KeysFor(const TContactField& field);
    bool KeysHold(const FieldKeys& keys) const;
    // The rows by their records' places in base_: records read in the order
    // they were made are read mostly from memory near the last one.
    std::vector<uint32_t> RowsInBaseOrder() const;
    bool TakeKeys(FieldKeys& keys) const;
    // Makes the current rows the records keys are kept for.
    void NewBase();

    const TContactFieldsSet* fields_ = nullptr;
    // The records keys are kept for; a removed record's place holds nullptr.
    // Only compared, never followed: records may be gone.
    std::vector<const TAbstractRecord*> base_;
    std::vector<uint32_t> rowIds_;  // each row's place in base_
    std::vector<FieldKeys> keys_;   // the most recently used first
};

// ResetContactColumns: exactly name, phone, e-mail, web, address.
void ResetContactColumns(TContactFieldsSet& fields);

// Memos: the time of the last change and the name.
class MemoListModel : public RecordListModel {
    Q_OBJECT

public:
    explicit MemoListModel(QObject* parent = nullptr);
    int Compare(const TAbstractRecord& a, const TAbstractRecord& b, int column) const override;
    QString CellText(const TAbstractRecord& record, int column) const override;

protected:
    int Columns() const override { return 2; }
};

// Tasks: schedule, next run, action.
class TaskListModel : public RecordListModel {
    Q_OBJECT

public:
    explicit TaskListModel(QObject* parent = nullptr);
    int Compare(const TAbstractRecord& a, const TAbstractRecord& b, int column) const override;
    QString CellText(const TAbstractRecord& record, int column) const override;

protected:
    int Columns() const override { return 3; }
    int ImageIndex(const TAbstractRecord& record) const override;
};

}  // namespace kv
