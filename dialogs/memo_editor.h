#pragma once
// The memo editor: a memo's name, group and text, and whether its date of
// change is renewed.
#include <QColor>
#include <QDialog>
#include <QSize>
#include <QString>
#include <string>

#include "core/contact_draft.h"
#include "core/strlist.h"
#include "ui/zt_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TMemoTextEdit;

class TStickWindowEditDlg : public TZTDialog {
    Q_OBJECT
public:
    explicit TStickWindowEditDlg(QWidget* parent = nullptr);
    ~TStickWindowEditDlg() override;
    void ApplyLanguage() override;

    void SetViewOnly(bool on);
    bool ViewOnly() const { return viewOnly_; }
    // The design size scaled to a screen of that size (the "GrowWindow" option).
    void GrowToScreen(QSize screen);

    QLabel* GroupLabel;
    QComboBox* MemoRecordGroupCombo;
    QLabel* NameLabel;
    QLineEdit* MemoNameEdit;
    TMemoTextEdit* ValueMemo;
    QCheckBox* UpdateDateCB;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    static constexpr QSize kDesignSize{520, 400};

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextChanged();
    bool viewOnly_ = false;
};

// Runs the editor on the draft; true, with the draft's name, group, text
// and update flag taken from the window, on OK.  A new memo still named
// "(нет)" is named by its first line.  Otherwise false and the draft stays.
// Find and find next use searchText, shared with the run's other
// multi-line editors, or the editor's own when it is null.
bool EditMemoDialog(const QString& caption, MemoDraft& draft, QWidget* owner, bool viewOnly, bool isNew,
                    bool groupEditable, const StringList& groups, const QColor& color,
                    std::string* searchText = nullptr);

}  // namespace kv
