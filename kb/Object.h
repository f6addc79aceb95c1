#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class CArchive;
class CObject;
class CObjectPool;

// What the archive knows of a serialisable class: the name it is stored under, its
// schema number and a factory that makes an empty object of it.
struct CRuntimeClass {
    const char* m_lpszClassName;
    std::uint16_t m_wSchema;
    // Makes an empty object owned by the pool.
    CObject* (*m_pfnCreateObject)(CObjectPool& pool, std::uint32_t nLoadIndex);

    CObject* CreateObject(CObjectPool& pool, std::uint32_t nLoadIndex = 0) const {
        return m_pfnCreateObject(pool, nLoadIndex);
    }
};

template <class T>
CObject* CreateObjectOf(CObjectPool& pool, std::uint32_t nLoadIndex);

// The serialisable object base. Objects refer to each other through plain pointers that
// never own: who owns an object is always a pool (CObjectPool) or a named unique_ptr.
class CObject {
  public:
    virtual ~CObject() = default;

    // The registered class of the object, or null for classes that are never stored
    // (documents, views).
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }

    // Reads the stored fields when the archive loads, writes them when it stores, in the
    // stored order. Failures while loading are thrown as CArchiveException.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass() == pClass; }
};

// Owns a set of objects and releases each exactly once when cleared or destroyed. The
// objects may refer to each other in any way (shared, cyclic): none of those references
// owns, so nothing is released twice and no cycle is ever walked. The objects live in
// large blocks of the pool's own (one allocation for many objects).
class CObjectPool {
  public:
    struct CItem {
        CObject* pObject;
        // The object's index in the load table of the archive that read it; 0 for objects
        // made by the program.
        std::uint32_t nLoadIndex;
    };

    CObjectPool() = default;
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;
    CObjectPool(CObjectPool&& other) noexcept { Swap(other); }
    CObjectPool& operator=(CObjectPool&& other) noexcept {
        if (this != &other) {
            Clear();
            Swap(other);
        }
        return *this;
    }
    ~CObjectPool() { Clear(); }

    template <class T>
    T* Make(std::uint32_t nLoadIndex = 0) {
        if (m_items.size() == m_items.capacity())
            m_items.reserve(m_items.empty() ? 64 : 2 * m_items.size());
        T* p = new (Allocate(sizeof(T), alignof(T))) T();
        m_items.push_back(CItem{p, nLoadIndex});  // cannot throw: room was made above
        return p;
    }

    // Releases every object (last made first).
    void Clear();
    // Whether the object lies in one of the pool's blocks (was made by it).
    bool Owns(const void* pObject) const;
    std::size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    // In the order the objects came into the pool (for a loaded file: load order).
    const std::vector<CItem>& Items() const { return m_items; }

  private:
    static constexpr std::size_t kBlockBytes = 256 * 1024;

    void* Allocate(std::size_t nBytes, std::size_t nAlign);
    void Swap(CObjectPool& other) noexcept;

    std::vector<CItem> m_items;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::vector<std::size_t> m_blockSizes;  // bytes of each block, in step with m_blocks
    std::byte* m_pFree = nullptr;
    std::size_t m_nFree = 0;
};

template <class T>
CObject* CreateObjectOf(CObjectPool& pool, std::uint32_t nLoadIndex) {
    return pool.Make<T>(nLoadIndex);
}
