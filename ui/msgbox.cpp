/*
 * Wraps each standard message box around the prompts object returned for its owner. The caption
 * comes from the string table through Caption, which also sets the arrow cursor, and each
 * std::string overload converts with ToQ before forwarding to its QString form.
 */
#include "ui/msgbox.h"

#include "kv_strings.h"
#include "ui/ask.h"
#include "ui/qstr.h"
#include "ui/wait_cursor.h"

namespace kv {

namespace {

// Caption runs while the call's arguments are evaluated, so the cursor is already reset before the
// box opens.
QString Caption(Str id) {
    SetScreenCursor(Qt::ArrowCursor);
    return ToQ(LoadStr(id));
}

}  // namespace

void ShowError(QWidget* owner, const QString& text) {
    PromptsFor(owner)->Error(owner, Caption(Str::MsgCaptionError), text);
}
void ShowError(QWidget* owner, const std::string& text) { ShowError(owner, ToQ(text)); }

void ShowInfo(QWidget* owner, const QString& text) {
    PromptsFor(owner)->Inform(owner, Caption(Str::MsgCaptionInfo), text);
}
void ShowInfo(QWidget* owner, const std::string& text) { ShowInfo(owner, ToQ(text)); }

void ShowWarning(QWidget* owner, const QString& text) {
    PromptsFor(owner)->Warn(owner, Caption(Str::MsgCaptionWarning), text);
}
void ShowWarning(QWidget* owner, const std::string& text) { ShowWarning(owner, ToQ(text)); }

bool ConfirmYesNo(QWidget* owner, const QString& text) {
    return PromptsFor(owner)->AskYesNo(owner, Caption(Str::MsgCaptionConfirm), text);
}
bool ConfirmYesNo(QWidget* owner, const std::string& text) { return ConfirmYesNo(owner, ToQ(text)); }
// Unlike ConfirmYesNo, this returns the prompts' YesNoAnswer unchanged, and it has only a
// std::string form.
YesNoAnswer AnswerYesNo(QWidget* owner, const std::string& text) {
    return PromptsFor(owner)->AnswerYesNo(owner, Caption(Str::MsgCaptionConfirm), ToQ(text));
}

bool ConfirmOkCancel(QWidget* owner, const QString& text) {
    return PromptsFor(owner)->AskOkCancel(owner, Caption(Str::MsgCaptionConfirm), text);
}
bool ConfirmOkCancel(QWidget* owner, const std::string& text) { return ConfirmOkCancel(owner, ToQ(text)); }

}  // namespace kv
