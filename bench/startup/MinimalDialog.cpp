// The yardstick for the start-up benchmark: the least a Qt Widgets program does to put
// one dialog on the screen. It reports its first painted frame on stdout through the
// same probe as fulbex's main screen, then closes it.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "platform/qt/FirstFrameProbe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dlg;
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(new QLabel(QStringLiteral("مرحبا"), &dlg));
    pLayout->addWidget(new QPushButton(QStringLiteral("موافق"), &dlg));
    dlg.setLayoutDirection(Qt::RightToLeft);
    CFirstFrameProbe::Watch(dlg, [&dlg] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        dlg.reject();
    });
    dlg.exec();
    return 0;
}
