/*
 * Gives pooled objects their memory and ends their lives. Blocks are raw bytes filled from front
 * to back, so the destructors have to be run by hand from the item list while the blocks still
 * exist. Absorbing or swapping moves records and block ownership only; objects keep their
 * addresses, so plain pointers between them stay valid.
 */
#include "kb/Object.h"

#include <utility>

void CObject::Serialize(CArchive&) {}

void* CObjectPool::Allocate(std::size_t nBytes, std::size_t nAlign) {
    // Bytes to skip to reach a multiple of nAlign: with nAlign 8 and an address 4 past a multiple,
    // (8 - 4) % 8 = 4. The outer modulo turns 8 into 0 when the address is already aligned.
    std::size_t nPad = (nAlign - reinterpret_cast<std::uintptr_t>(m_pFree) % nAlign) % nAlign;
    if (m_pFree == nullptr || nPad + nBytes > m_nFree) {
        // A large object gets a block of its own, so that the current block stays in use.
        if (nBytes > kBlockBytes / 4) {
            m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(nBytes));
            return m_blocks.back().get();
        }
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockBytes));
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
    m_pFree = nullptr;
    m_nFree = 0;
}

void CObjectPool::Absorb(CObjectPool&& other) {
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    other.m_items.clear();
    // The unused rest of the other pool's current block is given up; this pool goes on filling its
    // own.
    for (auto& block : other.m_blocks) m_blocks.push_back(std::move(block));
    other.m_blocks.clear();
    other.m_pFree = nullptr;
    other.m_nFree = 0;
}

void CObjectPool::Swap(CObjectPool& other) noexcept {
    std::swap(m_items, other.m_items);
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_pFree, other.m_pFree);
    std::swap(m_nFree, other.m_nFree);
}
