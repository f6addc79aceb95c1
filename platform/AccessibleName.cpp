/*
 * Picks the text spoken for a control from its dialog's template geometry and current window
 * texts. AccessibleName tries its sources in a fixed order and stops at the first that applies:
 * the control's own caption, EnclosingGroup, the control's own text if it is a label, LabelAbove,
 * the dialog's caption. Nothing is cached, so a changed text shows at the next call.
 */
#include "platform/AccessibleName.h"

#include "platform/Dialog.h"

namespace {

bool Contains(const CRectDU& outer, const CRectDU& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}

// Edges that merely touch do not overlap: a span of 10 to 30 misses one that starts at 30.
bool OverlapsAcross(const CRectDU& a, const CRectDU& b) {
    return a.x < b.x + b.cx && b.x < a.x + a.cx;
}

bool IsLabel(const CControl& control) {
    return control.GetKind() == EControlKind::Static ||
           (control.GetKind() == EControlKind::Edit && control.GetTemplate().bReadOnly &&
            !control.GetTemplate().bMultiLine);
}

// The smallest titled group box around the rectangle.
const CControl* EnclosingGroup(const CDialog& dialog, const CControl& control) {
    const CRectDU& rect = control.GetTemplate().rect;
    const CControl* pBest = nullptr;
    for (const auto& each : dialog.GetControls()) {
        const CRectDU& group = each->GetTemplate().rect;
        // The smallest area wins, so a 100 by 50 group (5000) beats the 200 by 100 group (20000)
        // around it. Equal areas keep the earlier control.
        if (each->GetKind() == EControlKind::GroupBox && each.get() != &control &&
            !each->GetWindowText().empty() && Contains(group, rect) &&
            (pBest == nullptr || group.cx * group.cy < pBest->GetTemplate().rect.cx *
                                                           pBest->GetTemplate().rect.cy)) {
            pBest = each.get();
        }
    }
    return pBest;
}

// The nearest label whose bottom lies above the control's top, across from it.
const CControl* LabelAbove(const CDialog& dialog, const CControl& control) {
    const CRectDU& rect = control.GetTemplate().rect;
    const CControl* pBest = nullptr;
    int nBestGap = 0;
    for (const auto& each : dialog.GetControls()) {
        const CRectDU& label = each->GetTemplate().rect;
        const int nGap = rect.y - (label.y + label.cy);
        // A label may reach two units into the control: with the control's top at 40, a label
        // bottom of 42 gives gap -2 and counts, 43 does not.
        if (each.get() != &control && IsLabel(*each) && !each->GetWindowText().empty() &&
            nGap >= -2 && OverlapsAcross(label, rect) && (pBest == nullptr || nGap < nBestGap)) {
            pBest = each.get();
            nBestGap = nGap;
        }
    }
    return pBest;
}

}  // namespace

std::string AccessibleName(const CDialog& dialog, const CControl& control) {
    switch (control.GetKind()) {
        case EControlKind::PushButton:
        case EControlKind::RadioButton:
        case EControlKind::CheckBox:
        case EControlKind::GroupBox:
        case EControlKind::Static:
            return control.GetWindowText();
        default:
            break;
    }
    if (const CControl* pGroup = EnclosingGroup(dialog, control)) {
        return pGroup->GetWindowText();
    }
    // Statics have returned already, so this serves read-only single-line edits outside a titled
    // group.
    if (IsLabel(control) && !control.GetWindowText().empty()) {
        return control.GetWindowText();
    }
    if (const CControl* pLabel = LabelAbove(dialog, control)) {
        return pLabel->GetWindowText();
    }
    return dialog.GetWindowText();
}
