#pragma once

#include "platform/Control.h"

// A moment as a date picker holds it: local wall-clock fields.
struct CPickerTime {
    int nYear = 1970;
    int nMonth = 1;  // 1 to 12
    int nDay = 1;    // 1 to 31
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

// Date picker. Its value is whatever was set or picked; it checks nothing
// beyond the field ranges (an impossible date is refused, the value stays).
class CDateTimeCtrl : public CControl {
  public:
    using CControl::CControl;

    bool SetTime(const CPickerTime& time);
    const CPickerTime& GetTime() const { return m_time; }

    // The user picks a date: Change.
    bool UserSetTime(const CPickerTime& time);

    static bool IsValid(const CPickerTime& time);
    void Reset() override;

  private:
    CPickerTime m_time;
};
