#pragma once
// Every question and notice the program puts to the user goes through an
// IUserPrompts object.  Which one is a matter of the window that asks: a
// window may have prompts attached (a test answering in-process does so), and
// a question whose window has none is put in a Qt message box.
#include <QPointer>
#include <QString>
#include <deque>
#include <vector>

class QObject;
class QWidget;

namespace kv {

enum class PromptKind { Info, Warning, Error, YesNo, OkCancel };

// A yes/no question's answer where closing it is no "No": Unanswered when
// it was closed without either (Escape, the window's close button, the
// window manager's close).
enum class YesNoAnswer { Yes, No, Unanswered };

class IUserPrompts {
public:
    virtual ~IUserPrompts() = default;
    // True on Yes / OK.
    virtual bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual void Inform(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual void Warn(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual void Error(QWidget* owner, const QString& caption, const QString& text) = 0;
    // For a question whose "No" acts: closed unanswered, it is told apart.
    virtual YesNoAnswer AnswerYesNo(QWidget* owner, const QString& caption, const QString& text) {
        return AskYesNo(owner, caption, text) ? YesNoAnswer::Yes : YesNoAnswer::No;
    }
};

// Modal QMessageBox windows.  Errors, warnings and yes/no questions are
// raised to the front, as they usually answer something the user did not
// start just now.  While a window of the program stays on top of the others
// (the reminder), every box does, in front of it and with the keyboard.
class QtUserPrompts : public IUserPrompts {
public:
    bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text) override;
    void Inform(QWidget* owner, const QString& caption, const QString& text) override;
    void Warn(QWidget* owner, const QString& caption, const QString& text) override;
    void Error(QWidget* owner, const QString& caption, const QString& text) override;
    YesNoAnswer AnswerYesNo(QWidget* owner, const QString& caption, const QString& text) override;
};

// Makes `prompts` (not owned) answer the questions put by `window`, by its
// widgets and by the windows it parents, for as long as the attachment lives
// (or the window does).  Attached to the window as a child object, so the
// answers go where the window goes.  Of several attached to one window the
// latest answers; when it goes the earlier one answers again.
class PromptsAttachment {
public:
    PromptsAttachment(QWidget& window, IUserPrompts& prompts);
    ~PromptsAttachment();
    PromptsAttachment(const PromptsAttachment&) = delete;
    PromptsAttachment& operator=(const PromptsAttachment&) = delete;

private:
    QPointer<QObject> holder_;
};

// The prompts answering for `owner`: those attached to it or to the nearest
// widget or window it belongs to; with no owner, those of the active window.
// Null when none are attached.
IUserPrompts* AttachedPrompts(const QWidget* owner);

// The prompts answering for `owner`, the Qt message boxes when none are
// attached:  PromptsFor(this)->AskYesNo(this, caption, text).
class PromptsFor {
public:
    explicit PromptsFor(const QWidget* owner) : attached_(AttachedPrompts(owner)) {}
    PromptsFor(const PromptsFor&) = delete;
    PromptsFor& operator=(const PromptsFor&) = delete;
    IUserPrompts* operator->() { return attached_ ? attached_ : &qt_; }

private:
    IUserPrompts* attached_;
    QtUserPrompts qt_;
};

// Answers given in advance.  Every call is recorded; a question asked with
// no answer queued is answered "no" and counted in Unanswered(), so a test
// can tell a missing answer from a deliberate one.
class ScriptedPrompts : public IUserPrompts {
public:
    struct Asked {
        PromptKind kind;
        QString caption;
        QString text;
        QWidget* owner;
    };

    // Answers for `window` (see PromptsAttachment) for its lifetime.
    explicit ScriptedPrompts(QWidget& window);
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    void QueueAnswer(bool yes) { answers_.push_back(yes ? YesNoAnswer::Yes : YesNoAnswer::No); }
    // The next question is closed without an answer ("No" to AskYesNo).
    void QueueClosedUnanswered() { answers_.push_back(YesNoAnswer::Unanswered); }
    const std::vector<Asked>& asked() const { return asked_; }
    int Unanswered() const { return unanswered_; }
    int PendingAnswers() const { return static_cast<int>(answers_.size()); }
    void Clear() {
        asked_.clear();
        answers_.clear();
        unanswered_ = 0;
    }

    bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text) override;
    void Inform(QWidget* owner, const QString& caption, const QString& text) override;
    void Warn(QWidget* owner, const QString& caption, const QString& text) override;
    void Error(QWidget* owner, const QString& caption, const QString& text) override;
    YesNoAnswer AnswerYesNo(QWidget* owner, const QString& caption, const QString& text) override;

private:
    YesNoAnswer Answer(PromptKind kind, QWidget* owner, const QString& caption, const QString& text);

    std::vector<Asked> asked_;
    std::deque<YesNoAnswer> answers_;
    int unanswered_ = 0;
    PromptsAttachment attachment_;
};

}  // namespace kv
