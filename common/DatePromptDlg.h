#pragma once

#include <string>

#include "engine/Clock.h"
#include "platform/Dialog.h"

class CProperty;

// Dialog 153: asks for a date typed as day/month/year. OK refuses, with its
// message, a text it cannot read and a date outside the window from 150 days
// ago up to tomorrow; an accepted date is handed back as "#d/m/yyyy#".
// The hidden date picker is set to the current moment and not read.
class CDatePromptDlg : public CDialog {
  public:
    static constexpr int IDD = 153;

    // The clock decides what "today" is; not owned, must outlive the dialog.
    explicit CDatePromptDlg(const CClock& clock);

    bool OnInitDialog() override;
    void OnOK() override;

    const CProperty* m_pProperty = nullptr;
    std::string m_strPrompt;
    std::string m_strValue;
    std::string m_strText;  // the typed date, as read by OK
    CDateTime m_date;       // the accepted date (midnight)
    CDateTimeCtrl& m_timePicker;

  private:
    const CClock& m_clock;
};
