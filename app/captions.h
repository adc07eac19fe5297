#pragma once
// The main window's menu captions from the string table.  The commands'
// own captions are in the command table (app/commands.h).
#include <QString>
#include <utility>

class QMenu;

namespace kv {

class DataSession;
enum class MenuId;

// The main window's caption: the selected node's, marked in a run that may
// not save (the folder in use or not writable, a file of a newer program),
// so that such a run never passes for an ordinary one.
QString MainWindowCaption(const QString& nodeCaption, const DataSession& session);

// Splits a hint "short|long": first the tool tip, second the status text.  A
// hint without a bar gives both.
std::pair<QString, QString> SplitHint(const QString& hint);

// The menu's title; its hint goes to the item that opens it, never to the
// menu itself (whose tool tip would stand over every item).
void ApplyMenuCaption(QMenu* menu, MenuId id);

}  // namespace kv
