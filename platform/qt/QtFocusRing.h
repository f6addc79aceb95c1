#pragma once

#include <QPointer>
#include <QWidget>

// A ring drawn around whichever control of the window has the keyboard focus,
// whatever the widget style: some styles show a list's or a button's focus
// faintly or not at all. It lets every click through.
class CQtFocusRing : public QWidget {
  public:
    explicit CQtFocusRing(QWidget* pWindow);

    // Follows the focus to pWidget (a control of the window), or hides.
    void Follow(QWidget* pWidget);

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

  private:
    void Place();
    QPointer<QWidget> m_pTarget;
};
