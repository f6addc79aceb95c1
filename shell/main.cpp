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
#include "platform/qt/QtPicture.h"
#include "shell/DisplayCheck.h"
#include "shell/InformationOptions.h"
#include "shell/MainMenuDlg.h"
#include "shell/QtSession.h"
#include "shell/QtTranslations.h"
#include "shell/ZenkorApp.h"

namespace {

// Hidden option for the start-up benchmark: say "shown" on stdout once the main
// screen's first frame is painted, then close it. Message boxes on the way are
// dismissed, so a missing file cannot hold the measurement.
constexpr const char* kQuitAfterShow = "--quit-after-show";
// The program played by a script on standard input (shell/QtSession.h).
constexpr const char* kSession = "--session";

// Status of a program that could not show its screens at all.
constexpr int kExitNoDisplay = 3;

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

std::string EnvOrEmpty(const char* pName) {
    const char* pValue = std::getenv(pName);
    return pValue != nullptr ? pValue : "";
}

// While the application object is made, Qt's messages are held back: if its
// platform cannot start (a display that is named but not running), Qt would
// abort after a page of advice about reinstalling; we say what is missing in
// one line instead and end with a status. Otherwise they are passed on.
struct CHeldMessage {
    QtMsgType type;
    // The context's strings are literals of Qt's own, alive for the whole run.
    const char* pFile;
    int nLine;
    const char* pFunction;
    const char* pCategory;
    QString strText;
};
std::vector<CHeldMessage>* g_pHeldMessages = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void HoldStartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& strText) {
    if (type == QtFatalMsg) {
        const std::string strLine =
            PlatformFailed(EnvOrEmpty("QT_QPA_PLATFORM"), EnvOrEmpty("DISPLAY"));
        std::fprintf(stderr, "%s\n", strLine.c_str());
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }
    if (g_pHeldMessages != nullptr) {
        g_pHeldMessages->push_back(
            {type, context.file, context.line, context.function, context.category, strText});
    }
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

    // Qt would take "--session" (and the word after it) as its own option:
    // a session's arguments are held back from it, the platform coming from
    // QT_QPA_PLATFORM.
    const bool bSession = !listRawArgs.empty() && listRawArgs.front() == kSession;
    int nQtArgs = bSession ? 1 : argc;

    std::vector<CHeldMessage> listHeld;
    g_pHeldMessages = &listHeld;
    g_previousHandler = qInstallMessageHandler(&HoldStartupMessage);
    QApplication app(nQtArgs, argv);  // takes Qt's own options off the command line
    qInstallMessageHandler(g_previousHandler);
    g_pHeldMessages = nullptr;
    for (const CHeldMessage& held : listHeld) {
        const QMessageLogContext context(held.pFile, held.nLine, held.pFunction, held.pCategory);
        qt_message_output(held.type, context, held.strText);
    }

    InstallQtArabicTranslations(app);
    // Lets the desktop match the windows with the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.fulbex.Fulbex"));
    if (bSession) {
        return RunQtSession({listRawArgs.begin() + 1, listRawArgs.end()});
    }

    bool bQuitAfterShow = false;
    std::vector<std::string> listArgs;
    for (int i = 1; i < nQtArgs; ++i) {
        if (std::string(argv[i]) == kQuitAfterShow) {
            bQuitAfterShow = true;
        } else {
            listArgs.emplace_back(argv[i]);
        }
    }

    // The main screen's picture is decoded meanwhile, on a worker thread.
    CPicturePrefetch prefetch(CMainMenuDlg::IDD);
    CQtBackend backend;
    CBackendScope scope(backend);
    if (bQuitAfterShow) {
        backend.SetShownHook(&QuitAfterFirstShow);
    }
    CZenkorApp theApp;
    return theApp.Run(listArgs);
}
