#pragma once

#include <QGroupBox>

// The group box as the templates mean it: a frame whose title sits on the
// top line, the line broken behind the text, and the text kept in from the
// corner on its side. Qt's own styles set a right-aligned title flush with
// (or past) the frame's right edge and above the line; in a right-to-left
// dialog every title is right-aligned, so the group box draws itself.
class CQtGroupBox : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

    // Where the title's text goes (padding included), in widget coordinates;
    // empty when there is no title.
    QRect TitleRect() const;
    // The frame: from the middle of the title's line down to the bottom.
    QRect FrameRect() const;

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
