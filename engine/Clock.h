#pragma once

// Where the engine takes "now" from: the local date in the program, a fixed
// moment in tests and in `fulbex-kb consult --today`.

struct CDateTime {
    int nYear = 1965;
    int nMonth = 1;  // 1 to 12
    int nDay = 1;    // 1 to 31
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

class CClock {
  public:
    virtual ~CClock() = default;
    // The current local wall-clock moment (no time zone enters the engine).
    virtual CDateTime Now() const = 0;
};

class CLocalClock : public CClock {
  public:
    CDateTime Now() const override;
};

class CFixedClock : public CClock {
  public:
    explicit CFixedClock(const CDateTime& now) : m_now(now) {}
    CDateTime Now() const override { return m_now; }
    void Set(const CDateTime& now) { m_now = now; }

  private:
    CDateTime m_now;
};
