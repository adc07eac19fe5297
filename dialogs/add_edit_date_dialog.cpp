#include "dialogs/add_edit_date_dialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "core/entry_codec.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {
constexpr int kMaxDescription = 128;
// The short date, typed digit by digit as in a date picker: the dots are
// stepped over.
const char kDateMask[] = "99.99.9999;_";

QDate ToQDate(TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return QDate(y, m, d);
}
// The calendar opens on the day the text aims at: a day past the month's
// end ("31.02.2024") stands for its last day, a text that names no month
// for today.
QDate DateAimedAt(const std::string& text) {
    int d = 0, m = 0, y = 0;
    if (std::sscanf(text.c_str(), "%2d.%2d.%4d", &d, &m, &y) == 3 && m >= 1 && m <= 12 && y >= 1 && y <= 9999)
        return QDate(y, m, std::clamp(d, 1, DaysInMonth(y, m)));
    return ToQDate(kv::Date());
}
}  // namespace

TAddEditDateDialog::TAddEditDateDialog(StringList* history, QWidget* parent)
    : TZTDialog(parent), history_(history) {
    setObjectName("TAddEditDateDialog");
    EditDateTime = new QLineEdit(this);
    EditDateTime->setObjectName("EditDateTime");
    EditDateTime->setInputMask(kDateMask);
    EditDateTime->installEventFilter(this);
    DatePickBtn = new QToolButton(this);
    DatePickBtn->setObjectName("DatePickBtn");
    DatePickBtn->setArrowType(Qt::DownArrow);
    DatePickBtn->setFocusPolicy(Qt::NoFocus);
    DateErrorLabel = new QLabel(this);
    DateErrorLabel->setObjectName("DateErrorLabel");
    DateErrorLabel->setWordWrap(true);
    {
        QPalette warning = DateErrorLabel->palette();
        warning.setColor(QPalette::WindowText, Qt::red);
        DateErrorLabel->setPalette(warning);
    }
    DateErrorLabel->hide();
    EditDesc = new QComboBox(this);
    EditDesc->setObjectName("EditDesc");
    EditDesc->setEditable(true);
    EditDesc->setInsertPolicy(QComboBox::NoInsert);
    EditDesc->lineEdit()->setMaxLength(kMaxDescription);
    RemindOptionCombo = new QComboBox(this);
    RemindOptionCombo->setObjectName("RemindOptionCombo");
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
    Label1->setBuddy(EditDateTime);
    Label2->setBuddy(EditDesc);
    Label3->setBuddy(EditDaysBefore);
    Label4->setBuddy(RemindOptionCombo);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");

    auto* date = new QHBoxLayout;
    date->addWidget(EditDateTime);
    date->addWidget(DatePickBtn);
    date->addStretch();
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
    layout->addWidget(Label1, 0, 0);
    layout->addLayout(date, 0, 1);
    layout->addWidget(DateErrorLabel, 1, 1);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(EditDesc, 2, 1);
    layout->addWidget(Label4, 3, 0);
    layout->addWidget(RemindOptionCombo, 3, 1);
    layout->addWidget(Label3, 4, 0);
    layout->addLayout(days, 4, 1);
    layout->addLayout(buttons, 5, 0, 1, 2);
    resize(380, 170);

    if (history_)
        for (const auto& item : *history_) EditDesc->addItem(ToQ(item));
    EditDesc->setEditText({});
    SetDate(kv::Date());

    connect(EditDateTime, &QLineEdit::textEdited, this, [this] { CheckDateText(false); });
    connect(EditDateTime, &QLineEdit::editingFinished, this, [this] { CheckDateText(true); });
    connect(DatePickBtn, &QToolButton::clicked, this, &TAddEditDateDialog::ShowCalendar);
    connect(EditDesc, &QComboBox::editTextChanged, this, &TAddEditDateDialog::UpdateOk);
    connect(RemindOptionCombo, &QComboBox::currentIndexChanged, this, &TAddEditDateDialog::UpdateDaysEnabled);
    connect(EditDaysBefore, &QLineEdit::editingFinished, this, &TAddEditDateDialog::TakeDaysFromEdit);
    connect(DaysUpBtn, &QToolButton::clicked, this, [this] { StepDays(true); });
    connect(DaysDownBtn, &QToolButton::clicked, this, [this] { StepDays(false); });
    connect(OKBtn, &QPushButton::clicked, this, &TAddEditDateDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Loaded();
    RemindOptionCombo->setCurrentIndex(0);
    UpdateOk();
    UpdateDaysEnabled();
}

// The dialog hides as it goes, and the edits losing the focus then must not
// call back into what is no longer this dialog.
TAddEditDateDialog::~TAddEditDateDialog() {
    EditDateTime->disconnect(this);
    EditDaysBefore->disconnect(this);
}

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
    RemindOptionCombo->setCurrentIndex(index < 0 ? 0 : index);
    OKBtn->setText(ToQ(LoadStr(Str::EdOk)));
    CancelBtn->setText(ToQ(LoadStr(Str::EdCancel)));
}

void TAddEditDateDialog::SetDate(TDateTime date) {
    EditDateTime->setText(ToQ(FormatDateTime(kShortDateFormat, date)));
    CheckDateText(false);
}

TDateTime TAddEditDateDialog::Date() const {
    TDateTime date = kNoDate;
    // An unfinished mask ("31.02.20__") must not pass for a date of this year.
    if (!EditDateTime->hasAcceptableInput() || !TryStrToDate(FromQ(EditDateTime->text()), date)) return kNoDate;
    return date;
}

void TAddEditDateDialog::CheckDateText(bool leaving) {
    const bool complete = EditDateTime->hasAcceptableInput();
    const bool bad = (complete || leaving) && Date() == kNoDate;
    if (bad)
        DateErrorLabel->setText(ToQ(Format(LoadStr(Str::EdDateNoSuchDate), {FromQ(EditDateTime->displayText())})));
    DateErrorLabel->setVisible(bad);
}

void TAddEditDateDialog::ShowCalendar() {
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName("DateCalendar");
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        calendar_->setFirstDayOfWeek(Qt::Monday);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& d) {
            SetDate(EncodeDate(d.year(), d.month(), d.day()));
            calendar_->hide();
            EditDateTime->setFocus();
        });
        connect(calendar_, &QCalendarWidget::clicked, calendar_, &QCalendarWidget::activated);
    }
    calendar_->setSelectedDate(DateAimedAt(FromQ(EditDateTime->text())));
    calendar_->adjustSize();
    calendar_->move(EditDateTime->mapToGlobal(QPoint(0, EditDateTime->height())));
    calendar_->show();
    calendar_->setFocus();
}

bool TAddEditDateDialog::eventFilter(QObject* watched, QEvent* e) {
    // Come to by keyboard or as the window opens, the whole date is taken
    // for retyping (a masked edit would put the cursor after a full text,
    // where typing does nothing); a click keeps the cursor where it fell.
    if (watched == EditDateTime && e->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::MouseFocusReason)
        QMetaObject::invokeMethod(EditDateTime, &QLineEdit::selectAll, Qt::QueuedConnection);
    // The picker's keys: Alt+Down and F4 open the calendar.
    if (watched == EditDateTime && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            ShowCalendar();
            return true;
        }
    }
    return TZTDialog::eventFilter(watched, e);
}

void TAddEditDateDialog::SetDescription(const std::string& description) { EditDesc->setEditText(ToQ(description)); }

std::string TAddEditDateDialog::Description() const { return SanitizeEntryText(FromQ(EditDesc->currentText())); }

void TAddEditDateDialog::SetRemindMode(std::uint8_t mode) { RemindOptionCombo->setCurrentIndex(RemindModeFromIndex(mode)); }

std::uint8_t TAddEditDateDialog::GetRemindMode() const { return RemindModeFromIndex(RemindOptionCombo->currentIndex()); }

void TAddEditDateDialog::SetDaysBefore(int days) {
    daysBefore_ = std::clamp(days, 0, kMaxDaysBefore);
    EditDaysBefore->setText(QString::number(daysBefore_));
}

void TAddEditDateDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    UpdateDaysEnabled();
    UpdateOk();
    EditDaysBefore->setText(QString::number(daysBefore_));
}

void TAddEditDateDialog::UpdateOk() { OKBtn->setEnabled(!Trim(FromQ(EditDesc->currentText())).empty()); }

void TAddEditDateDialog::UpdateDaysEnabled() {
    const bool on = GetRemindMode() != 0;
    for (QWidget* w : {static_cast<QWidget*>(EditDaysBefore), static_cast<QWidget*>(DaysUpBtn),
                       static_cast<QWidget*>(DaysDownBtn), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(Label5)})
        w->setEnabled(on);
}

void TAddEditDateDialog::TakeDaysFromEdit() { SetDaysBefore(ParseDaysBefore(FromQ(EditDaysBefore->text()))); }

void TAddEditDateDialog::StepDays(bool up) { SetDaysBefore(StepDaysBefore(FromQ(EditDaysBefore->text()), up)); }

void TAddEditDateDialog::OKBtnClick() {
    if (!OKBtn->isEnabled()) return;
    if (Date() == kNoDate) {
        // Nothing is taken: the user corrects what was typed.
        CheckDateText(true);
        ShowWarning(this, Format(LoadStr(Str::EdDateNoSuchDateMsg), {FromQ(EditDateTime->displayText())}));
        EditDateTime->setFocus();
        EditDateTime->selectAll();
        return;
    }
    // Enter confirms without leaving the days edit: take what it holds now.
    TakeDaysFromEdit();
    const std::string description = Trim(Description());
    StringList items;
    for (int i = 0; i < EditDesc->count(); ++i) items.push_back(FromQ(EditDesc->itemText(i)));
    PushHistory(items, description);
    EditDesc->clear();
    for (const auto& item : items) EditDesc->addItem(ToQ(item));
    EditDesc->setEditText(ToQ(description));
    if (history_) *history_ = items;
    accept();
}

}  // namespace kv
