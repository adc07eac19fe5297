#pragma once
// The entry dialog: a value and an optional description (a phone, an e-mail
// or web address, a postal address), or an additional field's name and
// value.  The caller sets the texts, runs it and on Accepted reads Value()
// and Description().
#include <QDialog>
#include <QString>
#include <string>

#include "core/strlist.h"
#include "ui/zt_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

// '<' and '>' typed into the line edit are dropped with a beep.
void RefuseNameCharsIn(QLineEdit* edit);

class TAddEditDialog : public TZTDialog {
    Q_OBJECT
public:
    explicit TAddEditDialog(QWidget* parent = nullptr);
    void ApplyLanguage() override;

    // The description's past entries (owned by the caller); on OK the list
    // takes the dialog's items, the latest first.  Without it nothing is kept.
    void SetHistory(StringList* history);
    // Shows the editable name combo in place of the value edit, offering
    // `names`.
    void UseNameCombo(const StringList& names);
    bool UsesNameCombo() const;

    void SetValue(const std::string& value);
    void SetDescription(const std::string& description);
    // Windows-1251; after OK a TAB, CR or LF has become a blank.
    std::string Value() const;
    std::string Description() const;

    QLabel* Caption1;
    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    QLabel* Caption2;
    QComboBox* Edit2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void UpdateOk();
    void OKBtnClick();
    StringList* history_ = nullptr;
};

}  // namespace kv
