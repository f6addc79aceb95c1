#pragma once

#include <QImage>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

// What a screen about to be shown needs from Qt, got ready on worker threads
// while the program does its own start-up (settings, knowledge base, working
// memories): the font database, read from the system's fonts, and the
// screen's pictures, decoded and scaled to their place on it. Neither is then
// on the way to the screen's first frame. One at a time, made on the GUI
// thread once the application object exists; it waits for its workers when
// destroyed, so it is destroyed before the application object.
class CScreenPrefetch {
  public:
    // Starts on the screen of the dialog template with this id.
    explicit CScreenPrefetch(int nIDTemplate);
    ~CScreenPrefetch();
    CScreenPrefetch(const CScreenPrefetch&) = delete;
    CScreenPrefetch& operator=(const CScreenPrefetch&) = delete;

    // The prefetched picture of this name, at the size in device pixels the
    // screen shows it at, waiting for it if need be; once only. False when it
    // was not prefetched (or was taken).
    static bool TakePicture(std::string_view strName, QImage& image);

  private:
    struct CPicture {
        std::string strName;
        std::string_view data;  // the embedded bytes
        QImage image;
    };

    void Wait();

    std::vector<CPicture> m_listPictures;
    std::thread m_decode;  // decodes the pictures; joined by m_layout
    std::thread m_layout;  // reads the fonts, then scales the pictures to their place
};
