#pragma once

#include <string>
#include <string_view>

// The order a sorted list box keeps: an Arabic collator (ICU, locale "ar"),
// not the byte order of the code page. Sort keys compare with plain byte
// comparison, so a list computes one key per item and none per comparison.
class CCollator {
  public:
    // The collator every list box shares.
    static const CCollator& Arabic();

    // A key whose byte order is the collation order of the Windows-1256 text.
    std::string SortKey(std::string_view strCp1256) const;
    // < 0, 0, > 0 as strA sorts before, with, after strB.
    int Compare(std::string_view strA, std::string_view strB) const;

    ~CCollator();
    CCollator(const CCollator&) = delete;
    CCollator& operator=(const CCollator&) = delete;

  private:
    CCollator();
    struct CImpl;
    CImpl* m_pImpl;
};
