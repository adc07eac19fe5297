/*
 * Builds the one-line value dialog and keeps its OK button enabled only while InputValueAccepted
 * approves the typed text against the optional excluded list. InputValueDialog fills the dialog,
 * runs it modally and, on OK, writes the trimmed text back. SetExcludedValues, showEvent and every
 * text change all re-run UpdateOk, so the button follows whichever of them ran last.
 */
#include "dialogs/input_value_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/entry_codec.h"
#include "core/text1251.h"
#include "dialogs/add_edit_dialog.h"
#include "kv_strings.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

TAddEditAdditionFieldsDialog::TAddEditAdditionFieldsDialog(QWidget* parent) : TZTDialog(parent) {
    setObjectName("TAddEditAdditionFieldsDialog");
    ValueLabel = new QLabel(this);
    ValueEdit = new QLineEdit(this);
    ValueEdit->setObjectName("ValueEdit");
    ValueLabel->setBuddy(ValueEdit);
    RefuseNameCharsIn(ValueEdit);
    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ValueLabel);
    layout->addWidget(ValueEdit);
    layout->addLayout(buttons);
    resize(320, 100);
    connect(ValueEdit, &QLineEdit::textChanged, this, &TAddEditAdditionFieldsDialog::UpdateOk);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Run once before any text arrives, so OK starts in the state the empty text gives.
    UpdateOk();
    Loaded();
}

void TAddEditAdditionFieldsDialog::ApplyLanguage() {
    OKBtn->setText(ToQ(LoadStr(Str::EdOk)));
    CancelBtn->setText(ToQ(LoadStr(Str::EdCancel)));
}

void TAddEditAdditionFieldsDialog::SetExcludedValues(const StringList* excluded) {
    // hasExcluded_ tells a null list from an empty one: only a null list passes nullptr to
    // InputValueAccepted.
    hasExcluded_ = excluded != nullptr;
    excluded_ = excluded ? *excluded : StringList{};
    UpdateOk();
}

void TAddEditAdditionFieldsDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    ValueEdit->setFocus();
    UpdateOk();
}

void TAddEditAdditionFieldsDialog::UpdateOk() {
    OKBtn->setEnabled(InputValueAccepted(FromQ(ValueEdit->text()), hasExcluded_ ? &excluded_ : nullptr));
}

bool InputValueDialog(QWidget* owner, const QString& caption, const QString& prompt, const StringList* excluded,
                      std::string& value) {
    TAddEditAdditionFieldsDialog dlg(owner);
    dlg.setWindowTitle(caption);
    dlg.ValueLabel->setText(prompt);
    dlg.ValueEdit->setText(ToQ(value));
    dlg.SetExcludedValues(excluded);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Only accepted text is trimmed; on Cancel the caller's value is left as it was.
    value = Trim(FromQ(dlg.ValueEdit->text()));
    return true;
}

}  // namespace kv
