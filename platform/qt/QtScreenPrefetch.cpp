#include "platform/qt/QtScreenPrefetch.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <system_error>
#include <utility>

#include "platform/DialogUnits.h"
#include "platform/Resources.h"
#include "platform/qt/FontMap.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtPicture.h"

namespace {

CScreenPrefetch* g_pPrefetch = nullptr;

}  // namespace

CScreenPrefetch::CScreenPrefetch(int nIDTemplate) {
    // The template, the embedded bytes and the screen's pixel ratio are looked
    // up here, on the GUI thread; the workers take copies.
    const CTemplateParse& parse = FindDialogTemplate(nIDTemplate);
    std::string strFont;
    int nPointSize = 0;
    std::vector<CRectDU> listRects;
    if (parse.bOk) {
        strFont = parse.tmpl.strFontName;
        nPointSize = parse.tmpl.nPointSize;
        for (const CControlTemplate& control : parse.tmpl.listControls) {
            if (control.nKind != EControlKind::Image) {
                continue;
            }
            if (const auto data = FindResourceData(control.strPicture)) {
                m_listPictures.push_back({control.strPicture, *data, QImage()});
                listRects.push_back(control.rect);
            }
        }
    }
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const qreal dRatio = pScreen != nullptr ? pScreen->devicePixelRatio() : 1.0;

    // A worker that cannot be started leaves its part to the screen itself.
    if (!m_listPictures.empty()) {
        try {
            m_decode = std::thread([this] {
                for (CPicture& picture : m_listPictures) {
                    picture.image = ReadPicture(picture.strName, picture.data);
                }
            });
        } catch (const std::system_error&) {
            m_listPictures.clear();
        }
    }
    // The font database's functions are thread-safe: reading the fonts here
    // makes the screen's first font wait for it instead of doing it. The
    // pictures' places come from the dialog font's metrics, as the window's do.
    auto layout = [this, strFont, nPointSize, listRects, dRatio] {
        static_cast<void>(QFontDatabase::families());
        if (!m_decode.joinable()) {
            return;
        }
        const CDialogUnits units = CQtDialogWindow::UnitsOf(MapDialogFont(strFont, nPointSize));
        m_decode.join();
        for (std::size_t i = 0; i < m_listPictures.size(); ++i) {
            const CRectDU px = units.ToPixels(listRects[i]);
            const QSize size = QSize(px.cx, px.cy) * dRatio;
            QImage& image = m_listPictures[i].image;
            if (!image.isNull() && !size.isEmpty() && image.size() != size) {
                image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
        }
    };
    try {
        m_layout = std::thread(std::move(layout));
    } catch (const std::system_error&) {
        if (m_decode.joinable()) {
            m_decode.join();  // the pictures stay at their own size
        }
    }
    if (!m_listPictures.empty()) {
        g_pPrefetch = this;
    }
}

CScreenPrefetch::~CScreenPrefetch() {
    Wait();
    if (g_pPrefetch == this) {
        g_pPrefetch = nullptr;
    }
}

void CScreenPrefetch::Wait() {
    if (m_layout.joinable()) {
        m_layout.join();
    }
}

bool CScreenPrefetch::TakePicture(std::string_view strName, QImage& image) {
    if (g_pPrefetch == nullptr) {
        return false;
    }
    auto& listPictures = g_pPrefetch->m_listPictures;
    for (auto it = listPictures.begin(); it != listPictures.end(); ++it) {
        if (it->strName == strName) {
            g_pPrefetch->Wait();
            image = std::move(it->image);
            listPictures.erase(it);
            return true;
        }
    }
    return false;
}
