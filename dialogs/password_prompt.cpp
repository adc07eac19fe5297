/*
 * Builds the password dialog and runs its check loop. OKBtnClick greys the field, pauses, then
 * calls the supplied check. It accepts on true; otherwise it shakes the window, beeps and clears
 * the field while the dialog stays open. The timer rejects after 30 seconds only once
 * EnableAutoClose has started it, and a command-line password is submitted on show only while that
 * timer is off. AskPassword wraps one modal run.
 */
#include "dialogs/password_prompt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "kv_strings.h"
#include "ui/qstr.h"
#include "ui/wait_cursor.h"

namespace kv {

TPasswordDlg::TPasswordDlg(PasswordCheck check, QWidget* parent)
    : TZTDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), check_(std::move(check)) {
    setObjectName("TPasswordDlg");
    Label1 = new QLabel(this);
    Password = new QLineEdit(this);
    Password->setObjectName("Password");
    Password->setEchoMode(QLineEdit::Password);
    // Input stops at 32 characters.
    Password->setMaxLength(32);
    QFont bold = Password->font();
    bold.setBold(true);
    Password->setFont(bold);
    // The label's mnemonic moves the focus to the field.
    Label1->setBuddy(Password);
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");
    AutoCloseTimer = new QTimer(this);
    // Single-shot and not started here: only EnableAutoClose starts it, and its timeout rejects
    // the dialog just as Cancel does.
    AutoCloseTimer->setSingleShot(true);
    AutoCloseTimer->setInterval(30000);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addLayout(buttons);
    resize(230, 97);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AutoCloseTimer, &QTimer::timeout, this, &QDialog::reject);
    Loaded();
    // Centred on the primary screen's size; with no screen the dialog keeps the position it was
    // given.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = screen->geometry();
        move(r.width() / 2 - width() / 2, r.height() / 2 - height() / 2);
    }
}

void TPasswordDlg::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::PwdCaption)));
    Label1->setText(ToQ(LoadStr(Str::PwdLabel)));
    OKBtn->setText(ToQ(LoadStr(Str::PwdOk)));
    CancelBtn->setText(ToQ(LoadStr(Str::PwdCancel)));
}

void TPasswordDlg::EnableAutoClose(bool on) {
    if (on) AutoCloseTimer->start();
    else AutoCloseTimer->stop();
}

// Empty unless the dialog ended accepted, so a cancel or time-out never returns the typed text.
QString TPasswordDlg::Entered() const { return result() == QDialog::Accepted ? Password->text() : QString(); }

void TPasswordDlg::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    // The splash stays on top too; it must not cover the prompt.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->windowTitle() == QLatin1String("ZT_SPLASH")) w->hide();
    raise();
    activateWindow();
    Password->setFocus();
    // The click is queued, so it runs from the event loop after showing has finished; while the
    // auto-close timer runs, the command-line text is not filled in.
    if (!cmdLinePassword_.isEmpty() && !AutoCloseTimer->isActive()) {
        Password->setText(cmdLinePassword_);
        QMetaObject::invokeMethod(OKBtn, &QPushButton::click, Qt::QueuedConnection);
    }
}

void TPasswordDlg::OKBtnClick() {
    const QPalette normal = Password->palette();
    QPalette busy = normal;
    // The field takes the button colour while the check waits, and the repaint calls draw it at
    // once because the pause blocks the event loop.
    busy.setColor(QPalette::Base, palette().color(QPalette::Button));
    Password->setEnabled(false);
    Password->setPalette(busy);
    Password->repaint();
    {
        const auto wait = WaitCursor();
        // Every attempt pays the same pause, right or wrong.
        QThread::msleep(checkDelayMs_);
    }
    Password->setEnabled(true);
    Password->setPalette(normal);
    Password->repaint();
    // With no check every attempt fails, so the dialog can then end only by Cancel, Escape or the
    // timer.
    if (check_ && check_(Password->text())) {
        accept();
        return;
    }
    Shake();
    Password->clear();
    Password->setFocus();
}

void TPasswordDlg::Shake() {
    const int x = this->x();
    // The offsets alternate sides as they shrink: i = 10 moves 10 right, 9 moves 9 left, down to 1
    // left, and then the window goes back to x.
    for (int i = 10; i >= 1; --i) {
        move(i % 2 ? x - i : x + i, y());
        repaint();
        QThread::msleep(1);
    }
    move(x, y());
    repaint();
    raise();
    QApplication::beep();
}

bool AskPassword(const PasswordCheck& check, bool autoClose, const QString& cmdLinePassword,
                 QString& entered) {
    TPasswordDlg dlg(check);
    dlg.EnableAutoClose(autoClose);
    dlg.SetCmdLinePassword(cmdLinePassword);
    const bool ok = dlg.exec() == QDialog::Accepted;
    // Reads the field directly; on cancel or time-out entered is emptied, as Entered() does.
    entered = ok ? dlg.Password->text() : QString();
    return ok;
}

}  // namespace kv
