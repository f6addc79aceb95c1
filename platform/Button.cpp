/*
 * Holds the check state of buttons and acts out a user's click on it. A click first settles the
 * state, then takes the focus, and sends Clicked last, so a handler already reads the new state.
 */
#include "platform/Button.h"

#include "platform/Dialog.h"

void CButton::SetCheck(int nCheck) {
    nCheck = nCheck ? 1 : 0;
    if (m_nCheck != nCheck) {
        m_nCheck = nCheck;
        Changed(EModelChange::State);
    }
}

bool CButton::UserClick() {
    if (!AcceptsUserInput() || GetKind() == EControlKind::GroupBox) {
        return false;
    }
    if (GetKind() == EControlKind::RadioButton) {
        // The radio group runs from the radio that starts it to the next start.
        const auto& controls = m_dialog.GetControls();
        std::size_t self = 0;
        while (controls[self].get() != this) {
            ++self;
        }
        // Walks back to the control that starts the group, or to the first control. With group
        // starts at 2 and 5, a click on 4 goes back to 2, clears the other radios among 2 to 4 and
        // stops at 5.
        std::size_t first = self;
        while (first > 0 && !controls[first]->GetTemplate().bGroup) {
            --first;
        }
        for (std::size_t i = first; i < controls.size(); ++i) {
            if (i > first && controls[i]->GetTemplate().bGroup) {
                break;
            }
            if (controls[i]->GetKind() == EControlKind::RadioButton && i != self) {
                static_cast<CButton&>(*controls[i]).SetCheck(0);
            }
        }
        SetCheck(1);
    } else if (GetKind() == EControlKind::CheckBox) {
        SetCheck(!m_nCheck);
    }
    SetFocus();
    Notify(ENotify::Clicked);
    return true;
}

void CButton::Reset() {
    CControl::Reset();
    m_nCheck = 0;
}
