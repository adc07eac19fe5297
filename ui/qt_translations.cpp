#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kv {

bool InstallQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(app);
    // "qt_ru" gathers the catalogues of every Qt module; "qtbase_ru" alone
    // still gives the buttons and dialogs.
    if (translator->load(QStringLiteral("qt_ru"), folder) || translator->load(QStringLiteral("qtbase_ru"), folder)) {
        if (QCoreApplication::installTranslator(translator)) return true;
    }
    delete translator;
    return false;
}

}  // namespace kv
