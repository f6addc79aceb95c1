/*
 * Turns Windows-1256 text into ICU sort keys, so that collation comes down to comparing bytes.
 * Compare makes two keys per call; a caller with many items does better to keep each item's
 * SortKey.
 */
#include "platform/Collator.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <memory>

#include "kb/Cp1256.h"

struct CCollator::CImpl {
    std::unique_ptr<icu::Collator> pCollator;
};

CCollator::CCollator() : m_pImpl(new CImpl) {
    UErrorCode err = U_ZERO_ERROR;
    m_pImpl->pCollator.reset(icu::Collator::createInstance(icu::Locale("ar"), err));
    // An empty pointer is the sign by which SortKey falls back to the raw bytes.
    if (U_FAILURE(err)) {
        m_pImpl->pCollator.reset();
    }
}

CCollator::~CCollator() {
    delete m_pImpl;
}

const CCollator& CCollator::Arabic() {
    static const CCollator collator;
    return collator;
}

namespace {
icu::UnicodeString ToUnicode(std::string_view strCp1256) {
    std::string utf8 = Cp1256::ToUtf8(strCp1256);
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}
}  // namespace

std::string CCollator::SortKey(std::string_view strCp1256) const {
    if (!m_pImpl->pCollator) {
        // Without collation data the bytes are the only order there is.
        return std::string(strCp1256);
    }
    icu::UnicodeString u = ToUnicode(strCp1256);
    // The first call, without a buffer, only measures the key, its final 0 included; the second
    // fills it.
    int32_t n = m_pImpl->pCollator->getSortKey(u, nullptr, 0);
    std::string key(static_cast<std::size_t>(n), '\0');
    m_pImpl->pCollator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    // The key ends in a 0 byte that only terminates it.
    if (!key.empty() && key.back() == '\0') {
        key.pop_back();
    }
    return key;
}

int CCollator::Compare(std::string_view strA, std::string_view strB) const {
    // std::string compares chars as unsigned, as the keys need: byte 0x80 sorts after 0x7F.
    return SortKey(strA).compare(SortKey(strB));
}
