#pragma once
// The main window's texts from the string table, addressed by the names of
// its menus, actions and controls.
#include <QString>
#include <utility>

class QObject;

namespace kv {

// Sets the caption (text or title) and the hint of every named object found
// under root.  A hint "short|long" gives the tool tip before the bar and the
// status text after it; a hint without a bar gives both.
void ApplyMainCaptions(QObject* root);

// Splits a hint as above: first the tool tip, second the status text.
std::pair<QString, QString> SplitHint(const QString& hint);

// The names that have a caption in the table (for building the menus).
bool HasMainCaption(const char* objectName);

}  // namespace kv
