#pragma once

#include <memory>

#include "platform/Settings.h"

class QSettings;

// Settings in the user's configuration folder: organisation "Fulbex", the
// application title as the program's entry (QSettings' native format).
class CQtSettingsStore : public CSettingsStore {
  public:
    CQtSettingsStore();
    ~CQtSettingsStore() override;

    std::optional<std::string> Read(const std::string& strSection,
                                    const std::string& strKey) const override;
    void Write(const std::string& strSection, const std::string& strKey,
               const std::string& strValue) override;
    void Remove(const std::string& strSection, const std::string& strKey) override;
    void Flush() override;

  private:
    std::unique_ptr<QSettings> m_pSettings;
};
