/*
 * Builds one check-list window for weekdays, month days or year days from a vector of flags and
 * reads the ticks back as flags. ItemTexts gives the item texts for each kind, and item i always
 * stands for day i+1. The key filter applies only to the year list, adding month jumps and a clear
 * key. RunPicker copies a caller's fixed-size array into the window, runs it modally, and copies
 * the ticks back only on OK; the three Select functions differ only in the kind they pass.
 */
#include "dialogs/day_set_pickers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/datetime.h"
#include "core/task_draft.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// The counts follow the kind: 7 weekday names (day 1 first), the numbers 1 to 31, or 366 texts
// from YearDayToText, so Flags() has the same length.
QStringList ItemTexts(TWeekDaysSetDialog::Kind kind) {
    QStringList items;
    switch (kind) {
        case TWeekDaysSetDialog::Kind::Week:
            for (int dow = 1; dow <= 7; ++dow) items << ToQ(LongDayName(dow));
            break;
        case TWeekDaysSetDialog::Kind::Month:
            for (int day = 1; day <= 31; ++day) items << QString::number(day);
            break;
        case TWeekDaysSetDialog::Kind::Year:
            for (int n = 1; n <= 366; ++n) items << ToQ(YearDayToText(n, true));
            break;
    }
    return items;
}

// The year list is the only one long enough for the month keys.
constexpr int kMonthKeysFrom = 50;

}  // namespace

TWeekDaysSetDialog::TWeekDaysSetDialog(Kind kind, const std::vector<bool>& flags, const QColor& color)
    : TZTDialog(nullptr), kind_(kind) {
    setObjectName("TWeekDaysSetDialog");
    Label = new QLabel(this);
    WDList = new QListWidget(this);
    WDList->setObjectName("WDList");
    Label->setBuddy(WDList);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");

    const QStringList texts = ItemTexts(kind);
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(texts[i], WDList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Flags shorter than the list leave the remaining items unticked, and extra flags are
        // ignored. For example, five flags for the week list leave items 5 and 6 unticked.
        const bool on = i < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(i)];
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    if (kind == Kind::Month) {
        // Five columns of numbers.
        WDList->setFlow(QListView::LeftToRight);
        WDList->setWrapping(true);
        WDList->setResizeMode(QListView::Adjust);
        // Each cell is 48 pixels wide and six pixels taller than a line of text, so the wrapping
        // list lays out as a grid of numbers.
        WDList->setGridSize(QSize(48, WDList->fontMetrics().height() + 6));
    }
    // An invalid colour leaves the list's own palette in place.
    if (color.isValid()) {
        QPalette p = WDList->palette();
        p.setColor(QPalette::Base, color);
        WDList->setPalette(p);
    }
    // Installing the filter routes the list's key presses through eventFilter below.
    WDList->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label);
    layout->addWidget(WDList);
    layout->addLayout(buttons);
    resize(kind == Kind::Month ? 280 : 240, kind == Kind::Year ? 380 : 260);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Loaded();
}

void TWeekDaysSetDialog::ApplyLanguage() {
    static constexpr Str kTexts[3][2] = {{Str::DaySetWeekCaption, Str::DaySetWeekLabel},
                                         {Str::DaySetMonthCaption, Str::DaySetMonthLabel},
                                         {Str::DaySetYearCaption, Str::DaySetYearLabel}};
    // The table rows follow the order of Kind (Week, Month, Year), so the enum's value selects the
    // caption and label pair.
    const auto& texts = kTexts[static_cast<int>(kind_)];
    setWindowTitle(ToQ(LoadStr(texts[0])));
    Label->setText(ToQ(LoadStr(texts[1])));
    OKBtn->setText(ToQ(LoadStr(Str::DaySetOk)));
    CancelBtn->setText(ToQ(LoadStr(Str::DaySetCancel)));
}

std::vector<bool> TWeekDaysSetDialog::Flags() const {
    std::vector<bool> flags(static_cast<std::size_t>(WDList->count()));
    for (int i = 0; i < WDList->count(); ++i) flags[static_cast<std::size_t>(i)] = WDList->item(i)->checkState() == Qt::Checked;
    return flags;
}

bool TWeekDaysSetDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only a list longer than kMonthKeysFrom, which means only the 366-item year list, gets the
    // extra keys. The 7- and 31-item lists go straight to the base filter.
    if (watched != WDList || event->type() != QEvent::KeyPress || WDList->count() <= kMonthKeysFrom)
        return TZTDialog::eventFilter(watched, event);
    const std::string text = FromQ(static_cast<QKeyEvent*>(event)->text());
    // Keys with no text, such as arrows, or whose text is more than one byte are left to the list.
    if (text.size() != 1) return false;
    const int row = WDList->currentRow();
    switch (ClassifyYearListKey(static_cast<unsigned char>(text[0]))) {
        case YearListKey::NextMonth:
            // With no current row there is nothing to jump from, but the key is still consumed.
            if (row >= 0) WDList->setCurrentRow(YearListNextMonth(row));
            return true;
        case YearListKey::PrevMonth:
            if (row >= 0) WDList->setCurrentRow(YearListPrevMonth(row));
            return true;
        case YearListKey::Clear:
            for (int i = 0; i < WDList->count(); ++i) WDList->item(i)->setCheckState(Qt::Unchecked);
            // Returning false here lets the list also handle the clearing key after every tick is
            // removed.
            return false;
        case YearListKey::None:
            return false;
    }
    return false;
}

namespace {

// The copy back reads N entries of the window's flags, so N must be at most the kind's item count
// (7, 31 or 366). On cancel the array keeps its values.
template <std::size_t N>
bool RunPicker(TWeekDaysSetDialog::Kind kind, std::array<bool, N>& flags, const QColor& color) {
    TWeekDaysSetDialog dialog(kind, std::vector<bool>(flags.begin(), flags.end()), color);
    if (dialog.exec() != QDialog::Accepted) return false;
    const std::vector<bool> chosen = dialog.Flags();
    for (std::size_t i = 0; i < N; ++i) flags[i] = chosen[i];
    return true;
}

}  // namespace

bool SelectWeekDays(WeekDayFlags& flags, const QColor& color) {
    return RunPicker(TWeekDaysSetDialog::Kind::Week, flags, color);
}

bool SelectMonthDays(MonthDayFlags& flags, const QColor& color) {
    return RunPicker(TWeekDaysSetDialog::Kind::Month, flags, color);
}

bool SelectYearDays(YearDayFlags& flags, const QColor& color) {
    return RunPicker(TWeekDaysSetDialog::Kind::Year, flags, color);
}

}  // namespace kv
