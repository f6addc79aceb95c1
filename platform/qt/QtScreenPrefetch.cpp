#include "platform/qt/QtScreenPrefetch.h"

#include <QFontDatabase>

#include "platform/Resources.h"
#include "platform/qt/QtPicture.h"

namespace {

CScreenPrefetch* g_pPrefetch = nullptr;

}  // namespace

CScreenPrefetch::CScreenPrefetch(int nIDTemplate) {
    // The font database's functions are thread-safe: reading the fonts here
    // makes the screen's first font wait for it instead of doing it.
    m_fonts = std::thread([] { static_cast<void>(QFontDatabase::families()); });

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
    g_pPrefetch = this;
    m_pictures = std::thread([this, listData = std::move(listData)] {
        for (std::size_t i = 0; i < listData.size(); ++i) {
            m_listPictures[i].second = ReadPicture(m_listPictures[i].first, listData[i]);
        }
    });
}

CScreenPrefetch::~CScreenPrefetch() {
    WaitForPictures();
    if (m_fonts.joinable()) {
        m_fonts.join();
    }
    if (g_pPrefetch == this) {
        g_pPrefetch = nullptr;
    }
}

void CScreenPrefetch::WaitForPictures() {
    if (m_pictures.joinable()) {
        m_pictures.join();
    }
}

bool CScreenPrefetch::TakePicture(std::string_view strName, QImage& image) {
    if (g_pPrefetch == nullptr) {
        return false;
    }
    auto& listPictures = g_pPrefetch->m_listPictures;
    for (auto it = listPictures.begin(); it != listPictures.end(); ++it) {
        if (it->first == strName) {
            g_pPrefetch->WaitForPictures();
            image = std::move(it->second);
            listPictures.erase(it);
            return true;
        }
    }
    return false;
}
