// The yardstick for the start-up benchmark: the least a Qt Widgets program does to put
// one dialog on the screen. It reports the first show on stdout the way fulbex's probe
// does (from the dialog's own event loop, once the window is up), then closes it.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dlg;
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(new QLabel(QStringLiteral("مرحبا"), &dlg));
    pLayout->addWidget(new QPushButton(QStringLiteral("موافق"), &dlg));
    dlg.setLayoutDirection(Qt::RightToLeft);
    QTimer::singleShot(0, &dlg, [&dlg] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        dlg.reject();
    });
    dlg.exec();
    return 0;
}
