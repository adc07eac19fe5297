#include "app/record_list_model.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <array>
#include <string_view>

#include "core/contact_fields.h"
#include "core/datetime.h"
#include "core/records.h"
#include "core/reminder.h"
#include "ui/image_strips.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

QColor StyleTextColor(uint16_t style, const QColor& buttonText) {
    switch (style & 0xFF) {
        case 0: return QColor(0, 0, 0);
        case 1: return QColor(255, 0, 0);
        case 2: return QColor(0, 128, 0);
        case 3: return QColor(0, 0, 255);
        default: return buttonText;
    }
}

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

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordListModel::SetRecords(std::vector<TAbstractRecord*> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    SortRows();
    endResetModel();
}

TAbstractRecord* RecordListModel::Record(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : nullptr;
}

int RecordListModel::RowOf(const TAbstractRecord* record) const {
    const auto it = std::find(rows_.begin(), rows_.end(), record);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void RecordListModel::RecordChanged(const TAbstractRecord* record) {
    const int row = RowOf(record);
    if (row >= 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RecordListModel::RecordsChanged() {
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void RecordListModel::AppendRecord(TAbstractRecord* record) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    rows_.push_back(record);
    endInsertRows();
}

void RecordListModel::RemoveRecord(const TAbstractRecord* record) {
    const int row = RowOf(record);
    if (row < 0) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
}

void RecordListModel::ColumnClick(int column) {
    if (column == sortColumn_)
        sortDescending_ = !sortDescending_;
    else {
        sortColumn_ = column;
        sortDescending_ = false;
    }
    Resort();
}

void RecordListModel::SetSort(int column, bool descending) {
    sortColumn_ = column;
    sortDescending_ = descending;
}

void RecordListModel::SortRows() { SortRowsByCompare(); }

void RecordListModel::SortRowsByCompare() {
    if (sortColumn_ < 0 || sortColumn_ >= Columns()) return;  // an unknown column compares equal
    const int column = sortColumn_;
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
    const QModelIndexList before = persistentIndexList();
    std::vector<TAbstractRecord*> records;
    records.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& i : before) records.push_back(Record(i.row()));
    SortRows();
    QModelIndexList after;
    after.reserve(before.size());
    for (int k = 0; k < before.size(); ++k) {
        const int row = RowOf(records[static_cast<size_t>(k)]);
        after.append(row < 0 ? QModelIndex() : index(row, before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RecordListModel::SetTwoColorMode(bool on, const QColor& color1) {
    twoColor_ = on;
    color1_ = color1;
    RecordsChanged();
}

void RecordListModel::SetHeaderTexts(const QStringList& texts) {
    headers_ = texts;
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columns(); }

QString RecordListModel::HeaderText(int column) const { return headers_.value(column); }

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return HeaderText(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    const TAbstractRecord* record = Record(index.row());
    if (!record || index.column() >= Columns()) return {};
    switch (role) {
        case Qt::DisplayRole: return CellText(*record, index.column());
        case Qt::DecorationRole:
            return index.column() == 0 && icons_ ? QVariant(Icon(ImageIndex(*record))) : QVariant();
        case Qt::ForegroundRole:
            // Colour 0 is the list's own text colour (black on a light
            // desktop), so a dark desktop theme keeps plain rows readable.
            if ((record->display_style & 0xFF) == 0) return {};
            return StyleTextColor(record->display_style, QApplication::palette().color(QPalette::ButtonText));
        case Qt::FontRole: {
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
        case RecordRole: return QVariant::fromValue(reinterpret_cast<quintptr>(record));
        default: return {};
    }
}

// --- contacts --------------------------------------------------------------------

void ContactListModel::SetFieldSet(const TContactFieldsSet* fields) {
    beginResetModel();
    fields_ = fields;
    endResetModel();
}

int ContactListModel::Columns() const { return fields_ ? static_cast<int>(fields_->Count()) : 0; }

QString ContactListModel::HeaderText(int column) const {
    return fields_ && column < Columns() ? ToQ((*fields_)[static_cast<size_t>(column)].GetCaption()) : QString();
}

int ContactListModel::Compare(const TAbstractRecord& a, const TAbstractRecord& b, int column) const {
    if (!fields_ || column < 0 || column >= Columns()) return 0;
    return (*fields_)[static_cast<size_t>(column)].CompareRecords(static_cast<const TAddressRecord&>(a),
                                                                  static_cast<const TAddressRecord&>(b));
}

QString ContactListModel::CellText(const TAbstractRecord& record, int column) const {
    if (!fields_ || column < 0 || column >= Columns()) return {};
    return ToQ((*fields_)[static_cast<size_t>(column)].GetValueText(static_cast<const TAddressRecord&>(record)));
}

int ContactListModel::ImageIndex(const TAbstractRecord& record) const {
    return static_cast<const TAddressRecord&>(record).icon;
}

namespace {

// The list columns compare texts byte by byte through a weight per byte,
// then by length.  Ranking the 256 bytes by that comparison once gives keys
// whose plain byte order is the same order; rank 0 is left free so that a
// zero-padded head of eight ranks still sorts a shorter text first.
struct CollationRanks {
    std::array<uint8_t, 256> rank{};
    bool usable = true;
    CollationRanks() {
        std::array<int, 256> bytes;
        for (int i = 0; i < 256; ++i) bytes[i] = i;
        const auto one = [](int c) { return std::string(1, char(c)); };
        std::stable_sort(bytes.begin(), bytes.end(),
                         [&](int a, int b) { return AnsiCompareText(one(a), one(b)) < 0; });
        int r = 1;
        for (int i = 0; i < 256; ++i) {
            if (i > 0 && AnsiCompareText(one(bytes[i - 1]), one(bytes[i])) != 0) ++r;
            if (r > 255) usable = false;
            rank[bytes[i]] = uint8_t(r);
        }
    }
};

const CollationRanks& Ranks() {
    static const CollationRanks ranks;
    return ranks;
}

// The value CompareRecords compares for a field: a text (compared with the
// list columns' locale order) or a number.
bool SortText(const TContactField& field, const TAddressRecord& r, std::string& out) {
    switch (field.Kind()) {
        case TContactField::kName: out = r.fio; return true;
        case TContactField::kComment: out = r.comment; return true;
        case TContactField::kMail: out = r.default_mail; return true;
        case TContactField::kAddress: out = r.GetFirstAddress(); return true;
        case TContactField::kPhone: out = r.default_dial; return true;
        case TContactField::kWeb: out = r.default_web; return true;
        case TContactField::kGroup: out = r.group; return true;
        case TContactField::kAdditional: out = r.GetAdditionalField(field.Name()); return true;
        default: return false;
    }
}

bool SortNumber(const TContactField& field, const TAddressRecord& r, double& out) {
    switch (field.Kind()) {
        case TContactField::kCreation: out = r.creation; return true;
        case TContactField::kModification: out = r.modification; return true;
        case TContactField::kNearestDate: out = r.NearestDate(); return true;
        default: return false;
    }
}

struct SortKey {
    uint64_t head = 0;   // the first eight ranks, big-endian
    uint32_t offset = 0; // all ranks in the arena
    uint32_t length = 0;
    double number = 0;
    TAbstractRecord* record = nullptr;
};

}  // namespace

void ContactListModel::SortRows() {
    const int column = SortColumn();
    if (!fields_ || column < 0 || column >= Columns() || rows_.size() < 2) return SortRowsByCompare();
    const TContactField& field = (*fields_)[static_cast<size_t>(column)];
    const CollationRanks& ranks = Ranks();
    std::string text;
    double number = 0;
    const bool byText = SortText(field, static_cast<const TAddressRecord&>(*rows_[0]), text);
    const bool byNumber = !byText && SortNumber(field, static_cast<const TAddressRecord&>(*rows_[0]), number);
    if ((byText && !ranks.usable) || (!byText && !byNumber)) return SortRowsByCompare();

    std::vector<SortKey> keys(rows_.size());
    std::string arena;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto& r = static_cast<const TAddressRecord&>(*rows_[i]);
        SortKey& k = keys[i];
        k.record = rows_[i];
        if (byNumber) {
            SortNumber(field, r, k.number);
            continue;
        }
        SortText(field, r, text);
        k.offset = static_cast<uint32_t>(arena.size());
        k.length = static_cast<uint32_t>(text.size());
        for (size_t j = 0; j < text.size(); ++j) {
            const uint8_t rank = ranks.rank[uint8_t(text[j])];
            arena += char(rank);
            if (j < 8) k.head |= uint64_t(rank) << (8 * (7 - j));
        }
    }
    const std::string_view all(arena);
    const auto compare = [&](const SortKey& a, const SortKey& b) -> int {
        if (byNumber) return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        if (a.head != b.head) return a.head < b.head ? -1 : 1;
        const int c = all.substr(a.offset, a.length).compare(all.substr(b.offset, b.length));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    if (SortDescending())
        std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) { return compare(a, b) > 0; });
    else
        std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) { return compare(a, b) < 0; });
    for (size_t i = 0; i < keys.size(); ++i) rows_[i] = keys[i].record;
}

void ResetContactColumns(TContactFieldsSet& fields) {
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
    if (column == 0) return CompareDates(ma.modification, mb.modification);
    return AnsiCompareStr(ma.name, mb.name);
}

QString MemoListModel::CellText(const TAbstractRecord& record, int column) const {
    const auto& m = static_cast<const TMemosRecord&>(record);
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
        default: return ToQ(SingleLineText(t.ActionDescription()));
    }
}

int TaskListModel::ImageIndex(const TAbstractRecord& record) const {
    return static_cast<const TReminderRecord&>(record).GetStateImageIndex();
}

}  // namespace kv
