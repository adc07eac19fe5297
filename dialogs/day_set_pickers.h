#pragma once
// Choosing the weekdays, month days or year days of a task on one
// check-list window.  The year list (366 days, 29 February included) jumps
// by month with "." / "," and their neighbours, and "C" clears it.
#include <QColor>
#include <vector>

#include "core/reminder.h"
#include "ui/zt_form.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kv {

class TWeekDaysSetDialog : public TZTDialog {
    Q_OBJECT
public:
    enum class Kind { Week, Month, Year };
    TWeekDaysSetDialog(Kind kind, const std::vector<bool>& flags, const QColor& color);
    void ApplyLanguage() override;
    // Item i ticked, as flags.
    std::vector<bool> Flags() const;

    QLabel* Label;
    QListWidget* WDList;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Kind kind_;
};

// True, with the flags taken from the list, when the picker closes with OK;
// false and the flags untouched otherwise.  The colour is the list's
// background.
bool SelectWeekDays(WeekDayFlags& flags, const QColor& color);
bool SelectMonthDays(MonthDayFlags& flags, const QColor& color);
bool SelectYearDays(YearDayFlags& flags, const QColor& color);

}  // namespace kv
