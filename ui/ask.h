#pragma once
// Every question and notice the program puts to the user goes through one
// IUserPrompts object, so that tests can answer them in-process.
#include <QString>
#include <deque>
#include <vector>

class QWidget;

namespace kv {

enum class PromptKind { Info, Warning, Error, YesNo, OkCancel };

class IUserPrompts {
public:
    virtual ~IUserPrompts() = default;
    // True on Yes / OK.
    virtual bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual void Inform(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual void Warn(QWidget* owner, const QString& caption, const QString& text) = 0;
    virtual void Error(QWidget* owner, const QString& caption, const QString& text) = 0;
};

// Modal QMessageBox windows.  Errors, warnings and yes/no questions are
// raised to the front, as they usually answer something the user did not
// start just now.
class QtUserPrompts : public IUserPrompts {
public:
    bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override;
    bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text) override;
    void Inform(QWidget* owner, const QString& caption, const QString& text) override;
    void Warn(QWidget* owner, const QString& caption, const QString& text) override;
    void Error(QWidget* owner, const QString& caption, const QString& text) override;
};

// The prompts object in use; a QtUserPrompts until another is installed.
IUserPrompts& Prompts();
// Installs `prompts` (not owned; nullptr goes back to the Qt one) and
// returns the one it replaces.
IUserPrompts* SetPrompts(IUserPrompts* prompts);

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

    // Installs itself for its lifetime.
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    void QueueAnswer(bool yes) { answers_.push_back(yes); }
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

private:
    bool Answer(PromptKind kind, QWidget* owner, const QString& caption, const QString& text);

    std::vector<Asked> asked_;
    std::deque<bool> answers_;
    int unanswered_ = 0;
    IUserPrompts* previous_ = nullptr;
};

}  // namespace kv
