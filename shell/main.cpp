// The program: the Qt backend, then the application's start-up and main screen.
#include <QApplication>
#include <QWidget>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/qt/FirstFrameProbe.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtScreenPrefetch.h"
#include "shell/DisplayCheck.h"
#include "shell/InformationOptions.h"
#include "shell/MainMenuDlg.h"
#include "shell/QtStartup.h"
#include "shell/QtTranslations.h"
#include "shell/SessionLauncher.h"
#include "shell/ZenkorApp.h"

namespace {

// Hidden option for the start-up benchmark: say "shown" on stdout once the main
// screen's first frame is painted, then close it. Message boxes on the way are
// dismissed, so a missing file cannot hold the measurement.
constexpr const char* kQuitAfterShow = "--quit-after-show";
// The program played by a script on standard input (shell/SessionLauncher.h).
constexpr const char* kSession = "--session";

void QuitAfterFirstShow(CDialog* pDialog, QWidget& window) {
    if (pDialog == nullptr) {
        window.close();
        return;
    }
    if (pDialog->GetTemplateID() != CMainMenuDlg::IDD) {
        pDialog->UserPressEscape();
        return;
    }
    CFirstFrameProbe::Watch(window, [pDialog] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        pDialog->UserPressEscape();
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> listRawArgs(argv + 1, argv + argc);
    if (auto nExit = AnswerInformationOption(listRawArgs)) {
        return *nExit;
    }
    if (auto strMissing =
            MissingDisplay(listRawArgs, [](const char* p) { return std::getenv(p); })) {
        std::fprintf(stderr, "%s\n", strMissing->c_str());
        return kExitNoDisplay;
    }

    if (!listRawArgs.empty() && listRawArgs.front() == kSession) {
        return ExecSessionPlayer(argc, argv);
    }

    CHeldQtMessages held;
    QApplication app(argc, argv);  // takes Qt's own options off the command line
    held.Release();
    // The main screen's fonts and picture are got ready meanwhile, on workers.
    CScreenPrefetch prefetch(CMainMenuDlg::IDD);

    InstallQtArabicTranslations(app);
    // Lets the desktop match the windows with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.fulbex.Fulbex"));

    bool bQuitAfterShow = false;
    std::vector<std::string> listArgs;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == kQuitAfterShow) {
            bQuitAfterShow = true;
        } else {
            listArgs.emplace_back(argv[i]);
        }
    }

    CQtBackend backend;
    CBackendScope scope(backend);
    if (bQuitAfterShow) {
        backend.SetShownHook(&QuitAfterFirstShow);
    }
    CZenkorApp theApp;
    return theApp.Run(listArgs);
}
