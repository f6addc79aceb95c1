/*
 * Guards the date picker's value: SetTime stores only what IsValid accepts, and a user's change
 * goes through SetTime before the dialog hears of it.
 */
#include "platform/DateTimeCtrl.h"

namespace {
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
}  // namespace

bool CDateTimeCtrl::IsValid(const CPickerTime& t) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.nYear < 1601 || t.nYear > 9999 || t.nMonth < 1 || t.nMonth > 12) {
        return false;
    }
    // The month was checked above, so the index stays within the table. February 2024 gives 28 + 1
    // = 29 days, February 1900 gives 28.
    int nDays = kDays[t.nMonth - 1] + (t.nMonth == 2 && IsLeap(t.nYear) ? 1 : 0);
    return t.nDay >= 1 && t.nDay <= nDays && t.nHour >= 0 && t.nHour < 24 && t.nMinute >= 0 &&
           t.nMinute < 60 && t.nSecond >= 0 && t.nSecond < 60;
}

bool CDateTimeCtrl::SetTime(const CPickerTime& time) {
    if (!IsValid(time)) {
        return false;
    }
    m_time = time;
    Changed(EModelChange::Content);
    return true;
}

bool CDateTimeCtrl::UserSetTime(const CPickerTime& time) {
    // Input is tested first, so a disabled picker keeps its value.
    if (!AcceptsUserInput() || !SetTime(time)) {
        return false;
    }
    Notify(ENotify::Change);
    return true;
}

void CDateTimeCtrl::Reset() {
    CControl::Reset();
    m_time = CPickerTime{};
    Changed(EModelChange::Content);
}
