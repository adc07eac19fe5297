#include <QCoreApplication>
#include <memory>

#include "app/main_data.h"
#include "app/start_up.h"
#include "ui/flat_style.h"
#include "ui/qt_translations.h"

namespace {
void LoadQtTexts() { kv::InstallQtTranslations(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(LoadQtTexts)

// The records of the run, deliberately never freed: the process ends right
// after main() returns.  Held where a leak checker still finds them: with
// external linkage, so the compiler cannot drop a store nothing reads.
kv::IMainData* gDataKeptUntilExit = nullptr;

int main(int argc, char* argv[]) {
    kv::InstallFlatStyle();
    std::unique_ptr<kv::IMainData> kept;
    const int status = kv::RunProgram(argc, argv, kept);
    gDataKeptUntilExit = kept.release();
    return status;
}
