/*
 * Converts model text to and from QString by way of UTF-8; the lossy form goes character by
 * character only when the whole text fails.
 */
#include "platform/qt/QtText.h"

#include "platform/Text.h"

QString ToQString(const std::string& strCp1256) {
    return QString::fromStdString(PlatformToUtf8(strCp1256));
}

std::optional<std::string> FromQString(const QString& str) {
    return PlatformFromUtf8(str.toStdString());
}

std::string FromQStringLossy(const QString& str) {
    if (auto coded = FromQString(str)) {
        return *coded;
    }
    std::string out;
    for (int i = 0; i < str.size();) {
        // A surrogate pair is tried as one character, never split.
        int n = str.at(i).isHighSurrogate() && i + 1 < str.size() ? 2 : 1;
        if (auto one = FromQString(str.mid(i, n))) {
            out += *one;
        }
        i += n;
    }
    return out;
}
