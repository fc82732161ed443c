/*
 * Checks the rules behind the user, domain and group editors on plain values, without opening a
 * window. The user editor's rules are static functions, so a table of inputs and expected results
 * covers them. The domain browser state and the group editor's lists keep state between calls, so
 * there the order of calls is part of what is tested: a Cancel depends on the earlier lets, and a
 * move on the moves before it. What the group lists would store is read through one helper that
 * flattens it to text.
 */
#include <gtest/gtest.h>

#include "users/forms/CDomainBrowserState.h"
#include "users/forms/CGroupEditorLists.h"
#include "users/forms/CUserEditorRules.h"

namespace tavo {
namespace {

TEST(UserEditorRules, ViewerCodes) {
    ASSERT_EQ(CUserEditorRules::ViewerTexts().size(), 4u);
    EXPECT_EQ(CUserEditorRules::ViewerTexts()[0], "Default");
    EXPECT_EQ(CUserEditorRules::ViewerTexts()[3], "HTML");
    struct Case {
        int16_t stored;
        int index;
        int16_t saved;  // when the shown entry is kept
    };
    // Codes below 1 show the first entry and are saved as 1. Codes 1 to 4 show the row one less,
    // so 3 shows row 2 and is saved as 3 again. A code above 4 has no row: the index is -1, and
    // saving with -1 keeps the stored code, so 300 survives an edit that never touches the list.
    for (const Case& c : {Case{-3, 0, 1}, Case{0, 0, 1}, Case{1, 0, 1}, Case{2, 1, 2},
                          Case{3, 2, 3}, Case{4, 3, 4}, Case{5, -1, 5}, Case{300, -1, 300}}) {
        EXPECT_EQ(CUserEditorRules::ViewerListIndex(c.stored), c.index) << c.stored;
        EXPECT_EQ(CUserEditorRules::ViewerCodeToSave(c.index, c.stored), c.saved) << c.stored;
    }
    // A code the list cannot show becomes the chosen entry's once one is chosen.
    EXPECT_EQ(CUserEditorRules::ViewerCodeToSave(2, 5), 3);
}

TEST(UserEditorRules, DomainAccountSplitAndJoin) {
    struct Split {
        const char* stored;
        const char* domain;
        const char* user;
    };
    // The split is at the first backslash, so "A\B\C" gives "A" and "B\C". Without a backslash the
    // whole text is the user and the domain is empty.
    for (const Split& c : {Split{"CORP\\jdoe", "CORP", "jdoe"}, Split{"jdoe", "", "jdoe"},
                           Split{"", "", ""}, Split{"A\\B\\C", "A", "B\\C"},
                           Split{"\\jdoe", "", "jdoe"}, Split{"CORP\\", "CORP", ""}}) {
        // Both start non-empty so that a split which left an output unset would fail the cases
        // that expect "".
        std::string domain = "x";
        std::string user = "y";
        CUserEditorRules::SplitDomainAccount(c.stored, domain, user);
        EXPECT_EQ(domain, c.domain) << c.stored;
        EXPECT_EQ(user, c.user) << c.stored;
    }
    struct Join {
        const char* domain;
        const char* user;
        const char* stored;
    };
    // A user that is blank once trimmed gives "", whatever the domain, and a blank domain is
    // dropped along with the backslash. Trimming only decides those two questions: the text itself
    // is joined as typed, so " CORP " and "jdoe " give " CORP \jdoe ".
    for (const Join& c : {Join{"CORP", "jdoe", "CORP\\jdoe"}, Join{" CORP ", "jdoe ", " CORP \\jdoe "},
                          Join{"CORP", "", ""}, Join{"CORP", "   ", ""}, Join{"", "jdoe", "jdoe"},
                          Join{"  ", " jdoe", " jdoe"}, Join{"", "", ""}, Join{" ", " ", ""}})
        EXPECT_EQ(CUserEditorRules::JoinDomainAccount(c.domain, c.user), c.stored)
            << "'" << c.domain << "' '" << c.user << "'";
}

// Blanks around either password are ignored, so an all-blank one equals an empty one. Letter case
// and blanks inside still count.
TEST(UserEditorRules, PasswordConfirmation) {
    EXPECT_TRUE(CUserEditorRules::PasswordsMatch("secret", "secret"));
    EXPECT_TRUE(CUserEditorRules::PasswordsMatch(" secret", "secret  "));
    EXPECT_TRUE(CUserEditorRules::PasswordsMatch("   ", ""));
    EXPECT_FALSE(CUserEditorRules::PasswordsMatch("secret", "Secret"));
    EXPECT_FALSE(CUserEditorRules::PasswordsMatch("se cret", "secret"));
}

// The question before "(none)" names every group the user leaves: a user
// kept in several groups from before hears of each, a group without a full
// name by its id alone.
TEST(UserEditorRules, LeaveGroupsQuestionNamesEachGroup) {
    // The two lists pair up by position: "SALES   " goes with "Sales Group" and "OPS" with the
    // empty name. The user id and the group ids are shown trimmed.
    EXPECT_EQ(CUserEditorRules::LeaveGroupsQuestion(" amy ", {"SALES   ", "OPS"},
                                                    {"Sales Group", ""}),
              "Okay to take user 'amy' out of groups 'SALES' (Sales Group), 'OPS'?\r\n\r\n"
              "The user will then belong to no group.");
}

TEST(DomainBrowserState, FindTakesAWholeNameFirstThenTheFirstBeginning) {
    // The first name is the second one followed by more letters.
    const std::vector<std::string> domains{"SALESWEST", "SALES", "OTHER"};
    // "SALES" also begins row 0, yet the whole name in row 1 wins; "SAL" is no whole name, so the
    // first beginning, row 0, is taken. Case is ignored in both searches, and empty text finds
    // nothing rather than the first row.
    EXPECT_EQ(CDomainBrowserState::Find(domains, "SALES"), 1);
    EXPECT_EQ(CDomainBrowserState::Find(domains, "SAL"), 0);
    EXPECT_EQ(CDomainBrowserState::Find(domains, "sales"), 1);
    EXPECT_EQ(CDomainBrowserState::Find(domains, "oth"), 2);
    EXPECT_EQ(CDomainBrowserState::Find(domains, ""), -1);
    EXPECT_EQ(CDomainBrowserState::Find(domains, "SALESWESTX"), -1);
    EXPECT_EQ(CDomainBrowserState::Find({}, "A"), -1);
}

TEST(DomainBrowserState, CancelGivesBackExactlyWhatWasLet) {
    CDomainBrowserState state;
    state.LetDomainName("NOWHERE");
    state.LetDomainUser(" nobody ");
    // Ok replaces the current values but not the ones Cancel restores, which still date from the
    // lets above.
    state.Ok("CORP", "jdoe");
    EXPECT_EQ(state.DomainName(), "CORP");
    EXPECT_EQ(state.DomainUser(), "jdoe");
    state.Cancel();
    EXPECT_EQ(state.DomainName(), "NOWHERE");
    EXPECT_EQ(state.DomainUser(), " nobody ");
    // A later let is what the next Cancel gives back.
    state.LetDomainName("");
    // Only the name was let again, so the next Cancel pairs the new "" with the user let at the
    // start, not with the "jdoe" or "" given to Ok.
    state.Ok("CORP", "");
    state.Cancel();
    EXPECT_EQ(state.DomainName(), "");
    EXPECT_EQ(state.DomainUser(), " nobody ");

    EXPECT_TRUE(CDomainBrowserState::DomainClickLoads("CORP", "COR"));
    EXPECT_FALSE(CDomainBrowserState::DomainClickLoads("CORP", "CORP"));
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// Flattens what would be stored to "name=flag" strings, so that a whole list compares in one
// expectation.
std::vector<std::string> Saved(const CGroupEditorLists& lists) {
    std::vector<std::string> out;
    const vb::Variant list = lists.SavedList();
    // Rows count from 1 up to and including SavedCount(), columns from 0. With a count of 0 no
    // element is read.
    for (long i = 1; i <= lists.SavedCount(); ++i)
        out.push_back(vb::CStr(list.Array().At(i, 0)) + "=" + vb::CStr(list.Array().At(i, 1)));
    return out;
}

TEST(GroupEditorLists, LoadSelectsAndBoldsTheDefault) {
    CGroupEditorLists lists;
    // The flag " 1 " counts as "1" despite its blanks, so B in row 1 becomes both the selected and
    // the bold row.
    lists.Load(Pairs{{"A", "0"}, {"B", " 1 "}}, Names{"A", "B", "C", "b", "A "});
    EXPECT_EQ(lists.Selected(), (Names{"A", "B"}));
    // Only exact names are left out of the available list.
    EXPECT_EQ(lists.Available(), (Names{"C", "b", "A "}));
    EXPECT_EQ(lists.SelectedRow(), 1);
    EXPECT_EQ(lists.BoldRow(), 1);
    EXPECT_EQ(lists.AvailableRow(), 0);
    // OK at once: A "0", B "1".
    EXPECT_EQ(Saved(lists), (Names{"A=0", "B=1"}));
    // Selecting A without Make Default: A is saved as the default, B stays bold.
    lists.SelectSelectedRow(0);
    // The saved flag follows the selected row, not the bold one; the two can differ until Make
    // Default moves the bold mark to the selection.
    EXPECT_EQ(Saved(lists), (Names{"A=1", "B=0"}));
    EXPECT_EQ(lists.BoldRow(), 1);
    lists.MakeDefault();
    EXPECT_EQ(lists.BoldRow(), 0);
}

// Runs the moves as a table over one object. Each step starts from the lists the previous one
// left, so steps cannot be reordered or dropped without changing the expectations after them.
TEST(GroupEditorLists, MovesFollowTheListRules) {
    struct Step {
        const char* name;
        void (CGroupEditorLists::*action)();
        Names selected;
        Names available;
        int selectedRow;
        // -1 means that no row is bold, as after the default itself has been removed.
        int boldRow;
        // Also the expected state of Add All, as removeEnabled is of Make Default: the buttons
        // switch in pairs, by whether their source list has rows.
        bool addEnabled;
        bool removeEnabled;
    };
    CGroupEditorLists lists;
    // B is the default and thus starts selected, which is why the first RemoveSelected takes B and
    // not A. Removed names go to the end of the available list, and the selection returns to row 0
    // while rows remain.
    lists.Load(Pairs{{"A", "0"}, {"B", "1"}}, Names{"A", "B", "C", "D"});
    // Every button is enabled until the first move.
    EXPECT_TRUE(lists.ButtonsEnabled().add && lists.ButtonsEnabled().remove &&
                lists.ButtonsEnabled().addAll && lists.ButtonsEnabled().makeDefault);
    const std::vector<Step> steps{
        // Removing the default B: A is selected and saved as the default.
        {"remove B", &CGroupEditorLists::RemoveSelected, {"A"}, {"C", "D", "B"}, 0, -1, true, true},
        // "< Add" takes the first available row (C), not selected, not bold.
        {"add C", &CGroupEditorLists::AddSelected, {"A", "C"}, {"D", "B"}, 0, -1, true, true},
        {"add all", &CGroupEditorLists::AddAll, {"A", "C", "D", "B"}, {}, 0, -1, false, true},
        {"add from empty", &CGroupEditorLists::AddSelected, {"A", "C", "D", "B"}, {}, 0, -1, false,
         true},
        {"remove A", &CGroupEditorLists::RemoveSelected, {"C", "D", "B"}, {"A"}, 0, -1, true, true},
        {"remove C", &CGroupEditorLists::RemoveSelected, {"D", "B"}, {"A", "C"}, 0, -1, true, true},
        {"remove D", &CGroupEditorLists::RemoveSelected, {"B"}, {"A", "C", "D"}, 0, -1, true, true},
        {"remove B", &CGroupEditorLists::RemoveSelected, {}, {"A", "C", "D", "B"}, -1, -1, true,
         false},
        // Make Default on an empty list changes nothing.
        {"default", &CGroupEditorLists::MakeDefault, {}, {"A", "C", "D", "B"}, -1, -1, true, false},
    };
    for (const Step& s : steps) {
        (lists.*s.action)();
        EXPECT_EQ(lists.Selected(), s.selected) << s.name;
        EXPECT_EQ(lists.Available(), s.available) << s.name;
        EXPECT_EQ(lists.SelectedRow(), s.selectedRow) << s.name;
        EXPECT_EQ(lists.BoldRow(), s.boldRow) << s.name;
        EXPECT_EQ(lists.ButtonsEnabled().add, s.addEnabled) << s.name;
        EXPECT_EQ(lists.ButtonsEnabled().addAll, s.addEnabled) << s.name;
        EXPECT_EQ(lists.ButtonsEnabled().remove, s.removeEnabled) << s.name;
        EXPECT_EQ(lists.ButtonsEnabled().makeDefault, s.removeEnabled) << s.name;
    }
    EXPECT_EQ(lists.SavedCount(), 0);

    // Removing a row above the bold one keeps the bold row on its name.
    lists.Load(Pairs{{"A", "0"}, {"B", "1"}}, Names{});
    // Load selected B, so the selection must move to row 0 for the removal to take A. B then
    // slides from row 1 to row 0 and the bold mark with it.
    lists.SelectSelectedRow(0);
    lists.RemoveSelected();
    EXPECT_EQ(lists.BoldRow(), 0);
    EXPECT_EQ(lists.Selected(), (Names{"B"}));
    // With no row selected, Make Default changes nothing.
    lists.SelectSelectedRow(-1);
    lists.MakeDefault();
    EXPECT_EQ(lists.BoldRow(), 0);
    // B is still bold, but with no row selected no name is saved as the default.
    EXPECT_EQ(Saved(lists), (Names{"B=0"}));
}

TEST(GroupEditorLists, Encodings) {
    EXPECT_TRUE(CGroupEditorLists::PrivilegeChecked("9"));
    // The match is exact: " 9" is not trimmed and leaves the box unchecked.
    for (const char* text : {"0", "", "x", " 9"})
        EXPECT_FALSE(CGroupEditorLists::PrivilegeChecked(text)) << text;
    EXPECT_EQ(CGroupEditorLists::PrivilegeText(true), "9");
    EXPECT_EQ(CGroupEditorLists::PrivilegeText(false), "0");
    EXPECT_TRUE(CGroupEditorLists::AdminChecked(EGroupType_Administrator));
    EXPECT_FALSE(CGroupEditorLists::AdminChecked(static_cast<EGroupType>(5)));
    EXPECT_EQ(CGroupEditorLists::GroupTypeOf(false), EGroupType_Normal);
    EXPECT_EQ(CGroupEditorLists::GroupTypeOf(true), EGroupType_Administrator);
    EXPECT_TRUE(CGroupEditorLists::SplitChecked("Y"));
    EXPECT_FALSE(CGroupEditorLists::SplitChecked("y"));
    EXPECT_EQ(CGroupEditorLists::SplitText(false), "N");
    struct Levels {
        const char* text;
        bool ok;
        int16_t value;
    };
    // Accepts whole numbers from 0 to 32767, the largest int16_t, with blanks around them ignored.
    // Leading zeros are no overflow: "000007" is 7, while "32768" and "1000000" are refused.
    for (const Levels& c : {Levels{"0", true, 0}, Levels{" 12 ", true, 12}, Levels{"32767", true, 32767},
                            Levels{"32768", false, 0}, Levels{"-1", false, 0}, Levels{"", false, 0},
                            Levels{"1.5", false, 0}, Levels{"abc", false, 0},
                            Levels{"000007", true, 7}, Levels{"00000", true, 0},
                            Levels{"1000000", false, 0}}) {
        // -5 is no expected result, so a success that never wrote the value would show. After a
        // refusal the value is not checked.
        int16_t value = -5;
        EXPECT_EQ(CGroupEditorLists::ParseMaxLevels(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
}  // namespace tavo
