#include "ui/ask.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace kv {

namespace {

// A window of the program shown on top of all others (the reminder).
bool OnTopWindowShown() {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) return true;
    return false;
}

QMessageBox::StandardButton Show(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                                 const QString& text, QMessageBox::StandardButtons buttons, bool toFront) {
    // Without an owner the box still belongs to (and centres on) the window in use.
    QMessageBox box(icon, caption, text, buttons, owner ? owner : QApplication::activeWindow());
    // A window of ours kept on top would cover the box, and Enter would
    // answer a question the user cannot see: the box goes on top too, in
    // front of it, with the keyboard.
    if (OnTopWindowShown()) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        toFront = true;
    }
    if (toFront) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// What a window keeps of the prompts attached to it.
class PromptsHolder : public QObject {
public:
    PromptsHolder(QWidget& window, IUserPrompts& prompts) : QObject(&window), prompts_(prompts) {}
    IUserPrompts& prompts() const { return prompts_; }

private:
    IUserPrompts& prompts_;
};

IUserPrompts* HeldBy(const QWidget& widget) {
    const QObjectList& children = widget.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (const auto* holder = dynamic_cast<const PromptsHolder*>(*it)) return &holder->prompts();
    return nullptr;
}

}  // namespace

PromptsAttachment::PromptsAttachment(QWidget& window, IUserPrompts& prompts)
    : holder_(new PromptsHolder(window, prompts)) {}

PromptsAttachment::~PromptsAttachment() { delete holder_.data(); }

IUserPrompts* AttachedPrompts(const QWidget* owner) {
    // A dialog's parent widget is the window it belongs to, so the walk goes
    // on from a dialog to the window that opened it.
    for (const QWidget* w = owner ? owner : QApplication::activeWindow(); w; w = w->parentWidget())
        if (IUserPrompts* prompts = HeldBy(*w)) return prompts;
    if (owner) return nullptr;
    // A question with no owner while no window of the program is active (it
    // is hidden in the tray, or a timer asks) belongs to the program's
    // windows as a whole: the first of them with prompts answers.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (IUserPrompts* prompts = HeldBy(*w)) return prompts;
    return nullptr;
}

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

namespace {

// A message box takes Escape and its close button for its "No" button.
// While alive, this tells them apart from a click: it catches Escape to
// close the box instead, and notes a close of the box that no button
// asked for.  The box is the first one shown meanwhile.
class UnansweredWatch : public QObject {
public:
    UnansweredWatch() { qApp->installEventFilter(this); }
    bool Unanswered() const { return unanswered_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!box_) {
            if (event->type() == QEvent::Show) box_ = qobject_cast<QMessageBox*>(object);
            return false;
        }
        if (event->type() == QEvent::KeyPress && object->isWidgetType() &&
            static_cast<QWidget*>(object)->window() == box_.data() &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            static_cast<QWidget*>(object)->window()->close();
            return true;
        }
        // A button closes the box after it is noted as clicked.
        if (object == box_ && event->type() == QEvent::Close &&
            !static_cast<QMessageBox*>(object)->clickedButton())
            unanswered_ = true;
        return false;
    }

private:
    // Held as an object: its events go on while it is taken apart, when it
    // is a message box no more.
    QPointer<QObject> box_;
    bool unanswered_ = false;
};

}  // namespace

YesNoAnswer QtUserPrompts::AnswerYesNo(QWidget* owner, const QString& caption, const QString& text) {
    const UnansweredWatch watch;
    const bool yes = AskYesNo(owner, caption, text);
    if (watch.Unanswered()) return YesNoAnswer::Unanswered;
    return yes ? YesNoAnswer::Yes : YesNoAnswer::No;
}

ScriptedPrompts::ScriptedPrompts(QWidget& window) : attachment_(window, *this) {}

ScriptedPrompts::~ScriptedPrompts() = default;

YesNoAnswer ScriptedPrompts::Answer(PromptKind kind, QWidget* owner, const QString& caption, const QString& text) {
    asked_.push_back({kind, caption, text, owner});
    if (kind != PromptKind::YesNo && kind != PromptKind::OkCancel) return YesNoAnswer::Yes;
    if (answers_.empty()) {
        ++unanswered_;
        return YesNoAnswer::No;
    }
    const YesNoAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool ScriptedPrompts::AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    return Answer(PromptKind::YesNo, owner, caption, text) == YesNoAnswer::Yes;
}

YesNoAnswer ScriptedPrompts::AnswerYesNo(QWidget* owner, const QString& caption, const QString& text) {
    return Answer(PromptKind::YesNo, owner, caption, text);
}

bool ScriptedPrompts::AskOkCancel(QWidget* owner, const QString& caption, const QString& text) {
    return Answer(PromptKind::OkCancel, owner, caption, text) == YesNoAnswer::Yes;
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
