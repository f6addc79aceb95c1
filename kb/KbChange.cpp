/*
 * Overwrites rule and property texts in place by moving the new string in; the setters themselves
 * leave the knowledge-base version alone.
 */
#include "kb/KbChange.h"

#include "kb/Property.h"
#include "kb/Rule.h"

void CKbChange::SetCondition(CRule& rule, std::string strCondition) {
    rule.m_strCondition = std::move(strCondition);
}

void CKbChange::SetAction(CRule& rule, std::string strAction) {
    rule.m_strAction = std::move(strAction);
}

void CKbChange::SetPropertyType(CProperty& property, std::string strType) {
    property.m_strType = std::move(strType);
}
