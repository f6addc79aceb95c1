#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <string_view>

// An embedded picture (res/pictures) as a pixmap of the given size in device
// pixels: a photograph is scaled once, when it is read, not at every paint.
// An empty size keeps the picture's own size; a missing or unreadable picture
// gives a null pixmap. A picture the start-up prefetched (QtScreenPrefetch.h)
// is taken from there instead of read again.
QPixmap DecodePicture(std::string_view strName, QSize sizeDevice);

// The picture strName's bytes read at their own size, by the decoder its
// extension names; null when they cannot be read. Touches nothing else, so
// that a worker thread may run it.
QImage ReadPicture(std::string_view strName, std::string_view data);
