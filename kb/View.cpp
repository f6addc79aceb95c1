/*
 * Detaches a dying view from its document, if it has one.
 */
#include "kb/View.h"

#include "kb/Document.h"

CView::~CView() {
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}
