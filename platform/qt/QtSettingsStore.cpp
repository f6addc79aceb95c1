/*
 * Stores string settings through QSettings, with section and key joined into one path and text
 * passed as UTF-8 in both directions. Changes may stay in memory until Flush or QSettings' own
 * later sync.
 */
#include "platform/qt/QtSettingsStore.h"

#include <QSettings>

#include "platform/Backend.h"

namespace {
// Section "Window" and key "Left" give "Window/Left", which QSettings reads as a key inside a
// group.
QString Key(const std::string& strSection, const std::string& strKey) {
    return QString::fromStdString(strSection) + "/" + QString::fromStdString(strKey);
}
}  // namespace

CQtSettingsStore::CQtSettingsStore()
    : m_pSettings(std::make_unique<QSettings>(QStringLiteral("Fulbex"),
                                              QString::fromStdString(GetAppTitle()))) {}

// Defined here because unique_ptr needs the complete QSettings type, which the header only
// declares.
CQtSettingsStore::~CQtSettingsStore() = default;

std::optional<std::string> CQtSettingsStore::Read(const std::string& strSection,
                                                  const std::string& strKey) const {
    QVariant value = m_pSettings->value(Key(strSection, strKey));
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

void CQtSettingsStore::Write(const std::string& strSection, const std::string& strKey,
                             const std::string& strValue) {
    m_pSettings->setValue(Key(strSection, strKey), QString::fromStdString(strValue));
}

void CQtSettingsStore::Remove(const std::string& strSection, const std::string& strKey) {
    // QSettings also removes anything stored beneath this path.
    m_pSettings->remove(Key(strSection, strKey));
}

void CQtSettingsStore::Flush() {
    m_pSettings->sync();
}
