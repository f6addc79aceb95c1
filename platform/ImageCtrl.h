#pragma once

#include <string>

#include "platform/Control.h"

// A picture filling its rectangle, under the other controls. The picture is
// an embedded resource named by the template (or SetPicture).
class CImageCtrl : public CControl {
  public:
    using CControl::CControl;

    const std::string& GetPicture() const { return m_strPicture; }
    void SetPicture(const std::string& strResourceName);

    void Reset() override;

  private:
    std::string m_strPicture;
};
