#pragma once

#include <QDialog>

#include <map>
#include <memory>
#include <vector>

#include "platform/Dialog.h"
#include "platform/DialogUnits.h"

class CQtControlView;
class CQtFocusRing;

// The window of one running dialog: a QDialog whose widgets are laid out
// from the template (dialog units from the dialog font's metrics), read right
// to left, and pass keys, focus and closing to the dialog model.
class CQtDialogWindow : public QDialog, private CDialog::IDialogView {
  public:
    explicit CQtDialogWindow(CDialog& dialog);
    ~CQtDialogWindow() override;

    const CDialogUnits& GetUnits() const { return m_units; }
    // The dialog units of a window in this font (any thread may ask).
    static CDialogUnits UnitsOf(const QFont& font);
    // The widget of a control by id, or null.
    QWidget* GetControlWidget(int nID) const;

    // Gives the model's focused control the keyboard focus, once the screen
    // has opened (and names the controls again, from their texts by then).
    void ApplyModelFocus();

    // Makes pControl larger by up to extra, as far as the screen has room, the
    // window with it: controls below it move down, controls beside it keep
    // their side, and a centred window stays centred.
    void GrowAround(QWidget* pControl, QSize extra);

    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

  private:
    // A QShortcut for every push button whose template names a key.
    void AddShortcuts();
    // Every widget's accessible name (platform/AccessibleName.h).
    void ApplyAccessibleNames();
    // The control widget that holds pFocus, or null.
    QWidget* FocusedControl(QWidget* pFocus) const;
    void OnCaptionChanged() override;
    void OnFocusChanged() override;
    void OnEnded() override;
    void OnCenter() override;

    CDialog& m_dialog;
    CDialogUnits m_units;
    std::vector<std::unique_ptr<CQtControlView>> m_listViews;
    std::map<QWidget*, int> m_mapIDs;
    QMetaObject::Connection m_focusConnection;
    bool m_bApplyingFocus = false;
    CQtFocusRing* m_pFocusRing = nullptr;
};
