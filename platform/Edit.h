#pragma once

#include "platform/Control.h"

// A one-line edit field; read-only when the template says so or SetReadOnly.
// Text is GetWindowText/SetWindowText (Windows-1256).
class CEdit : public CControl {
  public:
    using CControl::CControl;

    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly = true);

    // The user replaces the text by typing (refused when read-only): the
    // focus comes here, and Change when the text is new.
    bool UserType(const std::string& strText);

    void Reset() override;

  private:
    bool m_bReadOnly = false;
};
