#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The per-user settings store: sections of key -> text (UTF-8). The Qt backend
// keeps it in the user's configuration folder under the application title;
// the script backend in memory.
class CSettingsStore {
  public:
    virtual ~CSettingsStore() = default;
    virtual std::optional<std::string> Read(const std::string& strSection,
                                            const std::string& strKey) const = 0;
    virtual void Write(const std::string& strSection, const std::string& strKey,
                       const std::string& strValue) = 0;
    virtual void Remove(const std::string& strSection, const std::string& strKey) = 0;
    // Makes what was written durable (a file store writes its file).
    virtual void Flush() {}
};

class CMemorySettingsStore : public CSettingsStore {
  public:
    std::optional<std::string> Read(const std::string& strSection,
                                    const std::string& strKey) const override;
    void Write(const std::string& strSection, const std::string& strKey,
               const std::string& strValue) override;
    void Remove(const std::string& strSection, const std::string& strKey) override;
    const std::map<std::string, std::map<std::string, std::string>>& GetAll() const {
        return m_map;
    }

  private:
    std::map<std::string, std::map<std::string, std::string>> m_map;
};

// Most recently opened files, newest first, at most nSize of them; kept in the
// settings section "Recent File List" as "File1".."FileN" (file-system paths,
// UTF-8 as the system spells them).
class CRecentFileList {
  public:
    static constexpr std::size_t kDefaultSize = 6;
    explicit CRecentFileList(std::size_t nSize = kDefaultSize) : m_nSize(nSize) {}

    // Puts the path first; an equal path already listed moves instead of repeating.
    void Add(const std::string& strPath);
    void Remove(const std::string& strPath);
    const std::vector<std::string>& GetFiles() const { return m_listFiles; }
    std::size_t GetSize() const { return m_nSize; }

    void ReadList(const CSettingsStore& store);
    void WriteList(CSettingsStore& store) const;

  private:
    std::size_t m_nSize;
    std::vector<std::string> m_listFiles;
};
