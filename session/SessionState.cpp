/*
 * Builds the JSON picture of a dialog and of the working memory. Controls walks the dialog and
 * asks ControlState for an object per control, which takes the shown values from CSessionUser and
 * leaves list boxes and grids to their own helpers. The JSON type keeps keys in insertion order,
 * so the order of the assignments is the order of the output. Screen and knowledge-base texts pass
 * through Text first, because JSON strings have to be UTF-8.
 */
#include "session/SessionState.h"

#include "kb/Value.h"
#include "kb/ValueList.h"
#include "kb/WorkingMemory.h"
#include "kb/ZenkorDoc.h"
#include "platform/Dialog.h"
#include "platform/SessionUser.h"
#include "platform/Text.h"

namespace SessionState {

namespace {

Json ListBoxState(const CListBox& list, const CSessionUser& user) {
    Json items = Json::array();
    const std::vector<std::string> listItems = user.Items(list);
    for (const std::string& strItem : listItems) items.push_back(Text(strItem));
    Json state = Json::object();
    state["items"] = std::move(items);
    const int nSel = user.Highlighted(list);
    // An index outside the items gives null instead of a read past the end: with three items, -1
    // and 3 both do. The negative test also comes before the cast to an unsigned type.
    state["selected"] = nSel < 0 || nSel >= static_cast<int>(listItems.size())
                            ? Json(nullptr)
                            : Json(Text(listItems[static_cast<std::size_t>(nSel)]));
    state["enabled"] = user.IsEnabled(list);
    return state;
}

Json GridState(const CMSFlexGrid& grid, const CSessionUser& user) {
    Json rows = Json::array();
    // Header rows are not split off, so "current" can be read as an index into "rows" only as far
    // as CurrentRow counts the same rows.
    for (const std::vector<std::string>& listCells : user.Rows(grid)) {
        Json cells = Json::array();
        for (const std::string& strCell : listCells) cells.push_back(Text(strCell));
        rows.push_back(std::move(cells));
    }
    Json state = Json::object();
    state["rows"] = std::move(rows);
    state["current"] = user.CurrentRow(grid);
    return state;
}

// Null for the kinds a state line leaves out.
Json ControlState(const CControl& control, const CSessionUser& user) {
    Json state = Json::object();
    switch (control.GetKind()) {
        case EControlKind::ListBox:
            state = ListBoxState(static_cast<const CListBox&>(control), user);
            break;
        case EControlKind::PushButton:
            state["enabled"] = user.IsEnabled(control);
            break;
        case EControlKind::RadioButton:
        case EControlKind::CheckBox:
            state["enabled"] = user.IsEnabled(control);
            state["checked"] = user.IsChecked(static_cast<const CButton&>(control));
            break;
        case EControlKind::Edit:
            state["text"] = Text(user.EditText(static_cast<const CEdit&>(control)));
            state["enabled"] = user.IsEnabled(control);
            break;
        case EControlKind::Grid:
            state = GridState(static_cast<const CMSFlexGrid&>(control), user);
            break;
        case EControlKind::Browser:
        {
            const auto& browser = static_cast<const CWebBrowser2&>(control);
            state["location"] = Path(user.Location(browser));
            // A page shown from memory is what this program made, whatever the file holds now.
            if (user.ShowsMadePage(browser))
                state["page"] = Path(user.MadePage(browser));
            break;
        }
        case EControlKind::GroupBox:
        case EControlKind::Static:
        case EControlKind::DateTime:
        case EControlKind::Image:
            // Returns before the visibility step, so the null stays null and Controls drops the
            // control.
            return Json(nullptr);
    }
    // Written only for a hidden control; a missing "visible" therefore means shown.
    if (!user.IsShown(control))
        state["visible"] = false;
    return state;
}

}  // namespace

Json Controls(const CDialog& dialog, const CSessionUser& user) {
    Json controls = Json::object();
    for (const auto& pControl : dialog.GetControls()) {
        // Controls with this id share it, so it could not serve as a key of its own.
        if (pControl->GetDlgCtrlID() == IDC_STATIC)
            continue;
        Json state = ControlState(*pControl, user);
        if (!state.is_null())
            controls[std::to_string(pControl->GetDlgCtrlID())] = std::move(state);
    }
    return controls;
}

Json WorkingMemory(const CZenkorDoc* pDoc) {
    Json slots = Json::object();
    // Gives an empty object, not null, so the reader finds the same type with or without a
    // document.
    if (pDoc == nullptr || pDoc->m_pWorkingMemory == nullptr)
        return slots;
    for (const auto& assoc : *pDoc->m_pWorkingMemory) {
        Json values = Json::array();
        // A slot whose value is not a CValueList still appears, with an empty array.
        if (auto* pSlot = dynamic_cast<const CValueList*>(assoc.value)) {
            for (std::size_t n = 0; n < pSlot->GetSize(); ++n) {
                const CValue* pValue = pSlot->GetValue(n);
                // A null value becomes an empty text, which keeps the later values at their
                // places.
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
