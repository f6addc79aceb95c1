/*
 * Draws a highlight frame over the window, around one target widget that is its sibling. Follow
 * moves an event filter from the old target to the new one, and the target's moves, resizes, shows
 * and hides then lead back to Place. The target is held in a QPointer, so a destroyed widget reads
 * as null.
 */
#include "platform/qt/QtFocusRing.h"

#include <QEvent>
#include <QPainter>

namespace {
constexpr int kWidth = 2;
}

CQtFocusRing::CQtFocusRing(QWidget* pWindow) : QWidget(pWindow) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CQtFocusRing::Follow(QWidget* pWidget) {
    if (m_pTarget) {
        m_pTarget->removeEventFilter(this);
    }
    m_pTarget = pWidget;
    if (m_pTarget) {
        m_pTarget->installEventFilter(this);
    }
    Place();
}

void CQtFocusRing::Place() {
    // geometry() is in the parent's coordinates, so it only fits a target with the same parent as
    // the ring.
    if (!m_pTarget || !m_pTarget->isVisible() || m_pTarget->parentWidget() != parentWidget()) {
        hide();
        return;
    }
    // With kWidth 2 the ring reaches 3 pixels out on each side: 2 for the line and 1 as a gap.
    setGeometry(m_pTarget->geometry().adjusted(-kWidth - 1, -kWidth - 1, kWidth + 1, kWidth + 1));
    show();
    raise();
}

bool CQtFocusRing::eventFilter(QObject* pObject, QEvent* pEvent) {
    switch (pEvent->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            Place();
            break;
        default:
            break;
    }
    // The base returns false, so the target still receives every event.
    return QWidget::eventFilter(pObject, pEvent);
}

void CQtFocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen is centred on its path, so the path is set in by half its width; otherwise the outer
    // half would be clipped.
    painter.drawRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
}
