/*
 * Resolves a class name to its runtime class by walking one fixed table, which AllClasses also
 * hands out as a view without copying it. A class added to the table is therefore visible to both
 * functions at once.
 */
#include "kb/ClassRegistry.h"

#include <cstring>

#include "kb/Cluster.h"
#include "kb/Concept.h"
#include "kb/ImageOb.h"
#include "kb/Inference.h"
#include "kb/MapStringToOb.h"
#include "kb/MapStringToString.h"
#include "kb/ObArray.h"
#include "kb/ObList.h"
#include "kb/Property.h"
#include "kb/Rule.h"
#include "kb/StringArray.h"
#include "kb/StringList.h"
#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WMemory.h"

namespace ClassRegistry {
namespace {

const CRuntimeClass* const kClasses[] = {
    &CValue::classInfo,       &CValueList::classInfo,     &CProperty::classInfo,
    &CConcept::classInfo,     &CCluster::classInfo,       &CRule::classInfo,
    &CInference::classInfo,   &CImageOb::classInfo,       &CWMemory::classInfo,
    &CObArray::classInfo,     &CObList::classInfo,        &CStringList::classInfo,
    &CStringArray::classInfo, &CMapStringToOb::classInfo, &CMapStringToString::classInfo,
};

}  // namespace

const CRuntimeClass* FindClass(std::string_view name) {
    // The whole name must match, case included: "ccluster" does not find CCluster and ends at the
    // null below.
    for (const CRuntimeClass* pClass : kClasses)
        if (name == pClass->m_lpszClassName)
            return pClass;
    return nullptr;
}

std::span<const CRuntimeClass* const> AllClasses() {
    return kClasses;
}

}  // namespace ClassRegistry
