#pragma once

#include <string>

#include "kb/MapStringToOb.h"
#include "kb/Object.h"

class CValue;
class CValueList;

// The working memory of a consultation: slot key ("concept-property") -> CValueList.
// It is a name map, and it owns every value list and value made through it: make them
// with MakeValueList / MakeValue and put them into the map or into a list; never delete
// them. A value or list that is dropped from the map stays allocated until Clear (or the
// working memory's destruction) releases everything at once, so a stale pointer never
// dangles within one consultation and nothing is released twice.
class CWorkingMemory : public CMapStringToOb {
  public:
    CValueList* MakeValueList();
    CValue* MakeValue(std::string strValue);

    // Removes every slot and releases every value list and value made here.
    void Clear();

    std::size_t GetPoolCount() const { return m_pool.GetCount(); }

  private:
    CObjectPool m_pool;
};
