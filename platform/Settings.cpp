/*
 * Keeps settings in memory by section and key, and a list of distinct recent paths, newest first,
 * of at most m_nSize entries. ReadList and WriteList move that list between memory and any
 * settings store, one key per position.
 */
#include "platform/Settings.h"

#include <algorithm>

std::optional<std::string> CMemorySettingsStore::Read(const std::string& strSection,
                                                      const std::string& strKey) const {
    auto section = m_map.find(strSection);
    if (section == m_map.end()) {
        return std::nullopt;
    }
    auto value = section->second.find(strKey);
    if (value == section->second.end()) {
        return std::nullopt;
    }
    return value->second;
}

void CMemorySettingsStore::Write(const std::string& strSection, const std::string& strKey,
                                 const std::string& strValue) {
    m_map[strSection][strKey] = strValue;
}

void CMemorySettingsStore::Remove(const std::string& strSection, const std::string& strKey) {
    auto section = m_map.find(strSection);
    if (section != m_map.end()) {
        section->second.erase(strKey);
    }
}

namespace {
const char kSection[] = "Recent File List";
std::string Key(std::size_t n) {
    // Keys count from 1: index 0 is "File1".
    return "File" + std::to_string(n + 1);
}
}  // namespace

void CRecentFileList::Add(const std::string& strPath) {
    if (strPath.empty() || m_nSize == 0) {
        return;
    }
    // Removing the path first moves a known one to the front: adding c to a, b, c gives c, a, b.
    Remove(strPath);
    m_listFiles.insert(m_listFiles.begin(), strPath);
    if (m_listFiles.size() > m_nSize) {
        m_listFiles.resize(m_nSize);
    }
}

void CRecentFileList::Remove(const std::string& strPath) {
    m_listFiles.erase(std::remove(m_listFiles.begin(), m_listFiles.end(), strPath),
                      m_listFiles.end());
}

void CRecentFileList::ReadList(const CSettingsStore& store) {
    m_listFiles.clear();
    for (std::size_t n = 0; n < m_nSize; ++n) {
        auto value = store.Read(kSection, Key(n));
        // Missing, empty and repeated values are skipped and the rest close up, so File1 and File3
        // alone become entries 0 and 1.
        if (value && !value->empty() &&
            std::find(m_listFiles.begin(), m_listFiles.end(), *value) == m_listFiles.end()) {
            m_listFiles.push_back(*value);
        }
    }
}

void CRecentFileList::WriteList(CSettingsStore& store) const {
    // Goes through all m_nSize positions, not just the used ones, so keys left from a longer list
    // are removed and do not come back in ReadList.
    for (std::size_t n = 0; n < m_nSize; ++n) {
        if (n < m_listFiles.size()) {
            store.Write(kSection, Key(n), m_listFiles[n]);
        } else {
            store.Remove(kSection, Key(n));
        }
    }
    store.Flush();
}
