#pragma once

class QCoreApplication;

// Installs Qt's own Arabic translations (the texts of the standard buttons and
// dialogs that Qt draws) on the application; the system's own texts are not
// touched. Without the translation files installed, Qt's English stays.
// Returns whether they were found.
bool InstallQtArabicTranslations(QCoreApplication& app);
