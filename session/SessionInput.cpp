/*
 * Turns one line of JSON into one act of the user on a dialog, or into a message that says why it
 * was refused. ApplySessionCommand parses the line and checks that it starts with a name, and
 * Apply picks the branch for that name. A branch typically has a CCommand check the argument
 * types, find the control and convert a text, then hands the result to CSessionUser. The CCommand
 * carries the message through these steps, and an empty one at the end means the command applied.
 * Control and Text read arguments without testing their type, so Takes has to come first.
 */
#include "session/SessionInput.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/Dialog.h"
#include "platform/Keys.h"
#include "platform/SessionUser.h"
#include "platform/Text.h"

namespace {

using Json = nlohmann::json;

// The words follow "is" in the refusal that Control builds, so they carry their article. The
// return after the switch answers for a value outside the listed kinds.
const char* KindName(EControlKind nKind) {
    switch (nKind) {
        case EControlKind::PushButton:
            return "a push button";
        case EControlKind::RadioButton:
            return "a radio button";
        case EControlKind::CheckBox:
            return "a check box";
        case EControlKind::GroupBox:
            return "a group box";
        case EControlKind::Static:
            return "a static text";
        case EControlKind::Edit:
            return "an edit";
        case EControlKind::ListBox:
            return "a list box";
        case EControlKind::DateTime:
            return "a date picker";
        case EControlKind::Grid:
            return "a grid";
        case EControlKind::Browser:
            return "a browser";
        case EControlKind::Image:
            return "a picture";
    }
    return "a control";
}

// A command with its arguments checked, and the control it names.
class CCommand {
  public:
    // Keeps references only, so the dialog, the user and the parsed line must outlive the command.
    CCommand(CDialog& dialog, const CSessionUser& user, const Json& line)
        : m_dialog(dialog), m_user(user), m_line(line) {}

    // Empty until a step refuses. A later refusal overwrites an earlier one, so callers return as
    // soon as one step fails.
    const std::string& Error() const { return m_strError; }

    // The line has exactly these arguments after the name: 'i' an id or a
    // number, 's' a text.
    bool Takes(const char* pszArgs, const char* pszUsage) {
        const std::string strArgs(pszArgs);
        // The name takes one place, so "is" wants a line of three elements. A wrong count ends the
        // loop before it starts, which keeps m_line[n + 1] inside the array.
        bool bOk = m_line.size() == strArgs.size() + 1;
        for (std::size_t n = 0; bOk && n < strArgs.size(); ++n) {
            const Json& arg = m_line[n + 1];
            // A number written as 5.0 is a float in JSON terms here and is refused for 'i'.
            bOk = strArgs[n] == 'i' ? arg.is_number_integer() : arg.is_string();
        }
        if (!bOk)
            m_strError = "\"" + Name() + "\" takes " + pszUsage;
        return bOk;
    }

    // Needs a string at index 0, which ApplySessionCommand checks before a CCommand is made.
    std::string Name() const { return m_line[0].get<std::string>(); }

    // The control of argument 1, when it is of one of the kinds and the user
    // can reach it.
    CControl* Control(std::initializer_list<EControlKind> kinds, const char* pszWanted) {
        const long long nID = m_line[1].get<long long>();
        const std::string strWhich = "control " + std::to_string(nID) + " of dialog " +
                                     std::to_string(m_dialog.GetTemplateID());
        // The range is tested on the wide value, before the cast: 4294967297 is refused here,
        // where a 32-bit int would turn it into 1.
        if (nID < 1 || nID > 65535 || !m_dialog.HasDlgItem(static_cast<int>(nID))) {
            m_strError = "dialog " + std::to_string(m_dialog.GetTemplateID()) + " has no control " +
                         std::to_string(nID);
            return nullptr;
        }
        CControl& control = m_dialog.GetDlgItem(static_cast<int>(nID));
        bool bKind = false;
        // Callers cast the returned pointer to the class of the kinds they asked for, so a control
        // of another kind must not get through.
        for (EControlKind nKind : kinds) bKind = bKind || control.GetKind() == nKind;
        // One reason is given, in the order kind, hidden, disabled: a control that is both hidden
        // and disabled is reported as hidden.
        if (!bKind) {
            m_strError = strWhich + " is " + KindName(control.GetKind()) + ", not " + pszWanted;
        } else if (!m_user.IsShown(control)) {
            m_strError = strWhich + " is hidden";
        } else if (!m_user.IsEnabled(control)) {
            m_strError = strWhich + " is disabled";
        } else {
            return &control;
        }
        return nullptr;
    }

    // Argument n as Windows-1256 (bTyped: as the user typed it, digits of
    // every script taken as digits).
    std::optional<std::string> Text(std::size_t n, bool bTyped = false) {
        const std::string strUtf8 = m_line[n].get<std::string>();
        std::optional<std::string> text =
            bTyped ? PlatformFromTyped(strUtf8) : PlatformFromUtf8(strUtf8);
        if (!text)
            m_strError = "\"" + strUtf8 + "\" holds a character Windows-1256 lacks";
        return text;
    }

    // The first item shown in the list box equal to argument 2, or -1.
    int Item(const CListBox& list) {
        // Items are compared in Windows-1256, so the argument is converted first. The result -1
        // covers both a text that does not convert, with the message of Text kept, and one that is
        // not in the list.
        std::optional<std::string> text = Text(2);
        if (!text)
            return -1;
        const std::vector<std::string> listItems = m_user.Items(list);
        for (std::size_t n = 0; n < listItems.size(); ++n) {
            if (listItems[n] == *text)
                return static_cast<int>(n);
        }
        // Quotes the argument from the line rather than the converted text, so the message stays
        // UTF-8.
        m_strError = "list box " + std::to_string(list.GetDlgCtrlID()) + " has no item \"" +
                     m_line[2].get<std::string>() + "\"";
        return -1;
    }

    // Lets the code outside the class refuse for its own reasons through the same message that
    // Error returns.
    void Fail(std::string strError) { m_strError = std::move(strError); }

  private:
    CDialog& m_dialog;
    const CSessionUser& m_user;
    const Json& m_line;
    std::string m_strError;
};

// ["menu", ID, TEXT]: the entry of control ID's context menu equal to TEXT.
std::string ChooseMenuEntry(CCommand& command, CSessionUser& user, const Json& line) {
    // A group box is the one kind not listed, so it is the one refused by kind.
    CControl* pControl = command.Control(
        {EControlKind::PushButton, EControlKind::RadioButton, EControlKind::CheckBox,
         EControlKind::Static, EControlKind::Edit, EControlKind::ListBox, EControlKind::DateTime,
         EControlKind::Grid, EControlKind::Browser, EControlKind::Image},
        "a control");
    if (!pControl)
        return command.Error();
    std::optional<std::string> text = command.Text(2);
    if (!text)
        return command.Error();
    const std::vector<std::string>& listEntries = pControl->GetContextMenu();
    for (std::size_t n = 0; n < listEntries.size(); ++n) {
        // The first equal entry wins, and its zero-based place in the list is what the user object
        // receives.
        if (listEntries[n] == *text) {
            if (!user.ChooseMenuEntry(*pControl, static_cast<int>(n)))
                command.Fail("the context menu of control " +
                             std::to_string(pControl->GetDlgCtrlID()) + " could not be used");
            // Control and Text have both succeeded by now, so this is empty unless the choice
            // itself failed.
            return command.Error();
        }
    }
    command.Fail("control " + std::to_string(pControl->GetDlgCtrlID()) +
                 (listEntries.empty()
                      ? std::string(" has no context menu")
                      : " has no context-menu entry \"" + line[2].get<std::string>() + "\""));
    return command.Error();
}

std::string Apply(CDialog& dialog, CSessionUser& user, const Json& line) {
    CCommand command(dialog, user, line);
    const std::string strName = command.Name();
    // The User... operations refuse only what the checks above let through
    // when the dialog is not the active one; report that as well.
    auto done = [&](bool bApplied) {
        // A message already set says more than this general one and is kept. When the act applied,
        // the message is still empty, which is the sign of success.
        if (!bApplied && command.Error().empty())
            command.Fail("\"" + strName + "\" could not act on dialog " +
                         std::to_string(dialog.GetTemplateID()));
        return command.Error();
    };
    if (strName == "click") {
        if (!command.Takes("i", "a button id: [\"click\", ID]"))
            return command.Error();
        CControl* pControl = command.Control(
            {EControlKind::PushButton, EControlKind::RadioButton, EControlKind::CheckBox},
            "a button");
        return pControl ? done(user.Click(*static_cast<CButton*>(pControl))) : command.Error();
    }
    if (strName == "select" || strName == "dblclk") {
        if (!command.Takes("is", strName == "select" ? "a list box id and an item: "
                                                       "[\"select\", ID, TEXT]"
                                                     : "a list box id and an item: "
                                                       "[\"dblclk\", ID, TEXT]"))
            return command.Error();
        // A refusal gives a null pointer and the cast keeps it null, so one test afterwards covers
        // every reason.
        auto* pList =
            static_cast<CListBox*>(command.Control({EControlKind::ListBox}, "a list box"));
        if (!pList)
            return command.Error();
        const int nItem = command.Item(*pList);
        if (nItem < 0)
            return command.Error();
        return done(strName == "select" ? user.Select(*pList, nItem)
                                        : user.DoubleClick(*pList, nItem));
    }
    if (strName == "row") {
        if (!command.Takes("ii", "a grid id and a row: [\"row\", ID, N]"))
            return command.Error();
        auto* pGrid = static_cast<CMSFlexGrid*>(command.Control({EControlKind::Grid}, "a grid"));
        if (!pGrid)
            return command.Error();
        const long long nRow = line[2].get<long long>();
        const long long nRows = static_cast<long long>(user.Rows(*pGrid).size());
        // With one fixed row and five rows in all, N may be 1 to 4: 0 is the header and 5 is past
        // the end. The check comes before the row is narrowed to long.
        if (nRow < pGrid->GetFixedRows() || nRow >= nRows) {
            command.Fail("grid " + std::to_string(pGrid->GetDlgCtrlID()) + " has rows " +
                         std::to_string(pGrid->GetFixedRows()) + " to " +
                         std::to_string(nRows - 1) + " below its header, not " +
                         std::to_string(nRow));
            return command.Error();
        }
        return done(user.ClickRow(*pGrid, static_cast<long>(nRow)));
    }
    if (strName == "type") {
        if (!command.Takes("is", "an edit id and a text: [\"type\", ID, TEXT]"))
            return command.Error();
        auto* pEdit = static_cast<CEdit*>(command.Control({EControlKind::Edit}, "an edit"));
        if (!pEdit)
            return command.Error();
        // Control tests that the edit is shown and enabled, but not whether it is read-only, so
        // that is asked here.
        if (user.IsReadOnly(*pEdit)) {
            command.Fail("edit " + std::to_string(pEdit->GetDlgCtrlID()) + " is read-only");
            return command.Error();
        }
        std::optional<std::string> text = command.Text(2, true);
        // Tests whether the conversion worked, not whether the text is empty: ["type", ID, ""]
        // still goes on to Type.
        return text ? done(user.Type(*pEdit, *text)) : command.Error();
    }
    if (strName == "key") {
        // ["key", NAME] goes to the control that has the focus, as a key does.
        const bool bFocused = line.size() == 2 && line[1].is_string();
        if (!bFocused && !command.Takes("is", "a key, and before it the control it goes to: "
                                              "[\"key\", NAME] or [\"key\", ID, NAME]"))
            return command.Error();
        const std::string strKey = line[bFocused ? 1 : 2].get<std::string>();
        const std::optional<EKey> key = KeyFromName(strKey);
        if (!key) {
            command.Fail("no key is called \"" + strKey + "\"; the keys are " + KeyNameList());
            return command.Error();
        }
        if (bFocused) {
            const int nFocusID = user.FocusedID(dialog);
            // 0 means that no control has the focus, and it is caught before GetDlgItem is asked
            // for a control.
            if (nFocusID == 0) {
                command.Fail("no control of dialog " + std::to_string(dialog.GetTemplateID()) +
                             " has the focus");
                return command.Error();
            }
            return done(user.PressKey(dialog.GetDlgItem(nFocusID), *key));
        }
        // Static texts, group boxes and pictures are not in the list, so a key aimed at one is
        // refused by kind.
        CControl* pControl = command.Control(
            {EControlKind::PushButton, EControlKind::RadioButton, EControlKind::CheckBox,
             EControlKind::Edit, EControlKind::ListBox, EControlKind::DateTime,
             EControlKind::Grid, EControlKind::Browser},
            "a control that takes the focus");
        return pControl ? done(user.PressKey(*pControl, *key)) : command.Error();
    }
    if (strName == "menu") {
        if (!command.Takes("is",
                           "a control id and an entry of its context menu: "
                           "[\"menu\", ID, TEXT]"))
            return command.Error();
        return ChooseMenuEntry(command, user, line);
    }
    if (strName == "escape" || strName == "enter" || strName == "close") {
        // An empty argument string makes Takes want exactly one element, the name.
        if (!command.Takes("", "no arguments"))
            return command.Error();
        if (strName == "escape")
            return done(user.PressEscape(dialog));
        if (strName == "enter")
            return done(user.PressEnter(dialog));
        // Only "close" depends on the template; "escape" and "enter" are passed on whether or not
        // there is a close box.
        if (!dialog.GetTemplate().bSysMenu) {
            command.Fail("dialog " + std::to_string(dialog.GetTemplateID()) + " has no close box");
            return command.Error();
        }
        return done(user.Close(dialog));
    }
    return "unknown command \"" + strName + "\"";
}

}  // namespace

std::string ApplySessionCommand(CDialog& dialog, CSessionUser& user, const std::string& strLine) {
    // The false turns parse exceptions off, so broken JSON comes back as a discarded value and is
    // reported by a message like other refusals.
    const Json line = Json::parse(strLine, nullptr, false);
    if (line.is_discarded())
        return "not valid JSON";
    // The order of the tests matters: line[0] may be read only once the line is known to be an
    // array with an element in it.
    if (!line.is_array() || line.empty() || !line[0].is_string())
        return "a command is a JSON array that starts with its name, such as [\"click\", 1120]";
    return Apply(dialog, user, line);
}
