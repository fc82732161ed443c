#pragma once

#include <cstdint>
#include <string>

namespace tavo::MReportGroupTree {

/// The kinds of the nodes of the report group tree.
enum ENodeKind : int {
    ENodeKind_Unknown = 0,
    ENodeKind_Group = 1,
    ENodeKind_StartGroup = 2,  ///< the root too
    ENodeKind_Report = 3,
};

/// What a node carries besides its key and text: its kind and exact ids. Keys
/// are only keys; nothing reads an id back out of a key.
struct NodeData {
    ENodeKind Kind = ENodeKind_Unknown;
    bool Root = false;
    /// The group id of a group, the start number of a start group (0 for the
    /// root), the report id of a report.
    int64_t Id = 0;
    /// The group the node stands for (group, start group) or lies in (report).
    int64_t GroupId = 0;
    std::string Description;
};

/// A number in nine digits with leading zeros (more digits when it needs them).
std::string NineDigits(int64_t Number);

/// "S000000000", the key of the root.
std::string RootKey();
/// "G" + the group id in nine digits.
std::string MakeGroupKey(int64_t GroupId);
/// "S" + the start number in nine digits + "G" + the group id in nine digits.
std::string MakeStartGroupKey(int64_t StartId, int64_t GroupId);
/// "U" + the report id in nine digits + "G" + the group id in nine digits.
std::string MakeReportKey(int64_t ReportId, int64_t GroupId);

NodeData RootNode();
NodeData StartGroupNode(int64_t StartId, int64_t GroupId, const std::string& Description);
NodeData GroupNode(int64_t GroupId, const std::string& Description);
NodeData ReportNode(int64_t ReportId, int64_t GroupId, const std::string& Description);

/// Which entries of the "Group" menu are shown for the selected node.
struct GroupMenuVisibility {
    bool ChangeName = false;
    bool ChangeDescription = false;
    bool ChangeReportSequence = false;
    bool ChangeGroupSequence = false;
    bool SepChange = false;
    bool Add = false;
    bool AddStart = false;
    bool AddReport = false;
    bool SepAdd = false;
    bool MakeCustomReport = false;
    bool MakeCustomSpreadsheet = false;
    bool SepMakeDefaults = false;
    bool Remove = false;
};

/// The entries shown for the root, a start group or a group; nothing for a
/// report (its menu is disabled and keeps what it showed).
GroupMenuVisibility GroupMenuFor(const NodeData& Node);

/// "Group Description: ", "Start Group Description: " or "Report Description: "
/// followed by the description, or by "<none>" when it is empty.
std::string DescriptionLabel(const NodeData& Node);

/// The default marker of a group node: "*Spreadsheets & Reports Default",
/// "*Reports Default", "*Spreadsheets Default" or "" (also for other kinds).
std::string DefaultLabel(const NodeData& Node, int64_t CustomReportGroupID,
                         int64_t CustomSpreadsheetGroupID);

/// Whether a node can be the drop highlight: a group or a start group, not the root.
bool CanHighlight(const NodeData& Node);

/// What a drop of the dragged node onto the highlighted node does.
enum class EDrop {
    Nothing,         ///< not a group dragged, or no target: nothing asked or written
    NoChange,        ///< onto itself or its present parent: nothing asked or written
    AskThenNothing,  ///< onto a node of its own subtree: asked, then nothing written
    AskThenMove,     ///< asked; on Yes the group moves under the target
};
EDrop DropOutcome(const NodeData& Dragged, const NodeData* Target, bool TargetIsDraggedOrParent,
                  bool TargetInDraggedSubtree);

/// Twips per pixel of the tree's coordinates.
constexpr int TwipsPerPixel = 15;
/// The scroll zones while dragging: -1 (up) within 100 twips below the top
/// edge, 1 (down) within 200 twips above the bottom edge, 0 elsewhere.
int ScrollDirection(int YPixels, int HeightPixels);

/// The report type shown for a definition file, by its last three characters
/// in capitals: "Crystal Reports" (RPT), "Reporting Services" (RDL),
/// "Advanced Spreadsheets" (XML), else "Unkown".
std::string ReportTypeText(const std::string& ReportFile);

}  // namespace tavo::MReportGroupTree
