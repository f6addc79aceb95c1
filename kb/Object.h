#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;
class CObject;

// What the archive knows of a serialisable class: the name it is stored under, its
// schema number and a factory that makes an empty object of it.
struct CRuntimeClass {
    const char* m_lpszClassName;
    std::uint16_t m_wSchema;
    std::unique_ptr<CObject> (*m_pfnCreateObject)();

    std::unique_ptr<CObject> CreateObject() const { return m_pfnCreateObject(); }
};

template <class T>
std::unique_ptr<CObject> CreateObjectOf() {
    return std::make_unique<T>();
}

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
// owns, so nothing is released twice and no cycle is ever walked.
class CObjectPool {
public:
    struct CItem {
        std::unique_ptr<CObject> pObject;
        // The object's index in the load table of the archive that read it; 0 for objects
        // made by the program.
        std::uint32_t nLoadIndex;
    };

    CObjectPool() = default;
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;
    CObjectPool(CObjectPool&&) = default;
    CObjectPool& operator=(CObjectPool&&) = default;

    template <class T>
    T* Make() {
        auto p = std::make_unique<T>();
        T* pRaw = p.get();
        m_items.push_back(CItem{std::move(p), 0});
        return pRaw;
    }

    CObject* Adopt(std::unique_ptr<CObject> pObject, std::uint32_t nLoadIndex = 0) {
        CObject* pRaw = pObject.get();
        m_items.push_back(CItem{std::move(pObject), nLoadIndex});
        return pRaw;
    }

    // Moves every object of another pool into this one.
    void Absorb(CObjectPool&& other);

    void Clear() { m_items.clear(); }
    std::size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    // In the order the objects came into the pool (for a loaded file: load order).
    const std::vector<CItem>& Items() const { return m_items; }

private:
    std::vector<CItem> m_items;
};
