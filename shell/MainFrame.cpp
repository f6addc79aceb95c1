/*
 * Creates the view together with the frame, which owns it.
 */
#include "shell/MainFrame.h"

CMainFrame::CMainFrame() : m_pView(std::make_unique<CZenkorView>()) {}
