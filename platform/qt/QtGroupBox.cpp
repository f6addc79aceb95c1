#include "platform/qt/QtGroupBox.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QStyle>

namespace {
// Room between the text and the broken line, and between the line's break
// and the frame's corner, in average character widths.
constexpr int kPadChars = 1;
constexpr int kInsetChars = 1;
}  // namespace

QRect CQtGroupBox::TitleRect() const {
    if (title().isEmpty()) {
        return {};
    }
    const QFontMetrics metrics = fontMetrics();
    const int nPad = kPadChars * metrics.averageCharWidth() / 2 + 1;
    const int nInset = kInsetChars * metrics.averageCharWidth() + 2;
    const int nWidth =
        std::min(metrics.horizontalAdvance(title()) + 2 * nPad, std::max(0, width() - 2 * nInset));
    // Right, left or centre as seen on screen, whatever the layout direction.
    const Qt::Alignment align =
        QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    int nLeft = nInset;
    if (align & Qt::AlignRight) {
        nLeft = width() - nInset - nWidth;
    } else if (align & Qt::AlignHCenter) {
        nLeft = (width() - nWidth) / 2;
    }
    return QRect(nLeft, 0, nWidth, metrics.height());
}

QRect CQtGroupBox::FrameRect() const {
    const int nTop = title().isEmpty() ? 0 : fontMetrics().height() / 2;
    return QRect(0, nTop, width(), std::max(0, height() - nTop));
}

void CQtGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect title = TitleRect();

    painter.save();
    if (!title.isEmpty()) {
        // The line stops on either side of the text.
        painter.setClipRegion(QRegion(rect()).subtracted(title));
    }
    // An etched line, drawn here: the styles' own group-box frames put their
    // top below the title wherever they are told to draw it.
    qDrawShadeRect(&painter, FrameRect(), palette(), true, 1, 0);
    painter.restore();

    if (!title.isEmpty()) {
        style()->drawItemText(&painter, title, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), this->title(), QPalette::WindowText);
    }
}
