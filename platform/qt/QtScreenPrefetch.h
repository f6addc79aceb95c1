#pragma once

#include <QImage>

#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// What a screen about to be shown needs from Qt, got ready on worker threads
// while the program does its own start-up (settings, knowledge base, working
// memories): the font database, read from the system's fonts, and the
// screen's pictures, decoded. Neither is then on the way to the screen's first
// frame. One at a time, made on the GUI thread once the application object
// exists; it waits for its workers when destroyed, so it is destroyed before
// the application object.
class CScreenPrefetch {
  public:
    // Starts on the screen of the dialog template with this id.
    explicit CScreenPrefetch(int nIDTemplate);
    ~CScreenPrefetch();
    CScreenPrefetch(const CScreenPrefetch&) = delete;
    CScreenPrefetch& operator=(const CScreenPrefetch&) = delete;

    // The prefetched picture of this name at its own size, waiting for it if
    // need be; once only. False when it was not prefetched (or was taken).
    static bool TakePicture(std::string_view strName, QImage& image);

  private:
    void WaitForPictures();

    std::thread m_fonts;
    std::vector<std::pair<std::string, QImage>> m_listPictures;
    std::thread m_pictures;
};
