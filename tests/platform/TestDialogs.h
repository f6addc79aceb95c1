#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/Text.h"
#include "platform/script/ScriptBackend.h"

// A template from its text; the test fails when it does not parse.
inline CDialogTemplate Template(std::string_view source) {
    CTemplateParse parse = ParseDialogTemplate(source);
    EXPECT_TRUE(parse.bOk) << "line " << parse.nLine << ": " << parse.strError;
    return parse.tmpl;
}

// Windows-1256 from a UTF-8 literal.
inline std::string A(std::string_view utf8) {
    return PlatformLiteral(utf8);
}

// A script backend installed for the test; at the end every expected dialog
// must have opened.
class ScriptTest : public ::testing::Test {
  protected:
    void TearDown() override {
        EXPECT_EQ(backend.PendingCount(), 0) << "expected dialogs that never opened";
    }
    CScriptBackend backend;
    CBackendScope scope{backend};
};
