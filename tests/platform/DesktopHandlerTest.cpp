// Opening a file by its name: the menu entry's command line for that file.
#include "platform/qt/DesktopHandler.h"

#include <gtest/gtest.h>

#include <QUrl>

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
