/*
 * Checks the readers that turn dialog templates and the strings table from text into data, and the
 * conversion of dialog units to pixels. Source texts are UTF-8 and the parsed texts are
 * Windows-1256, so expected values pass through A() where they hold Arabic. A parse returns a
 * result with a success flag, an error text and a line number, and the tests look at all three.
 * Later tests apply the same readers to the templates and strings embedded in the program.
 */
#include <gtest/gtest.h>

#include <map>

#include "TestDialogs.h"
#include "platform/DialogUnits.h"
#include "platform/Resources.h"
#include "res/EmbeddedFiles.h"

// One template that uses a wide range of statements, keys and flags, with a comment and a blank
// line between them. Controls are checked by their place in the list, so a new control line must
// go at the end.
TEST(DialogTemplateTest, ReadsEveryStatement) {
    CDialogTemplate t = Template(R"(# a comment
dialog 162
size 359 270
font "Comic Sans MS" 8
caption "عن \"النظام\""
style caption modalframe center

control button 1113 271 67 67 48 "عن النظام"
control group -1 267 60 75 170 ""
control group -1 15 61 75 168
control listbox 1100 24 35 141 52 sort vscroll notabstop disabled
control edit 1099 24 16 141 15 readonly hidden center
control grid 1106 59 149 378 72 "a" "b" "c" cols=3 rows=2 fixedrows=1 colwidths=110,110,158
control image 1160 7 10 344 247 picture="pictures/Main Menu.png"
control radio 1163 1 2 3 4 "x=y" group default
)");
    EXPECT_EQ(t.nID, 162);
    EXPECT_EQ(t.cx, 359);
    EXPECT_EQ(t.cy, 270);
    EXPECT_EQ(t.strFontName, "Comic Sans MS");
    EXPECT_EQ(t.nPointSize, 8);
    EXPECT_EQ(t.strCaption, A("عن \"النظام\""));
    EXPECT_TRUE(t.bCaptionBar && t.bModalFrame && t.bCenter);
    EXPECT_FALSE(t.bSysMenu);
    ASSERT_EQ(t.listControls.size(), 8u);

    const CControlTemplate& button = t.listControls[0];
    EXPECT_EQ(button.nKind, EControlKind::PushButton);
    EXPECT_EQ(button.nID, 1113);
    EXPECT_EQ(button.rect.x, 271);
    EXPECT_EQ(button.rect.cy, 48);
    EXPECT_EQ(button.strText, A("عن النظام"));
    EXPECT_TRUE(button.bTabStop);
    // The button names no alignment, so Right is the default. The edit control below overrides it
    // with its center flag.
    EXPECT_EQ(button.nAlign, ETextAlign::Right);

    // The id -1 stands for IDC_STATIC and may appear on several controls, as it does on two groups
    // here. Other ids must be unique within a template.
    EXPECT_EQ(t.listControls[1].nID, IDC_STATIC);
    EXPECT_FALSE(t.listControls[1].bTabStop);

    const CControlTemplate& list = t.listControls[3];
    EXPECT_TRUE(list.bSort && list.bVScroll && list.bDisabled);
    // Controls such as the button get a tab stop without asking for it. The notabstop flag takes
    // it away.
    EXPECT_FALSE(list.bTabStop);

    const CControlTemplate& edit = t.listControls[4];
    EXPECT_TRUE(edit.bReadOnly && edit.bHidden);
    EXPECT_EQ(edit.nAlign, ETextAlign::Center);

    const CControlTemplate& grid = t.listControls[5];
    EXPECT_EQ(grid.nCols, 3);
    EXPECT_EQ(grid.nRows, 2);
    EXPECT_EQ(grid.nFixedRows, 1);
    EXPECT_EQ(grid.listTexts, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(grid.listColWidths, (std::vector<int>{110, 110, 158}));

    EXPECT_EQ(t.listControls[6].strPicture, "pictures/Main Menu.png");
    // A quoted text holding '=' is a text, not a key.
    EXPECT_EQ(t.listControls[7].strText, "x=y");
    EXPECT_TRUE(t.listControls[7].bGroup && t.listControls[7].bDefault);

    // The result points into the template's own list, so it is valid only as long as the template
    // is. IDC_STATIC is never found, because it does not identify a single control.
    EXPECT_EQ(t.FindControl(1106), &grid);
    EXPECT_EQ(t.FindControl(IDC_STATIC), nullptr);
    EXPECT_EQ(t.FindControl(4), nullptr);
}

TEST(DialogTemplateTest, RefusesWhatItCannotRead) {
    struct Case {
        const char* strSource;
        int nLine;
        const char* strReason;  // part of the message
    } cases[] = {
        {"", 0, "no \"dialog ID\""},
        {"size 1 1", 1, "first statement"},
        {"dialog 1", 0, "no \"size\""},
        {"dialog 0\nsize 1 1", 1, "dialog"},
        {"dialog 70000\nsize 1 1", 1, "dialog"},
        {"dialog 1\ndialog 2\nsize 1 1", 2, "dialog"},
        {"dialog 1\nsize 1 40000", 2, "size"},
        {"dialog 1\nsize 1 1\nwindow 3", 3, "unknown statement"},
        {"dialog 1\nsize 1 1\ncaption \"open", 3, "closing quote"},
        {"dialog 1\nsize 1 1\ncaption \"a\\qb\"", 3, "escape"},
        {"dialog 1\nsize 1 1\ncaption \"日本\"", 3, "Windows-1256"},
        {"dialog 1\nsize 1 1\ncaption \"\xff\xfe\"", 3, "Windows-1256"},
        {"dialog 1\nsize 1 1\nstyle thickframe", 3, "dialog style"},
        {"dialog 1\nsize 1 1\ncontrol button 1 1 1 1", 3, "KIND ID X Y CX CY"},
        {"dialog 1\nsize 1 1\ncontrol slider 1 1 1 1 1", 3, "unknown control kind"},
        {"dialog 1\nsize 1 1\ncontrol button 0 1 1 1 1", 3, "control id"},
        {"dialog 1\nsize 1 1\ncontrol button -2 1 1 1 1", 3, "control id"},
        {"dialog 1\nsize 1 1\ncontrol button 5 1 1 1 1\ncontrol edit 5 1 1 1 1", 4, "twice"},
        {"dialog 1\nsize 1 1\ncontrol button 5 -1 1 1 1", 3, "rectangle"},
        {"dialog 1\nsize 1 1\ncontrol button 5 1 1 1 99999999999", 3, "rectangle"},
        {"dialog 1\nsize 1 1\ncontrol button 5 1 1 1 1 blinking", 3, "unknown control flag"},
        // Looks no backend draws are not flags of the format.
        {"dialog 1\nsize 1 1\ncontrol button 5 1 1 1 1 clientedge", 3, "unknown control flag"},
        {"dialog 1\nsize 1 1\ncontrol group -1 1 1 1 1 transparent", 3, "unknown control flag"},
        {"dialog 1\nsize 1 1\ncontrol button 5 1 1 1 1 cols=3", 3, "unknown key"},
        {"dialog 1\nsize 1 1\ncontrol button 5 1 1 1 1 \"a\" \"b\"", 3, "more than one text"},
        {"dialog 1\nsize 1 1\ncontrol grid 5 1 1 1 1 rows=1 fixedrows=1", 3, "below its fixed"},
        {"dialog 1\nsize 1 1\ncontrol grid 5 1 1 1 1 cols=1 \"a\" \"b\"", 3, "more texts"},
        {"dialog 1\nsize 1 1\ncontrol grid 5 1 1 1 1 cols=100000", 3, "not a number"},
        {"dialog 1\nsize 1 1\ncontrol grid 5 1 1 1 1 colwidths=1,,2", 3, "not a number"},
    };
    for (const Case& c : cases) {
        CTemplateParse parse = ParseDialogTemplate(c.strSource);
        EXPECT_FALSE(parse.bOk) << c.strSource;
        EXPECT_EQ(parse.nLine, c.nLine) << c.strSource;
        // Looks for a fragment, so the wording around it may change while the reason for the
        // refusal must stay the same.
        EXPECT_NE(parse.strError.find(c.strReason), std::string::npos)
            << c.strSource << " gave: " << parse.strError;
    }
}

TEST(DialogTemplateTest, DamagedTextsAreRefusedOrReadNeverMisread) {
    const std::string source = R"(dialog 9
size 100 50
caption "عنوان"
control grid 1106 1 2 3 4 "a" "b" cols=2 colwidths=1,2
control button 1 5 6 7 8 "موافق" default
)";
    // Every truncation, and every byte replaced by a quote, a backslash or 0xFF.
    for (std::size_t n = 0; n <= source.size(); ++n) {
        CTemplateParse parse = ParseDialogTemplate(source.substr(0, n));
        // A shortened text may still be a valid template, for example when it ends after "size 100
        // 5". What is then accepted must at least carry the right id.
        if (parse.bOk) {
            EXPECT_EQ(parse.tmpl.nID, 9);
        }
        for (char c : {'"', '\\', '\xff'}) {
            // At n == size there is no byte to replace.
            if (n < source.size()) {
                std::string damaged = source;
                damaged[n] = c;
                // The result is deliberately not judged, since some replacements still give a
                // readable text. The parser just has to come back from each one, also when 0xFF
                // breaks up a UTF-8 letter.
                ParseDialogTemplate(damaged);
            }
        }
    }
}

TEST(DialogTemplateTest, EmbeddedTemplatesAndStrings) {
    const CTemplateParse& prompt = FindDialogTemplate(152);
    ASSERT_TRUE(prompt.bOk) << prompt.strError;
    EXPECT_EQ(prompt.tmpl.cx, 187);
    ASSERT_NE(prompt.tmpl.FindControl(1100), nullptr);
    EXPECT_TRUE(prompt.tmpl.FindControl(1100)->bSort);
    EXPECT_EQ(prompt.tmpl.FindControl(1)->strText, A("موافق"));

    // An unknown id gives a failed result with a message, not a null pointer, so callers check bOk
    // before they use the template.
    const CTemplateParse& missing = FindDialogTemplate(9999);
    EXPECT_FALSE(missing.bOk);
    EXPECT_FALSE(missing.strError.empty());

    EXPECT_EQ(LoadResourceString(IDS_APP_TITLE), "Talvik of Fulbex");
    // Seven fields separated by newlines, the second of them empty. Fields are told apart by
    // position, so the empty one must survive loading.
    EXPECT_EQ(LoadResourceString(IDS_DOCUMENT),
              "Talvik\n\nFulbex\nFulbex Files (*.kb)\n.kb\nFulbex.Document\nFulbex Document");
    // An id that is not in the table yields an empty text and no error.
    EXPECT_EQ(LoadResourceString(1), "");
    EXPECT_FALSE(FindResourceData("dialogs/none.dlg"));
}

TEST(DialogTemplateTest, TemplatesAndStringsReadQuotedTextsAlike) {
    // One reader: a quoted text means the same, or is refused for the same
    // reason, in a template's caption and in the strings table.
    struct Case {
        // Includes its own quotes. The case that ends in a lone backslash counts as an unclosed
        // text and not as an unknown escape, as nothing follows the backslash.
        const char* pszQuoted;
        const char* pszText;  // UTF-8; null when refused
        const char* pszReason;
    } cases[] = {
        {R"("عن النظام")", "عن النظام", ""},           {R"("")", "", ""},
        {R"("a\"b\\c\nd\te")", "a\"b\\c\nd\te", ""},   {R"("مفتوح)", nullptr, "closing quote"},
        {R"("a\)", nullptr, "closing quote"},          {R"("a\q")", nullptr, "unknown escape \\q"},
        {R"("björn")", nullptr, "Windows-1256 lacks"}, {"\"\xff\"", nullptr, "not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszQuoted);
        CTemplateParse tmpl =
            ParseDialogTemplate(std::string("dialog 1\nsize 1 1\ncaption ") + c.pszQuoted);
        CStringsParse strings = ParseResourceStrings(std::string("# texts\n7 ") + c.pszQuoted);
        // ASSERT, because the checks below read either the parsed text or the error, and which one
        // is filled depends on this outcome.
        ASSERT_EQ(tmpl.bOk, c.pszText != nullptr) << tmpl.strError;
        ASSERT_EQ(strings.bOk, c.pszText != nullptr) << strings.strError;
        if (c.pszText) {
            EXPECT_EQ(tmpl.tmpl.strCaption, A(c.pszText));
            EXPECT_EQ(strings.mapStrings.at(7), A(c.pszText));
        } else {
            EXPECT_EQ(tmpl.nLine, 3);
            EXPECT_EQ(strings.nLine, 2);
            EXPECT_NE(tmpl.strError.find(c.pszReason), std::string::npos) << tmpl.strError;
            // The messages must be equal word for word. This works because the line number is kept
            // in a field of its own and not written into the text.
            EXPECT_EQ(strings.strError, tmpl.strError);
        }
    }
}

TEST(DialogTemplateTest, StringsTableIsReadWholeOrRefusedAtItsFirstBadLine) {
    // Gathers what the reader tolerates: a comment, an empty line, leading and trailing blanks, a
    // tab after the id, a CR before the line end, and a last line with no line end.
    CStringsParse good = ParseResourceStrings(
        "# the title\n57344 \"Talvik of Fulbex\"\n\n  128\t\"a\\nb\"  \r\n1 \"موافق\"");
    ASSERT_TRUE(good.bOk) << good.strError;
    // Comparing the whole map proves that the comment and the empty line left no entry behind.
    EXPECT_EQ(good.mapStrings, (std::map<int, std::string>{
                                   {1, A("موافق")}, {128, "a\nb"}, {57344, "Talvik of Fulbex"}}));

    struct Case {
        const char* pszSource;
        int nLine;
        const char* pszReason;
    } cases[] = {
        {"1 \"a\"\n\"b\"", 2, "id 1..65535 first"}, {"0 \"a\"", 1, "id 1..65535 first"},
        {"65536 \"a\"", 1, "id 1..65535 first"},    {"-3 \"a\"", 1, "id 1..65535 first"},
        {"12x \"a\"", 1, "id 1..65535 first"},      {"12", 1, "start with a double quote"},
        {"12 a", 1, "start with a double quote"},   {"12 \"a\" b", 1, "after the text"},
        {"12 \"a\"\"b\"", 1, "after the text"},     {"12 \"a\"\n\n12 \"b\"", 3, "given twice"},
    };
    for (const Case& c : cases) {
        CStringsParse parse = ParseResourceStrings(c.pszSource);
        EXPECT_FALSE(parse.bOk) << c.pszSource;
        EXPECT_TRUE(parse.mapStrings.empty()) << "nothing of a refused table is kept";
        EXPECT_EQ(parse.nLine, c.nLine) << c.pszSource;
        EXPECT_NE(parse.strError.find(c.pszReason), std::string::npos)
            << c.pszSource << " gave: " << parse.strError;
    }
    // The embedded table is read without a caller seeing the parse result, so an error in it would
    // show up here and otherwise as empty texts.
    EXPECT_EQ(GetResourceStringsError(), "") << "the embedded table is read";
}

TEST(DialogTemplateTest, EveryEmbeddedTemplateParses) {
    for (const CEmbeddedFile& file : GetEmbeddedFiles()) {
        // The embedded files also hold things other than templates, which this parser would
        // refuse.
        if (file.Name().starts_with("dialogs/")) {
            CTemplateParse parse = ParseDialogTemplate(file.Data());
            EXPECT_TRUE(parse.bOk)
                << file.Name() << " line " << parse.nLine << ": " << parse.strError;
            // As the program finds it: one file per dialog id.
            const CTemplateParse& found = FindDialogTemplate(parse.tmpl.nID);
            EXPECT_TRUE(found.bOk) << file.Name() << ": " << found.strError;
        }
    }
}

TEST(DialogUnitsTest, FromTheFontsMetrics) {
    // 8-point sans serif at 96 dpi: letters 6 wide on average, 13 high.
    CDialogUnits units = CDialogUnits::FromFontMetrics(6 * 52, 13);
    EXPECT_EQ(units.nBaseX, 6);
    EXPECT_EQ(units.nBaseY, 13);
    // Horizontal units are a quarter of the base width and vertical ones an eighth of the base
    // height: x = 24 * 6 / 4 = 36. Fractions round to the nearest pixel, halves upwards.
    CRectDU px = units.ToPixels({24, 35, 141, 52});
    EXPECT_EQ(px.x, 36);
    EXPECT_EQ(px.y, 57);    // 35 * 13 / 8 = 56.875
    EXPECT_EQ(px.cx, 212);  // 141 * 6 / 4 = 211.5
    EXPECT_EQ(px.cy, 85);   // 52 * 13 / 8 = 84.5
    // The average width rounds as (width / 26 + 1) / 2.
    EXPECT_EQ(CDialogUnits::FromFontMetrics(7 * 52 - 10, 16).nBaseX, 7);
    // 364 - 30 = 334, 334 / 26 = 12, and (12 + 1) / 2 = 6. In the line before, 354 / 26 = 13 and
    // (13 + 1) / 2 = 7.
    EXPECT_EQ(CDialogUnits::FromFontMetrics(7 * 52 - 30, 16).nBaseX, 6);
    // Degenerate metrics never give a zero unit.
    EXPECT_GE(CDialogUnits::FromFontMetrics(0, 0).nBaseX, 1);
    // The rounding formula alone would give (0 + 1) / 2 = 0 for the width. With a zero unit all
    // controls would collapse to nothing, so both units have a floor of 1.
    EXPECT_GE(CDialogUnits::FromFontMetrics(0, 0).nBaseY, 1);
}
