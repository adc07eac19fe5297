#pragma once
// The main window's menu captions from the string table.  The commands'
// own captions are in the command table (app/commands.h).
#include <QString>
#include <utility>

class QMenu;

namespace kv {

enum class MenuId;

// Splits a hint "short|long": first the tool tip, second the status text.  A
// hint without a bar gives both.
std::pair<QString, QString> SplitHint(const QString& hint);

// The menu's title; its hint goes to the item that opens it, never to the
// menu itself (whose tool tip would stand over every item).
void ApplyMenuCaption(QMenu* menu, MenuId id);

}  // namespace kv
