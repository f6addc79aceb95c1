/*
 * Holds a picture's resource name and reports each assignment, even of the same name, through
 * Changed.
 */
#include "platform/ImageCtrl.h"

void CImageCtrl::SetPicture(const std::string& strResourceName) {
    m_strPicture = strResourceName;
    Changed(EModelChange::Content);
}

void CImageCtrl::Reset() {
    CControl::Reset();
    SetPicture(m_tmpl.strPicture);
}
