/*
 * Checks the rules behind the report group tree on plain node values, with no window: keys, menu
 * entries, labels, drops, scroll zones and report types. Nodes come from RootNode, StartGroupNode,
 * GroupNode and ReportNode, and the rule functions decide by the kind of node and the ids it
 * carries.
 */
#include <gtest/gtest.h>

#include <string>

#include "reports/forms/MReportGroupTree.h"

namespace tavo {
namespace {

using namespace MReportGroupTree;

TEST(ReportGroupTree, KeysInNineDigits) {
    EXPECT_EQ(RootKey(), "S000000000");
    // Two ids are joined, each padded to nine digits behind its own letter: 12 and 7 give
    // S000000012 followed by G000000007.
    EXPECT_EQ(MakeStartGroupKey(12, 7), "S000000012G000000007");
    EXPECT_EQ(MakeGroupKey(7), "G000000007");
    EXPECT_EQ(MakeReportKey(5, 9), "U000000005G000000009");
    // Ids above nine digits stay exact in the node data; keys only grow.
    EXPECT_EQ(MakeGroupKey(1234567890), "G1234567890");
    EXPECT_EQ(GroupNode(1234567890, "").GroupId, 1234567890);
    EXPECT_EQ(StartGroupNode(12, 7, "").GroupId, 7);
    EXPECT_EQ(ReportNode(5, 9, "").Id, 5);
}

TEST(ReportGroupTree, MenuTableByNodeKind) {
    // Writes one digit per flag in the order listed, so an expected string is read by position:
    // the root's only 1 is the seventh, AddStart.
    const auto row = [](const GroupMenuVisibility& m) {
        std::string s;
        for (bool shown : {m.ChangeName, m.ChangeDescription, m.ChangeReportSequence,
                           m.ChangeGroupSequence, m.SepChange, m.Add, m.AddStart, m.AddReport,
                           m.SepAdd, m.MakeCustomReport, m.MakeCustomSpreadsheet,
                           m.SepMakeDefaults, m.Remove})
            s += shown ? '1' : '0';
        return s;
    };
    EXPECT_EQ(row(GroupMenuFor(RootNode())), "0000001000000");
    // A start group lacks AddReport, the two custom entries and SepMakeDefaults, which a plain
    // group has.
    EXPECT_EQ(row(GroupMenuFor(StartGroupNode(1, 2, ""))), "1111111010001");
    EXPECT_EQ(row(GroupMenuFor(GroupNode(2, ""))), "1111111111111");
    EXPECT_EQ(row(GroupMenuFor(ReportNode(3, 2, ""))), "0000000000000");
}

TEST(ReportGroupTree, Labels) {
    EXPECT_EQ(DescriptionLabel(RootNode()), "Start Group Description: Root");
    EXPECT_EQ(DescriptionLabel(GroupNode(2, "East")), "Group Description: East");
    EXPECT_EQ(DescriptionLabel(ReportNode(3, 2, "")), "Report Description: <none>");
    // The second argument is the id of the reports default and the third that of the spreadsheets
    // default; a group that is both gets the combined label.
    EXPECT_EQ(DefaultLabel(GroupNode(4, ""), 4, 4), "*Spreadsheets & Reports Default");
    EXPECT_EQ(DefaultLabel(GroupNode(4, ""), 4, 5), "*Reports Default");
    EXPECT_EQ(DefaultLabel(GroupNode(5, ""), 4, 5), "*Spreadsheets Default");
    EXPECT_EQ(DefaultLabel(GroupNode(6, ""), 4, 5), "");
    // The id 4 matches both defaults, yet a start group gets no label.
    EXPECT_EQ(DefaultLabel(StartGroupNode(1, 4, ""), 4, 4), "");
}

TEST(ReportGroupTree, DropRules) {
    const NodeData group = GroupNode(2, ""), start = StartGroupNode(1, 3, ""),
                   report = ReportNode(5, 2, ""), root = RootNode();
    EXPECT_EQ(DropOutcome(group, &start, false, false), EDrop::AskThenMove);
    EXPECT_EQ(DropOutcome(group, &group, true, false), EDrop::NoChange);  // itself
    EXPECT_EQ(DropOutcome(group, &start, true, false), EDrop::NoChange);  // its parent
    // The target equals the dragged node's data, but the third argument is false, so the result is
    // not NoChange: that flag decides it, not a comparison of the nodes. The fourth flag still
    // asks but moves nothing.
    EXPECT_EQ(DropOutcome(group, &group, false, true), EDrop::AskThenNothing);
    EXPECT_EQ(DropOutcome(group, nullptr, false, false), EDrop::Nothing);
    EXPECT_EQ(DropOutcome(group, &root, false, false), EDrop::Nothing);
    EXPECT_EQ(DropOutcome(group, &report, false, false), EDrop::Nothing);
    EXPECT_EQ(DropOutcome(start, &group, false, false), EDrop::Nothing);  // only groups move
    EXPECT_EQ(DropOutcome(report, &group, false, false), EDrop::Nothing);
    EXPECT_TRUE(CanHighlight(start));
    EXPECT_FALSE(CanHighlight(root));
    EXPECT_FALSE(CanHighlight(report));
}

TEST(ReportGroupTree, ScrollZonesInTwips) {
    // 100 twips below the top (6 pixels are 90 twips), 200 above the bottom.
    const struct {
        // In pixels, at 15 twips each. Near the top, 6 is 90 twips and inside the zone, 7 is 105
        // and outside. Near the bottom of 200, 187 is 195 twips away and inside, 186 is 210 and
        // outside. The edges 0 and 200 themselves do not scroll.
        int y;
        int direction;
    } rows[] = {{0, 0}, {1, -1}, {6, -1}, {7, 0}, {100, 0}, {186, 0}, {187, 1}, {199, 1}, {200, 0}};
    for (const auto& row : rows) EXPECT_EQ(ScrollDirection(row.y, 200), row.direction) << row.y;
}

TEST(ReportGroupTree, ReportTypeOfAFileName) {
    const struct {
        // The ending decides, with case and trailing spaces ignored, and a bare "rpt" is enough.
        const char* file;
        const char* type;
    } rows[] = {{"Sales.rpt", "Crystal Reports"},     {"Usage.Rdl", "Reporting Services"},
                {"Budget.XML ", "Advanced Spreadsheets"}, {"", "Unkown"},
                {"notes.txt", "Unkown"},               {"rpt", "Crystal Reports"}};
    for (const auto& row : rows) EXPECT_EQ(ReportTypeText(row.file), row.type) << row.file;
}

}  // namespace
}  // namespace tavo
