#pragma once
// Typing a number by hand, with the recent manual numbers to pick from.
#include <string>

#include "core/strlist.h"
#include "ui/zt_form.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class TManualDialDialog : public TZTDialog {
    Q_OBJECT
public:
    explicit TManualDialDialog(QWidget* parent = nullptr);
    void ApplyLanguage() override;
    void UpdateOk();

    QComboBox* NumberComboBox;
    QLabel* Label1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
};

// Shows the dialog with `number` typed in and the `recent` numbers listed
// (ActionHistories::manualNumbers).  On OK: true, number := the trimmed
// text, which moves to the top of the recent numbers (32 at most).
bool AskManualDialNumber(StringList& recent, std::string& number, QWidget* owner = nullptr);

}  // namespace kv
