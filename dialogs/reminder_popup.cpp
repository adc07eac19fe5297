#include "dialogs/reminder_popup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "core/format.h"
#include "core/reminder.h"
#include "kv_strings.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"

namespace kv {

namespace {

constexpr int kPopupWidth = 433;
constexpr int kShakeSteps = 5;

// The keys the reminder's text acts on (scrolling); typed without Ctrl, Alt
// or Meta they are the text's, whatever command has them.
bool TextScrollKey(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Backspace:
        case Qt::Key_Home:
        case Qt::Key_End: return true;
        default: return false;
    }
}

}  // namespace

TDisplayRemindDialog::TDisplayRemindDialog(IReminderPopupHost& host)
    : TZTForm(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      host_(host) {
    setObjectName("TDisplayRemindDialog");
    RemindLogoImage = new QLabel(this);
    RemindLogoImage->setFixedSize(32, 32);
    LoadImageFromResource(RemindLogoImage, "REMIND_LOGO");

    RemindLabel = new QTextBrowser(this);
    RemindLabel->setObjectName("RemindLabel");
    RemindLabel->setFrameShape(QFrame::NoFrame);
    RemindLabel->setTextInteractionFlags(Qt::NoTextInteraction);  // no caret, nothing typed
    RemindLabel->setFocusPolicy(Qt::ClickFocus);
    RemindLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RemindLabel->viewport()->setCursor(Qt::ArrowCursor);
    RemindLabel->installEventFilter(this);

    AssotiatedLabel = new QLabel(this);
    AssotiatedLabel->setObjectName("AssotiatedLabel");
    AssotiatedLabel->setTextFormat(Qt::PlainText);
    AssotiatedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AssotiatedLabel->setWordWrap(true);
    QFont underlined = AssotiatedLabel->font();
    underlined.setUnderline(true);
    AssotiatedLabel->setFont(underlined);
    QPalette blue = AssotiatedLabel->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    AssotiatedLabel->setPalette(blue);

    RemindLaterPanel = new QWidget(this);
    RemindLaterCB = new QCheckBox(RemindLaterPanel);
    RemindLaterCB->setObjectName("RemindLaterCB");
    RemindLaterCB->setFocusPolicy(Qt::ClickFocus);
    RemindValueUpDown = new QSpinBox(RemindLaterPanel);
    RemindValueUpDown->setObjectName("RemindValueUpDown");
    RemindValueUpDown->setRange(5, 60);
    RemindValueUpDown->setSingleStep(5);
    RemindValueUpDown->setWrapping(false);
    auto* later = new QHBoxLayout(RemindLaterPanel);
    later->setContentsMargins(0, 0, 0, 0);
    later->addWidget(RemindLaterCB, 1);
    later->addWidget(RemindValueUpDown);

    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    OKBtn->setFixedWidth(120);

    AutoCloseTimer = new QTimer(this);
    AutoCloseTimer->setInterval(1000);
    ShakeTimer = new QTimer(this);
    ShakeTimer->setInterval(1);

    auto* top = new QHBoxLayout;
    top->addWidget(RemindLogoImage, 0, Qt::AlignTop);
    top->addWidget(RemindLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addWidget(AssotiatedLabel);
    layout->addWidget(RemindLaterPanel);
    layout->addWidget(OKBtn, 0, Qt::AlignHCenter);
    RemindLabel->setFixedSize(kPopupWidth - 32 - 3 * layout->spacing() - 20, 120);

    connect(RemindLaterCB, &QCheckBox::clicked, this, &TDisplayRemindDialog::RemindLaterClick);
    connect(RemindValueUpDown, &QSpinBox::valueChanged, this, &TDisplayRemindDialog::UpdateLaterCaption);
    connect(OKBtn, &QPushButton::clicked, this, &TDisplayRemindDialog::OKBtnClick);
    connect(AutoCloseTimer, &QTimer::timeout, this, &TDisplayRemindDialog::AutoCloseTimerTick);
    connect(ShakeTimer, &QTimer::timeout, this, &TDisplayRemindDialog::ShakeStep);
    Loaded();
}

void TDisplayRemindDialog::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::PopupCaption)));
    RemindLaterCB->setToolTip(ToQ(LoadStr(Str::PopupRemindLaterHint)));
    RemindValueUpDown->setToolTip(ToQ(LoadStr(Str::PopupRemindValueHint)));
    OKBtn->setText(ToQ(LoadStr(Str::PopupOk)));
}

void TDisplayRemindDialog::CarryCommandKeys(QWidget* window, const QList<QAction*>& commands) {
    commandWindow_ = window;
    // Qt matches a command's keys in every window the command was added to.
    addActions(commands);
}

void TDisplayRemindDialog::Enqueue(const std::string& text, int timeout_minutes, const TReminderRecord& task,
                                   bool by_timer, TDateTime when) {
    queue_.SetTimeout(timeout_minutes);
    queue_.Push({task.RecordKey(), text, FormatDateTime(LoadStr(Str::PopupTimeLine), when), by_timer});
    ShowHead();
    // A reminder queued behind the one on screen shows up in the caption at
    // the next second; the window stays where it is.
    if (isVisible()) return;
    LayOut(queue_.RemindLaterOffered(host_.RemindLaterOption()));
    const bool takeKeyboard = MayTakeKeyboard();
    // Tells the window manager too, which might otherwise give a new
    // window the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating, !takeKeyboard);
    show();
    if (takeKeyboard) {
        raise();
        activateWindow();
    }
}

void TDisplayRemindDialog::KeepInFront() {
    // In front of other programs' windows, but never over a window of ours
    // the user is in.
    const QWidget* active = QApplication::activeWindow();
    if (!active || active == this) raise();
}

bool TDisplayRemindDialog::MayTakeKeyboard() const {
    if (QApplication::activeModalWidget()) return false;
    // From the main window or from another program, not from a window of
    // ours the user is working in.
    const QWidget* active = QApplication::activeWindow();
    return !active || active == commandWindow_;
}

bool TDisplayRemindDialog::CommandWindowTakesKeys() const {
    return commandWindow_ && commandWindow_->isVisible() && !commandWindow_->isMinimized() &&
           !QApplication::activeModalWidget();
}

bool TDisplayRemindDialog::event(QEvent* event) {
    // Before Qt matches a key against the commands it asks the focused
    // control and then the window whether they want the key themselves.
    // Keys of the controls stop there (the text claims its scroll keys in
    // its filter); here the commands are held back while their window is
    // away, so no command acts on a window the user cannot see.
    if (event->type() == QEvent::ShortcutOverride && !CommandWindowTakesKeys()) {
        event->accept();
        return true;
    }
    return TZTForm::event(event);
}

void TDisplayRemindDialog::ShowHead() {
    const QueuedReminder& head = queue_.Head();
    RemindLabel->clear();
    QTextCursor cursor(RemindLabel->document());
    // Inserted as plain text: a task text that looks like markup stays text.
    QTextCharFormat timeFormat;
    timeFormat.setFontUnderline(true);
    cursor.insertText(ToQ(head.time_line), timeFormat);
    cursor.insertBlock();
    cursor.insertBlock();
    QTextCharFormat textFormat;
    textFormat.setFontWeight(QFont::Bold);
    cursor.insertText(ToQ(StringReplaceAll(head.text, "\r\n", "\n")), textFormat);
    // The text's own cursor at the top too: the text scrolls to it when it
    // gets the focus.
    RemindLabel->moveCursor(QTextCursor::Start);
    RemindLabel->verticalScrollBar()->setValue(0);
}

void TDisplayRemindDialog::LayOut(bool remind_later) {
    const TReminderRecord* task = host_.FindTask(queue_.Head().task_key);
    const bool associated = task && !task->association.empty();
    AssotiatedLabel->setVisible(associated);
    if (associated) AssotiatedLabel->setText(ToQ(host_.AssociationName(task->association)));
    RemindLaterCB->setChecked(false);
    RemindValueUpDown->setValue(RemindValueUpDown->minimum());
    RemindLaterClick();
    UpdateLaterCaption();
    RemindLaterPanel->setVisible(remind_later);
}

void TDisplayRemindDialog::RemindLaterClick() {
    const bool later = RemindLaterCB->isChecked();
    RemindValueUpDown->setEnabled(later);
    OKBtn->setText(ToQ(LoadStr(later ? Str::PopupRepeat : Str::PopupOk)));
}

void TDisplayRemindDialog::UpdateLaterCaption() {
    RemindLaterCB->setText(ToQ(Format(LoadStr(Str::PopupRemindLaterCaption), {RemindValueUpDown->value()})));
}

void TDisplayRemindDialog::showEvent(QShowEvent* event) {
    TZTForm::showEvent(event);
    // Enabled by the first tick, so a click meant for another window
    // cannot dismiss the reminder unread.
    OKBtn->setEnabled(false);
    AutoCloseTimer->start();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        home_ = QPoint(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
        move(home_);
    } else {
        home_ = pos();
    }
    QTimer::singleShot(0, this, &TDisplayRemindDialog::StartShake);
}

void TDisplayRemindDialog::closeEvent(QCloseEvent* event) {
    // Closed by the desktop: the reminder on screen is dropped unanswered
    // and the next one, if any, takes its place.
    event->ignore();
    if (queue_.Empty()) return;
    CloseHead();
    host_.StopSound();
}

void TDisplayRemindDialog::AutoCloseTimerTick() {
    // Never given the keyboard here.
    KeepInFront();
    const bool due = queue_.Tick();
    OKBtn->setEnabled(true);
    setWindowTitle(ToQ(queue_.Caption()));
    if (due) {
        host_.DefaultBeep();
        OKBtnClick();
    }
}

void TDisplayRemindDialog::OKBtnClick() {
    if (queue_.Empty() || !OKBtn->isEnabled()) return;
    const bool later = RemindLaterPanel->isVisibleTo(this) && RemindLaterCB->isChecked();
    if (TReminderRecord* task = host_.FindTask(queue_.Head().task_key)) {
        const std::string association = AcknowledgeReminder(*task, later, RemindValueUpDown->value(), Now());
        if (!association.empty() && !host_.AddingFromTray())
            emit goToAssociation(QString::fromLatin1(association.c_str()));
    }
    CloseHead();
    host_.StopSound();
}

void TDisplayRemindDialog::CloseHead() {
    queue_.PopHead();
    if (!queue_.Empty()) {
        LayOut(queue_.RemindLaterOffered(host_.RemindLaterOption()));
        ShowHead();
        // The next reminder gets its own first second, so a double click on
        // OK cannot dismiss it unseen.
        OKBtn->setEnabled(false);
    } else {
        AutoCloseTimer->stop();
        hide();
        emit lastClosed();
    }
    emit refreshTasks();
    emit stateChanged();
}

void TDisplayRemindDialog::StartShake() {
    shakeStep_ = kShakeSteps;
    ShakeTimer->start();
}

void TDisplayRemindDialog::ShakeStep() {
    if (shakeStep_ >= 1) {
        const int i = shakeStep_--;
        move(home_ + QPoint(i % 2 ? -i : i, 0));
        return;
    }
    ShakeTimer->stop();
    move(home_);
    KeepInFront();
}

bool TDisplayRemindDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RemindLabel && event->type() == QEvent::ShortcutOverride &&
        TextScrollKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (watched == RemindLabel && event->type() == QEvent::KeyPress) {
        QScrollBar* bar = RemindLabel->verticalScrollBar();
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
            case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
            case Qt::Key_Backspace: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
            case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return true;
            case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); return true;
            default: return !static_cast<QKeyEvent*>(event)->text().isEmpty();
        }
    }
    return TZTForm::eventFilter(watched, event);
}

// ------------------------------------------------------------ the owner

ReminderPopup::ReminderPopup(IReminderPopupHost& host, QObject* parent) : QObject(parent), host_(host) {}

ReminderPopup::~ReminderPopup() { Free(); }

void ReminderPopup::CarryCommandKeys(QWidget* window, QList<QAction*> commands) {
    commandWindow_ = window;
    commands_.clear();
    for (QAction* a : commands) commands_.append(a);
}

void ReminderPopup::Show(const std::string& text, int timeout_minutes, const TReminderRecord& task, bool by_timer,
                         TDateTime when) {
    if (!window_) {
        // A window of its own, so it shows while the main window is hidden.
        window_ = new TDisplayRemindDialog(host_);
        QList<QAction*> commands;
        for (const QPointer<QAction>& a : commands_)
            if (a) commands.append(a);
        if (commandWindow_) window_->CarryCommandKeys(commandWindow_, commands);
        connect(window_, &TDisplayRemindDialog::goToAssociation, this, &ReminderPopup::goToAssociation);
        // Freed only once its own handler has returned.
        connect(window_, &TDisplayRemindDialog::lastClosed, this, &ReminderPopup::Free, Qt::QueuedConnection);
        connect(window_, &TDisplayRemindDialog::refreshTasks, this, &ReminderPopup::refreshTasks);
        connect(window_, &TDisplayRemindDialog::stateChanged, this, &ReminderPopup::stateChanged);
    }
    window_->Enqueue(text, timeout_minutes, task, by_timer, when);
}

void ReminderPopup::Free() {
    if (!window_) return;
    TDisplayRemindDialog* window = window_;
    window_ = nullptr;
    window->hide();
    delete window;
}

bool ReminderPopup::Showing() const { return window_ && window_->isVisible(); }

}  // namespace kv
