// The pieces of the program's start-up on the Qt side: the first-frame probe
// the start-up benchmark reads, and the main picture decoded ahead and at its size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "platform/Resources.h"
#include "platform/qt/FirstFrameProbe.h"
#include "platform/qt/FontMap.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtScreenPrefetch.h"

namespace {

class CCountingWidget : public QWidget {
  public:
    int nPaints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++nPaints; }
};

// Runs the event loop until bDone, for at most five seconds.
void WaitFor(const bool& bDone) {
    QElapsedTimer timer;
    timer.start();
    while (!bDone && timer.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

// The probe reports after the window's first paint, not at its show; on a window
// already painted it reports the next frame.
TEST(FirstFrameProbe, ReportsAfterThePaint) {
    for (const bool bShownFirst : {false, true}) {
        SCOPED_TRACE(bShownFirst ? "already on screen" : "before its show");
        CCountingWidget window;
        window.resize(120, 80);
        if (bShownFirst) {
            window.show();
            bool bExposed = false;
            CFirstFrameProbe::Watch(window, [&bExposed] { bExposed = true; });
            WaitFor(bExposed);
            ASSERT_TRUE(bExposed);
        }
        const int nPaintsBefore = window.nPaints;
        bool bDone = false;
        int nPaintsAtDone = -1;
        CFirstFrameProbe::Watch(window, [&] {
            bDone = true;
            nPaintsAtDone = window.nPaints;
        });
        window.show();
        WaitFor(bDone);
        ASSERT_TRUE(bDone);
        EXPECT_GT(nPaintsAtDone, nPaintsBefore);
    }
}

// The main screen's picture (res/pictures/MainMenu.jpg, 709 x 567) comes at the
// size asked; the prefetched one is handed over once, at its size on the screen.
TEST(QtPicture, DecodedAtTheSizeAskedAndPrefetchedOnce) {
    constexpr const char* kPicture = "pictures/MainMenu.jpg";
    constexpr int kMainMenu = 162;
    EXPECT_EQ(DecodePicture(kPicture, {}).size(), QSize(709, 567));
    EXPECT_EQ(DecodePicture(kPicture, {300, 200}).size(), QSize(300, 200));
    EXPECT_TRUE(DecodePicture("pictures/none.jpg", {300, 200}).isNull());

    // Ahead, it is scaled to its place on the screen, as the window lays it out.
    const CTemplateParse& parse = FindDialogTemplate(kMainMenu);
    ASSERT_TRUE(parse.bOk);
    const CDialogUnits units =
        CQtDialogWindow::UnitsOf(MapDialogFont(parse.tmpl.strFontName, parse.tmpl.nPointSize));
    const auto itImage =
        std::find_if(parse.tmpl.listControls.begin(), parse.tmpl.listControls.end(),
                     [](const CControlTemplate& c) { return c.nKind == EControlKind::Image; });
    ASSERT_NE(itImage, parse.tmpl.listControls.end());
    const CRectDU px = units.ToPixels(itImage->rect);

    CScreenPrefetch prefetch(kMainMenu);
    QImage image;
    ASSERT_TRUE(CScreenPrefetch::TakePicture(kPicture, image));
    EXPECT_EQ(image.size(),
              QSize(px.cx, px.cy) * QGuiApplication::primaryScreen()->devicePixelRatio());
    EXPECT_FALSE(CScreenPrefetch::TakePicture(kPicture, image));
    EXPECT_FALSE(CScreenPrefetch::TakePicture("pictures/none.jpg", image));
}

}  // namespace
