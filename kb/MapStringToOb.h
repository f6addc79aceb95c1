#pragma once

#include "kb/NameMap.h"
#include "kb/Object.h"

// Name map: text key -> object. The map never owns its objects (see CObjectPool).
// Stored form: count, then pairs of text key and object reference.
class CMapStringToOb : public CObject, public CNameMap<CObject*> {
  public:
    static const CRuntimeClass classInfo;
    const CRuntimeClass* GetRuntimeClass() const override { return &classInfo; }

    using CNameMap<CObject*>::Lookup;
    // Lookup into a typed pointer (a cursor, for instance): true and set when the key is
    // present and its object is a T; otherwise false and `rValue` unchanged.
    template <class T>
    bool Lookup(std::string_view key, T*& rValue) const {
        CObject* const* ppObject = Find(key);
        if (ppObject == nullptr)
            return false;
        T* pTyped = dynamic_cast<T*>(*ppObject);
        if (pTyped == nullptr)
            return false;
        rValue = pTyped;
        return true;
    }

    using CNameMap<CObject*>::GetNextAssoc;
    // Iteration into a typed pointer; an object that is not a T yields null.
    template <class T>
    void GetNextAssoc(CMapPosition& pos, std::string& rKey, T*& rValue) const {
        CObject* pObject = nullptr;
        GetNextAssoc(pos, rKey, pObject);
        rValue = dynamic_cast<T*>(pObject);
    }

    // Any registered class (and null) may stand as a value.
    void Serialize(CArchive& ar) override { Serialize(ar, nullptr); }
    // With `pValueClass` set, every value must be a non-null object of that class
    // (otherwise loading fails with BadClass).
    void Serialize(CArchive& ar, const CRuntimeClass* pValueClass);
};
