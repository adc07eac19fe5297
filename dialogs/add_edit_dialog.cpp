/*
 * Edits a value and its description: the value is typed in a line edit, or in an editable name
 * combo once UseNameCombo swaps it in, and the description combo carries a history list the caller
 * may supply. NameCharFilter beeps and swallows key presses whose text holds a refused name
 * character. OK is enabled by the name rule or the entry-value rule, depending on which value
 * field shows. On OK both texts are sanitized and written back to the fields, a non-blank
 * description is pushed into the history, and the dialog accepts.
 */
#include "dialogs/add_edit_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/entry_codec.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

namespace {

// Returning true from the filter stops the key press from reaching the edit.
class NameCharFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // One refused character rejects the whole key text, even if it holds several
            // characters.
            for (QChar c : text)
                if (IsRefusedNameChar(c.unicode())) {
                    QApplication::beep();
                    return true;
                }
        }
        return QObject::eventFilter(watched, event);
    }
};

QStringList ToQList(const StringList& list) {
    QStringList out;
    for (const auto& s : list) out << ToQ(s);
    return out;
}

}  // namespace

// The filter is parented to the edit, so it is deleted together with the edit.
void RefuseNameCharsIn(QLineEdit* edit) { edit->installEventFilter(new NameCharFilter(edit)); }

TAddEditDialog::TAddEditDialog(QWidget* parent) : TZTDialog(parent) {
    setObjectName("TAddEditDialog");
    Caption1 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // Hidden until UseNameCombo; which of the two value fields is hidden decides every later
    // branch.
    ComboBox1->hide();
    // Installed from the start, so typed names are checked as soon as the combo shows.
    RefuseNameCharsIn(ComboBox1->lineEdit());
    Caption2 = new QLabel(this);
    Edit2 = new QComboBox(this);
    Edit2->setObjectName("Edit2");
    Edit2->setEditable(true);
    Edit2->setInsertPolicy(QComboBox::NoInsert);
    Caption1->setBuddy(Edit1);
    Caption2->setBuddy(Edit2);
    // The OK/Cancel row also sets OKBtn and CancelBtn, which the code below uses.
    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Caption1, 0, 0);
    layout->addWidget(Edit1, 1, 0);
    layout->addWidget(ComboBox1, 2, 0);
    layout->addWidget(Caption2, 3, 0);
    layout->addWidget(Edit2, 4, 0);
    layout->addLayout(buttons, 5, 0);
    resize(360, 150);

    connect(Edit1, &QLineEdit::textChanged, this, &TAddEditDialog::UpdateOk);
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TAddEditDialog::UpdateOk);
    connect(OKBtn, &QPushButton::clicked, this, &TAddEditDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    UpdateOk();
    Loaded();
}

void TAddEditDialog::ApplyLanguage() {
    OKBtn->setText(ToQ(LoadStr(Str::EdOk)));
    CancelBtn->setText(ToQ(LoadStr(Str::EdCancel)));
}

// The items are replaced but the typed description is kept; a null list leaves no items and no
// write-back on OK.
void TAddEditDialog::SetHistory(StringList* history) {
    history_ = history;
    const QString text = Edit2->currentText();
    Edit2->clear();
    if (history_) Edit2->addItems(ToQList(*history_));
    Edit2->setEditText(text);
}

void TAddEditDialog::UseNameCombo(const StringList& names) {
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->addItems(ToQList(names));
    ComboBox1->setEditText(text);
    Edit1->hide();
    ComboBox1->show();
    // The caption's mnemonic now focuses the combo instead of the hidden edit.
    Caption1->setBuddy(ComboBox1);
    UpdateOk();
}

// isHidden rather than isVisible, so the answer holds before the dialog is first shown.
bool TAddEditDialog::UsesNameCombo() const { return !ComboBox1->isHidden(); }

// Both value fields get the text, so whichever one shows has it.
void TAddEditDialog::SetValue(const std::string& value) {
    Edit1->setText(ToQ(value));
    ComboBox1->setEditText(ToQ(value));
}

void TAddEditDialog::SetDescription(const std::string& description) { Edit2->setEditText(ToQ(description)); }

std::string TAddEditDialog::Value() const {
    return SanitizeEntryText(FromQ(UsesNameCombo() ? ComboBox1->currentText() : Edit1->text()));
}

std::string TAddEditDialog::Description() const { return SanitizeEntryText(FromQ(Edit2->currentText())); }

void TAddEditDialog::UpdateOk() {
    OKBtn->setEnabled(UsesNameCombo() ? FieldNameAccepted(FromQ(ComboBox1->currentText()))
                                      : EntryValueAccepted(FromQ(Edit1->text())));
}

void TAddEditDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    // A disabled name combo sends the focus on to the description.
    if (UsesNameCombo() && ComboBox1->isEnabled())
        ComboBox1->setFocus();
    else if (UsesNameCombo())
        Edit2->setFocus();
    else
        Edit1->setFocus();
    UpdateOk();
}

void TAddEditDialog::keyPressEvent(QKeyEvent* e) {
    // Without modifiers, Enter presses OK only when it is enabled; the key is swallowed either
    // way, so the base dialog never acts on it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        if (OKBtn->isEnabled()) OKBtn->click();
        return;
    }
    TZTDialog::keyPressEvent(e);
}

void TAddEditDialog::OKBtnClick() {
    if (!OKBtn->isEnabled()) return;
    // A TAB, CR or LF would split the stored "value TAB description" item.
    const QString value = ToQ(Value());
    const std::string description = Description();
    // The sanitized value is written back, so the field shows exactly what Value returns.
    if (UsesNameCombo())
        ComboBox1->setEditText(value);
    else
        Edit1->setText(value);
    // A blank description leaves the history untouched but is still written back below.
    if (!Trim(description).empty()) {
        StringList items;
        for (int i = 0; i < Edit2->count(); ++i) items.push_back(FromQ(Edit2->itemText(i)));
        PushHistory(items, description);
        Edit2->clear();
        Edit2->addItems(ToQList(items));
        if (history_) *history_ = items;
    }
    // clear() emptied the edit text, so the description is restored.
    Edit2->setEditText(ToQ(description));
    accept();
}

}  // namespace kv
