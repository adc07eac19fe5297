/*
 * The mail page holds two check boxes and a choice of recipient field. Load and Store copy them to
 * and from the settings. Describe reports only the MAPI check box, and Follow enables the field
 * choice and its label from ComputeEnables on that state. ApplyLanguage refills the combo box with
 * a translated list and keeps the selected position.
 */
#include "dialogs/options/mail_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace kv {

TMailOptionsPage::TMailOptionsPage(QWidget* parent) : TOptionsPage(Str::PropPage2, parent) {
    setObjectName("MailPage");
    GroupBox9 = new QGroupBox(this);
    GroupBox9->setObjectName("GroupBox9");
    cbUseAdresatName = new QCheckBox(GroupBox9);
    cbUseAdresatName->setObjectName("cbUseAdresatName");
    UseMAPIInterfaceCB = new QCheckBox(GroupBox9);
    UseMAPIInterfaceCB->setObjectName("UseMAPIInterfaceCB");
    MapiToFieldLabel = new QLabel(GroupBox9);
    MapiToFieldLabel->setObjectName("MapiToFieldLabel");
    MAPIToFieldComboBox = new QComboBox(GroupBox9);
    MAPIToFieldComboBox->setObjectName("MAPIToFieldComboBox");
    MapiToFieldLabel->setBuddy(MAPIToFieldComboBox);
    auto* box = new QVBoxLayout(GroupBox9);
    box->addWidget(cbUseAdresatName);
    box->addWidget(UseMAPIInterfaceCB);
    box->addWidget(MapiToFieldLabel);
    box->addWidget(MAPIToFieldComboBox);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox9);
    layout->addStretch();
    // Only the MAPI check box emits changed, since it is the only control Describe reads.
    connect(UseMAPIInterfaceCB, &QCheckBox::clicked, this, &TOptionsPage::changed);
}

void TMailOptionsPage::ApplyLanguage() {
    GroupBox9->setTitle(OptionText(Str::PropMailGroup));
    cbUseAdresatName->setText(OptionText(Str::PropUseAdresatName));
    UseMAPIInterfaceCB->setText(OptionText(Str::PropUseMapi));
    MapiToFieldLabel->setText(OptionText(Str::PropMapiToLabel));
    // Clearing the combo box loses its index, so the index is saved first; -1, as on an empty box,
    // is restored as 0.
    const int field = MAPIToFieldComboBox->currentIndex();
    MAPIToFieldComboBox->clear();
    MAPIToFieldComboBox->addItems(OptionTexts({Str::PropMapiTo0, Str::PropMapiTo1, Str::PropMapiTo2}));
    MAPIToFieldComboBox->setCurrentIndex(std::max(0, field));
}

void TMailOptionsPage::Load(const OptionValues& v) {
    cbUseAdresatName->setChecked(v.settings.ShowNickNameInMailTo);
    UseMAPIInterfaceCB->setChecked(v.settings.UseMAPI);
    // The stored field number is used directly as the combo box position.
    MAPIToFieldComboBox->setCurrentIndex(v.settings.MAPIField);
}

void TMailOptionsPage::Store(OptionValues& v) const {
    v.settings.ShowNickNameInMailTo = cbUseAdresatName->isChecked();
    v.settings.UseMAPI = UseMAPIInterfaceCB->isChecked();
    v.settings.MAPIField = MAPIToFieldComboBox->currentIndex();
}

void TMailOptionsPage::Describe(OptionsState& state) const { state.useMapi = UseMAPIInterfaceCB->isChecked(); }

void TMailOptionsPage::Follow(const OptionsState& state) {
    // The label follows the combo box, so both appear disabled together.
    const bool on = ComputeEnables(state).mapiField;
    MAPIToFieldComboBox->setEnabled(on);
    MapiToFieldLabel->setEnabled(on);
}

void TMailOptionsPage::Showing() {
    // Showing the page picks the first field when none is selected, so the box is never seen
    // empty.
    if (MAPIToFieldComboBox->currentIndex() < 0) MAPIToFieldComboBox->setCurrentIndex(0);
}

}  // namespace kv
