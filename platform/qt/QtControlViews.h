#pragma once

#include <QMetaObject>
#include <QPoint>

#include <memory>
#include <vector>

#include "platform/Control.h"
#include "platform/DialogUnits.h"

class QWidget;

// The widget of one control model: made from the model's template, kept in
// step with the model (IControlView), and the place where the user's actions
// on the widget become the model's User... operations. While it copies the
// model into the widget it ignores the widget's own signals, so programmatic
// changes raise no notifications.
class CQtControlView : public IControlView {
  public:
    CQtControlView(CControl& control, QWidget* pWidget);
    ~CQtControlView() override;

    QWidget* GetWidget() const { return m_pWidget; }
    CControl& GetControl() const { return m_control; }

    void OnModelChanged(const CControl& control, EModelChange nChange, int nIndex) override;

    // Copies the whole model into the widget.
    void Sync();

    // Offers the model's context menu on the widget: right click, the menu
    // key and Shift+F10. The chosen entry becomes UserChooseMenuEntry.
    void InstallContextMenu();

  protected:
    virtual void ApplyState();
    virtual void ApplyChange(EModelChange nChange, int nIndex);
    // Where the menu opens from the keyboard, in the coordinates of
    // ContextOrigin(); the middle of the widget unless a view knows better.
    virtual QPoint KeyboardMenuPoint() const;
    // Before the menu opens at pos (a right click): a list selects the item
    // there, as a left click would.
    virtual void PrepareContextMenu(const QPoint&) {}
    // The widget context-menu positions are measured in (a scroll area's viewport).
    QWidget* ContextOrigin() const;
    void ShowContextMenu(const QPoint& pos, bool bFromMouse);
    bool Updating() const { return m_nUpdating > 0; }
    // Keeps a connection from the widget to this view, cut when the view goes
    // (the widgets outlive their views by a moment while the window closes).
    void Keep(const QMetaObject::Connection& connection) {
        m_listConnections.push_back(connection);
    }

    // Marks a stretch of widget updates made from the model.
    class CUpdate {
      public:
        explicit CUpdate(CQtControlView& view) : m_view(view) { ++m_view.m_nUpdating; }
        ~CUpdate() { --m_view.m_nUpdating; }

      private:
        CQtControlView& m_view;
    };

    CControl& m_control;
    QWidget* m_pWidget;

  private:
    int m_nUpdating = 0;
    std::vector<QMetaObject::Connection> m_listConnections;
};

// Makes the widget for a control as a child of pParent, placed from its
// template rectangle in dialog units.
std::unique_ptr<CQtControlView> MakeControlView(CControl& control, QWidget* pParent,
                                                const CDialogUnits& units);
