#include "comm/manual_dial.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/action_history.h"
#include "kv_strings.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

TManualDialDialog::TManualDialDialog(QWidget* parent) : TZTDialog(parent) {
    setObjectName("TManualDialDialog");
    Label1 = new QLabel(this);
    NumberComboBox = new QComboBox(this);
    NumberComboBox->setObjectName("NumberComboBox");
    NumberComboBox->setEditable(true);
    NumberComboBox->setInsertPolicy(QComboBox::NoInsert);
    // Room for a number with an extension, and for the caption in the title bar.
    NumberComboBox->setMinimumWidth(300);
    // The combo box holds the focus and hands keys to its line edit without
    // passing them through the edit's filters: the letters are caught here.
    NumberComboBox->installEventFilter(this);
    Label1->setBuddy(NumberComboBox);
    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(NumberComboBox);
    layout->addLayout(buttons);

    connect(NumberComboBox, &QComboBox::editTextChanged, this, &TManualDialDialog::UpdateOk);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Loaded();
    UpdateOk();
}

void TManualDialDialog::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::ManualCaption)));
    Label1->setText(ToQ(LoadStr(Str::ManualLabel)));
    NumberComboBox->setToolTip(ToQ(LoadStr(Str::ManualComboHint)));
    OKBtn->setText(ToQ(LoadStr(Str::ManualOkBtn)));
    CancelBtn->setText(ToQ(LoadStr(Str::ManualCancelBtn)));
}

void TManualDialDialog::UpdateOk() { OKBtn->setEnabled(!NumberComboBox->currentText().trimmed().isEmpty()); }

bool TManualDialDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NumberComboBox && event->type() == QEvent::KeyPress) {
        // The Russian letters on the T, P and W keys give the dial modifiers,
        // so they can be typed without switching the keyboard layout.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        static const struct {
            char16_t lower, upper;
            const char* latin;
        } kKeys[] = {{u'е', u'Е', "T"}, {u'з', u'З', "P"}, {u'ц', u'Ц', "W"}};
        if (typed.size() == 1)
            for (const auto& k : kKeys)
                if (typed[0] == QChar(k.lower) || typed[0] == QChar(k.upper)) {
                    NumberComboBox->lineEdit()->insert(k.latin);
                    return true;
                }
    }
    return TZTDialog::eventFilter(watched, event);
}

void TManualDialDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    NumberComboBox->setFocus();
    UpdateOk();
}

bool AskManualDialNumber(StringList& recent, std::string& number, QWidget* owner) {
    std::unique_ptr<TManualDialDialog> dialog(new TManualDialDialog(owner));
    for (const std::string& item : recent) dialog->NumberComboBox->addItem(ToQ(item));
    dialog->NumberComboBox->setEditText(ToQ(number));
    dialog->UpdateOk();
    if (dialog->exec() != QDialog::Accepted) return false;
    number = FromQ(dialog->NumberComboBox->currentText().trimmed());
    RememberManualNumber(recent, number);
    return true;
}

}  // namespace kv
