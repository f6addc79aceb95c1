#include <gtest/gtest.h>

#include "TestDialogs.h"
#include "platform/Collator.h"

namespace {

const char kLists[] = R"(dialog 500
size 200 100
control listbox 10 0 0 50 50 sort
control listbox 11 60 0 50 50
)";

std::vector<std::string> Sorted(std::vector<std::string> items) {
    CDialog dlg(Template(kLists));
    for (const auto& item : items) {
        dlg.GetListBox(10).AddString(A(item));
    }
    std::vector<std::string> out;
    for (const auto& item : dlg.GetListBox(10).GetItems()) {
        out.push_back(PlatformToUtf8(item));
    }
    return out;
}

}  // namespace

// Windows-1256 keeps the core Arabic letters in alphabetical order, so the
// cases where bytes and an Arabic collator part ways are the ones that matter:
// Persian letters coded below the Arabic block, short vowels coded above it,
// Latin letters with accents coded among the Arabic ones.
TEST(CollationTest, SortedListFollowsArabicCollationNotBytes) {
    struct Case {
        std::vector<std::string> listIn;
        std::vector<std::string> listOut;
    } cases[] = {
        {{"ورق", "ساق", "جذر", "نبات"}, {"جذر", "ساق", "نبات", "ورق"}},
        // پ is 0x81, far below ب (0xC8) in bytes; it sorts after ب.
        {{"پ", "ت", "ب"}, {"ب", "پ", "ت"}},
        // A fatha (0xF3) sorts above every letter in bytes; the collator
        // weighs the letters first.
        {{"بب", "بَا"}, {"بَا", "بب"}},
        // à (0xE0) lies between ك and ل in bytes; the Arabic collator puts
        // Arabic letters before Latin ones.
        {{"ل", "à", "ك", "b"}, {"ك", "ل", "à", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sorted(c.listIn), c.listOut);
    }
    EXPECT_LT(CCollator::Arabic().Compare(A("پ"), A("ت")), 0);
    EXPECT_GT(std::string(A("ت")).compare(A("پ")), 0) << "the case must differ from bytes";
}

TEST(CollationTest, AddStringReturnsThePlaceAndKeepsTheSelection) {
    CDialog dlg(Template(kLists));
    CListBox& list = dlg.GetListBox(10);
    EXPECT_EQ(list.AddString(A("ساق")), 0);
    EXPECT_EQ(list.AddString(A("ورق")), 1);
    list.SetCurSel(1);
    EXPECT_EQ(list.AddString(A("جذر")), 0);
    EXPECT_EQ(list.GetCurSel(), 2) << "the selected item moved down, the selection with it";
    EXPECT_EQ(list.GetText(list.GetCurSel()), A("ورق"));
    // Equal texts keep their order of adding: the new one goes after.
    EXPECT_EQ(list.AddString(A("ساق")), 2);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetText(0), A("جذر")) << "first item = first in sorted order";

    CListBox& plain = dlg.GetListBox(11);
    plain.AddString("b");
    plain.AddString("a");
    EXPECT_EQ(plain.GetItems(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(plain.InsertString(0, "c"), 0);
    EXPECT_EQ(plain.InsertString(7, "x"), LB_ERR);
    EXPECT_EQ(plain.GetItems(), (std::vector<std::string>{"c", "b", "a"}));
}

TEST(CollationTest, DeleteAndSelectionEdges) {
    CDialog dlg(Template(kLists));
    CListBox& list = dlg.GetListBox(11);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.SetCurSel(0), LB_ERR) << "nothing to select in an empty list";
    for (const char* s : {"a", "b", "c", "d"}) {
        list.AddString(s);
    }
    EXPECT_EQ(list.SetCurSel(4), LB_ERR);
    EXPECT_EQ(list.SetCurSel(2), 2);
    EXPECT_EQ(list.DeleteString(0), 3);
    EXPECT_EQ(list.GetCurSel(), 1) << "still on \"c\"";
    EXPECT_EQ(list.DeleteString(1), 2);
    EXPECT_EQ(list.GetCurSel(), LB_ERR) << "the selected item is gone";
    EXPECT_EQ(list.DeleteString(2), LB_ERR);
    EXPECT_EQ(list.DeleteString(-1), LB_ERR);
    EXPECT_EQ(list.GetText(5), "");
    list.SetCurSel(0);
    EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    list.ResetContent();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CollationTest, PrefixSearchIgnoresCaseAndWraps) {
    CDialog dlg(Template(kLists));
    CListBox& list = dlg.GetListBox(10);
    for (const char* s :
         {"Copper oxychloride", "copper sulphate", "Sulphur", "مانكوزيب 80%", "مانكوزيب"}) {
        list.AddString(A(s));
    }
    // مانكوزيب, مانكوزيب 80%, Copper oxychloride, copper sulphate, Sulphur
    EXPECT_EQ(list.FindString(-1, "COPPER"), 2);
    EXPECT_EQ(list.FindString(2, "copper"), 3);
    EXPECT_EQ(list.FindString(3, "copper"), 2) << "wraps around to the top";
    EXPECT_EQ(list.FindString(-1, "sul"), 4);
    EXPECT_EQ(list.FindString(-1, A("مانكوزيب")), 0);
    EXPECT_EQ(list.FindString(0, A("مانكوزيب")), 1);
    EXPECT_EQ(list.FindString(-1, A("مانكوزيب 80% رش")), LB_ERR);
    EXPECT_EQ(list.FindString(-1, ""), 0) << "the empty prefix matches the first item";
    EXPECT_EQ(list.FindString(99, "sul"), 4) << "a start beyond the end searches it all";
    EXPECT_EQ(list.FindStringExact(-1, "SULPHUR"), 4);
    EXPECT_EQ(list.FindStringExact(-1, "sulph"), LB_ERR);
    list.ResetContent();
    EXPECT_EQ(list.FindString(-1, ""), LB_ERR);
}
