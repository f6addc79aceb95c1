#pragma once

#include <memory>

#include "shell/ZenkorView.h"

// The main frame: owner of the view and of every screen, never seen by the
// user. It is made minimised at (0, 0) with size 0 x 0, and start-up hides it
// and takes its menu away before the main screen opens.
class CMainFrame {
  public:
    CMainFrame();

    CZenkorView& GetView() { return *m_pView; }

    bool IsWindowVisible() const { return m_bVisible; }
    void ShowWindow(bool bShow) { m_bVisible = bShow; }
    bool IsMinimized() const { return m_bMinimized; }
    bool HasMenu() const { return m_bHasMenu; }
    void RemoveMenu() { m_bHasMenu = false; }
    bool HasScrollBars() const { return m_bScrollBars; }
    void ShowScrollBars(bool bShow) { m_bScrollBars = bShow; }
    bool AcceptsDroppedFiles() const { return m_bAcceptFiles; }
    void DragAcceptFiles(bool bAccept) { m_bAcceptFiles = bAccept; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

  private:
    std::unique_ptr<CZenkorView> m_pView;
    bool m_bVisible = false;
    bool m_bMinimized = true;
    bool m_bHasMenu = true;
    bool m_bScrollBars = true;
    bool m_bAcceptFiles = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
