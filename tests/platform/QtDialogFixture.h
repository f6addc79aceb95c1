#pragma once

// What the tests of the real widgets share: a dialog run modally on the Qt
// backend with a script played once its window is on screen, and the widgets
// a script looks for.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/Backend.h"
#include "platform/Dialog.h"
#include "platform/qt/QtBackend.h"

class CQtDialogTest : public ::testing::Test {
  protected:
    // Runs dlg modally; script runs once the window is on screen.
    int Run(CDialog& dlg, std::function<void(QWidget&)> script) {
        backend.SetShownHook([&](CDialog* pDialog, QWidget& window) {
            if (pDialog == &dlg) {
                script(window);
                // A script that forgot to end the dialog must not hang the test.
                if (!dlg.IsEnded()) {
                    ADD_FAILURE() << "dialog still open after the script";
                    dlg.EndDialog(-2);
                }
            }
        });
        return dlg.DoModal();
    }
    CQtBackend backend;
    CBackendScope scope{backend};
};

inline QListWidget* List(QWidget& window) {
    return window.findChild<QListWidget*>();
}

inline QPushButton* Button(QWidget& window, const QString& strText) {
    for (auto* b : window.findChildren<QPushButton*>()) {
        if (b->text() == strText) {
            return b;
        }
    }
    return nullptr;
}
