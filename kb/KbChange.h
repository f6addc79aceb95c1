#pragma once

#include <string>

class CProperty;
class CRule;

// The texts the engine takes as fixed while a knowledge base is loaded (rule
// conditions and actions, property types), set. Only CZenkorDoc::ChangeKnowledgeBase
// hands one out, and it moves the document's knowledge-base version, which every
// cache of the engine checks.
class CKbChange {
  public:
    CKbChange(const CKbChange&) = delete;
    CKbChange& operator=(const CKbChange&) = delete;

    void SetCondition(CRule& rule, std::string strCondition);
    void SetAction(CRule& rule, std::string strAction);
    void SetPropertyType(CProperty& property, std::string strType);

  private:
    friend class CZenkorDoc;
    CKbChange() = default;
};
