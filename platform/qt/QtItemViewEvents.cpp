/*
 * Two event filters for lists and grids. One sits on the view, where key presses arrive, and turns
 * some of them into EKey calls to a callback; the other sits on the viewport and answers tooltip
 * requests with an item's whole text. Each filter is a child of its view, so the view deletes it.
 */
#include "platform/qt/QtItemViewEvents.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace {

// Returning true swallows the key, so the widget's own handling does not run; false leaves the key
// to the widget.
class CListKeys : public QObject {
  public:
    CListKeys(QObject* pParent, std::function<void(EKey)> onKey)
        : QObject(pParent), m_onKey(std::move(onKey)) {}

    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() != QEvent::KeyPress) {
            return QObject::eventFilter(pObject, pEvent);
        }
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Combinations such as Shift+Down stay with the widget. The keypad flag does not count as
        // a modifier.
        if (pKey->modifiers() & ~Qt::KeypadModifier) {
            return false;
        }
        switch (pKey->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                m_onKey(EKey::Enter);
                return true;
            case Qt::Key_Space:
                m_onKey(EKey::Space);
                return true;
            // The list's own moves: on a list with nothing selected the first
            // key selects the first item, where the widget would move from a
            // current row it never showed.
            case Qt::Key_Up:
                m_onKey(EKey::Up);
                return true;
            case Qt::Key_Down:
                m_onKey(EKey::Down);
                return true;
            case Qt::Key_Home:
                m_onKey(EKey::Home);
                return true;
            case Qt::Key_End:
                m_onKey(EKey::End);
                return true;
            case Qt::Key_PageUp:
                m_onKey(EKey::PageUp);
                return true;
            case Qt::Key_PageDown:
                m_onKey(EKey::PageDown);
                return true;
            default:
                return false;
        }
    }

  private:
    std::function<void(EKey)> m_onKey;
};

// Works from the item under the mouse at the time of each request, so it keeps no state about
// items.
class CWholeTextTips : public QObject {
  public:
    CWholeTextTips(QAbstractItemView* pView, bool bWordWrap)
        : QObject(pView), m_pView(pView), m_bWordWrap(bWordWrap) {}

    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() != QEvent::ToolTip) {
            return QObject::eventFilter(pObject, pEvent);
        }
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        // The filter is on the viewport, so pos() is already in the coordinates that indexAt and
        // visualRect use.
        const QModelIndex index = m_pView->indexAt(pHelp->pos());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect rect = m_pView->visualRect(index);
        // Over empty space or a text that fits, a tip left from the previous item is taken away.
        if (!index.isValid() || text.isEmpty() || Fits(text, rect)) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(pHelp->globalPos(), text, m_pView->viewport(), rect);
        }
        // Handled in both cases, so the view does not show a tip of its own.
        return true;
    }

  private:
    bool Fits(const QString& text, const QRect& rect) const {
        const QFontMetrics metrics = m_pView->fontMetrics();
        // Room the item's own margins take from its rectangle.
        const QRect inner = rect.adjusted(4, 0, -4, 0);
        // Wrapped text is laid out in the narrowed width, and its height is compared with the
        // item's full height.
        if (m_bWordWrap) {
            return metrics.boundingRect(inner, Qt::TextWordWrap, text).height() <= rect.height();
        }
        // An item 100 wide leaves 92 for text: a text 92 wide fits, one of 93 gets a tip.
        return metrics.horizontalAdvance(text) <= inner.width();
    }
    QAbstractItemView* m_pView;
    bool m_bWordWrap;
};

}  // namespace

void InstallListKeys(QAbstractItemView* pView, std::function<void(EKey)> onKey) {
    pView->installEventFilter(new CListKeys(pView, std::move(onKey)));
}

void InstallWholeTextTips(QAbstractItemView* pView, bool bWordWrap) {
    pView->viewport()->installEventFilter(new CWholeTextTips(pView, bWordWrap));
}
