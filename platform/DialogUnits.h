#pragma once

#include "platform/DialogTemplate.h"

// Dialog units to pixels, from the dialog font's metrics: a horizontal unit is
// a quarter of the font's average character width, a vertical unit an eighth
// of its height. Averages come from the 52 Latin letters, rounded as the
// template's author saw them: (width of the letters / 26 + 1) / 2.
struct CDialogUnits {
    int nBaseX = 6;   // average character width, pixels
    int nBaseY = 13;  // character height, pixels

    static CDialogUnits FromFontMetrics(int nWidthOf52Letters, int nHeight);

    int ToPixelsX(int nDU) const { return MulDivRound(nDU, nBaseX, 4); }
    int ToPixelsY(int nDU) const { return MulDivRound(nDU, nBaseY, 8); }
    CRectDU ToPixels(const CRectDU& rect) const {
        return {ToPixelsX(rect.x), ToPixelsY(rect.y), ToPixelsX(rect.cx), ToPixelsY(rect.cy)};
    }

  private:
    static int MulDivRound(int n, int nMul, int nDiv) {
        long long v = static_cast<long long>(n) * nMul;
        return static_cast<int>(v >= 0 ? (v + nDiv / 2) / nDiv : -((-v + nDiv / 2) / nDiv));
    }
};

inline CDialogUnits CDialogUnits::FromFontMetrics(int nWidthOf52Letters, int nHeight) {
    CDialogUnits units;
    units.nBaseX = (nWidthOf52Letters / 26 + 1) / 2;
    units.nBaseY = nHeight;
    if (units.nBaseX < 1) {
        units.nBaseX = 1;
    }
    if (units.nBaseY < 1) {
        units.nBaseY = 1;
    }
    return units;
}
