#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtArabicTranslations(QCoreApplication& app) {
    // The screens are Arabic whatever the desktop's language, so Qt's are too.
    auto* pTranslator = new QTranslator(&app);
    const QString strFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!pTranslator->load(QLocale(QLocale::Arabic), QStringLiteral("qtbase"), QStringLiteral("_"),
                           strFolder)) {
        delete pTranslator;
        return false;
    }
    QCoreApplication::installTranslator(pTranslator);
    return true;
}
