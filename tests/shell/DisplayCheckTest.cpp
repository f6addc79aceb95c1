// Whether the program can tell, before Qt tries, that it has no display to show on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/DisplayCheck.h"

namespace {

// One row of the table: the environment and the arguments the check sees, and whether it should
// report a missing display. pName labels the row when it fails.
struct CCase {
    const char* pName;
    std::map<std::string, std::string> mapEnv;
    std::vector<std::string> listArgs;
    bool bMissing;
};

TEST(DisplayCheckTest, MissingOnlyWhenThePlatformNeedsADisplayNoneNames) {
    // The rows fix the precedence: a -platform argument beats QT_QPA_PLATFORM. An empty DISPLAY
    // counts as unset, and xcb is not satisfied by WAYLAND_DISPLAY alone. In a list such as
    // xcb;offscreen, one entry that needs no display is enough.
    const std::vector<CCase> listCases = {
        {"nothing at all", {}, {}, true},
        {"empty DISPLAY", {{"DISPLAY", ""}}, {}, true},
        {"X11 display", {{"DISPLAY", ":0"}}, {}, false},
        {"Wayland session", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, false},
        {"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, false},
        {"offscreen with options",
         {{"QT_QPA_PLATFORM", "offscreen:fontengine=freetype"}},
         {},
         false},
        {"xcb without display", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, {}, true},
        {"xcb with display", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, {}, false},
        {"a list with a fallback", {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, {}, false},
        {"wayland is left to Qt", {{"QT_QPA_PLATFORM", "wayland"}}, {}, false},
        {"-platform overrides the variable",
         {{"QT_QPA_PLATFORM", "offscreen"}},
         {"-platform", "xcb"},
         true},
        {"--platform=offscreen", {}, {"--platform=offscreen"}, false},
        {"-display names one", {}, {"-display", ":3"}, false},
        {"-platform without its value", {}, {"-platform"}, true},
        {"a file argument is no option", {}, {"Other.kb"}, true},
    };
    for (const CCase& c : listCases) {
        // Stands in for getenv: nullptr for a variable that is not set, which differs from one set
        // to an empty string. The pointer refers into the row's map, which outlives the call.
        auto GetEnv = [&c](const char* pVar) -> const char* {
            auto it = c.mapEnv.find(pVar);
            return it == c.mapEnv.end() ? nullptr : it->second.c_str();
        };
        const auto missing = MissingDisplay(c.listArgs, GetEnv);
        EXPECT_EQ(missing.has_value(), c.bMissing) << c.pName;
        // A value means the display is missing and holds the text to print; without one there is
        // nothing more to check.
        if (missing) {
            // One line that says how to run it after all.
            EXPECT_EQ(missing->find('\n'), std::string::npos) << c.pName;
            EXPECT_NE(missing->find("xvfb-run make run"), std::string::npos) << c.pName;
        }
    }
}

TEST(DisplayCheckTest, PlatformFailureNamesDisplayAndPlatform) {
    // Empty arguments are spelled out rather than left blank: an empty platform reads "default"
    // and an empty display "(none)".
    const std::string strLine = PlatformFailed("", ":99");
    EXPECT_NE(strLine.find("\":99\""), std::string::npos) << strLine;
    EXPECT_NE(strLine.find("\"default\""), std::string::npos) << strLine;
    EXPECT_NE(PlatformFailed("xcb", "").find("(none)"), std::string::npos);
}

}  // namespace
