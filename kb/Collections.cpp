// Stored forms of the six collection classes.
#include "kb/Archive.h"
#include "kb/MapStringToOb.h"
#include "kb/MapStringToString.h"
#include "kb/ObArray.h"
#include "kb/ObList.h"
#include "kb/StringArray.h"
#include "kb/StringList.h"

namespace {

// The fewest bytes one stored element can take, for checking a count before trusting it.
constexpr std::size_t kMinReference = 2;  // a tag word
constexpr std::size_t kMinText = 1;       // a one-byte prefix
constexpr std::size_t kMinObPair = kMinText + kMinReference;
constexpr std::size_t kMinTextPair = 2 * kMinText;

// Room reserved ahead for a collection being read. A count is already checked against
// the bytes that remain, but collections nest (each level of objects may announce as much
// as the whole rest of the file), so what is reserved before the elements are there is
// kept small as well; beyond it the collection grows as elements actually arrive.
constexpr std::uint32_t kMaxReserve = 1024;

std::uint32_t Ahead(std::uint32_t n) {
    return n < kMaxReserve ? n : kMaxReserve;
}

CObject* ReadElement(CArchive& ar, const CRuntimeClass* pClass) {
    return pClass ? ar.ReadObjectOf(pClass) : ar.ReadObject();
}

}  // namespace

const CRuntimeClass CObArray::classInfo{"CObArray", 0, &CreateObjectOf<CObArray>};
const CRuntimeClass CObList::classInfo{"CObList", 0, &CreateObjectOf<CObList>};
const CRuntimeClass CStringList::classInfo{"CStringList", 0, &CreateObjectOf<CStringList>};
const CRuntimeClass CStringArray::classInfo{"CStringArray", 0, &CreateObjectOf<CStringArray>};
const CRuntimeClass CMapStringToOb::classInfo{"CMapStringToOb", 0, &CreateObjectOf<CMapStringToOb>};
const CRuntimeClass CMapStringToString::classInfo{"CMapStringToString", 0,
                                                  &CreateObjectOf<CMapStringToString>};

void CObArray::Serialize(CArchive& ar, const CRuntimeClass* pElementClass) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<std::uint32_t>(m_items.size()));
        for (CObject* p : m_items) ar.WriteObject(p);
        return;
    }
    std::uint32_t n = ar.ReadCount(kMinReference);
    m_items.clear();
    m_items.reserve(Ahead(n));
    for (std::uint32_t i = 0; i < n; ++i) m_items.push_back(ReadElement(ar, pElementClass));
}

void CObList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<std::uint32_t>(m_items.size()));
        for (CObject* p : m_items) ar.WriteObject(p);
        return;
    }
    std::uint32_t n = ar.ReadCount(kMinReference);
    m_items.reserve(m_items.size() + Ahead(n));
    for (std::uint32_t i = 0; i < n; ++i) m_items.push_back(ar.ReadObject());
}

bool CStringList::Contains(std::string_view str) const {
    for (const auto& item : m_items)
        if (item == str)
            return true;
    return false;
}

void CStringList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<std::uint32_t>(m_items.size()));
        for (const auto& str : m_items) ar.WriteText(str);
        return;
    }
    std::uint32_t n = ar.ReadCount(kMinText);
    m_items.reserve(m_items.size() + Ahead(n));
    for (std::uint32_t i = 0; i < n; ++i) m_items.push_back(ar.ReadText());
}

void CStringArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<std::uint32_t>(m_items.size()));
        for (const auto& str : m_items) ar.WriteText(str);
        return;
    }
    std::uint32_t n = ar.ReadCount(kMinText);
    m_items.clear();
    m_items.reserve(Ahead(n));
    for (std::uint32_t i = 0; i < n; ++i) m_items.push_back(ar.ReadText());
}

void CMapStringToOb::Serialize(CArchive& ar, const CRuntimeClass* pValueClass) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<std::uint32_t>(GetCount()));
        for (const auto& [key, pObject] : *this) {
            ar.WriteText(key);
            ar.WriteObject(pObject);
        }
        return;
    }
    std::uint32_t n = ar.ReadCount(kMinObPair);
    Reserve(Ahead(n));
    std::string strScratch;  // this frame's own: the objects read below have theirs
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string_view key = ar.ReadTextView(strScratch);
        CObject* pObject = ReadElement(ar, pValueClass);
        SetAt(key, pObject);
    }
}

void CMapStringToString::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<std::uint32_t>(GetCount()));
        for (const auto& [key, value] : *this) {
            ar.WriteText(key);
            ar.WriteText(value);
        }
        return;
    }
    std::uint32_t n = ar.ReadCount(kMinTextPair);
    std::uint32_t nAhead = Ahead(n);
    Reserve(nAhead, ar.PeekShortTextBytes(2 * std::size_t(nAhead)));
    LoadPairs(ar, n);
}
