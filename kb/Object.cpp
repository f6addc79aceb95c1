#include "kb/Object.h"

void CObject::Serialize(CArchive&) {}

void CObjectPool::Absorb(CObjectPool&& other) {
    if (m_items.empty()) {
        m_items = std::move(other.m_items);
    } else {
        m_items.reserve(m_items.size() + other.m_items.size());
        for (auto& item : other.m_items)
            m_items.push_back(std::move(item));
    }
    other.m_items.clear();
}
