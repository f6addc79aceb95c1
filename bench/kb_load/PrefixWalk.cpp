/*
 * Steps through the stored bytes with one cursor, guided by a string of field letters for each
 * class. Fields and Object call each other to follow nested objects, while classes are remembered
 * in file order so that later tags can refer to them by number. Running out of bytes or meeting an
 * unknown class throws, which WalkPrefixes turns into -1.
 */
#include "PrefixWalk.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Field shapes per class: T text, D dword, M name map (text, object), S text map,
// L text list, O object list / array (objects).
struct CShape {
    const char* pszName;
    const char* pszFields;
} const kShapes[] = {
    {"CValue", "T"},         {"CValueList", "O"},  {"CProperty", "TTTTTDDTDDSL"},
    {"CConcept", "TDDTTTM"}, {"CCluster", "TOOM"}, {"CRule", "TTTD"},
    {"CInference", "TL"},    {"CImageOb", "L"},    {"CWMemory", "TM"},
};

struct CFailed {};

class CWalker {
  public:
    explicit CWalker(std::span<const std::uint8_t> bytes)
        : m_p(bytes.data()), m_pEnd(bytes.data() + bytes.size()) {}

    void Need(std::size_t n) {
        // Compares with the bytes left instead of advancing the pointer first, so a huge length
        // from the file cannot push it out of range.
        if (static_cast<std::size_t>(m_pEnd - m_p) < n)
            throw CFailed{};
    }
    std::uint16_t Word() {
        Need(2);
        std::uint16_t w;
        // Values may lie at odd addresses, hence memcpy; the byte order is the host's.
        std::memcpy(&w, m_p, 2);
        m_p += 2;
        return w;
    }
    std::uint32_t Dword() {
        Need(4);
        std::uint32_t dw;
        std::memcpy(&dw, m_p, 4);
        m_p += 4;
        return dw;
    }
    // Lengths below 0xFF take one byte, and each all-ones value moves on to the next wider form.
    // On a little-endian host, a length of 300 is FF 2C 01.
    void Text() {
        Need(1);
        std::size_t n = *m_p++;
        if (n == 0xFF) {
            n = Word();
            if (n == 0xFFFF)
                n = Dword();
        }
        Need(n);
        m_p += n;
        ++m_nTexts;
    }
    std::uint32_t Count() {
        std::uint32_t n = Word();
        return n == 0xFFFF ? Dword() : n;
    }
    void Object() {
        std::uint16_t wTag = Word();
        // Moves the class bit of a short tag up to bit 31, where the wide form has it: 0x8003
        // becomes 0x80000003, class 3. With the bit clear, no fields follow.
        std::uint32_t d =
            wTag == 0x7FFF ? Dword() : ((std::uint32_t(wTag & 0x8000) << 16) | (wTag & 0x7FFF));
        if ((d & 0x80000000u) == 0)
            return;
        const CShape* pShape;
        if (wTag == 0xFFFF) {
            Word();
            std::uint16_t n = Word();
            Need(n);
            std::string_view name(reinterpret_cast<const char*>(m_p), n);
            m_p += n;
            pShape = nullptr;
            for (const auto& shape : kShapes)
                if (name == shape.pszName)
                    pShape = &shape;
            if (pShape == nullptr)
                throw CFailed{};
            // Classes and objects share one numbering. A first class gets 1 and its object 2; the
            // next object of that class has tag 0x8001 and gets 3.
            m_classes.push_back(CClassEntry{m_nNext++, pShape});
        } else {
            std::uint32_t nClass = d & 0x7FFFFFFFu;
            pShape = nullptr;
            for (const auto& entry : m_classes)
                if (entry.nIndex == nClass)
                    pShape = entry.pShape;
            if (pShape == nullptr)
                throw CFailed{};
        }
        // Has to come before Fields, because nested objects and classes take the numbers after
        // this one.
        ++m_nNext;  // the object's own number
        Fields(pShape->pszFields);
    }
    void Fields(const char* pszFields) {
        for (const char* p = pszFields; *p; ++p) {
            switch (*p) {
                case 'T':
                    Text();
                    break;
                case 'D':
                    Dword();
                    break;
                case 'M':
                    // Count is read once, when the loop starts; a count too large for the file
                    // ends in Need.
                    for (std::uint32_t n = Count(); n > 0; --n) {
                        Text();
                        Object();
                    }
                    break;
                case 'S':
                    for (std::uint32_t n = Count(); n > 0; --n) {
                        Text();
                        Text();
                    }
                    break;
                case 'L':
                    for (std::uint32_t n = Count(); n > 0; --n) Text();
                    break;
                case 'O':
                    for (std::uint32_t n = Count(); n > 0; --n) Object();
                    break;
            }
        }
    }
    long Texts() const { return m_nTexts; }

  private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_pEnd;
    struct CClassEntry {
        std::uint32_t nIndex;
        const CShape* pShape;
    };
    std::vector<CClassEntry> m_classes;  // only the classes need looking up by number
    std::uint32_t m_nNext = 1;
    long m_nTexts = 0;
};

}  // namespace

long WalkPrefixes(std::span<const std::uint8_t> bytes) {
    CWalker walker(bytes);
    try {
        // The document's own fields come first, without a tag: two dwords, then four name maps.
        walker.Fields("DDMMMM");
    } catch (const CFailed&) {
        return -1;
    }
    return walker.Texts();
}
