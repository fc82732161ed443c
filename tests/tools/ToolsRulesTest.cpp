/*
 * Tests the parts of the database tools that need neither a window nor a database. The progress
 * tree is fed a sequence of lines and compared as a flat list of marked strings, which shows
 * grouping and red marking at once. The upgrade list and the administrator warning are compared
 * word for word, so a change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/CProgressTree.h"
#include "tools/CUpgradeListText.h"
#include "tools/MAdminWarning.h"

// The plain rules of the database tool windows: the progress tree, the
// upgrade list texts and the administrator warning.

namespace tavo {
namespace {

/// The tree as lines: "+" before a group line, "  " before a detail, "!" before a red one.
std::vector<std::string> Shape(const CProgressTree& tree) {
    // A red group reads "!+text" and a red detail "  !text", so one vector comparison checks
    // order, nesting and colour together.
    std::vector<std::string> out;
    for (const auto& line : tree.Lines()) {
        out.push_back(std::string(line.red ? "!" : "") + "+" + line.text);
        for (const auto& detail : line.details)
            out.push_back(std::string("  ") + (detail.red ? "!" : "") + detail.text);
    }
    return out;
}

TEST(ProgressTree, GroupsDetailsAndTheRedMarking) {
    CProgressTree tree;
    // With no group to hold it, this detail becomes a top line of its own, shown as "+early
    // detail", but does not open a group for later details.
    tree.Add("early detail", false, false);
    EXPECT_EQ(tree.CurrentGroup(), -1) << "a detail before any group is no group";
    tree.Add("second early", false, true);
    const auto first = tree.Add("Creating tables...", true, false);
    // The two early details already take the top positions 0 and 1, so the first real group is at
    // 2. A group line reports -1 as its detail position.
    EXPECT_EQ(first.top, 2);
    EXPECT_EQ(first.detail, -1);
    tree.Add("table A", false, false);
    // A red detail also turns its group red: "Creating tables..." was added plain but is expected
    // as "!+Creating tables...". The group added after it starts plain again.
    const auto failed = tree.Add("table B failed", false, true);
    EXPECT_EQ(failed.top, 2);
    EXPECT_EQ(failed.detail, 1);
    tree.Add("Verifying...", true, false);
    tree.Add("WARNING: Not all objects", true, true);
    // Red does not spread downwards: a plain detail below a red group stays plain.
    tree.Add("after the error group", false, false);
    EXPECT_EQ(Shape(tree), (std::vector<std::string>{"+early detail", "!+second early",
                                                      "!+Creating tables...", "  table A",
                                                      "  !table B failed", "+Verifying...",
                                                      "!+WARNING: Not all objects",
                                                      "  after the error group"}));
    tree.Clear();
    EXPECT_TRUE(tree.Lines().empty());
    // The current group must be reset with the lines, or the next detail would refer to a group
    // that is gone.
    EXPECT_EQ(tree.CurrentGroup(), -1);
}

TEST(UpgradeListText, LinesForNoneOneAndSeveralUpgrades) {
    const std::string hint =
        "Select the 'Upgrade Database' button to upgrade the database to the latest version.";
    // With no upgrades there is only this sentence, without the blank line and the hint about the
    // button.
    EXPECT_EQ(CUpgradeListText::Lines({}),
              std::vector<std::string>{"The current database does not require upgrading."});
    EXPECT_EQ(CUpgradeListText::Lines({"004.200"}),
              (std::vector<std::string>{"There is 1 database upgrade available:",
                                        "    Upgrade to version 004.200", "", hint}));
    // The verb and the noun both change with the number: "is 1 ... upgrade" against "are 2 ...
    // upgrades".
    EXPECT_EQ(CUpgradeListText::Lines({"004.200", "004.300"}),
              (std::vector<std::string>{"There are 2 database upgrades available:",
                                        "    Upgrade to version 004.200",
                                        "    Upgrade to version 004.300", "", hint}));
}

TEST(UpgradeListText, VersionTexts) {
    for (const char* good : {"004.100", "000.000", "999.999"})
        EXPECT_TRUE(CUpgradeListText::IsVersionText(good)) << good;
    // The accepted form is three digits, a dot and three digits. "004,100" and "0041000" have the
    // right length of seven but no dot in the fourth place, and " 04.100" has a blank where a
    // digit belongs.
    for (const char* bad : {"", "4.1", "004.10", "004.1000", "004,100", "0041000", " 04.100",
                            "abc.def", "004.10a"})
        EXPECT_FALSE(CUpgradeListText::IsVersionText(bad)) << bad;
}

TEST(AdminWarning, TextsWithAndWithoutTheUserLine) {
    const std::string rest =
        "This userid may not have sufficient database System Administration authority.\n\n"
        "The database objects may not be created, or may not be created with appropriate "
        "permissions.\n\n"
        "It is strongly recommended that you contact your Database Administrator or TAVO Lab, "
        "Inc. before proceeding.\n\n"
        "Do you want to continue anyway?";
    // An empty user name drops the whole first sentence with its blank line, instead of showing
    // empty quotes.
    EXPECT_EQ(MAdminWarning::Text(""), rest);
    EXPECT_EQ(MAdminWarning::Text("bob"),
              "You are currently logged into the database as user 'bob'\n\n" + rest);
    EXPECT_EQ(MAdminWarning::DropText(),
              "It appears you are not logged-in with database System Administration "
              "authority.\n\nThe database objects may not be dropped.\n\nDo you want to "
              "continue anyway?");
}

}  // namespace
}  // namespace tavo
