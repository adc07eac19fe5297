#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kv {

bool InstallQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // Qt's calendars, date fields and file lists speak the program's
    // language whatever the system's locale is.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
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
