/*
 * Turns the state of a dialog's controls and of a document's working memory into JSON. Controls
 * hands each control to ControlState, which chooses the fields by kind and leaves list boxes and
 * grids to helpers of their own; WorkingMemory walks the slots directly. Displayed strings pass
 * through Text to become UTF-8, while locations pass through Path unchanged. Dialog and document
 * are taken as const and only read.
 */
#include "SessionState.h"

#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WorkingMemory.h"
#include "kb/ZenkorDoc.h"
#include "platform/Dialog.h"
#include "platform/Text.h"

namespace SessionState {

namespace {

Json ListBoxState(const CListBox& list) {
    Json items = Json::array();
    for (const std::string& strItem : list.GetItems()) items.push_back(Text(strItem));
    Json state = Json::object();
    state["items"] = std::move(items);
    // LB_ERR must be caught before GetText. The null it becomes keeps "nothing selected" apart
    // from a selected item whose text is empty.
    const int nSel = list.GetCurSel();
    state["selected"] = nSel == LB_ERR ? Json(nullptr) : Json(Text(list.GetText(nSel)));
    state["enabled"] = list.IsWindowEnabled();
    return state;
}

Json GridState(const CMSFlexGrid& grid) {
    Json rows = Json::array();
    // One inner array per row: a grid of 2 rows and 3 columns gives two arrays of three strings.
    for (long nRow = 0; nRow < grid.GetRows(); ++nRow) {
        Json cells = Json::array();
        for (long nCol = 0; nCol < grid.GetCols(); ++nCol)
            cells.push_back(Text(grid.GetTextMatrix(nRow, nCol)));
        rows.push_back(std::move(cells));
    }
    Json state = Json::object();
    state["rows"] = std::move(rows);
    state["current"] = grid.GetRow();
    return state;
}

// Null for the kinds a state line leaves out.
Json ControlState(const CControl& control) {
    Json state = Json::object();
    // There is no default case. A kind not listed here would leave the object empty, and Controls
    // would still emit it, because an empty object is not null. The casts rely on GetKind naming
    // the control's real class.
    switch (control.GetKind()) {
        case EControlKind::ListBox:
            state = ListBoxState(static_cast<const CListBox&>(control));
            break;
        case EControlKind::PushButton:
            state["enabled"] = control.IsWindowEnabled();
            break;
        case EControlKind::RadioButton:
        case EControlKind::CheckBox:
            state["enabled"] = control.IsWindowEnabled();
            state["checked"] = static_cast<const CButton&>(control).GetCheck() != 0;
            break;
        case EControlKind::Edit:
            state["text"] = Text(control.GetWindowText());
            state["enabled"] = control.IsWindowEnabled();
            break;
        case EControlKind::Grid:
            state = GridState(static_cast<const CMSFlexGrid&>(control));
            break;
        case EControlKind::Browser:
            state["location"] = Path(static_cast<const CWebBrowser2&>(control).GetLocationURL());
            break;
        case EControlKind::GroupBox:
        case EControlKind::Static:
        case EControlKind::DateTime:
        case EControlKind::Image:
            return Json(nullptr);
    }
    // Written only when false, so a reader takes a missing key as visible. It has to follow the
    // switch, where the list box and grid cases replace the whole object.
    if (!control.IsWindowVisible())
        state["visible"] = false;
    return state;
}

}  // namespace

Json Controls(const CDialog& dialog) {
    Json controls = Json::object();
    for (const auto& pControl : dialog.GetControls()) {
        // Many controls may share IDC_STATIC, so it cannot serve as a key.
        if (pControl->GetDlgCtrlID() == IDC_STATIC)
            continue;
        Json state = ControlState(*pControl);
        if (!state.is_null())
            controls[std::to_string(pControl->GetDlgCtrlID())] = std::move(state);
    }
    return controls;
}

Json WorkingMemory(const CZenkorDoc* pDoc) {
    Json slots = Json::object();
    // Without a document or a working memory the result is an empty object, not null.
    if (pDoc == nullptr || pDoc->m_pWorkingMemory == nullptr)
        return slots;
    for (const auto& assoc : *pDoc->m_pWorkingMemory) {
        Json values = Json::array();
        // A slot that holds no CValueList still appears, with an empty array. A null value inside
        // a list becomes an empty string, so later values keep their positions.
        if (auto* pSlot = dynamic_cast<const CValueList*>(assoc.value)) {
            for (std::size_t n = 0; n < pSlot->GetSize(); ++n) {
                const CValue* pValue = pSlot->GetValue(n);
                values.push_back(Text(pValue ? pValue->GetText() : std::string()));
            }
        }
        slots[Text(assoc.key)] = std::move(values);
    }
    return slots;
}

std::string Text(const std::string& strCp1256) {
    return PlatformToUtf8(strCp1256);
}

std::string Path(const std::string& strPath) {
    return strPath;  // the file system's bytes, UTF-8 already
}

}  // namespace SessionState
