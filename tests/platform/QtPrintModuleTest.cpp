// The print module, loaded as the program loads it on its first print: the
// dialog comes up and a cancelled dialog prints nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include <string>

#include "platform/qt/QtPrintModule.h"

namespace {

TEST(QtPrintModule, LoadsAndACancelledDialogPrintsNothing) {
    std::string strError;
    const PrintModuleEntry entry = LoadPrintModule({FULBEX_PRINT_MODULE_DIR}, strError);
    ASSERT_NE(entry, nullptr) << strError;
    bool bShown = false;
    const CPrintJob job{"title", "<p>page</p>"};
    const EPrintResult result = entry(job, [&bShown](QWidget& dialog) {
        bShown = dialog.inherits("QPrintDialog") && dialog.layoutDirection() == Qt::RightToLeft;
        static_cast<QDialog&>(dialog).reject();
    });
    EXPECT_TRUE(bShown);
    EXPECT_EQ(result, EPrintResult::Cancelled);
}

TEST(QtPrintModule, MissingModuleIsNamed) {
    std::string strError;
    EXPECT_EQ(LoadPrintModule({"/nonexistent"}, strError), nullptr);
    EXPECT_EQ(strError, "printing cannot be loaded: fulbex-print.so is not installed");
}

}  // namespace
