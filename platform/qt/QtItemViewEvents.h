#pragma once

#include <functional>

#include "platform/Keys.h"

class QAbstractItemView;

// Enter, Return and Space on a list widget go to the model (CDialog::
// UserPressKey) instead of the widget's own handling, which would leave Enter
// to the dialog's default button and give Space no meaning.
void InstallListKeys(QAbstractItemView* pView, std::function<void(EKey)> onKey);

// An item or cell whose text does not fit (on one line, or bWordWrap: on the
// lines the item has) shows its whole text as a tooltip.
void InstallWholeTextTips(QAbstractItemView* pView, bool bWordWrap);
