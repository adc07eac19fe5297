#pragma once
// "Что это такое?": the short description of the control that has the focus,
// shown as a pop-up beside it.
#include <QString>

class QAction;
class QWidget;

namespace kv {

// The hint of the control: its tool tip, else its status text, else its
// "what's this" text; for a control with none of them but a pop-up menu of
// its own (the group tree, the record lists), what the commands of that
// menu do, one line each; else the hint of the nearest control around it.
// `skip` is a command left out of such lines (the one that asks).  Empty
// when there is nothing to say.
QString ControlHint(const QWidget* control, const QAction* skip = nullptr);

// Shows the focused control's hint as a pop-up; a beep when there is none.
void ShowFocusedHint(const QAction* skip = nullptr);

}  // namespace kv
