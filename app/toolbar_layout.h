#pragma once
// The user's tool bar layout: one entry per button in order, the name of the
// button's action or "-" for a separator, stored as Base64 of the list's
// comma text.
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/strlist.h"

class QAction;
class QToolBar;
class QToolButton;

namespace kv {

std::string EncodeToolbarLayout(const StringList& entries);
// nullopt when the text is no Base64 or holds no entries.
std::optional<StringList> DecodeToolbarLayout(const std::string& text);

// The entries of the buttons as they stand now.
StringList ToolbarEntries(const QToolBar* toolbar);
std::string SaveToolbarLayout(const QToolBar* toolbar);

using ToolButtonSetup = std::function<QAction*(const std::string& actionName)>;
using ToolbarActionCheck = std::function<bool(const std::string& actionName)>;
// Rebuilds the tool bar from the text.  An undecodable text, an empty list or
// an entry the check rejects leaves the tool bar as it was (false).
bool LoadToolbarLayout(QToolBar* toolbar, const std::string& text, const ToolButtonSetup& setup,
                       const ToolbarActionCheck& check);

// Removes every button and separator.
void ClearToolbar(QToolBar* toolbar);

}  // namespace kv
