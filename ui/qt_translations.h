#pragma once
// Qt's own texts (standard buttons, the print and file dialogs, the context
// menus of text boxes and scroll bars) in Russian, from the translations of
// Qt installed with the system.

namespace kv {

// Makes Russian Qt's default locale and installs the translator into the
// running application; false when no Russian translation of Qt is installed
// (Qt's texts then stay English).
// main() calls it through Q_COREAPP_STARTUP_FUNCTION, as the application
// object is created, so even a question asked before the event loop starts
// has Russian buttons.
bool InstallQtTranslations();

}  // namespace kv
