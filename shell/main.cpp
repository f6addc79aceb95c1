// The program: the Qt backend, then the application's start-up and main screen.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "platform/qt/QtBackend.h"
#include "shell/MainMenuDlg.h"
#include "shell/ZenkorApp.h"

namespace {

// Hidden option for the start-up benchmark: say "shown" on stdout once the main
// screen is up, then close it. Message boxes on the way are dismissed, so a
// missing file cannot hold the measurement.
constexpr const char* kQuitAfterShow = "--quit-after-show";

void QuitAfterFirstShow(CDialog* pDialog, QWidget& window) {
    if (pDialog == nullptr) {
        window.close();
        return;
    }
    if (pDialog->GetTemplateID() == CMainMenuDlg::IDD) {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
    }
    pDialog->UserPressEscape();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // takes Qt's own options off the command line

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
