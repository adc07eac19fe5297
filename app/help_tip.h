#pragma once
// "Что это такое?": the short description of the control that has the focus,
// shown as a pop-up beside it.
#include <QString>

class QWidget;

namespace kv {

// The hint of the control or, when it has none, of the nearest control
// around it that has one: its tool tip, else its status text, else its
// "what's this" text.  Empty when none of them has any.
QString ControlHint(const QWidget* control);

// Shows the focused control's hint as a pop-up; a beep when there is none.
void ShowFocusedHint();

}  // namespace kv
