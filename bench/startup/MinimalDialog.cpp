// The yardstick for the start-up benchmark: the least a Qt Widgets program does to put
// one dialog on the screen. It reports the dialog's first show on stdout, exactly as
// fulbex's probe does, then closes the dialog with Escape and quits.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

class CMinimalDialog : public QDialog {
protected:
    void showEvent(QShowEvent* pEvent) override {
        QDialog::showEvent(pEvent);
        if (!m_bShown) {
            m_bShown = true;
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::postEvent(
                this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
    }

private:
    bool m_bShown = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CMinimalDialog dlg;
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(new QLabel(QStringLiteral("مرحبا"), &dlg));
    pLayout->addWidget(new QPushButton(QStringLiteral("موافق"), &dlg));
    dlg.setLayoutDirection(Qt::RightToLeft);
    dlg.exec();
    return 0;
}
