/*
 * Gives the interpreter its own dialog port at construction, then keeps the working-memory
 * document and runs the modal main screen over both documents.
 */
#include "shell/ZenkorView.h"

#include "kb/Doc2.h"
#include "kb/ZenkorDoc.h"
#include "shell/MainMenuDlg.h"

CZenkorView::CZenkorView() {
    SetPromptPort(&m_promptPort);
}

CZenkorDoc* CZenkorView::GetDocument() const {
    return static_cast<CZenkorDoc*>(CView::GetDocument());
}

int CZenkorView::StartMainScreen(CDoc2& doc2) {
    m_pDoc2 = &doc2;
    return OnMainScreen();
}

int CZenkorView::OnMainScreen() {
    CMainMenuDlg dlg;
    dlg.SetDocuments(GetDocument(), m_pDoc2);
    return dlg.DoModal();
}
