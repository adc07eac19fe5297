#pragma once
// The standard message boxes: a fixed caption from the string table, the text
// given by the caller.  Each first drops the screen cursor, so a wait cursor
// does not hang over the question.  They go to the prompts answering for
// the owner (ui/ask.h).
#include <QString>
#include <string>

#include "ui/ask.h"

class QWidget;

namespace kv {

// Texts as QString, or as Windows-1251 bytes from the core.  A bare literal
// is ambiguous on purpose: say which of the two it is.
void ShowError(QWidget* owner, const QString& text);
void ShowError(QWidget* owner, const std::string& text);
void ShowInfo(QWidget* owner, const QString& text);
void ShowInfo(QWidget* owner, const std::string& text);
void ShowWarning(QWidget* owner, const QString& text);
void ShowWarning(QWidget* owner, const std::string& text);
// True on Yes / OK.
bool ConfirmYesNo(QWidget* owner, const QString& text);
bool ConfirmYesNo(QWidget* owner, const std::string& text);
// For a question whose "No" acts: closing it unanswered is told apart.
YesNoAnswer AnswerYesNo(QWidget* owner, const std::string& text);
bool ConfirmOkCancel(QWidget* owner, const QString& text);
bool ConfirmOkCancel(QWidget* owner, const std::string& text);

}  // namespace kv
