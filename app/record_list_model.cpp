/*
 * Qt table models that back the record lists. RecordListModel holds record pointers as rows and
 * sorts them by one column. While sorting, it keeps persistent indexes on their records, and it
 * reports row changes through the hooks RowsReplaced, RowAppended, RowRemoving and RowsRemoving.
 * The contact, memo and task models supply columns, cell texts, comparisons and icons. The contact
 * model also keeps a base list in which each record has an id, plus per-field ranks and check
 * values per id. A later sort of the same rows, or of fewer rows in the same order, can then order
 * by rank alone while the checks show the values are unchanged. Taking and checking keys is split
 * into parts through InParts.
 */
#include "app/record_list_model.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <bit>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "core/contact_fields.h"
#include "core/datetime.h"
#include "core/in_parts.h"
#include "core/records.h"
#include "core/reminder.h"
#include "ui/image_strips.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

// The low byte of the style picks the colour: 0 to 3 give fixed colours and any other value gives
// the passed button-text colour. The high byte is ignored.
QColor StyleTextColor(uint16_t style, const QColor& buttonText) {
    switch (style & 0xFF) {
        case 0: return QColor(0, 0, 0);
        case 1: return QColor(255, 0, 0);
        case 2: return QColor(0, 128, 0);
        case 3: return QColor(0, 0, 255);
        default: return buttonText;
    }
}

// The low byte holds the colour and the high byte the effect. Tag 1 clears both, tags 3 to 5 set
// colour 1 to 3, and tags 7 and 8 set effect 1 or 2, each keeping the other byte. For example,
// style 0x0203 with tag 4 gives 0x0202, and with tag 7 gives 0x0103.
uint16_t ApplyStyleAction(uint16_t style, int tag) {
    const auto withColor = [&](int c) { return uint16_t((style & 0xFF00) | c); };
    const auto withEffect = [&](int e) { return uint16_t((style & 0x00FF) | (e << 8)); };
    switch (tag) {
        case 1: return 0;
        case 3: return withColor(1);
        case 4: return withColor(2);
        case 5: return withColor(3);
        case 7: return withEffect(1);
        case 8: return withEffect(2);
        default: return style;
    }
}

// --- base ----------------------------------------------------------------------

namespace {

// For rows already sorted one way, the order (old places, new first) that a
// stable sort in the given direction gives, without comparing more than
// neighbours: the same rows when they are sorted that way already, else each
// run of equal rows keeps its inner order while the runs come in reverse.
// `next(i)` compares row i with row i + 1.  False when the rows are not
// sorted either way; `order` empty when nothing moves.
template <class Next>
bool OrderOfSortedRows(size_t n, bool descending, Next&& next, std::vector<uint32_t>& order) {
    // For example, rows 1,1,2,3 asked for descending: `up` becomes true and runStarts ends as
    // {0,2,3}, so the order is 3,2,0,1. That reverses the runs while the two equal rows keep their
    // order.
    order.clear();
    std::vector<uint32_t> runStarts{0};
    bool up = false, down = false;
    for (size_t i = 0; i + 1 < n; ++i) {
        const int c = next(i);
        if (c == 0) continue;
        (c < 0 ? up : down) = true;
        // Rows that rise in one place and fall in another are not sorted either way, so the caller
        // has to do a full sort.
        if (up && down) return false;
        runStarts.push_back(static_cast<uint32_t>(i + 1));
    }
    // Already in the wanted direction, all equal, or fewer than two rows: nothing moves.
    if (!(descending ? up : down)) return true;
    order.reserve(n);
    uint32_t end = static_cast<uint32_t>(n);
    for (auto start = runStarts.rbegin(); start != runStarts.rend(); ++start) {
        for (uint32_t i = *start; i < end; ++i) order.push_back(i);
        end = *start;
    }
    return true;
}

template <class T>
void Permute(std::vector<T>& items, const std::vector<uint32_t>& order) {
    std::vector<T> out;
    out.reserve(order.size());
    // New position k takes the item that was at order[k].
    for (uint32_t i : order) out.push_back(items[i]);
    items.swap(out);
}

}  // namespace

// Table size is a power of two, at least 16 and at least twice the count. For example, 100 records
// need 200 slots, so bits becomes 8 and the table has 256 slots. Since at least half the slots
// stay empty, every probe finds an empty slot.
RecordSet::RecordSet(const std::vector<TAbstractRecord*>& records) {
    // At most half full, so a probe ends after a slot or two.
    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * records.size()) ++bits;
    // Shifting by 64 minus bits keeps the top `bits` bits of the 64-bit product, which are exactly
    // a slot index.
    shift_ = 64 - bits;
    slots_.assign(std::size_t{1} << bits, nullptr);
    for (const TAbstractRecord* r : records) {
        // Null records are skipped, and a record that appears twice is stored and counted once.
        if (!r) continue;
        std::size_t i = Slot(r);
        while (slots_[i] && slots_[i] != r) i = (i + 1) & (slots_.size() - 1);
        if (!slots_[i]) {
            slots_[i] = r;
            ++size_;
        }
    }
}

std::size_t RecordSet::Slot(const TAbstractRecord* record) const {
    // Fibonacci hashing: the high bits of the product mix every bit of the
    // address, whose low bits are alike for all records.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(record) * 0x9E3779B97F4A7C15ull) >> shift_);
}

bool RecordSet::Contains(const TAbstractRecord* record) const {
    // An empty set or a null pointer is never contained. Otherwise the probe runs from the hashed
    // slot until it finds the record or an empty slot, wrapping through the power-of-two mask.
    if (size_ == 0 || !record) return false;
    for (std::size_t i = Slot(record);; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i] == record) return true;
        if (!slots_[i]) return false;
    }
}

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordListModel::SetRecords(std::vector<TAbstractRecord*> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // The hook runs before the sort, so a derived model can map the new rows before its own
    // SortRows relies on that mapping.
    RowsReplaced();
    SortRows();
    endResetModel();
}

TAbstractRecord* RecordListModel::Record(int row) const {
    // Any out-of-range row, including the -1 of an invalid index, gives nullptr.
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : nullptr;
}

int RecordListModel::RowOf(const TAbstractRecord* record) const {
    const auto it = std::find(rows_.begin(), rows_.end(), record);
    // A linear search that returns -1 when the record is not in the list.
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void RecordListModel::RecordChanged(const TAbstractRecord* record) {
    RecordsMayHaveChanged();
    const int row = RowOf(record);
    // Repaints every column of the one row without resorting. A record that is not listed emits
    // nothing.
    if (row >= 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RecordListModel::RecordsChanged() {
    RecordsMayHaveChanged();
    RepaintAll();
}

void RecordListModel::RepaintAll() {
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void RecordListModel::AppendRecord(TAbstractRecord* record) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    rows_.push_back(record);
    // The new row goes at the end, not into its sorted place. The hook runs after the push, so it
    // can read the record from rows_.back().
    RowAppended();
    endInsertRows();
}

void RecordListModel::RemoveRecord(const TAbstractRecord* record) {
    const int row = RowOf(record);
    if (row < 0) return;
    beginRemoveRows({}, row, row);
    // The hook runs before the erase, while `row` still names the leaving record.
    RowRemoving(row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void RecordListModel::RemoveRecords(const RecordSet& gone) {
    std::vector<bool> marked(rows_.size());
    bool any = false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Marking with one hash lookup per row keeps this linear, and a single reset replaces many
        // separate removals.
        marked[i] = gone.Contains(rows_[i]);
        any = any || marked[i];
    }
    if (!any) return;
    beginResetModel();
    // The hook gets the mask indexed by the rows as they were before compaction.
    RowsRemoving(marked);
    size_t kept = 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!marked[i]) rows_[kept++] = rows_[i];
    rows_.resize(kept);
    endResetModel();
}

void RecordListModel::ColumnClick(int column) {
    // Clicking the same column again flips the direction, while a new column starts ascending.
    if (column == sortColumn_)
        sortDescending_ = !sortDescending_;
    else {
        sortColumn_ = column;
        sortDescending_ = false;
    }
    Resort();
}

void RecordListModel::SetSort(int column, bool descending) {
    // Only records the setting; it takes effect at the next SortRows, from SetRecords or Resort.
    sortColumn_ = column;
    sortDescending_ = descending;
}

void RecordListModel::SortRows() { SortRowsByCompare(); }

void RecordListModel::SortRowsByCompare() {
    // A column outside the model leaves the order unchanged.
    if (sortColumn_ < 0 || sortColumn_ >= Columns()) return;  // an unknown column compares equal
    const int column = sortColumn_;
    std::vector<uint32_t> order;
    const auto next = [&](size_t i) { return Compare(*rows_[i], *rows_[i + 1], column); };
    // Checking neighbours first means a list already sorted either way costs n-1 comparisons and
    // at most a reversal of runs.
    if (OrderOfSortedRows(rows_.size(), sortDescending_, next, order)) {
        if (!order.empty()) Permute(rows_, order);
        return;
    }
    // Both comparators are strict, so stable_sort keeps equal rows in their previous order even
    // when descending.
    if (sortDescending_)
        std::stable_sort(rows_.begin(), rows_.end(), [&](const TAbstractRecord* a, const TAbstractRecord* b) {
            return Compare(*a, *b, column) > 0;
        });
    else
        std::stable_sort(rows_.begin(), rows_.end(), [&](const TAbstractRecord* a, const TAbstractRecord* b) {
            return Compare(*a, *b, column) < 0;
        });
}

void RecordListModel::Resort() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes, such as the selection and the current index, are turned into records
    // before the sort and mapped back to the records' new rows afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<const TAbstractRecord*> records;
    records.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& i : before) records.push_back(Record(i.row()));
    SortRows();
    // A selection of many rows is kept as many indexes: one pass over the
    // rows finds them all, where a search per index would be quadratic.
    std::unordered_map<const TAbstractRecord*, int> rowOf;
    // For up to 8 indexes, a RowOf search per index costs less than building the map.
    constexpr size_t kFewIndexes = 8;
    if (records.size() > kFewIndexes) {
        rowOf.reserve(records.size());
        for (const TAbstractRecord* r : records) rowOf.emplace(r, -1);
        for (size_t row = 0; row < rows_.size(); ++row) {
            const auto it = rowOf.find(rows_[row]);
            // The `< 0` test keeps the first row of a record that is listed twice, matching what
            // RowOf returns.
            if (it != rowOf.end() && it->second < 0) it->second = static_cast<int>(row);
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (int k = 0; k < before.size(); ++k) {
        const TAbstractRecord* record = records[static_cast<size_t>(k)];
        // An index whose row held no record maps to an invalid index. Each index keeps its
        // original column.
        const int row = !record ? -1 : records.size() > kFewIndexes ? rowOf[record] : RowOf(record);
        after.append(row < 0 ? QModelIndex() : index(row, before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RecordListModel::SetTwoColorMode(bool on, const QColor& color1) {
    // The colour shows only in the two-colour mode.
    const bool changed = on != twoColor_ || (on && color1 != color1_);
    twoColor_ = on;
    color1_ = color1;
    // The look signal fires only when there are rows whose look can change.
    if (changed && !rows_.empty()) emit lookChanged();
}

void RecordListModel::SetHeaderTexts(const QStringList& texts) {
    headers_ = texts;
    // Compares against the column count, which a derived model can base on something other than
    // the header list.
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columns(); }

// QStringList::value gives an empty string for a column without a header.
QString RecordListModel::HeaderText(int column) const { return headers_.value(column); }

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return HeaderText(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    const TAbstractRecord* record = Record(index.row());
    // A row without a record, or a column past the model's columns, shows nothing.
    if (!record || index.column() >= Columns()) return {};
    switch (role) {
        case Qt::DisplayRole: return CellText(*record, index.column());
        case Qt::DecorationRole:
            // Only the first column carries the icon, and only while icons are on.
            return index.column() == 0 && icons_ ? QVariant(Icon(ImageIndex(*record))) : QVariant();
        case Qt::ForegroundRole:
            // Colour 0 is the list's own text colour (black on a light
            // desktop), so a dark desktop theme keeps plain rows readable.
            if ((record->display_style & 0xFF) == 0) return {};
            return StyleTextColor(record->display_style, QApplication::palette().color(QPalette::ButtonText));
        case Qt::FontRole: {
            // Effect 1 underlines and effect 2 strikes out. Any other effect keeps the view's own
            // font.
            const int effect = record->display_style >> 8;
            if (effect != 1 && effect != 2) return {};
            QFont f = font_;
            f.setUnderline(effect == 1);
            f.setStrikeOut(effect == 2);
            return f;
        }
        case Qt::BackgroundRole:
            // Even rows, counting from 0: the opposite of Qt's alternate rows.
            return twoColor_ && index.row() % 2 == 0 ? QVariant(color1_) : QVariant();
        case Qt::ToolTipRole: return hints_ ? PlainToolTip(ToQ(record->GetHintText())) : QVariant();
        // The record's address travels as an integer so views can get the record back from an
        // index.
        case RecordRole: return QVariant::fromValue(reinterpret_cast<quintptr>(record));
        default: return {};
    }
}

// --- contacts --------------------------------------------------------------------

int ContactListModel::Columns() const { return fields_ ? static_cast<int>(fields_->Count()) : 0; }

QString ContactListModel::HeaderText(int column) const {
    // A column without a field gets no header text.
    return fields_ && column < Columns() ? ToQ((*fields_)[static_cast<size_t>(column)].GetCaption()) : QString();
}

int ContactListModel::Compare(const TAbstractRecord& a, const TAbstractRecord& b, int column) const {
    // Columns without a field compare as equal.
    if (!fields_ || column < 0 || column >= Columns()) return 0;
    return (*fields_)[static_cast<size_t>(column)].CompareRecords(static_cast<const TAddressRecord&>(a),
                                                                  static_cast<const TAddressRecord&>(b));
}

QString ContactListModel::CellText(const TAbstractRecord& record, int column) const {
    if (!fields_ || column < 0 || column >= Columns()) return {};
    return ToQ((*fields_)[static_cast<size_t>(column)].GetValueText(static_cast<const TAddressRecord&>(record)));
}

int ContactListModel::ImageIndex(const TAbstractRecord& record) const {
    // Contacts take their icon index straight from the record.
    return static_cast<const TAddressRecord&>(record).icon;
}

namespace {

// The list columns compare texts byte by byte through a weight per byte,
// then by length.  Ranking the 256 bytes by that comparison once gives keys
// whose plain byte order is the same order; rank 0 is left free so that a
// zero-padded head of ranks still sorts a shorter text first.
struct CollationRanks {
    std::array<uint8_t, 256> rank{};
    bool usable = true;
    CollationRanks() {
        std::array<int, 256> bytes;
        for (int i = 0; i < 256; ++i) bytes[i] = i;
        const auto one = [](int c) { return std::string(1, char(c)); };
        // The stable sort orders the 256 bytes by comparing each as a one-character string.
        std::stable_sort(bytes.begin(), bytes.end(),
                         [&](int a, int b) { return AnsiCompareText(one(a), one(b)) < 0; });
        int r = 1;
        for (int i = 0; i < 256; ++i) {
            // Neighbours that compare equal share a rank. For example, two bytes the collation
            // treats alike get the same number.
            if (i > 0 && AnsiCompareText(one(bytes[i - 1]), one(bytes[i])) != 0) ++r;
            // If every byte differed, the last rank would reach 256 and not fit in a byte. The
            // ranks are then marked unusable, and text fields fall back to the comparison sort.
            if (r > 255) usable = false;
            rank[bytes[i]] = uint8_t(r);
        }
    }
};

const CollationRanks& Ranks() {
    // Built once, on first use; the initialisation of a function-local static is thread-safe in
    // C++.
    static const CollationRanks ranks;
    return ranks;
}

// These are the fields whose keys are built from text. Fields that are neither text nor number
// fields get no keys and are sorted by comparison.
bool IsTextField(const TContactField& field) {
    switch (field.Kind()) {
        case TContactField::kName:
        case TContactField::kComment:
        case TContactField::kMail:
        case TContactField::kAddress:
        case TContactField::kPhone:
        case TContactField::kWeb:
        case TContactField::kGroup:
        case TContactField::kAdditional: return true;
        default: return false;
    }
}

bool IsNumberField(const TContactField& field) {
    return field.Kind() == TContactField::kCreation || field.Kind() == TContactField::kModification ||
           field.Kind() == TContactField::kNearestDate;
}

// The text CompareRecords compares for a text field, read in place where the
// record holds it whole (`scratch` holds the others).
std::string_view SortText(const TContactField& field, const TAddressRecord& r, std::string& scratch) {
    switch (field.Kind()) {
        case TContactField::kName: return r.fio;
        case TContactField::kComment: return r.comment;
        case TContactField::kMail: return r.default_mail;
        case TContactField::kPhone: return r.default_dial;
        case TContactField::kWeb: return r.default_web;
        case TContactField::kGroup: return r.group;
        // The address and additional texts are built into `scratch`, so their view holds only
        // until `scratch` is written again.
        case TContactField::kAddress: scratch = r.GetFirstAddress(); return scratch;
        case TContactField::kAdditional: scratch = r.GetAdditionalField(field.Name()); return scratch;
        default: return {};
    }
}

double SortNumber(const TContactField& field, const TAddressRecord& r) {
    switch (field.Kind()) {
        case TContactField::kCreation: return r.creation;
        case TContactField::kModification: return r.modification;
        // Reached only for the nearest-date field, the third number field.
        default: return r.NearestDate();
    }
}

// Where the value of a field lives in a record, for reading it ahead: the
// string a text field reads in place, else the record's member it is taken from.
const void* ValuePlace(const TContactField& field, const TAbstractRecord* record) {
    // The result is used only as an address to prefetch from.
    const auto& r = static_cast<const TAddressRecord&>(*record);
    switch (field.Kind()) {
        case TContactField::kName: return &r.fio;
        case TContactField::kComment: return &r.comment;
        case TContactField::kMail: return &r.default_mail;
        case TContactField::kPhone: return &r.default_dial;
        case TContactField::kWeb: return &r.default_web;
        case TContactField::kGroup: return &r.group;
        case TContactField::kAddress: return &r.address;
        case TContactField::kCreation: return &r.creation;
        case TContactField::kModification: return &r.modification;
        default: return &r.dates;
    }
}

bool ValueInPlace(const TContactField& field) {
    // Fields read in place point at a whole string, whose characters can be fetched ahead as well.
    return IsTextField(field) && field.Kind() != TContactField::kAddress && field.Kind() != TContactField::kAdditional;
}

// Records lie all over the heap and their texts elsewhere again: asking for
// the memory of the rows a few places ahead keeps the reads from waiting on
// each other.
class ReadAhead {
public:
    ReadAhead(const TContactField& field, const std::vector<TAbstractRecord*>& rows,
              const std::vector<uint32_t>& order)
        : field_(field), rows_(rows), order_(order), text_(ValueInPlace(field)) {}
    void Before(size_t k) const {
        // The record's member is fetched 16 visits ahead and the string's characters 8 ahead. At
        // visit k the characters of the row for k+8 are requested, and that row's string object
        // was already requested at visit k-8.
        if (k + kFar < order_.size()) __builtin_prefetch(ValuePlace(field_, rows_[order_[k + kFar]]));
        if (text_ && k + kNear < order_.size())
            __builtin_prefetch(static_cast<const std::string*>(ValuePlace(field_, rows_[order_[k + kNear]]))->data());
    }

private:
    static constexpr size_t kFar = 16, kNear = 8;
    const TContactField& field_;
    const std::vector<TAbstractRecord*>& rows_;
    const std::vector<uint32_t>& order_;
    bool text_;
};

// The checks are stored with the keys and recomputed later, to tell whether a value changed since
// its rank was taken.
uint64_t TextCheck(std::string_view text) { return std::hash<std::string_view>{}(text); }
uint64_t NumberCheck(double value) { return std::bit_cast<uint64_t>(value); }

// A text as collation ranks: the first sixteen in two numbers, the rest in
// an arena, so most comparisons are of numbers (phone numbers and names
// often share their first eight).
struct TextKey {
    // Ranks of bytes 0 to 7 go in head[0] and bytes 8 to 15 in head[1], first byte highest. For
    // "ab", head[0] holds rank('a') in its top byte and rank('b') below it, with zeros after.
    uint64_t head[2];
    uint32_t tail;  // offset in its part's arena
    uint32_t tailLength;
    // The record's id in the base list, which indexes the rank and check vectors.
    uint32_t id;
    uint32_t part;
};
constexpr size_t kHeadRanks = 16;

}  // namespace

void ContactListModel::SetFieldSet(const TContactFieldsSet* fields) {
    beginResetModel();
    fields_ = fields;
    // Keys follow their field, not its column: only fields that left the set
    // lose theirs.
    std::erase_if(keys_, [&](const FieldKeys& k) { return !fields_ || !fields_->Contains(k.field); });
    endResetModel();
}

void ContactListModel::NewBase() {
    // The current rows, in their current order, become the base with ids 0 to n-1. Keys taken
    // under the old ids no longer apply, so they are cleared.
    base_.assign(rows_.begin(), rows_.end());
    rowIds_.resize(rows_.size());
    std::iota(rowIds_.begin(), rowIds_.end(), 0u);
    keys_.clear();
}

void ContactListModel::RowsReplaced() {
    // The fills hand in the records in list order: the rows of a group, a
    // letter or the quick filter come in the order of a fill of all, so one
    // walk finds them there and the keys taken for all serve them.
    rowIds_.resize(rows_.size());
    size_t j = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        while (j < base_.size() && base_[j] != rows_[i]) ++j;
        if (j == base_.size()) return NewBase();
        rowIds_[i] = static_cast<uint32_t>(j++);
    }
}

void ContactListModel::RowAppended() {
    // The new record gets the next id at the end of the base.
    base_.push_back(rows_.back());
    rowIds_.push_back(static_cast<uint32_t>(base_.size() - 1));
    for (FieldKeys& k : keys_) {
        // The new id has no rank, so KeysHold fails and the next sort takes the field's keys
        // again.
        k.rank.push_back(kNoRank);
        k.check.push_back(0);
    }
}

void ContactListModel::RowRemoving(int row) {
    // The record may be freed and another made at its address.
    base_[rowIds_[static_cast<size_t>(row)]] = nullptr;
    rowIds_.erase(rowIds_.begin() + row);
}

void ContactListModel::RowsRemoving(const std::vector<bool>& gone) {
    size_t kept = 0;
    for (size_t row = 0; row < rowIds_.size(); ++row) {
        // Ids are compacted in step with the rows RemoveRecords keeps, so rowIds_ stays aligned
        // with rows_.
        if (gone[row]) base_[rowIds_[row]] = nullptr;
        else rowIds_[kept++] = rowIds_[row];
    }
    rowIds_.resize(kept);
}

std::vector<uint32_t> ContactListModel::RowsInBaseOrder() const {
    // For example, rowIds_ {5,2,9} gives rows 1,0,2. The keys' per-id vectors are then walked from
    // low ids to high.
    std::vector<uint32_t> rowOfId(base_.size(), kNoRank);
    for (size_t i = 0; i < rows_.size(); ++i) rowOfId[rowIds_[i]] = static_cast<uint32_t>(i);
    std::vector<uint32_t> rows;
    rows.reserve(rows_.size());
    for (uint32_t row : rowOfId)
        if (row != kNoRank) rows.push_back(row);
    return rows;
}

namespace {

// Sorts items in the parts InParts makes, each on its thread, then merges
// neighbouring parts, pairs of them at once.
template <class T, class Less>
void SortInParts(std::vector<T>& items, Less less) {
    std::vector<size_t> bounds;
    std::mutex boundsLock;
    InParts(items.size(), [&](size_t begin, size_t end, size_t) {
        std::sort(items.begin() + static_cast<ptrdiff_t>(begin), items.begin() + static_cast<ptrdiff_t>(end), less);
        // Parts finish in any order, so their starts are collected under the lock and sorted
        // afterwards.
        const std::lock_guard<std::mutex> hold(boundsLock);
        bounds.push_back(begin);
    });
    std::sort(bounds.begin(), bounds.end());
    bounds.push_back(items.size());
    const auto at = [&](size_t i) { return items.begin() + static_cast<ptrdiff_t>(i); };
    // Each round merges neighbouring pairs of ranges, each pair on its own thread. An odd range
    // left at the end carries over unmerged. For example, five parts give three ranges after one
    // round, then two, then one.
    while (bounds.size() > 2) {
        std::vector<size_t> merged;
        std::vector<std::thread> threads;
        for (size_t b = 0; b + 2 < bounds.size(); b += 2) {
            threads.emplace_back([&, b] { std::inplace_merge(at(bounds[b]), at(bounds[b + 1]), at(bounds[b + 2]), less); });
            merged.push_back(bounds[b]);
        }
        if (bounds.size() % 2 == 0) merged.push_back(bounds[bounds.size() - 2]);
        merged.push_back(items.size());
        for (std::thread& t : threads) t.join();
        bounds.swap(merged);
    }
}

}  // namespace

bool ContactListModel::KeysHold(const FieldKeys& keys) const {
    const bool text = IsTextField(keys.field);
    const std::vector<uint32_t> visit = RowsInBaseOrder();
    const ReadAhead ahead(keys.field, rows_, visit);
    // Any row without a rank or with a changed check clears the flag, and every part then stops at
    // its next step.
    std::atomic<bool> hold = true;
    InParts(visit.size(), [&](size_t begin, size_t end, size_t) {
        std::string scratch;
        for (size_t k = begin; k < end && hold.load(std::memory_order_relaxed); ++k) {
            ahead.Before(k);
            const uint32_t i = visit[k];
            const uint32_t id = rowIds_[i];
            const auto& r = static_cast<const TAddressRecord&>(*rows_[i]);
            if (keys.rank[id] == kNoRank ||
                (text ? TextCheck(SortText(keys.field, r, scratch)) : NumberCheck(SortNumber(keys.field, r))) !=
                    keys.check[id])
                hold = false;
        }
    });
    return hold;
}

bool ContactListModel::TakeKeys(FieldKeys& keys) const {
    const size_t n = rows_.size();
    const std::vector<uint32_t> visit = RowsInBaseOrder();
    const ReadAhead ahead(keys.field, rows_, visit);
    // Ids of base entries that are not among the rows keep no rank.
    keys.rank.assign(base_.size(), kNoRank);
    keys.check.assign(base_.size(), 0);
    keys.distinct = 0;
    // Neighbours after the sort that are equal share a rank, and `distinct` counts the ranks. For
    // example, sorted values 3,3,7 give ranks 0,0,1 and distinct 2.
    const auto rankRuns = [&](auto& items, auto&& equal) {
        uint32_t r = 0;
        for (size_t k = 0; k < items.size(); ++k) {
            if (k > 0 && !equal(items[k - 1], items[k])) ++r;
            keys.rank[items[k].id] = r;
        }
        keys.distinct = items.empty() ? 0 : r + 1;
    };

    if (IsNumberField(keys.field)) {
        struct NumberKey {
            double value;
            uint32_t id;
        };
        std::vector<NumberKey> items(n);
        std::atomic<bool> ordered = true;
        InParts(n, [&](size_t begin, size_t end, size_t) {
            for (size_t k = begin; k < end; ++k) {
                ahead.Before(k);
                const uint32_t i = visit[k];
                const double v = SortNumber(keys.field, static_cast<const TAddressRecord&>(*rows_[i]));
                if (v != v) ordered = false;  // no order with a NaN in it
                items[k] = {v, rowIds_[i]};
                keys.check[rowIds_[i]] = NumberCheck(v);
            }
        });
        // With a NaN among the values there is no rank order, so the caller falls back to
        // comparing.
        if (!ordered) return false;
        SortInParts(items, [](const NumberKey& a, const NumberKey& b) { return a.value < b.value; });
        rankRuns(items, [](const NumberKey& a, const NumberKey& b) { return a.value == b.value; });
        return true;
    }

    const CollationRanks& ranks = Ranks();
    if (!IsTextField(keys.field) || !ranks.usable) return false;
    std::vector<TextKey> items(n);
    std::vector<std::string> arenas(8);  // one per part
    InParts(n, [&](size_t begin, size_t end, size_t part) {
        std::string& arena = arenas[part];
        std::string scratch;
        for (size_t v = begin; v < end; ++v) {
            ahead.Before(v);
            const uint32_t i = visit[v];
            const std::string_view text =
                SortText(keys.field, static_cast<const TAddressRecord&>(*rows_[i]), scratch);
            TextKey& k = items[v];
            k.head[0] = k.head[1] = 0;
            const size_t head = std::min(text.size(), kHeadRanks);
            for (size_t j = 0; j < head; ++j)
                k.head[j / 8] |= uint64_t(ranks.rank[uint8_t(text[j])]) << (8 * (7 - j % 8));
            k.part = static_cast<uint32_t>(part);
            k.tail = static_cast<uint32_t>(arena.size());
            k.tailLength = static_cast<uint32_t>(text.size() - head);
            if (k.tailLength) {
                arena.resize(arena.size() + k.tailLength);
                char* out = arena.data() + k.tail;
                // The rest of the text is kept as ranks in the arena of the part that handles it.
                // Each part writes only its own arena, so no lock is needed.
                for (size_t j = head; j < text.size(); ++j) *out++ = char(ranks.rank[uint8_t(text[j])]);
            }
            k.id = rowIds_[i];
            keys.check[k.id] = TextCheck(text);
        }
    });
    const auto tail = [&](const TextKey& k) { return std::string_view(arenas[k.part]).substr(k.tail, k.tailLength); };
    SortInParts(items, [&](const TextKey& a, const TextKey& b) {
        // Zero padding and the free rank 0 make a shorter head sort before a longer one that
        // starts with it.
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        // Heads that are equal mean the tails decide. Comparing string_views of char orders bytes
        // as unsigned, so ranks above 127 still sort after smaller ones. When one tail is empty,
        // the text without a tail comes first.
        return a.tailLength && b.tailLength ? tail(a) < tail(b) : a.tailLength < b.tailLength;
    });
    rankRuns(items, [&](const TextKey& a, const TextKey& b) {
        // Equality of both heads and the tails gives the run boundaries for the ranks.
        return a.head[0] == b.head[0] && a.head[1] == b.head[1] && tail(a) == tail(b);
    });
    return true;
}

ContactListModel::FieldKeys* ContactListModel::KeysFor(const TContactField& field) {
    auto it = std::find_if(keys_.begin(), keys_.end(), [&](const FieldKeys& k) { return k.field == field; });
    if (it == keys_.end()) {
        // A few fields' keys are kept: the columns clicked lately.
        constexpr size_t kFieldsKept = 3;
        // Keys are kept most recently used first; a new field drops the oldest when the limit is
        // reached.
        if (keys_.size() >= kFieldsKept) keys_.pop_back();
        keys_.insert(keys_.begin(), FieldKeys{field, {}, {}, 0});
    } else {
        // A field that was found moves to the front. Its keys are reused only if every row's check
        // still matches.
        std::rotate(keys_.begin(), it, it + 1);
        if (KeysHold(keys_.front())) return &keys_.front();
    }
    if (TakeKeys(keys_.front())) return &keys_.front();
    // A field whose keys cannot be taken is not kept. The caller then sorts by comparison.
    keys_.erase(keys_.begin());
    return nullptr;
}

void ContactListModel::SortRows() {
    const int column = SortColumn();
    // With no fields, a column outside the set, or fewer than two rows, sorting by comparison is
    // enough.
    if (!fields_ || column < 0 || column >= Columns() || rows_.size() < 2) return SortRowsByCompare();
    const FieldKeys* keys = KeysFor((*fields_)[static_cast<size_t>(column)]);
    if (!keys) {
        SortRowsByCompare();
        // The comparison sort moved rows_ without moving rowIds_, so the sorted rows become a new
        // base.
        return NewBase();
    }
    const size_t n = rows_.size();
    std::vector<uint32_t> rank(n);
    // Each row's rank is copied into a vector indexed by row, so the sorts below read it directly.
    for (size_t i = 0; i < n; ++i) rank[i] = keys->rank[rowIds_[i]];

    std::vector<uint32_t> order;
    const auto next = [&](size_t i) { return rank[i] < rank[i + 1] ? -1 : rank[i] > rank[i + 1] ? 1 : 0; };
    if (OrderOfSortedRows(n, SortDescending(), next, order)) {
        if (order.empty()) return;
    } else if (n < keys->distinct / 8) {
        // A few rows among many values: counting would walk them all.
        order.resize(n);
        std::iota(order.begin(), order.end(), 0u);
        if (SortDescending())
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return rank[a] > rank[b]; });
        else
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return rank[a] < rank[b]; });
    } else {
        // Counting by rank: a stable sort in two passes.
        const uint32_t distinct = keys->distinct;
        if (SortDescending())
            for (uint32_t& r : rank) r = distinct - 1 - r;
        std::vector<uint32_t> start(distinct + 1, 0);
        for (uint32_t r : rank) ++start[r + 1];
        for (uint32_t r = 0; r < distinct; ++r) start[r + 1] += start[r];
        order.resize(n);
        // For example, ranks 1,0,1 with distinct 2 give starts {0,1,3} and the order 1,0,2.
        for (size_t i = 0; i < n; ++i) order[start[rank[i]]++] = static_cast<uint32_t>(i);
    }
    Permute(rows_, order);
    // Rows and ids move together, so ids stay aligned with their records.
    Permute(rowIds_, order);
}

void ResetContactColumns(TContactFieldsSet& fields) {
    // Replaces any columns with five fields, in this order.
    fields.Clear();
    for (uint8_t kind : {TContactField::kName, TContactField::kPhone, TContactField::kMail, TContactField::kWeb,
                         TContactField::kAddress})
        fields.Add(TContactField(kind));
}

// --- memos -------------------------------------------------------------------------

MemoListModel::MemoListModel(QObject* parent) : RecordListModel(parent) {
    headers_ = {ToQ(LoadStr(Str::MenuMemoColDate)), ToQ(LoadStr(Str::MenuMemoColName))};
}

int MemoListModel::Compare(const TAbstractRecord& a, const TAbstractRecord& b, int column) const {
    const auto& ma = static_cast<const TMemosRecord&>(a);
    const auto& mb = static_cast<const TMemosRecord&>(b);
    // Column 0 compares modification dates; any other column compares names.
    if (column == 0) return CompareDates(ma.modification, mb.modification);
    return AnsiCompareStr(ma.name, mb.name);
}

QString MemoListModel::CellText(const TAbstractRecord& record, int column) const {
    const auto& m = static_cast<const TMemosRecord&>(record);
    // A memo without a date shows an empty date cell.
    if (column == 0) return m.modification == kNoDate ? QString() : ToQ(FormatDateTime("c", m.modification));
    return ToQ(m.name);
}

// --- tasks -------------------------------------------------------------------------

TaskListModel::TaskListModel(QObject* parent) : RecordListModel(parent) {
    headers_ = {ToQ(LoadStr(Str::MenuRemindColSchedule)), ToQ(LoadStr(Str::MenuRemindColNext)),
                ToQ(LoadStr(Str::MenuRemindColAction))};
}

int TaskListModel::Compare(const TAbstractRecord& a, const TAbstractRecord& b, int column) const {
    const auto& ta = static_cast<const TReminderRecord&>(a);
    const auto& tb = static_cast<const TReminderRecord&>(b);
    // Column 0 compares the recurrence text and column 1 the next occurrence. Any other column
    // compares the action text.
    switch (column) {
        case 0: return AnsiCompareStr(ta.RecurrenceShortText(), tb.RecurrenceShortText());
        case 1: return CompareDates(ta.NextOccurrence(), tb.NextOccurrence());
        default: return AnsiCompareStr(ta.ActionDescription(), tb.ActionDescription());
    }
}

QString TaskListModel::CellText(const TAbstractRecord& record, int column) const {
    const auto& t = static_cast<const TReminderRecord&>(record);
    switch (column) {
        case 0: return ToQ(t.RecurrenceShortText());
        case 1: return ToQ(t.NextTimeText());
        // The action text is shown on a single line.
        default: return ToQ(SingleLineText(t.ActionDescription()));
    }
}

int TaskListModel::ImageIndex(const TAbstractRecord& record) const {
    // The icon follows the reminder's state.
    return static_cast<const TReminderRecord&>(record).GetStateImageIndex();
}

}  // namespace kv
