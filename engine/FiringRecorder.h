#pragma once

#include <cstdint>
#include <string_view>

class CConcept;
class CProperty;

// Told, while a rule fires, what the firing depends on and what it changes,
// so that a later run of the same inference can tell which rules must fire
// again. At most one is installed at a time (one GUI thread); the hooks cost
// one test of a pointer when none is.
class CFiringRecorder {
  public:
    // How a store changes its slot.
    enum class EStore : unsigned char { Replace, AppendSkip, AppendDup };

    virtual ~CFiringRecorder() = default;
    // A slot is about to be looked up (a read of the rule).
    virtual void OnRead(std::string_view strKey) = 0;
    // A value is about to be stored; the store's own lookup is not a read.
    virtual void OnStore(std::string_view strKey, EStore nStore, std::string_view strValue) = 0;
    // The same two, from a caller that knows the key's hash in working memory
    // (CWorkingMemory::HashKey), so that a recorder indexing keys the same way
    // need not hash it again.
    virtual void OnReadHashed(std::string_view strKey, std::uint32_t nKeyHash) {
        (void)nKeyHash;
        OnRead(strKey);
    }
    virtual void OnStoreHashed(std::string_view strKey, std::uint32_t nKeyHash, EStore nStore,
                               std::string_view strValue) {
        (void)nKeyHash;
        OnStore(strKey, nStore, strValue);
    }
    // A property lookup moved a cursor (null: that cursor was not moved).
    virtual void OnCursor(CConcept* pConcept, CProperty* pProperty) = 0;
    // The firing reached outside working memory: the user or the clock.
    virtual void OnOutside() = 0;

    static CFiringRecorder* Current() { return s_pCurrent; }

    // Installs a recorder for its lifetime.
    class CScope {
      public:
        explicit CScope(CFiringRecorder* pRecorder) : m_pPrevious(s_pCurrent) {
            s_pCurrent = pRecorder;
        }
        ~CScope() { s_pCurrent = m_pPrevious; }
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

      private:
        CFiringRecorder* m_pPrevious;
    };

  private:
    static inline CFiringRecorder* s_pCurrent = nullptr;
};
