/*
 * Chooses font families for a template's font name and builds the dialog font from them. The name
 * is sorted into serif, fixed-width or, for anything else, sans-serif, and the list for that class
 * is cut down to what is installed. Results stay in a static map for the life of the program,
 * keyed by the name as spelled, so a font installed later is not noticed for a name already asked.
 */
#include "platform/qt/FontMap.h"

#include <QFontDatabase>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>

namespace {
std::string Lower(std::string str) {
    std::transform(str.begin(), str.end(), str.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return str;
}
}  // namespace

QStringList MapFontFamilies(const std::string& strTemplateFont) {
    // The font database is slow to ask; a program uses a handful of fonts.
    // The start-up also maps a screen's font on a worker (QtScreenPrefetch.h).
    static std::mutex mutex;
    static std::map<std::string, QStringList> cache;
    // Held during the database query too, so a second thread asking for the same name waits and
    // then finds it cached.
    const std::lock_guard lock(mutex);
    auto cached = cache.find(strTemplateFont);
    if (cached != cache.end()) {
        return cached->second;
    }
    static const char* const kSerif[] = {"times new roman", "traditional arabic",
                                         "simplified arabic", "times", "georgia"};
    static const char* const kMono[] = {"courier new", "courier", "lucida console"};
    std::string name = Lower(strTemplateFont);
    QStringList families;
    if (std::find(std::begin(kSerif), std::end(kSerif), name) != std::end(kSerif)) {
        families = {"Noto Serif", "Noto Naskh Arabic", "DejaVu Serif", "DejaVu Sans"};
    } else if (std::find(std::begin(kMono), std::end(kMono), name) != std::end(kMono)) {
        families = {"DejaVu Sans Mono", "Noto Sans Arabic", "DejaVu Sans"};
    } else {
        families = {"Noto Sans", "Noto Sans Arabic", "DejaVu Sans"};
    }
    // Keep only what is installed, so the first family really gives the metrics.
    QStringList installed;
    const QStringList available = QFontDatabase::families();
    for (const QString& family : families) {
        if (available.contains(family)) {
            installed << family;
        }
    }
    // With none of them installed the full list is returned, so callers never get an empty one.
    return cache[strTemplateFont] = installed.isEmpty() ? families : installed;
}

QFont MapDialogFont(const std::string& strTemplateFont, int nPointSize) {
    QFont font;
    font.setFamilies(MapFontFamilies(strTemplateFont));
    // 8 points are 8 * 96 / 72 = 10.67, rounded to 11 pixels; the lower bound is there because Qt
    // rejects a pixel size of 0.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(nPointSize * 96.0 / 72.0))));
    font.setStyleHint(QFont::SansSerif);
    return font;
}
