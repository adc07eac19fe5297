#pragma once
// A one-line input: a caption, a prompt and the text.  "<" and ">" are
// refused, and so is any of the excluded values.
#include <QDialog>
#include <QString>
#include <string>

#include "core/strlist.h"
#include "ui/zt_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TAddEditAdditionFieldsDialog : public TZTDialog {
    Q_OBJECT
public:
    explicit TAddEditAdditionFieldsDialog(QWidget* parent = nullptr);
    void ApplyLanguage() override;
    // A copy is kept; null means none.
    void SetExcludedValues(const StringList* excluded);

    QLabel* ValueLabel;
    QLineEdit* ValueEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void UpdateOk();
    StringList excluded_;
    bool hasExcluded_ = false;
};

// True with the trimmed text in value (Windows-1251) on OK; false, value
// unchanged, otherwise.
bool InputValueDialog(QWidget* owner, const QString& caption, const QString& prompt, const StringList* excluded,
                      std::string& value);

}  // namespace kv
