#include <QCoreApplication>

#include "app/start_up.h"
#include "ui/flat_style.h"
#include "ui/qt_translations.h"

namespace {
void LoadQtTexts() { kv::InstallQtTranslations(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(LoadQtTexts)

int main(int argc, char* argv[]) {
    kv::InstallFlatStyle();
    return kv::RunProgram(argc, argv);
}
