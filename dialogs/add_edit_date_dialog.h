#pragma once
// One dated event of a contact: the date, a description (with the
// event-description history), the remind mode and the days of warning.
#include <QDialog>
#include <cstdint>
#include <string>

#include "core/datetime.h"
#include "core/strlist.h"
#include "ui/zt_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kv {

class DateField;

class TAddEditDateDialog : public TZTDialog {
    Q_OBJECT
public:
    // `history` (owned by the caller, may be null) fills the description's
    // items; on OK it takes them, the latest first.
    explicit TAddEditDateDialog(StringList* history, QWidget* parent = nullptr);
    ~TAddEditDateDialog() override;
    void ApplyLanguage() override;

    void SetDate(TDateTime date);
    // The date typed or picked; kNoDate while the text is no date.
    TDateTime Date() const;
    void SetDescription(const std::string& description);
    std::string Description() const;
    void SetRemindMode(std::uint8_t mode);
    std::uint8_t GetRemindMode() const;
    void SetDaysBefore(int days);
    // The days as the arrows or OK last took them from the edit.
    int DaysBefore() const { return daysBefore_; }

    // The date as typed: a mistyped day stays as it is, for the user to
    // correct, and OK refuses it with a message.  The other three are its
    // parts.
    DateField* DateBox;
    QLineEdit* EditDateTime;
    QToolButton* DatePickBtn;
    QLabel* DateErrorLabel;
    QComboBox* EditDesc;
    QComboBox* RemindOptionCombo;
    QLineEdit* EditDaysBefore;
    QToolButton* DaysUpBtn;
    QToolButton* DaysDownBtn;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void UpdateOk();
    void UpdateDaysEnabled();
    void TakeDaysFromEdit();
    void StepDays(bool up);
    void OKBtnClick();

    StringList* history_;
    int daysBefore_ = 0;
};

}  // namespace kv
