#include "ui/ask.h"

#include <QApplication>
#include <QMessageBox>

namespace kv {

namespace {

QMessageBox::StandardButton Show(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                 const QString& text, QMessageBox::StandardButtons buttons, bool toFront) {
    // Without an owner the box still belongs to (and centres on) the window in use.
    QMessageBox box(icon, caption, text, buttons, owner ? owner : QApplication::activeWindow());
    if (toFront) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

IUserPrompts*& Current() {
    static IUserPrompts* current = nullptr;
    return current;
}

}  // namespace

bool QtUserPrompts::AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    return Show(owner, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, true) ==
           QMessageBox::Yes;
}

bool QtUserPrompts::AskOkCancel(QWidget* owner, const QString& caption, const QString& text) {
    return Show(owner, QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, false) ==
           QMessageBox::Ok;
}

void QtUserPrompts::Inform(QWidget* owner, const QString& caption, const QString& text) {
    Show(owner, QMessageBox::Information, caption, text, QMessageBox::Ok, false);
}

void QtUserPrompts::Warn(QWidget* owner, const QString& caption, const QString& text) {
    Show(owner, QMessageBox::Warning, caption, text, QMessageBox::Ok, true);
}

void QtUserPrompts::Error(QWidget* owner, const QString& caption, const QString& text) {
    Show(owner, QMessageBox::Critical, caption, text, QMessageBox::Ok, true);
}

IUserPrompts& Prompts() {
    static QtUserPrompts qtPrompts;
    IUserPrompts* p = Current();
    return p ? *p : qtPrompts;
}

IUserPrompts* SetPrompts(IUserPrompts* prompts) {
    IUserPrompts* previous = Current();
    Current() = prompts;
    return previous;
}

ScriptedPrompts::ScriptedPrompts() : previous_(SetPrompts(this)) {}

ScriptedPrompts::~ScriptedPrompts() {
    if (Current() == this) SetPrompts(previous_);
}

bool ScriptedPrompts::Answer(PromptKind kind, QWidget* owner, const QString& caption, const QString& text) {
    asked_.push_back({kind, caption, text, owner});
    if (kind != PromptKind::YesNo && kind != PromptKind::OkCancel) return true;
    if (answers_.empty()) {
        ++unanswered_;
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

bool ScriptedPrompts::AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    return Answer(PromptKind::YesNo, owner, caption, text);
}

bool ScriptedPrompts::AskOkCancel(QWidget* owner, const QString& caption, const QString& text) {
    return Answer(PromptKind::OkCancel, owner, caption, text);
}

void ScriptedPrompts::Inform(QWidget* owner, const QString& caption, const QString& text) {
    Answer(PromptKind::Info, owner, caption, text);
}

void ScriptedPrompts::Warn(QWidget* owner, const QString& caption, const QString& text) {
    Answer(PromptKind::Warning, owner, caption, text);
}

void ScriptedPrompts::Error(QWidget* owner, const QString& caption, const QString& text) {
    Answer(PromptKind::Error, owner, caption, text);
}

}  // namespace kv
