#include "platform/qt/QtPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/Resources.h"
#include "platform/qt/QtScreenPrefetch.h"

namespace {

// The name's extension tells the reader which decoder to load; without it,
// every image plugin would be loaded to sniff the bytes.
QByteArray PictureFormat(std::string_view strName) {
    const auto nDot = strName.rfind('.');
    if (nDot == std::string_view::npos) {
        return {};
    }
    const std::string_view strExt = strName.substr(nDot + 1);
    return QByteArray(strExt.data(), static_cast<qsizetype>(strExt.size())).toLower();
}

}  // namespace

QImage ReadPicture(std::string_view strName, std::string_view data) {
    // The bytes are the program's own read-only data: read in place.
    QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, PictureFormat(strName));
    return reader.read();
}

QPixmap DecodePicture(std::string_view strName, QSize sizeDevice) {
    QImage image;
    if (!CScreenPrefetch::TakePicture(strName, image)) {
        if (const auto data = FindResourceData(strName)) {
            image = ReadPicture(strName, *data);
        }
    }
    if (image.isNull()) {
        return {};
    }
    // Read whole, then scaled once: faster than the decoder's own scaling.
    if (!sizeDevice.isEmpty() && image.size() != sizeDevice) {
        image = image.scaled(sizeDevice, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap::fromImage(std::move(image));
}
