#pragma once

#include <string>
#include <string_view>
#include <vector>

// A dialog template: what a dialog looks like before any code runs. Stored as
// one text file per dialog under res/dialogs/ (format in res/README.md),
// embedded into the program and parsed here. Positions and sizes are dialog
// units; x is measured from the left edge as the dialog is seen on screen,
// even though every dialog reads right to left.

enum class EControlKind {
    PushButton,   // "button"
    RadioButton,  // "radio"
    CheckBox,     // "check"
    GroupBox,     // "group"
    Static,       // "static"
    Edit,         // "edit"
    ListBox,      // "listbox"
    DateTime,     // "datetime": date picker
    Grid,         // "grid": CMSFlexGrid
    Browser,      // "browser": CWebBrowser2
    Image,        // "image": a picture under the other controls
};

// Control id of controls nobody addresses (group boxes, labels); may repeat.
constexpr int IDC_STATIC = -1;

struct CRectDU {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

enum class ETextAlign { Right, Center, Left };

struct CControlTemplate {
    EControlKind nKind = EControlKind::Static;
    int nID = IDC_STATIC;
    CRectDU rect;
    // Caption, Windows-1256. A grid keeps its fixed row's texts in listTexts.
    std::string strText;
    std::vector<std::string> listTexts;
    bool bDisabled = false;
    bool bHidden = false;
    bool bReadOnly = false;   // edit
    bool bMultiLine = false;  // edit: wraps its text over several lines
    bool bSort = false;       // list box keeps its items in collated order
    bool bVScroll = false;
    bool bWordWrap = false;  // list box: a long item wraps onto more lines
    bool bFitPage = false;   // browser: the dialog grows, within the screen, to show a page whole
    bool bDefault = false;   // push button that Enter presses when no push button has the focus
    bool bGroup = false;     // starts a group of radio buttons
    bool bTabStop = false;   // defaults per kind, changed by "tabstop"/"notabstop"
    ETextAlign nAlign = ETextAlign::Right;
    // Grid: columns, rows (fixed row included), fixed rows, column widths in
    // dialog units (a column without one fits its texts; the last takes what is left).
    int nCols = 2;
    int nRows = 2;
    int nFixedRows = 1;
    std::vector<int> listColWidths;
    // Image: the embedded picture's resource name (for example "pictures/MainMenu.jpg").
    std::string strPicture;
    // Push button: the key that clicks it from anywhere in the dialog, as
    // "Ctrl+" and a letter (for example "Ctrl+P"); empty for none.
    std::string strShortcut;
};

struct CDialogTemplate {
    int nID = 0;
    int cx = 0;
    int cy = 0;
    std::string strFontName = "MS Sans Serif";
    int nPointSize = 8;
    std::string strCaption;    // Windows-1256
    bool bCaptionBar = false;  // "caption": a title bar
    bool bSysMenu = false;     // "sysmenu": system menu and close box
    bool bModalFrame =
        false;             // "modalframe": a dialog frame; with neither it nor a caption, no border
    bool bCenter = false;  // "center": opens in the middle of the desktop
    std::vector<CControlTemplate> listControls;  // template order: stacking order, first on top
    // "taborder ID...": the order Tab visits controls in, where reading order
    // (CDialog::GetTabOrder) is not what the screen's layout asks for.
    std::vector<int> listTabOrder;

    const CControlTemplate* FindControl(int nControlID) const;
};

// The outcome of parsing: a template, or the line and reason it was refused.
struct CTemplateParse {
    bool bOk = false;
    CDialogTemplate tmpl;
    int nLine = 0;
    std::string strError;
};

// Parses the UTF-8 text of one template file. Refuses rather than guesses:
// unknown keywords or flags, texts the code page cannot hold, duplicate ids,
// numbers out of range (dialog units are 0..32767).
CTemplateParse ParseDialogTemplate(std::string_view strSource);

// Keyword of a kind in the file format ("button", "listbox", ...).
const char* ControlKindKeyword(EControlKind nKind);
