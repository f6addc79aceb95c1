/*
 * Turns a byte stream into typed values and linked objects, and back. Loading moves m_pCur towards
 * m_pEnd and leaves through an exception when a check fails; storing appends to the caller's sink.
 * Classes and objects share one run of index numbers, given out in the order they are met, so a
 * repeated mention is stored as an index. ReadObject and WriteObject recurse through Serialize,
 * and both sides must number in the same order or every later reference resolves to the wrong
 * entry.
 */
#include "kb/Archive.h"

#include <cstring>
#include <stdexcept>

#include "kb/ClassRegistry.h"
#include "kb/Cp1256.h"

const char* ArchiveFailureName(EArchiveFailure kind) {
    switch (kind) {
        case EArchiveFailure::EndOfData:
            return "end of data";
        case EArchiveFailure::BadClass:
            return "bad class";
        case EArchiveFailure::BadSchema:
            return "bad schema";
        case EArchiveFailure::BadIndex:
            return "bad index";
        case EArchiveFailure::TooDeep:
            return "objects nested too deeply";
    }
    // Reached only by a value outside the listed kinds.
    return "archive failure";
}

CArchive::CArchive(std::span<const std::uint8_t> bytes, CObjectPool& pool)
    : m_pCur(bytes.data()), m_pEnd(bytes.data() + bytes.size()), m_pPool(&pool) {
    // Slot 0 is the null object: tag 0 finds it, and the first class read gets index 1. The input
    // bytes are not copied, so they and the pool must outlive the archive.
    m_loadTable.push_back(CLoadEntry{nullptr, nullptr});
}

CArchive::CArchive(std::vector<std::uint8_t>& sink) : m_pSink(&sink) {}

void CArchive::Fail(EArchiveFailure kind) {
    // Never returns, so code after a failed check can rely on the condition that was tested.
    throw CArchiveException(kind);
}

std::uint8_t CArchive::ReadByte() {
    Need(1);
    return *m_pCur++;
}

std::uint16_t CArchive::ReadWord() {
    Need(2);
    // Low byte first: 0x34 0x12 gives 0x1234.
    std::uint16_t w = static_cast<std::uint16_t>(m_pCur[0] | (m_pCur[1] << 8));
    m_pCur += 2;
    return w;
}

std::uint32_t CArchive::ReadDword() {
    Need(4);
    // Each byte is widened before the shift; a byte promoted to a signed int could reach the sign
    // bit when shifted by 24.
    std::uint32_t dw = std::uint32_t(m_pCur[0]) | (std::uint32_t(m_pCur[1]) << 8) |
                       (std::uint32_t(m_pCur[2]) << 16) | (std::uint32_t(m_pCur[3]) << 24);
    m_pCur += 4;
    return dw;
}

// The length prefix of a text. The marker 0xFF 0xFFFE (16-bit text) is recognised only
// as the first prefix; in the length that follows it 0xFFFE is a plain length.
std::size_t CArchive::ReadTextLength(bool bAllowWide, bool& bWide) {
    std::uint8_t b = ReadByte();
    if (b < 0xFF)
        return b;
    std::uint16_t w = ReadWord();
    if (w == 0xFFFE && bAllowWide) {
        bWide = true;
        // The inner call gets its own flag and may not accept the marker again, so the recursion
        // is one level deep and bWide stays true.
        bool bIgnored = false;
        return ReadTextLength(false, bIgnored);
    }
    if (w < 0xFFFF)
        return w;
    return ReadDword();
}

std::string_view CArchive::ReadTextViewSlow(std::string& strScratch) {
    // The common case, a short 8-bit text, without the general path.
    if (m_pCur < m_pEnd && *m_pCur < 0xFF) {
        std::size_t n = *m_pCur;
        // Uses <= because the prefix byte is still counted in what remains: a text of 3 needs 4
        // bytes.
        if (static_cast<std::size_t>(m_pEnd - m_pCur) <= n)
            Fail(EArchiveFailure::EndOfData);
        std::string_view view(reinterpret_cast<const char*>(m_pCur + 1), n);
        m_pCur += 1 + n;
        return view;
    }
    bool bWide = false;
    std::size_t n = ReadTextLength(true, bWide);
    if (!bWide) {
        Need(n);
        // A narrow text is returned as a view into the input; only a wide one is converted into
        // strScratch, and its view lasts only as long as that string is unchanged.
        std::string_view view(reinterpret_cast<const char*>(m_pCur), n);
        m_pCur += n;
        return view;
    }
    // n <= 0xFFFFFFFF, so 2 * n cannot overflow a 64-bit size.
    std::size_t nBytes = 2 * static_cast<std::uint64_t>(n);
    Need(nBytes);
    strScratch =
        Cp1256::FromUtf16Le(std::string_view(reinterpret_cast<const char*>(m_pCur), nBytes));
    m_pCur += nBytes;
    return strScratch;
}

void CArchive::ReadText(std::string& str) {
    if (m_pCur < m_pEnd && *m_pCur < 0xFF) {
        std::size_t n = *m_pCur;
        if (static_cast<std::size_t>(m_pEnd - m_pCur) <= n)
            Fail(EArchiveFailure::EndOfData);
        const char* p = reinterpret_cast<const char*>(m_pCur + 1);
        m_pCur += 1 + n;
        // Most fields are read into fresh empty strings, where appending is the cheapest
        // way in.
        if (!str.empty())
            str.assign(p, n);
        else if (n != 0)
            str.append(p, n);
        return;
    }
    std::string strWide;
    std::string_view view = ReadTextView(strWide);
    // A view starting at strWide's own buffer is converted text and can be moved; any other points
    // into the input and must be copied.
    if (view.data() == strWide.data())
        str = std::move(strWide);
    else
        str.assign(view);
}

// Sums the lengths of the next short texts without moving m_pCur or failing. It stops early at a
// long prefix or a cut-off text, so the sum may cover fewer than nTexts. The bytes 02 'a' 'b' 01
// 'c' give 3.
std::size_t CArchive::PeekShortTextBytes(std::size_t nTexts) const {
    std::size_t nBytes = 0;
    for (const std::uint8_t* p = m_pCur; nTexts > 0 && p < m_pEnd && *p < 0xFF; --nTexts) {
        std::size_t n = *p;
        if (static_cast<std::size_t>(m_pEnd - p) <= n)
            break;
        nBytes += n;
        p += 1 + n;
    }
    return nBytes;
}

std::uint32_t CArchive::ReadCount(std::size_t nMinElementBytes) {
    std::uint32_t n = ReadWord();
    if (n == 0xFFFF)
        n = ReadDword();
    // Refuses a count the remaining bytes cannot hold, before a caller makes room for it: 1000
    // elements of at least 4 bytes need 4000 left. The product is taken in 64 bits so that it does
    // not wrap at 32.
    if (static_cast<std::uint64_t>(n) * nMinElementBytes > GetRemaining())
        Fail(EArchiveFailure::EndOfData);
    return n;
}

void CArchive::AppendEntry(CObject* pObject, const CRuntimeClass* pClass) {
    if (m_loadTable.size() >= kMaxIndex)
        Fail(EArchiveFailure::BadIndex);
    m_loadTable.push_back(CLoadEntry{pObject, pClass});
}

const CRuntimeClass* CArchive::ReadClassRecord() {
    std::uint16_t wSchema = ReadWord();
    std::uint16_t nLength = ReadWord();
    if (nLength >= 64 || GetRemaining() < nLength)
        Fail(EArchiveFailure::BadClass);
    std::string_view name(reinterpret_cast<const char*>(m_pCur), nLength);
    m_pCur += nLength;
    const CRuntimeClass* pClass = ClassRegistry::FindClass(name);
    if (pClass == nullptr)
        Fail(EArchiveFailure::BadClass);
    if (pClass->m_wSchema != wSchema)
        Fail(EArchiveFailure::BadSchema);
    // The class takes its index before the object that follows it, as in WriteClass.
    AppendEntry(nullptr, pClass);
    return pClass;
}

CObject* CArchive::ReadObject() {
    std::uint16_t wTag = ReadWord();
    // Brings both tag forms to one layout, with bit 31 marking a class: 0x0005 becomes 5, 0x8001
    // becomes 0x80000001, and 0x7FFF says the full value follows.
    std::uint32_t d =
        wTag == 0x7FFF ? ReadDword() : ((std::uint32_t(wTag & 0x8000) << 16) | (wTag & 0x7FFF));
    if ((d & 0x80000000u) == 0) {
        // An index that names a class entry is refused here. An object still being read can be
        // returned, with its later fields not yet filled.
        if (d >= m_loadTable.size() || m_loadTable[d].pClass != nullptr)
            Fail(EArchiveFailure::BadIndex);
        return m_loadTable[d].pObject;
    }

    const CRuntimeClass* pClass;
    // Tests the tag and not d, because a long reference to class 0x7FFF also yields 0x80007FFF.
    if (wTag == 0xFFFF) {
        pClass = ReadClassRecord();
    } else {
        std::uint32_t nClass = d & 0x7FFFFFFFu;
        if (nClass == 0 || nClass >= m_loadTable.size() || m_loadTable[nClass].pClass == nullptr)
            Fail(EArchiveFailure::BadIndex);
        pClass = m_loadTable[nClass].pClass;
    }

    // Bounds the recursion through Serialize, so nested input cannot exhaust the stack.
    if (m_nDepth >= kMaxDepth)
        Fail(EArchiveFailure::TooDeep);
    std::uint32_t nIndex = static_cast<std::uint32_t>(m_loadTable.size());
    CObject* pObject = pClass->CreateObject(*m_pPool, nIndex);
    // Numbered before its fields are read, so that references from inside them resolve.
    AppendEntry(pObject, nullptr);
    ++m_nDepth;
    pObject->Serialize(*this);
    --m_nDepth;
    return pObject;
}

CObject* CArchive::ReadObjectOf(const CRuntimeClass* pClass) {
    CObject* pObject = ReadObject();
    // Null is refused too, and the class must match exactly; a derived class does not pass.
    if (pObject == nullptr || pObject->GetRuntimeClass() != pClass)
        Fail(EArchiveFailure::BadClass);
    return pObject;
}

void CArchive::Put(const void* p, std::size_t n) {
    const auto* pBytes = static_cast<const std::uint8_t*>(p);
    m_pSink->insert(m_pSink->end(), pBytes, pBytes + n);
}

void CArchive::WriteByte(std::uint8_t b) {
    m_pSink->push_back(b);
}

void CArchive::WriteWord(std::uint16_t w) {
    std::uint8_t bytes[2] = {std::uint8_t(w), std::uint8_t(w >> 8)};
    Put(bytes, 2);
}

void CArchive::WriteDword(std::uint32_t dw) {
    std::uint8_t bytes[4] = {std::uint8_t(dw), std::uint8_t(dw >> 8), std::uint8_t(dw >> 16),
                             std::uint8_t(dw >> 24)};
    Put(bytes, 4);
}

void CArchive::WriteText(const std::string& str) {
    std::size_t n = str.size();
    if (n < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        // 0xFFFE also takes the long form, since as a word it would be read as the wide marker. So
        // 254 bytes take a 1-byte prefix, 255 take 3 and 65534 take 7.
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<std::uint32_t>(n));
    }
    Put(str.data(), n);
}

void CArchive::WriteCount(std::uint32_t nCount) {
    // Counts have no wide marker, so 0xFFFE still fits the word; only 0xFFFF is the escape.
    if (nCount < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(nCount));
    } else {
        WriteWord(0xFFFF);
        WriteDword(nCount);
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClass) {
    auto it = m_mapStored.find(pClass);
    if (it != m_mapStored.end()) {
        // Index 0x7FFF needs the long form: 0x8000 + 0x7FFF would be 0xFFFF, the tag of a new
        // class.
        if (it->second < 0x7FFF) {
            WriteWord(static_cast<std::uint16_t>(0x8000 + it->second));
        } else {
            WriteWord(0x7FFF);
            WriteDword(0x80000000u + it->second);
        }
        return;
    }
    WriteWord(0xFFFF);
    WriteWord(pClass->m_wSchema);
    std::size_t nLength = std::strlen(pClass->m_lpszClassName);
    WriteWord(static_cast<std::uint16_t>(nLength));
    Put(pClass->m_lpszClassName, nLength);
    m_mapStored.emplace(pClass, m_nNextIndex++);
}

void CArchive::WriteObject(const CObject* pObject) {
    if (pObject == nullptr) {
        WriteWord(0x0000);
        return;
    }
    auto it = m_mapStored.find(pObject);
    if (it != m_mapStored.end()) {
        if (it->second < 0x7FFF) {
            WriteWord(static_cast<std::uint16_t>(it->second));
        } else {
            WriteWord(0x7FFF);
            WriteDword(it->second);
        }
        return;
    }
    // Checked before anything of this object is written.
    if (pObject->GetRuntimeClass() == nullptr)
        throw std::logic_error("CArchive: storing an object of an unregistered class");
    WriteClass(pObject->GetRuntimeClass());
    // Numbered after its class and before its fields, matching ReadObject. A cycle back to this
    // object then finds it in the map and writes an index instead of recursing forever.
    m_mapStored.emplace(pObject, m_nNextIndex++);
    // Serialize only writes in storing mode; the object is not changed.
    const_cast<CObject*>(pObject)->Serialize(*this);
}
