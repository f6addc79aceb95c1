#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// An embedded picture (res/pictures) as a pixmap of the given size in device
// pixels: a photograph is scaled once, when it is read, not at every paint.
// An empty size keeps the picture's own size; a missing or unreadable picture
// gives a null pixmap. A picture being prefetched is taken from the prefetch
// instead of read again.
QPixmap DecodePicture(std::string_view strName, QSize sizeDevice);

// The pictures of a screen about to be shown, decoded on a worker thread
// while the program gets the screen ready, so that decoding them is not
// on the way to its first frame. One prefetch at a time, made and used on the
// GUI thread once the application object exists; it waits for its worker when
// destroyed, so it is destroyed before the application object.
class CPicturePrefetch {
  public:
    // Starts decoding every picture of the dialog template with this id.
    explicit CPicturePrefetch(int nIDTemplate);
    ~CPicturePrefetch();
    CPicturePrefetch(const CPicturePrefetch&) = delete;
    CPicturePrefetch& operator=(const CPicturePrefetch&) = delete;

    // The prefetched picture of this name at its own size, waiting for it if
    // need be; once only. False when it was not prefetched (or was taken).
    static bool Take(std::string_view strName, QImage& image);

  private:
    void Wait();

    std::vector<std::pair<std::string, QImage>> m_listPictures;
    std::thread m_worker;
};
