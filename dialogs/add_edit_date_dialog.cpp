/*
 * Edits one dated event: a date field, a description combo carrying the caller's history, a
 * remind-mode combo and a days-before edit with arrow buttons. The constructor builds and wires
 * the widgets; the days controls are enabled only while the remind mode is not zero, and OK only
 * while the description is not blank. daysBefore_ holds the last clamped day count, and the edit
 * is rewritten from it on clamping and on show. OK confirms the date, takes the days, moves the
 * description to the front of the history, writes the history back to the caller's list and
 * accepts.
 */
#include "dialogs/add_edit_date_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "core/entry_codec.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/date_field.h"
#include "ui/qstr.h"

namespace kv {

namespace {
// A cap on the description's length in characters, set on the combo's edit.
constexpr int kMaxDescription = 128;
}  // namespace

TAddEditDateDialog::TAddEditDateDialog(StringList* history, QWidget* parent)
    : TZTDialog(parent), history_(history) {
    setObjectName("TAddEditDateDialog");
    // The date field supplies its own edit, pick button and problem label, kept here as members.
    DateBox = new DateField(this);
    EditDateTime = DateBox->Edit();
    EditDateTime->setObjectName("EditDateTime");
    DatePickBtn = DateBox->PickButton();
    DateErrorLabel = DateBox->ProblemLabel();
    DateErrorLabel->setObjectName("DateErrorLabel");
    EditDesc = new QComboBox(this);
    EditDesc->setObjectName("EditDesc");
    EditDesc->setEditable(true);
    // NoInsert keeps typed text out of the item list; only OKBtnClick changes the items.
    EditDesc->setInsertPolicy(QComboBox::NoInsert);
    EditDesc->lineEdit()->setMaxLength(kMaxDescription);
    RemindOptionCombo = new QComboBox(this);
    RemindOptionCombo->setObjectName("RemindOptionCombo");
    // Starts at "0"; three characters allow 999 at most, and SetDaysBefore clamps further to
    // kMaxDaysBefore.
    EditDaysBefore = new QLineEdit(QStringLiteral("0"), this);
    EditDaysBefore->setObjectName("EditDaysBefore");
    EditDaysBefore->setMaxLength(3);
    DaysUpBtn = new QToolButton(this);
    DaysUpBtn->setArrowType(Qt::UpArrow);
    DaysDownBtn = new QToolButton(this);
    DaysDownBtn->setArrowType(Qt::DownArrow);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    Label5 = new QLabel(this);
    // Each buddy lets a label's mnemonic focus its field; Label5 is the unit and has none.
    Label1->setBuddy(EditDateTime);
    Label2->setBuddy(EditDesc);
    Label3->setBuddy(EditDaysBefore);
    Label4->setBuddy(RemindOptionCombo);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");

    auto* days = new QHBoxLayout;
    days->addWidget(EditDaysBefore);
    days->addWidget(DaysUpBtn);
    days->addWidget(DaysDownBtn);
    days->addWidget(Label5);
    days->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QGridLayout(this);
    // The caption stands by the date's edit, above the field's red line.
    Label1->setFixedHeight(EditDateTime->sizeHint().height());
    layout->addWidget(Label1, 0, 0, Qt::AlignTop);
    layout->addWidget(DateBox, 0, 1);
    layout->addWidget(Label2, 1, 0);
    layout->addWidget(EditDesc, 1, 1);
    layout->addWidget(Label4, 2, 0);
    layout->addWidget(RemindOptionCombo, 2, 1);
    layout->addWidget(Label3, 3, 0);
    layout->addLayout(days, 3, 1);
    layout->addLayout(buttons, 4, 0, 1, 2);
    resize(380, 170);

    // Adding items to an empty editable combo shows the first one, so the edit is cleared after to
    // leave the description empty.
    if (history_)
        for (const auto& item : *history_) EditDesc->addItem(ToQ(item));
    EditDesc->setEditText({});

    // editingFinished (Enter or leaving the edit) clamps and rewrites the typed days.
    connect(EditDesc, &QComboBox::editTextChanged, this, &TAddEditDateDialog::UpdateOk);
    connect(RemindOptionCombo, &QComboBox::currentIndexChanged, this, &TAddEditDateDialog::UpdateDaysEnabled);
    connect(EditDaysBefore, &QLineEdit::editingFinished, this, &TAddEditDateDialog::TakeDaysFromEdit);
    connect(DaysUpBtn, &QToolButton::clicked, this, [this] { StepDays(true); });
    connect(DaysDownBtn, &QToolButton::clicked, this, [this] { StepDays(false); });
    connect(OKBtn, &QPushButton::clicked, this, &TAddEditDateDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Loaded();
    // The first remind mode is selected, then OK and the days controls are set for that starting
    // state.
    RemindOptionCombo->setCurrentIndex(0);
    UpdateOk();
    UpdateDaysEnabled();
}

// The dialog hides as it goes, and the edits losing the focus then must not
// call back into what is no longer this dialog.
TAddEditDateDialog::~TAddEditDateDialog() { EditDaysBefore->disconnect(this); }

// The remind items are rebuilt in the new language while the selection keeps its index.
void TAddEditDateDialog::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::EdDateCaption)));
    Label1->setText(ToQ(LoadStr(Str::EdDateLabel)));
    Label2->setText(ToQ(LoadStr(Str::EdDateDescLabel)));
    Label3->setText(ToQ(LoadStr(Str::EdDateDaysLabel)));
    Label4->setText(ToQ(LoadStr(Str::EdDateRemindLabel)));
    Label5->setText(ToQ(LoadStr(Str::EdDateDaysUnit)));
    EditDaysBefore->setToolTip(ToQ(LoadStr(Str::EdDateDaysHint)));
    const int index = RemindOptionCombo->currentIndex();
    RemindOptionCombo->clear();
    RemindOptionCombo->addItems({ToQ(LoadStr(Str::EdRemindNone)), ToQ(LoadStr(Str::EdRemindEvent)),
                                 ToQ(LoadStr(Str::EdRemindYearly))});
    // Before the combo first has items the index is -1, which becomes 0.
    RemindOptionCombo->setCurrentIndex(index < 0 ? 0 : index);
    OKBtn->setText(ToQ(LoadStr(Str::EdOk)));
    CancelBtn->setText(ToQ(LoadStr(Str::EdCancel)));
}

void TAddEditDateDialog::SetDate(TDateTime date) { DateBox->SetDate(date); }

TDateTime TAddEditDateDialog::Date() const { return DateBox->Date(); }

void TAddEditDateDialog::SetDescription(const std::string& description) { EditDesc->setEditText(ToQ(description)); }

// Sanitized but not trimmed; OKBtnClick trims.
std::string TAddEditDateDialog::Description() const { return SanitizeEntryText(FromQ(EditDesc->currentText())); }

// Both directions go through RemindModeFromIndex.
void TAddEditDateDialog::SetRemindMode(std::uint8_t mode) { RemindOptionCombo->setCurrentIndex(RemindModeFromIndex(mode)); }

std::uint8_t TAddEditDateDialog::GetRemindMode() const { return RemindModeFromIndex(RemindOptionCombo->currentIndex()); }

// Clamped to 0..kMaxDaysBefore, e.g. -5 becomes 0, and the edit shows the clamped number so the
// two agree.
void TAddEditDateDialog::SetDaysBefore(int days) {
    daysBefore_ = std::clamp(days, 0, kMaxDaysBefore);
    EditDaysBefore->setText(QString::number(daysBefore_));
}

// The edit is rewritten from daysBefore_, so typing left unconfirmed before the last close is
// dropped.
void TAddEditDateDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    UpdateDaysEnabled();
    UpdateOk();
    EditDaysBefore->setText(QString::number(daysBefore_));
}

// A description of only spaces disables OK.
void TAddEditDateDialog::UpdateOk() { OKBtn->setEnabled(!Trim(FromQ(EditDesc->currentText())).empty()); }

// Mode 0 means no reminder, so the days edit, its arrows, its label and its unit are all disabled.
void TAddEditDateDialog::UpdateDaysEnabled() {
    const bool on = GetRemindMode() != 0;
    for (QWidget* w : {static_cast<QWidget*>(EditDaysBefore), static_cast<QWidget*>(DaysUpBtn),
                       static_cast<QWidget*>(DaysDownBtn), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(Label5)})
        w->setEnabled(on);
}

void TAddEditDateDialog::TakeDaysFromEdit() { SetDaysBefore(ParseDaysBefore(FromQ(EditDaysBefore->text()))); }

// The step starts from the edit's text as it stands, typed but unconfirmed digits included, and
// the result is clamped like any set value.
void TAddEditDateDialog::StepDays(bool up) { SetDaysBefore(StepDaysBefore(FromQ(EditDaysBefore->text()), up)); }

void TAddEditDateDialog::OKBtnClick() {
    // Has no effect while OK is disabled.
    if (!OKBtn->isEnabled()) return;
    // Nothing is taken from a text that is no date: the user corrects it.
    if (!DateBox->Confirm()) return;
    // Enter confirms without leaving the days edit: take what it holds now.
    TakeDaysFromEdit();
    // The description is never blank here, since OK is disabled for a blank one.
    const std::string description = Trim(Description());
    StringList items;
    for (int i = 0; i < EditDesc->count(); ++i) items.push_back(FromQ(EditDesc->itemText(i)));
    // The current items are gathered, the description is pushed into them and the combo is rebuilt
    // from the result.
    PushHistory(items, description);
    EditDesc->clear();
    for (const auto& item : items) EditDesc->addItem(ToQ(item));
    // clear() emptied the edit too, so the description is put back.
    EditDesc->setEditText(ToQ(description));
    // With no history list only the combo's items change.
    if (history_) *history_ = items;
    accept();
}

}  // namespace kv
