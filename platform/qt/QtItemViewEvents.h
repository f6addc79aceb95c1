#pragma once

#include <functional>

#include "platform/Keys.h"

class QAbstractItemView;

// Enter, Return, Space and the moving keys on a list or grid widget go to the model
// (CDialog::UserPressKey) instead of the widget's own handling, which would
// leave Enter to the dialog's default button, give Space no meaning and move
// from a current row that nothing shows.
void InstallListKeys(QAbstractItemView* pView, std::function<void(EKey)> onKey);

// An item or cell whose text does not fit (on one line, or bWordWrap: on the
// lines the item has) shows its whole text as a tooltip.
void InstallWholeTextTips(QAbstractItemView* pView, bool bWordWrap);
