// The Qt backend and the files around it: a page shown from memory, local files read only
// when they are regular files, and a file opened by its name with the menu entry's command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QUrl>

#include <filesystem>
#include <fstream>

#include "KbFixture.h"
#include "platform/qt/DesktopHandler.h"
#include "platform/qt/QtBrowser.h"

// The page given from memory is shown, whatever the file of that name holds; a FIFO
// named as a page or a picture is not read (it would hold the program for good).
TEST(QtFiles, ThePageFromMemoryAndNoFifoRead) {
    Fixture::CTempDir dir;
    const std::filesystem::path page = dir.Path() / "1.htm";
    std::ofstream(page) << "<p>theirs</p>";
    CQtBrowser browser;
    browser.ShowHtml(QString::fromStdString(page.string()), QStringLiteral("<p>mine</p>"));
    EXPECT_EQ(browser.toPlainText(), QStringLiteral("mine"));

    const std::filesystem::path fifo = dir.Path() / "pipe.htm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    browser.ShowPage(QString::fromStdString(fifo.string()), QString());
    EXPECT_FALSE(browser.loadResource(QTextDocument::ImageResource,
                                      QUrl::fromLocalFile(QString::fromStdString(fifo.string())))
                     .isValid());
}

TEST(DesktopHandler, FieldCodesBecomeTheFile) {
    const QString strFile = QStringLiteral("/home/u/كتب/Plantara.exe");
    const struct {
        const char* pszExec;
        QStringList expected;
    } cases[] = {
        {"wine start /unix %f", {"wine", "start", "/unix", strFile}},
        {"\"/opt/my wine/bin/wine\" %F", {"/opt/my wine/bin/wine", strFile}},
        {"runner %U", {"runner", QUrl::fromLocalFile(strFile).toString()}},
        {"runner %i %c %k --x=100%% %f", {"runner", "--x=100%", strFile}},
        {"runner", {"runner", strFile}},  // no field code: the file goes last
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszExec);
        EXPECT_EQ(DesktopHandler::CommandFor(QString::fromUtf8(c.pszExec), strFile), c.expected);
    }
}
