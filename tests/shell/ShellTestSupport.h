#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "kb/Cp1256.h"

// Arabic literals of the tests, as the screens hold them (Windows-1256).
inline std::string Ar(std::string_view strUtf8) {
    return Cp1256::FromUtf8(strUtf8);
}

// Runs the test body in another current directory, then goes back.
class CCurrentDirScope {
  public:
    explicit CCurrentDirScope(const std::filesystem::path& path)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CCurrentDirScope() { std::filesystem::current_path(m_previous); }
    CCurrentDirScope(const CCurrentDirScope&) = delete;
    CCurrentDirScope& operator=(const CCurrentDirScope&) = delete;

  private:
    std::filesystem::path m_previous;
};
