#pragma once

#include <string>

class CDialog;
class CSessionUser;

// One command of a session script (`fulbex-kb session`, `fulbex --session`),
// given by the user on the dialog that waits:
//   ["click", ID]          push button, radio button or check box
//   ["select", ID, TEXT]   the first item equal to TEXT in list box ID
//   ["dblclk", ID, TEXT]   selects that item, then double-clicks it
//   ["row", ID, N]         a cell of grid row N (below the header) becomes current
//   ["type", ID, TEXT]     replaces the text of edit ID as typed; Arabic-Indic
//                          digits are taken as the ASCII digits they are
//   ["key", ID, NAME]      presses a key on control ID, which takes the focus
//                          first: one of the names of platform/Keys.h
//                          ("Enter", "Space", "Up", "Down", "Tab", "Escape"...)
//   ["key", NAME]          presses it on the control that has the focus
//   ["menu", ID, TEXT]     chooses entry TEXT of control ID's context menu
//   ["escape"], ["enter"], ["close"] (the close box, where the dialog has one)
// Texts are UTF-8 and must exist in Windows-1256. Returns empty when the
// command applied; otherwise why not, and the dialog is unchanged.
std::string ApplySessionCommand(CDialog& dialog, CSessionUser& user, const std::string& strLine);
