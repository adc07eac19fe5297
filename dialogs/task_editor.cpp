/*
 * Edits one reminder task through a TaskDraft. LoadDraft pushes a draft into the controls, and
 * Draft reads the controls back on top of the stored draft_. The week, month and year day sets
 * live only in draft_, and the day picker buttons change them. The window's event filter sits on
 * every child: it turns Shift+Enter or Ctrl+Enter into OK from any field and gives the time field
 * its own keys and normalisation. KindChanged, ActionChanged and SoundChanged derive the enabled
 * and visible states from the current choices and from viewOnly_. They run again on show and after
 * LoadDraft. The free routines copy a reminder record in and out, attach a contact or memo, and
 * turn the window into a read-only viewer.
 */
#include "dialogs/task_editor.h"

#include <QPointer>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/text1251.h"
#include "dialogs/day_set_pickers.h"
#include "kv_strings.h"
#include "platform/program_start.h"
#include "platform/sound_player.h"
#include "ui/date_field.h"
#include "ui/file_dialog.h"
#include "ui/image_strips.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Pages of the kind notebook, by kind.
enum KindPage { kPageEmpty, kPageDate, kPageWeek, kPageMonth, kPageYear };
// Most characters the message edit lets the user reach by typing or pasting.
constexpr int kMessageMaxLength = 512;

// Maps a kind to its page. Kinds without a page of their own, such as daily or a single weekday,
// get the empty page.
int PageOfKind(int kind) {
    switch (kind) {
        case kOnce: return kPageDate;
        case kWeekDays: return kPageWeek;
        case kMonthDays: return kPageMonth;
        case kYearDays: return kPageYear;
        default: return kPageEmpty;
    }
}

QToolButton* GlyphButton(QWidget* parent, const char* name, const char* glyph) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    // The glyph resource replaces any text, so these buttons are never given a caption.
    LoadGlyphFromResource(b, glyph);
    return b;
}

// A message edit with a length limit that never changes what is already
// there: a key or a paste that would take the text past the limit is refused
// whole (with the alert), and a longer text put in by the program stays as
// it is; it can only get shorter.
class LimitedTextEdit : public QPlainTextEdit {
public:
    LimitedTextEdit(int limit, std::function<void()> refused, QWidget* parent)
        : QPlainTextEdit(parent), limit_(limit), refused_(std::move(refused)) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool lineBreak = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const QString text = e->text();
        // Only keys that insert text are counted. Arrows, Backspace and Delete are not, so they
        // always pass.
        const bool typing = lineBreak || (!text.isEmpty() && text[0].isPrint());
        // A line break adds one character. A typed key adds the length of its text.
        if (typing && !isReadOnly() && !Fits(lineBreak ? 1 : text.size())) return Refuse();
        QPlainTextEdit::keyPressEvent(e);
    }
    void insertFromMimeData(const QMimeData* source) override {
        // The paste is measured as a whole, so a paste that is too long inserts nothing at all.
        if (source && source->hasText() && !Fits(source->text().size())) return Refuse();
        QPlainTextEdit::insertFromMimeData(source);
    }

private:
    // Whether replacing the selection by `added` characters keeps the text
    // within the limit, or at least does not make an over-long text longer.
    bool Fits(qsizetype added) const {
        const QTextCursor cursor = textCursor();
        const qsizetype removed = cursor.selectionEnd() - cursor.selectionStart();
        // With limit 512, a 510-character text and no selection, a 5-character paste gives 515 and
        // is refused. A 600-character text with 10 selected accepts one typed key, because 1 is
        // not more than 10.
        const qsizetype after = toPlainText().size() - removed + added;
        return after <= limit_ || added <= removed;
    }
    void Refuse() {
        if (refused_) refused_();
    }

    int limit_;
    std::function<void()> refused_;
};

void SetBase(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

}  // namespace

TAddEditRemindDialog::TAddEditRemindDialog(IShellOpen& desktop, QWidget* parent, TDateTime now)
    : TZTDialog(parent), desktop_(desktop), draft_(NewTaskDraft(now)), preview_(std::make_unique<QtSoundPlayer>()) {
    setObjectName("TAddEditRemindDialog");
    beep = [] { QApplication::beep(); };
    BuildControls();
    LoadDraft(draft_);
    Loaded();
}

TAddEditRemindDialog::~TAddEditRemindDialog() {
    // Stops any preview still playing before the player is destroyed.
    if (preview_) preview_->Stop();
}

void TAddEditRemindDialog::BuildControls() {
    GroupComboBox = new QComboBox(this);
    GroupComboBox->setObjectName("GroupComboBox");
    GroupComboBox->setMaxVisibleItems(16);

    WeeklyCombo = new QComboBox(this);
    WeeklyCombo->setObjectName("WeeklyCombo");
    WeeklyCombo->setMaxVisibleItems(15);
    // One blank item per kind 0..kYearDays, so the combo index equals the kind. ApplyLanguage
    // fills in the texts.
    for (int i = 0; i <= kYearDays; ++i) WeeklyCombo->addItem(QString());

    TimeMaskEdit = new QLineEdit(this);
    TimeMaskEdit->setObjectName("TimeMaskEdit");
    // Two digit places on each side of the colon, with blanks shown as underscores.
    TimeMaskEdit->setInputMask("00:00;_");
    // Routes the field's keys, focus loss and clicks through eventFilter.
    TimeMaskEdit->installEventFilter(this);
    // The whole time in sight however narrow the window.
    TimeMaskEdit->setMinimumWidth(TimeMaskEdit->fontMetrics().horizontalAdvance(QStringLiteral("00:000")) +
                                  2 * TimeMaskEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8);
    TimeUpDown = new QWidget(this);
    TimeUpBtn = new QToolButton(TimeUpDown);
    TimeUpBtn->setArrowType(Qt::UpArrow);
    TimeDownBtn = new QToolButton(TimeUpDown);
    TimeDownBtn->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {TimeUpBtn, TimeDownBtn}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        // Each arrow is half the edit's height, so the stacked pair lines up with the time field.
        b->setFixedHeight(TimeMaskEdit->sizeHint().height() / 2);
    }
    auto* upDown = new QVBoxLayout(TimeUpDown);
    upDown->setContentsMargins(0, 0, 0, 0);
    upDown->setSpacing(0);
    upDown->addWidget(TimeUpBtn);
    upDown->addWidget(TimeDownBtn);

    OptionsNotebook = new QStackedWidget(this);
    // Pages must be added in KindPage order (empty, date, week, month, year), because PageOfKind's
    // result is used directly as the page index.
    OptionsNotebook->addWidget(new QWidget);
    DateTimePicker1 = new DateField(this);
    DateTimePicker1->setObjectName("DateTimePicker1");
    OptionsNotebook->addWidget(DateTimePicker1);
    WDayList = new QPushButton(this);
    WDayList->setObjectName("WDayList");
    MDayList = new QPushButton(this);
    MDayList->setObjectName("MDayList");
    YDayListBtn = new QPushButton(this);
    YDayListBtn->setObjectName("YDayListBtn");
    for (QPushButton* b : {WDayList, MDayList, YDayListBtn}) {
        OptionsNotebook->addWidget(b);
        // All three share one handler, which tells them apart by sender().
        connect(b, &QPushButton::clicked, this, &TAddEditRemindDialog::DayButtonClick);
    }

    ActionTypeCombo = new QComboBox(this);
    ActionTypeCombo->setObjectName("ActionTypeCombo");
    ActionTypeCombo->addItem(QString());
    // Two blank items whose indices must equal kShowMessage and kRunProgram, since ApplyLanguage
    // and Draft use those constants as indices.
    ActionTypeCombo->addItem(QString());

    ActionTypeNotebook = new QStackedWidget(this);
    // Page 0 of the action notebook, shown for reminders; ActionChanged picks it by index.
    auto* remindPage = new QWidget;
    MessageLabel = new QLabel(remindPage);
    // A refused key or paste only beeps.
    MessageEdit = new LimitedTextEdit(kMessageMaxLength, [this] { Beep(); }, remindPage);
    MessageEdit->setObjectName("MessageEdit");
    MessageLabel->setBuddy(MessageEdit);
    AssotiationEdit = new QLineEdit(remindPage);
    AssotiationEdit->setObjectName("AssotiationEdit");
    // The association is set by SetTaskAssociation, never typed.
    AssotiationEdit->setReadOnly(true);
    BrowseAssotiationSpeedButton = new QToolButton(remindPage);
    BrowseAssotiationSpeedButton->setObjectName("BrowseAssotiationSpeedButton");
    BrowseAssotiationSpeedButton->setText("...");  // until the record's picture is known
    auto* remindLayout = new QGridLayout(remindPage);
    remindLayout->setContentsMargins(0, 0, 0, 0);
    remindLayout->addWidget(MessageLabel, 0, 0, 1, 2);
    remindLayout->addWidget(MessageEdit, 1, 0, 1, 2);
    remindLayout->addWidget(AssotiationEdit, 2, 0);
    remindLayout->addWidget(BrowseAssotiationSpeedButton, 2, 1);
    ActionTypeNotebook->addWidget(remindPage);

    // Page 1, shown when running a program.
    auto* runPage = new QWidget;
    ExeNameLabel = new QLabel(runPage);
    ExeNameEdit = new QLineEdit(runPage);
    ExeNameEdit->setObjectName("ExeNameEdit");
    ExeNameLabel->setBuddy(ExeNameEdit);
    SelectExeName = GlyphButton(runPage, "SelectExeName", "BUTTON_OPEN_GLYPH");
    ExecSpeedButton = GlyphButton(runPage, "ExecSpeedButton", "BUTTON_RUN_GLYPH");
    auto* runLayout = new QGridLayout(runPage);
    runLayout->setContentsMargins(0, 0, 0, 0);
    runLayout->addWidget(ExeNameLabel, 0, 0, 1, 3);
    runLayout->addWidget(ExeNameEdit, 1, 0);
    runLayout->addWidget(SelectExeName, 1, 1);
    runLayout->addWidget(ExecSpeedButton, 1, 2);
    runLayout->setRowStretch(2, 1);
    ActionTypeNotebook->addWidget(runPage);

    SoundCheck = new QCheckBox(this);
    SoundCheck->setObjectName("SoundCheck");
    WavNameEdit = new QComboBox(this);
    WavNameEdit->setObjectName("WavNameEdit");
    WavNameEdit->setEditable(true);
    WavNameEdit->setInsertPolicy(QComboBox::NoInsert);
    SelectWaveName = GlyphButton(this, "SelectWaveName", "BUTTON_OPEN_GLYPH");
    PlaySoundSpeedButton = GlyphButton(this, "PlaySoundSpeedButton", "BUTTON_PLAY_GLYPH");
    AutoDeleteReminderCheckBox = new QCheckBox(this);
    AutoDeleteReminderCheckBox->setObjectName("AutoDeleteReminderCheckBox");

    OkBtn = new QPushButton(this);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");

    // Layout.
    // The date field's edit row is the schedule's row: its red line has
    // the room under the others, whose pages keep the height of one row.
    for (QPushButton* b : {WDayList, MDayList, YDayListBtn})
        b->setMaximumHeight(DateTimePicker1->Edit()->sizeHint().height());
    // Top alignment keeps the combo and time field level with the date field's edit row.
    auto* schedule = new QHBoxLayout;
    schedule->addWidget(WeeklyCombo, 1, Qt::AlignTop);
    schedule->addWidget(TimeMaskEdit, 0, Qt::AlignTop);
    schedule->addWidget(TimeUpDown, 0, Qt::AlignTop);
    schedule->addWidget(OptionsNotebook, 1);
    auto* sound = new QHBoxLayout;
    sound->addWidget(WavNameEdit, 1);
    sound->addWidget(SelectWaveName);
    sound->addWidget(PlaySoundSpeedButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* form = new QFormLayout;
    auto* groupLabel = new QLabel(this);
    groupLabel->setObjectName("GroupLabel");
    groupLabel->setBuddy(GroupComboBox);
    form->addRow(groupLabel, GroupComboBox);
    auto* timeLabel = new QLabel(this);
    timeLabel->setObjectName("TimeLabel");
    timeLabel->setBuddy(TimeMaskEdit);
    form->addRow(timeLabel, schedule);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ActionTypeCombo);
    layout->addWidget(ActionTypeNotebook, 1);
    layout->addWidget(SoundCheck);
    layout->addLayout(sound);
    layout->addWidget(AutoDeleteReminderCheckBox);
    layout->addLayout(buttons);
    resize(480, 400);

    connect(WeeklyCombo, &QComboBox::currentIndexChanged, this, &TAddEditRemindDialog::KindChanged);
    connect(ActionTypeCombo, &QComboBox::currentIndexChanged, this, &TAddEditRemindDialog::ActionChanged);
    connect(SoundCheck, &QCheckBox::toggled, this, &TAddEditRemindDialog::SoundChanged);
    // Re-evaluated on each edit so the run button follows whether a program name is present.
    connect(ExeNameEdit, &QLineEdit::textChanged, this, &TAddEditRemindDialog::ActionChanged);
    connect(TimeUpBtn, &QToolButton::clicked, this, [this] { StepTime(+1); });
    connect(TimeDownBtn, &QToolButton::clicked, this, [this] { StepTime(-1); });
    connect(TimeMaskEdit, &QLineEdit::returnPressed, this, &TAddEditRemindDialog::NormaliseTime);
    connect(ExecSpeedButton, &QToolButton::clicked, this, &TAddEditRemindDialog::RunNow);
    connect(PlaySoundSpeedButton, &QToolButton::clicked, this, &TAddEditRemindDialog::PlayPreview);
    connect(SelectExeName, &QToolButton::clicked, this, &TAddEditRemindDialog::ChooseProgram);
    connect(SelectWaveName, &QToolButton::clicked, this, &TAddEditRemindDialog::ChooseSound);
    connect(BrowseAssotiationSpeedButton, &QToolButton::clicked, this, &TAddEditRemindDialog::Browse);
    connect(OkBtn, &QPushButton::clicked, this, &TAddEditRemindDialog::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The window sees every key before its controls do, so Shift or Ctrl
    // with Enter is OK from any field, the message included; plain Enter
    // still breaks lines there.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Enter with Shift or Ctrl held, consumed whether or not OK may run.
bool TAddEditRemindDialog::ConfirmKey(QObject* watched, QEvent* event) {
    // ShortcutOverride is caught as well, so no shortcut takes the key before the KeyPress
    // arrives.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys in other windows, such as a day picker opened from here, are left alone.
    if (!widget || widget->window() != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad flag is dropped so keypad Enter counts the same as Return.
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    // Exactly Shift or exactly Ctrl; both together, or none, fall through.
    if (!enter || (held != Qt::ShiftModifier && held != Qt::ControlModifier)) return false;
    // OK runs only on the KeyPress, so one press triggers it once even though both events are
    // consumed. A hidden or disabled OK does nothing.
    if (event->type() == QEvent::KeyPress && OkBtn->isEnabled() && OkBtn->isVisible()) OkBtnClick();
    event->accept();
    return true;
}

void TAddEditRemindDialog::ApplyLanguage() {
    // Indexed by kind value, so the order must follow the kinds 0..kYearDays.
    static constexpr Str kKinds[] = {Str::TaskEdKindDaily, Str::TaskEdKindSun,       Str::TaskEdKindMon,
                                     Str::TaskEdKindTue,   Str::TaskEdKindWed,       Str::TaskEdKindThu,
                                     Str::TaskEdKindFri,   Str::TaskEdKindSat,       Str::TaskEdKindOnce,
                                     Str::TaskEdKindWeekDays, Str::TaskEdKindMonthDays, Str::TaskEdKindYearDays};
    for (int i = 0; i <= kYearDays; ++i) WeeklyCombo->setItemText(i, ToQ(LoadStr(kKinds[i])));
    ActionTypeCombo->setItemText(kShowMessage, ToQ(LoadStr(Str::TaskEdActionMessage)));
    ActionTypeCombo->setItemText(kRunProgram, ToQ(LoadStr(Str::TaskEdActionRun)));
    MessageLabel->setText(ToQ(LoadStr(Str::TaskEdMessageLabel)));
    ExeNameLabel->setText(ToQ(LoadStr(Str::TaskEdProgramLabel)));
    findChild<QLabel*>("TimeLabel")->setText(ToQ(LoadStr(Str::TaskEdTimeLabel)));
    findChild<QLabel*>("GroupLabel")->setText(ToQ(LoadStr(Str::TaskEdGroupLabel)));
    SoundCheck->setText(ToQ(LoadStr(Str::TaskEdSoundCheck)));
    AutoDeleteReminderCheckBox->setText(ToQ(LoadStr(Str::TaskEdAutoDelete)));
    OkBtn->setText(ToQ(LoadStr(Str::TaskEdOk)));
    // A view-only window labels this button Close.
    CancelBtn->setText(ToQ(LoadStr(viewOnly_ ? Str::TaskEdClose : Str::TaskEdCancel)));
    UpdateDayCaptions();
}

// ------------------------------------------------------------------ state

void TAddEditRemindDialog::FillGroups(const std::vector<std::string>& paths, const std::string& current) {
    GroupComboBox->clear();
    // Selects the entry equal to current, or otherwise the first. An empty list selects nothing,
    // which OkBtnClick then refuses. With duplicates the last match wins.
    int selected = paths.empty() ? -1 : 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        GroupComboBox->addItem(ToQ(paths[i]));
        if (paths[i] == current) selected = static_cast<int>(i);
    }
    GroupComboBox->setCurrentIndex(selected);
}

void TAddEditRemindDialog::SetKind(int kind) { WeeklyCombo->setCurrentIndex(kind); }

void TAddEditRemindDialog::SetSoundHistory(const std::vector<std::string>& items) {
    // clear() also wipes the edit text, so it is saved and put back.
    const QString text = WavNameEdit->currentText();
    WavNameEdit->clear();
    for (const std::string& item : items) WavNameEdit->addItem(ToQ(item));
    WavNameEdit->setEditText(text);
}

std::vector<std::string> TAddEditRemindDialog::SoundHistory() const {
    std::vector<std::string> items;
    for (int i = 0; i < WavNameEdit->count(); ++i) items.push_back(FromQ(WavNameEdit->itemText(i)));
    return items;
}

void TAddEditRemindDialog::SetPreviewPlayer(std::unique_ptr<ISoundPlayer> player) {
    // Stops the old player's sound before it is released.
    if (preview_) preview_->Stop();
    preview_ = std::move(player);
}

TaskDraft TAddEditRemindDialog::Draft() const {
    // Starts from draft_ so the day sets and any fields without a control carry over.
    TaskDraft d = draft_;
    // The time is read from the field text as it stands. Callers such as OkBtnClick normalise it
    // first.
    d.time = TimeFieldValue(FromQ(TimeMaskEdit->text()));
    d.date = DateTimePicker1->Date();
    // A kind this window does not know (a damaged file) is kept as it was.
    if (WeeklyCombo->currentIndex() >= 0) d.kind = WeeklyCombo->currentIndex();
    d.action = ActionTypeCombo->currentIndex() == kRunProgram ? kRunProgram : kShowMessage;
    // The edit uses bare line feeds. The draft stores CR LF, the reverse of LoadDraft.
    d.message = FromQ(MessageEdit->toPlainText().replace('\n', "\r\n"));
    d.program = FromQ(ExeNameEdit->text());
    d.association = associated_ ? RecordKeyOfID(associated_->id) : std::string();
    d.playsound = SoundCheck->isChecked();
    d.soundfile = FromQ(WavNameEdit->currentText());
    d.autodelete = AutoDeleteReminderCheckBox->isChecked();
    // No selected group gives an empty group.
    d.group = GroupComboBox->currentIndex() >= 0 ? FromQ(GroupComboBox->currentText()) : std::string();
    return d;
}

void TAddEditRemindDialog::LoadDraft(const TaskDraft& draft) {
    // Stored first, because the handlers below read the day sets from draft_.
    draft_ = draft;
    TimeMaskEdit->setText(ToQ(TimeFieldText(draft.time)));
    DateTimePicker1->SetDate(draft.date);
    ActionTypeCombo->setCurrentIndex(draft.action);
    MessageEdit->setPlainText(ToQ(StringReplaceAll(draft.message, "\r\n", "\n")));
    ExeNameEdit->setText(ToQ(draft.program));
    SoundCheck->setChecked(draft.playsound);
    WavNameEdit->setEditText(ToQ(draft.soundfile));
    // The kind is set after the other fields. The explicit handler calls below then cover the case
    // where the index did not change and no signal fired.
    WeeklyCombo->setCurrentIndex(draft.kind);
    // Auto-delete is only ever shown ticked for message tasks.
    AutoDeleteReminderCheckBox->setChecked(draft.action == kShowMessage && draft.autodelete);
    KindChanged();
    ActionChanged();
    SoundChanged();
}

// --------------------------------------------------------------- handlers

void TAddEditRemindDialog::Beep() {
    if (beep) beep();
}

void TAddEditRemindDialog::NormaliseTime() {
    bool wrong = false;
    // Passes the cursor position so the normaliser can tell which part the user was in.
    const TimeField f = NormaliseTimeText(FromQ(TimeMaskEdit->text()), TimeMaskEdit->cursorPosition(), wrong);
    TimeMaskEdit->setText(ToQ(f.text));
    // Selects the two hour digits at 0 or the two minute digits at 3.
    TimeMaskEdit->setSelection(f.selected == TimePart::Minutes ? 3 : 0, 2);
    if (wrong) Beep();
}

void TAddEditRemindDialog::StepTime(int delta) {
    if (viewOnly_) return;
    // Normalises first so the text has a fixed layout and the selection shows the active part. For
    // example, with "08:30" and the selection starting at 3, the minutes step.
    NormaliseTime();
    const TimePart part = TimeMaskEdit->selectionStart() >= 3 ? TimePart::Minutes : TimePart::Hours;
    const TimeField f = StepTimeField({FromQ(TimeMaskEdit->text()), part}, delta);
    TimeMaskEdit->setText(ToQ(f.text));
    TimeMaskEdit->setSelection(f.selected == TimePart::Minutes ? 3 : 0, 2);
}

bool TAddEditRemindDialog::TimeKey(QKeyEvent* key) {
    switch (key->key()) {
        // Left and Right jump between the hours and the minutes rather than moving the cursor.
        case Qt::Key_Left: TimeMaskEdit->setSelection(0, 2); return true;
        case Qt::Key_Right: TimeMaskEdit->setSelection(3, 2); return true;
        case Qt::Key_Up: StepTime(+1); return true;
        case Qt::Key_Down: StepTime(-1); return true;
        default: break;
    }
    const QString text = key->text();
    // Printable non-digits beep and are swallowed. Digits and other keys go on to the masked edit.
    if (text.size() == 1 && text[0].isPrint() && !(text[0] >= '0' && text[0] <= '9')) {
        Beep();
        return true;
    }
    return false;
}

bool TAddEditRemindDialog::eventFilter(QObject* watched, QEvent* event) {
    if (ConfirmKey(watched, event)) return true;
    if (watched == TimeMaskEdit) {
        switch (event->type()) {
            case QEvent::KeyPress:
                // A read-only field, as in view-only mode, gets the edit's default key handling.
                if (!TimeMaskEdit->isReadOnly() && TimeKey(static_cast<QKeyEvent*>(event))) return true;
                break;
            case QEvent::FocusOut:
                NormaliseTime();
                break;
            case QEvent::MouseButtonRelease: {
                // The base filter runs first so the click has placed the cursor before normalising
                // reads it.
                const bool handled = TZTDialog::eventFilter(watched, event);
                NormaliseTime();
                return handled;
            }
            default: break;
        }
    }
    return TZTDialog::eventFilter(watched, event);
}

void TAddEditRemindDialog::KindChanged() {
    const int kind = WeeklyCombo->currentIndex();
    // An unknown kind index lands on the empty page.
    OptionsNotebook->setCurrentIndex(PageOfKind(kind));
    UpdateDayCaptions();
    UpdateOkEnabled();
}

void TAddEditRemindDialog::UpdateDayCaptions() {
    // Captions come from draft_, which is the only place the day sets are kept.
    WDayList->setText(ToQ(WeekDaysCaption(draft_.week)));
    MDayList->setText(ToQ(MonthDaysCaption(draft_.month)));
    std::string caption, hint;
    YearDaysCaption(draft_.year, caption, hint);
    YDayListBtn->setText(ToQ(caption));
    YDayListBtn->setToolTip(ToQ(StringReplaceAll(hint, "\r\n", "\n")));
}

void TAddEditRemindDialog::UpdateOkEnabled() {
    // Checks a copy carrying the shown kind, so the day-set rule matches what the user sees and
    // draft_ is left alone.
    TaskDraft d = draft_;
    d.kind = WeeklyCombo->currentIndex();
    OkBtn->setEnabled(DraftDaySetChosen(d));
}

void TAddEditRemindDialog::DayButtonClick() {
    const QColor colour = MessageEdit->palette().color(QPalette::Base);
    bool chosen = false;
    // The pickers edit draft_'s sets in place and return whether the user confirmed.
    if (sender() == WDayList) chosen = SelectWeekDays(draft_.week, colour);
    else if (sender() == MDayList) chosen = SelectMonthDays(draft_.month, colour);
    else if (sender() == YDayListBtn) chosen = SelectYearDays(draft_.year, colour);
    // On cancel the captions and the OK state stay as they were.
    if (!chosen) return;
    UpdateDayCaptions();
    UpdateOkEnabled();
}

void TAddEditRemindDialog::ActionChanged() {
    const bool run = ActionTypeCombo->currentIndex() == kRunProgram;
    ActionTypeNotebook->setCurrentIndex(run ? 1 : 0);
    MessageEdit->setReadOnly(viewOnly_ || run);
    SelectExeName->setEnabled(!viewOnly_ && run);
    ExecSpeedButton->setEnabled(!viewOnly_ && run && !ExeNameEdit->text().trimmed().isEmpty());
    ExeNameEdit->setReadOnly(viewOnly_ || !run);
    // Auto-delete applies only to message tasks.
    AutoDeleteReminderCheckBox->setEnabled(!viewOnly_ && !run);
}

void TAddEditRemindDialog::SoundChanged() {
    const bool on = SoundCheck->isChecked();
    WavNameEdit->setEnabled(!viewOnly_ && on);
    SelectWaveName->setEnabled(!viewOnly_ && on);
    // Playing stays possible in view-only mode, so a stored sound can still be heard.
    PlaySoundSpeedButton->setEnabled(on);
}

void TAddEditRemindDialog::RunNow() {
    const ProgramStart started =
        StartCommandLine(desktop_, FromQ(ExeNameEdit->text()), [dialog = QPointer<QWidget>(this)] {
            ShowError(dialog, ProgramStartErrorText(ENOEXEC));
        });
    // An immediate failure is shown at once with its own error code.
    if (!started.ok) ShowError(this, ProgramStartErrorText(started.error));
}

void TAddEditRemindDialog::PlayPreview() {
    if (preview_) preview_->PlayFile(WavNameEdit->currentText().trimmed());
}

void TAddEditRemindDialog::ChooseProgram() {
    const QString current = ExeNameEdit->text();
    // The dialog starts at the current program only when that path exists.
    const QString start = QFileInfo::exists(current) ? current : QString();
    FileDialogRequest request;
    request.title = ToQ(LoadStr(Str::TaskEdExeTitle));
    request.filters = FileDialogFilters(ToQ(LoadStr(Str::TaskEdExeFilter)));
    request.start = start;
    request.followLinks = false;
    const QString file = ChooseFileName(this, request);
    // The chosen path is quoted before it becomes the command line.
    if (!file.isEmpty()) ExeNameEdit->setText(ToQ(QuoteProgramPath(FromQ(file))));
}

void TAddEditRemindDialog::ChooseSound() {
    const QString current = WavNameEdit->currentText();
    const QString start = QFileInfo::exists(current) ? current : QString();
    FileDialogRequest request;
    request.title = ToQ(LoadStr(Str::TaskEdWaveTitle));
    request.filters = FileDialogFilters(ToQ(LoadStr(Str::TaskEdWaveFilter)));
    request.start = start;
    const QString file = ChooseFileName(this, request);
    if (!file.isEmpty()) WavNameEdit->setEditText(file);
}

void TAddEditRemindDialog::Browse() {
    // Needs both an associated record and a browse callback; either missing does nothing.
    if (associated_ && browse_) browse_(*this, *associated_);
}

void TAddEditRemindDialog::OkBtnClick() {
    // Normalised first so the later Draft reads a clean time.
    NormaliseTime();
    // A group is required; focus goes to it and the window stays open.
    if (GroupComboBox->currentIndex() < 0) {
        GroupComboBox->setFocus();
        return;
    }
    const QString sound = WavNameEdit->currentText();
    // Only an enabled, non-blank sound is added to the history.
    if (WavNameEdit->isEnabled() && !sound.trimmed().isEmpty()) {
        std::vector<std::string> items = SoundHistory();
        PushSoundHistory(items, FromQ(sound));
        SetSoundHistory(items);
        WavNameEdit->setEditText(sound);
    }
    // A day typed wrong is said and kept for correcting, never stored as
    // some neighbouring day.
    if (WeeklyCombo->currentIndex() == kOnce && !DateTimePicker1->Confirm()) return;
    if (ActionTypeCombo->currentIndex() == kRunProgram) {
        // A program text of blanks names no program either.
        if (ExeNameEdit->text().trimmed().isEmpty()) {
            ExeNameEdit->setFocus();
            return;
        }
    } else if (MessageEdit->toPlainText().trimmed().isEmpty()) {
        MessageEdit->setFocus();
        return;
    }
    accept();
}

void TAddEditRemindDialog::showEvent(QShowEvent* event) {
    // States are refreshed here because SetTaskAssociation or SetTaskViewOnly may have run after
    // construction.
    ActionChanged();
    SoundChanged();
    KindChanged();
    // Custom field colours are applied only in edit mode; view-only uses the window colour
    // instead.
    if (!viewOnly_ && fieldColour_.isValid())
        for (QWidget* w : std::initializer_list<QWidget*>{GroupComboBox, WeeklyCombo, TimeMaskEdit, DateTimePicker1,
                                                          MessageEdit, ExeNameEdit, WavNameEdit, ActionTypeCombo})
            SetBase(w, fieldColour_);
    TZTDialog::showEvent(event);
}

void TAddEditRemindDialog::done(int result) {
    // Only the preview's own sound: a due task's alarm plays on.
    if (preview_) preview_->Stop();
    TZTDialog::done(result);
}

// ------------------------------------------------------------ free routines

void ReminderToDialog(TAddEditRemindDialog& editor, const TReminderRecord& task, const TAddressList& contacts,
                      TaskBrowseCallback browse, const TMemosList& memos) {
    editor.browse_ = std::move(browse);
    // Starts from the editor's draft so fields the record does not set keep their defaults.
    TaskDraft draft = editor.draft_;
    ReminderToDraft(task, draft);
    // Keeps the group selected in the combo instead of one taken from the record.
    draft.group = editor.Draft().group;
    editor.LoadDraft(draft);
    SetTaskAssociation(editor, task.association, contacts, memos);
    // A task with a group is pinned to it: the combo holds only that group and is disabled.
    if (!task.group.empty()) {
        editor.GroupComboBox->clear();
        editor.GroupComboBox->addItem(ToQ(task.group));
        editor.GroupComboBox->setCurrentIndex(0);
        editor.GroupComboBox->setEnabled(false);
    }
}

void DialogToReminder(TAddEditRemindDialog& editor, TReminderRecord& task) {
    DraftToReminder(editor.Draft(), task);
}

void SetTaskAssociation(TAddEditRemindDialog& editor, const std::string& association_key,
                        const TAddressList& contacts, const TMemosList& memos) {
    const TAbstractRecord* record = nullptr;
    QString name;
    if (!association_key.empty()) {
        // Contacts are searched before memos, and the first match wins. An unknown key clears the
        // association and hides its fields.
        if (const TAddressRecord* contact = FindRecordById(association_key, contacts)) {
            record = contact;
            name = ToQ(contact->fio);
        } else if (const TMemosRecord* memo = FindRecordById(association_key, memos)) {
            record = memo;
            name = ToQ(memo->name);
        }
    }
    editor.associated_ = record;
    editor.AssotiationEdit->setVisible(record != nullptr);
    editor.BrowseAssotiationSpeedButton->setVisible(record != nullptr);
    if (!record) return;
    // An associated task always shows a reminder.
    editor.ActionTypeCombo->setEnabled(false);
    editor.AssotiationEdit->setText(name);
    // The browse button shows the record's picture only when a recordIcon callback is set;
    // otherwise it keeps its "..." text.
    if (editor.recordIcon) editor.BrowseAssotiationSpeedButton->setIcon(editor.recordIcon(*record));
}

void SetTaskViewOnly(TAddEditRemindDialog& editor) {
    editor.viewOnly_ = true;
    for (QWidget* w : std::initializer_list<QWidget*>{editor.GroupComboBox, editor.SoundCheck, editor.TimeUpDown,
                                                      editor.WeeklyCombo, editor.ActionTypeCombo, editor.WavNameEdit,
                                                      editor.SelectExeName, editor.SelectWaveName,
                                                      editor.DateTimePicker1, editor.WDayList, editor.MDayList,
                                                      editor.YDayListBtn})
        w->setEnabled(false);
    // Read-only instead of disabled, so the texts can still be selected. The time field's
    // eventFilter also skips its own key handling.
    editor.TimeMaskEdit->setReadOnly(true);
    editor.MessageEdit->setReadOnly(true);
    editor.ExeNameEdit->setReadOnly(true);
    const QColor parent = editor.palette().color(QPalette::Window);
    for (QWidget* w : std::initializer_list<QWidget*>{editor.GroupComboBox, editor.WeeklyCombo, editor.TimeMaskEdit,
                                                      editor.MessageEdit, editor.ActionTypeCombo, editor.WavNameEdit,
                                                      editor.ExeNameEdit, editor.DateTimePicker1})
        SetBase(w, parent);
    editor.CancelBtn->setText(ToQ(LoadStr(Str::TaskEdClose)));
    // Hidden, so ConfirmKey's shortcut finds OK invisible and does nothing.
    editor.OkBtn->hide();
    // Re-run so the action and sound controls pick up viewOnly_.
    editor.ActionChanged();
    editor.SoundChanged();
}

}  // namespace kv
