/*
 * Builds the keys and data records of tree nodes and derives from a record what the window shows
 * or does: menu entries, labels, drop outcomes and scrolling. The functions share no state; they
 * work from their arguments, and the node rules branch on Kind, with Root setting the root apart
 * from other start groups.
 */
#include "reports/forms/MReportGroupTree.h"

#include <cstdio>

#include "vb/Strings.h"

namespace tavo::MReportGroupTree {

std::string NineDigits(int64_t Number) {
    char text[32];
    // Nine is a minimum width: 42 becomes "000000042", and a longer number keeps its digits. The
    // buffer of 32 holds the longest 64-bit value with its sign.
    std::snprintf(text, sizeof text, "%09lld", static_cast<long long>(Number));
    return text;
}

std::string RootKey() {
    return "S" + NineDigits(0);
}

std::string MakeGroupKey(int64_t GroupId) {
    return "G" + NineDigits(GroupId);
}

std::string MakeStartGroupKey(int64_t StartId, int64_t GroupId) {
    // With start number 7 and group 12 this gives "S000000007G000000012". The root key has no "G"
    // part, so it cannot equal a start group's key.
    return "S" + NineDigits(StartId) + "G" + NineDigits(GroupId);
}

std::string MakeReportKey(int64_t ReportId, int64_t GroupId) {
    return "U" + NineDigits(ReportId) + "G" + NineDigits(GroupId);
}

NodeData RootNode() {
    // The root shares its kind with start groups, so a rule that must leave it out has to test
    // Root as well.
    return NodeData{ENodeKind_StartGroup, true, 0, 0, "Root"};
}

NodeData StartGroupNode(int64_t StartId, int64_t GroupId, const std::string& Description) {
    return NodeData{ENodeKind_StartGroup, false, StartId, GroupId, Description};
}

NodeData GroupNode(int64_t GroupId, const std::string& Description) {
    return NodeData{ENodeKind_Group, false, GroupId, GroupId, Description};
}

NodeData ReportNode(int64_t ReportId, int64_t GroupId, const std::string& Description) {
    return NodeData{ENodeKind_Report, false, ReportId, GroupId, Description};
}

GroupMenuVisibility GroupMenuFor(const NodeData& Node) {
    GroupMenuVisibility menu;
    if (Node.Kind != ENodeKind_Group && Node.Kind != ENodeKind_StartGroup) return menu;
    const bool group = Node.Kind == ENodeKind_Group;
    const bool notRoot = !Node.Root;
    menu.ChangeName = menu.ChangeDescription = notRoot;
    menu.ChangeReportSequence = menu.ChangeGroupSequence = menu.SepChange = notRoot;
    menu.Add = notRoot;
    // This is the one entry the root gets. Other start groups get everything except AddReport and
    // the entries for making defaults.
    menu.AddStart = true;
    menu.AddReport = group;
    menu.SepAdd = notRoot;
    menu.MakeCustomReport = menu.MakeCustomSpreadsheet = menu.SepMakeDefaults = group;
    menu.Remove = notRoot;
    return menu;
}

std::string DescriptionLabel(const NodeData& Node) {
    const char* prefix = Node.Kind == ENodeKind_Group        ? "Group Description: "
                         : Node.Kind == ENodeKind_StartGroup ? "Start Group Description: "
                         : Node.Kind == ENodeKind_Report     ? "Report Description: "
                                                             : "";
    return prefix + (Node.Description.empty() ? std::string("<none>") : Node.Description);
}

std::string DefaultLabel(const NodeData& Node, int64_t CustomReportGroupID,
                         int64_t CustomSpreadsheetGroupID) {
    if (Node.Kind != ENodeKind_Group) return "";
    const bool reports = Node.GroupId == CustomReportGroupID;
    const bool spreadsheets = Node.GroupId == CustomSpreadsheetGroupID;
    // The double match comes first, since either single test would also accept it and return the
    // shorter label.
    if (reports && spreadsheets) return "*Spreadsheets & Reports Default";
    if (reports) return "*Reports Default";
    if (spreadsheets) return "*Spreadsheets Default";
    return "";
}

bool CanHighlight(const NodeData& Node) {
    return (Node.Kind == ENodeKind_Group || Node.Kind == ENodeKind_StartGroup) && !Node.Root;
}

EDrop DropOutcome(const NodeData& Dragged, const NodeData* Target, bool TargetIsDraggedOrParent,
                  bool TargetInDraggedSubtree) {
    // The null test must precede CanHighlight, which takes the target by reference.
    if (Dragged.Kind != ENodeKind_Group || !Target || !CanHighlight(*Target)) return EDrop::Nothing;
    // Tested before the subtree, so a drop onto the node itself asks nothing even if the caller
    // also counts it as part of its own subtree.
    if (TargetIsDraggedOrParent) return EDrop::NoChange;
    if (TargetInDraggedSubtree) return EDrop::AskThenNothing;
    return EDrop::AskThenMove;
}

int ScrollDirection(int YPixels, int HeightPixels) {
    // Pixels become twips first: pixel 6 is 90 and scrolls up, pixel 7 is 105 and does not. With a
    // height of 400 pixels (6000 twips), pixel 387 is 5805 and scrolls down. Positions exactly on
    // an edge give 0, and the top zone wins where the two overlap.
    const long y = static_cast<long>(YPixels) * TwipsPerPixel;
    const long height = static_cast<long>(HeightPixels) * TwipsPerPixel;
    if (y > 0 && y < 100) return -1;
    if (y > height - 200 && y < height) return 1;
    return 0;
}

std::string ReportTypeText(const std::string& ReportFile) {
    const std::string ending = vb::UCase(vb::Right(vb::Trim(ReportFile), 3));
    if (ending == "RPT") return "Crystal Reports";
    if (ending == "RDL") return "Reporting Services";
    if (ending == "XML") return "Advanced Spreadsheets";
    return "Unkown";
}

}  // namespace tavo::MReportGroupTree
