#include "platform/qt/QtPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/Resources.h"

namespace {

CPicturePrefetch* g_pPrefetch = nullptr;

// The name's extension tells the reader which decoder to load; without it,
// every image plugin would be loaded to sniff the bytes.
QByteArray FormatOf(std::string_view strName) {
    const auto nDot = strName.rfind('.');
    if (nDot == std::string_view::npos) {
        return {};
    }
    const std::string_view strExt = strName.substr(nDot + 1);
    return QByteArray(strExt.data(), static_cast<qsizetype>(strExt.size())).toLower();
}

// Reads without touching anything but its arguments, so that the worker may run it.
QImage ReadPicture(std::string_view strName, std::string_view data) {
    // The bytes are the program's own read-only data: read in place.
    QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, FormatOf(strName));
    return reader.read();
}

}  // namespace

QPixmap DecodePicture(std::string_view strName, QSize sizeDevice) {
    QImage image;
    if (!CPicturePrefetch::Take(strName, image)) {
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

CPicturePrefetch::CPicturePrefetch(int nIDTemplate) {
    // The template and the embedded bytes are looked up here, on the GUI
    // thread; the worker only decodes.
    const CTemplateParse& parse = FindDialogTemplate(nIDTemplate);
    if (!parse.bOk) {
        return;
    }
    std::vector<std::string_view> listData;
    for (const CControlTemplate& control : parse.tmpl.listControls) {
        if (control.nKind != EControlKind::Image) {
            continue;
        }
        if (const auto data = FindResourceData(control.strPicture)) {
            m_listPictures.emplace_back(control.strPicture, QImage());
            listData.push_back(*data);
        }
    }
    if (m_listPictures.empty()) {
        return;
    }
    // The decoders are loaded here: loading a library on the worker would hold
    // the dynamic loader against the GUI thread's own loading.
    for (std::size_t i = 0; i < listData.size(); ++i) {
        QByteArray bytes =
            QByteArray::fromRawData(listData[i].data(), static_cast<qsizetype>(listData[i].size()));
        QBuffer buffer(&bytes);
        static_cast<void>(QImageReader(&buffer, FormatOf(m_listPictures[i].first)).canRead());
    }
    g_pPrefetch = this;
    m_worker = std::thread([this, listData = std::move(listData)] {
        for (std::size_t i = 0; i < listData.size(); ++i) {
            m_listPictures[i].second = ReadPicture(m_listPictures[i].first, listData[i]);
        }
    });
}

CPicturePrefetch::~CPicturePrefetch() {
    Wait();
    if (g_pPrefetch == this) {
        g_pPrefetch = nullptr;
    }
}

void CPicturePrefetch::Wait() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

bool CPicturePrefetch::Take(std::string_view strName, QImage& image) {
    if (g_pPrefetch == nullptr) {
        return false;
    }
    auto& listPictures = g_pPrefetch->m_listPictures;
    for (auto it = listPictures.begin(); it != listPictures.end(); ++it) {
        if (it->first == strName) {
            g_pPrefetch->Wait();
            image = std::move(it->second);
            listPictures.erase(it);
            return true;
        }
    }
    return false;
}
