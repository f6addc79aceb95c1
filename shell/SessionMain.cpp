// fulbex-session: `fulbex --session` on the real windows (shell/QtSession.h),
// started by fulbex in its place (shell/SessionLauncher.h) with the arguments
// after "--session".
#include <QApplication>
#include <QGuiApplication>

#include "shell/QtSession.h"
#include "shell/QtStartup.h"
#include "shell/QtTranslations.h"

int main(int argc, char** argv) {
    // The arguments are the session's own: Qt gets none of them, the platform
    // coming from QT_QPA_PLATFORM.
    int nQtArgs = argc > 0 ? 1 : 0;
    CHeldQtMessages held;
    QApplication app(nQtArgs, argv);
    held.Release();

    InstallQtArabicTranslations(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.fulbex.Fulbex"));
    return RunQtSession({argv + 1, argv + argc});
}
