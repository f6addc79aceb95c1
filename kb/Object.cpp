#include "kb/Object.h"

#include <algorithm>
#include <functional>
#include <utility>

void CObject::Serialize(CArchive&) {}

void* CObjectPool::Allocate(std::size_t nBytes, std::size_t nAlign) {
    std::size_t nPad = (nAlign - reinterpret_cast<std::uintptr_t>(m_pFree) % nAlign) % nAlign;
    if (m_pFree == nullptr || nPad + nBytes > m_nFree) {
        // Room for the size first, so that a block is never held without it.
        if (m_blockSizes.size() == m_blockSizes.capacity())
            m_blockSizes.reserve(2 * m_blockSizes.size() + 8);
        // A large object gets a block of its own, so that the current block stays in use.
        if (nBytes > kBlockBytes / 4) {
            m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(nBytes));
            m_blockSizes.push_back(nBytes);
            return m_blocks.back().get();
        }
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockBytes));
        m_blockSizes.push_back(kBlockBytes);
        m_pFree = m_blocks.back().get();
        m_nFree = kBlockBytes;
        nPad = 0;  // new[] storage is aligned for every object type
    }
    void* p = m_pFree + nPad;
    m_pFree += nPad + nBytes;
    m_nFree -= nPad + nBytes;
    return p;
}

void CObjectPool::Clear() {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) it->pObject->~CObject();
    m_items.clear();
    m_blocks.clear();
    m_blockSizes.clear();
    m_pFree = nullptr;
    m_nFree = 0;
}

bool CObjectPool::Owns(const void* pObject) const {
    const auto* p = static_cast<const std::byte*>(pObject);
    // The newest blocks first: they hold what was made last.
    for (std::size_t n = m_blocks.size(); n-- > 0;) {
        const std::byte* pBlock = m_blocks[n].get();
        if (std::less_equal<>()(pBlock, p) && std::less<>()(p, pBlock + m_blockSizes[n]))
            return true;
    }
    return false;
}

void CObjectPool::Swap(CObjectPool& other) noexcept {
    std::swap(m_items, other.m_items);
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_blockSizes, other.m_blockSizes);
    std::swap(m_pFree, other.m_pFree);
    std::swap(m_nFree, other.m_nFree);
}
