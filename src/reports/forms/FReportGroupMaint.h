#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QIcon>
#include <QPoint>

#include "reports/forms/MReportGroupTree.h"
#include "utilities/forms/CFormWindow.h"

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class FReportGroupMaint;
}

namespace tavo {

class CTableReport;
class CTreeDrag;

/// "Report Group Maintenance": the report group tree of the web reporting.
/// Under the root "Report Groups" the numbered start groups, under them the
/// member groups, each group with its reports first and its member groups
/// after them, all in their stored display order. Its commands add start
/// groups, groups and reports, rename and describe groups, remove empty
/// groups and reports' places, set the default report and spreadsheet
/// groups, open the display order windows, and move a group under another
/// by drag and drop. Every change is written at once.
///
/// Every node carries its kind and exact ids (MReportGroupTree::NodeData);
/// keys only identify nodes. A node met a second time while the tree is built
/// (a group under two parents, a cycle, a report twice in one group) is left
/// out, and one warning after the build names what was left out.
///
/// The drag goes through public members that the tree's mouse and drag
/// events call, so it can also be driven without a mouse.
class FReportGroupMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FReportGroupMaint(QWidget* parent = nullptr);
    ~FReportGroupMaint() override;

    /// Rebuilds the tree from the store, keeping the selected node when it is
    /// still there. False without a connection or after a failure (shown):
    /// a start list, group list or report list that cannot be read leaves
    /// the tree as it was (empty before the first build that could read).
    bool RefreshTree();
    /// Whether the last build of the tree read every level; the window is
    /// then showing the stored groups.
    bool TreeRead() const { return treeRead_; }

    /// The node with this key; nullptr when there is none.
    QTreeWidgetItem* FindNode(const std::string& key) const;
    /// Selects a node as a click does: menus and labels follow it.
    void SelectNode(QTreeWidgetItem* node);
    /// The selected node; nullptr when none is selected.
    QTreeWidgetItem* Selected() const;
    static MReportGroupTree::NodeData DataOf(const QTreeWidgetItem* node);
    static std::string KeyOf(const QTreeWidgetItem* node);

    // ---- Commands of the menus -------------------------------------------
    void AddStartGroup();
    void AddGroup();
    void AddReport();
    void ChangeGroupName();
    void ChangeGroupDescription();
    void ChangeReportSequence();
    void ChangeGroupSequence();
    void RemoveGroup();
    void RemoveReportFromGroup();
    /// "Edit Report" (also a double click on a report): the report editor
    /// of the selected report.
    void EditReport();
    /// "Report List Maintenance": the report list, modal over this window.
    void ShowReportList();
    /// "Default Report Group" (`report` true) or "Default Spreadsheet Group".
    void MakeDefaultGroup(bool report);

    // ---- Mouse and drag ---------------------------------------------------
    /// A mouse button pressed over `node` (nullptr: empty space, which
    /// changes nothing): it becomes the selected node and the drag node.
    void NodePressed(QTreeWidgetItem* node);
    /// The mouse moved with only the left button down after a press over
    /// `pressed` (nullptr: empty space): a pressed group begins to be
    /// dragged; any other node, and empty space, drag nothing. True when it
    /// did.
    bool BeginDrag(QTreeWidgetItem* pressed);
    /// The drag is over the tree at `pos` (the tree's own coordinates): a
    /// group or start group under it becomes the drop highlight, and `Timer1`
    /// runs while the drag rests in a scroll zone.
    void DragOverTree(const QPoint& pos);
    /// The drag is over the window's own surface: `Timer1` stops.
    void DragOverForm();
    /// The drag ended, dropped or not: the scroll timer stops, no highlight
    /// remains and no drag runs.
    void DragEnded();
    /// One tick of `Timer1`: the tree scrolls one line.
    void ScrollTimerTick();
    /// The drop on the tree: the dragged group moves under the highlighted
    /// node after the user agrees.
    void DropOnTree();
    /// A mouse button released over the tree: `Timer1` stops; the right
    /// button pops up the menu of the selected node.
    void ButtonReleased(Qt::MouseButton button, const QPoint& globalPos);

    bool Dragging() const;
    QTreeWidgetItem* DragNode() const;
    QTreeWidgetItem* DropHighlight() const;
    bool ScrollTimerActive() const;
    int ScrollDirection() const;
    QMenu* GroupMenu() const { return groupMenu_; }
    QMenu* ReportMenu() const { return reportMenu_; }

  protected:
    void FormLoad() override;
    void FormUnload() override;

  private:
    struct Build;
    /// RefreshTree; a tree that cannot be read says why only with
    /// `sayWhyNot`.
    bool BuildTree(bool sayWhyNot);
    /// The start groups under `root`, each with its members; a read that
    /// fails ends the build with its text in `build.failure`.
    void LoadStartGroups(Build& build, QTreeWidgetItem& root);
    void LoadGroupChildren(Build& build, int32_t groupId, QTreeWidgetItem* node);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& key,
                             const std::string& text, const MReportGroupTree::NodeData& data);
    /// A node with its text and values, in no tree yet.
    QTreeWidgetItem* MakeNode(const std::string& key, const std::string& text,
                              const MReportGroupTree::NodeData& data) const;
    /// Reads the default report and spreadsheet groups from the settings and
    /// marks them (ShowDefaultGroups); settings that cannot be read now keep
    /// the defaults last read. True when they were read.
    bool MarkDefaultGroups();
    /// Marks the defaults after a save that stored `report` and/or
    /// `spreadsheet`: as read again, or, when the settings cannot be read
    /// again, the values just stored beside the other default last read.
    void MarkSavedDefaultGroups(std::optional<int32_t> report, std::optional<int32_t> spreadsheet);
    /// Shows the default groups last read in bold, every other node plain.
    void ShowDefaultGroups();
    void NodeClick();
    void ForgetNode(QTreeWidgetItem* node);
    void RemoveNode(QTreeWidgetItem* node);
    /// Shows the group's stored name and description on its node, as another
    /// administrator may have left them; rebuilds the tree when he removed
    /// the group. Nothing changes when the group cannot be read.
    void ShowStoredGroup(CTableReport& store, QTreeWidgetItem* node);
    /// Reads the group of `node` as stored, into `name` and `description`, and
    /// shows it on the node. False, after `failure` + why: when it cannot be
    /// read, or another administrator removed it (the tree then shows what is
    /// left, and `node` is gone with the old tree).
    bool ReadGroupToChange(CTableReport& store, QTreeWidgetItem* node, const std::string& failure,
                           std::string& name, std::string& description);
    /// Shows a group's name and description on its node.
    void ShowGroup(QTreeWidgetItem* node, const std::string& name, const std::string& description);
    /// Whether the store still holds what `node` stands for at its place: a
    /// report in its group, a group in its parent's group, a start group with
    /// its number and group. True when the look-up ran.
    bool StoredAsShown(CTableReport& store, const QTreeWidgetItem* node, bool& stored) const;
    /// Rebuilds the tree when the store no longer holds `node` at its place
    /// (`StoredAsShown`); true when it did, `node` being gone with the old
    /// tree.
    bool RefreshIfGone(CTableReport& store, const QTreeWidgetItem* node);
    /// Whether the store holds members of the node's group that keep it from
    /// being removed: reports of a group, and sub-groups other than the
    /// node's own ancestors (a stored cycle the tree cannot show). True when
    /// the look-up ran.
    bool HasStoredMembers(CTableReport& store, const QTreeWidgetItem* node, bool& members) const;
    /// The selected start group or group, not the root; nullptr otherwise.
    QTreeWidgetItem* SelectedGroup() const;
    std::unique_ptr<CTableReport> NewStore() const;

    std::unique_ptr<Ui::FReportGroupMaint> ui;
    QIcon groupIcon_;  ///< the picture of start groups and groups
    QMenu* groupMenu_ = nullptr;
    QMenu* reportMenu_ = nullptr;
    CTreeDrag* drag_ = nullptr;
    /// The default groups as last read from the settings.
    struct Defaults {
        int32_t report = 0;
        int32_t spreadsheet = 0;
    };
    std::optional<Defaults> defaults_;
    bool treeRead_ = false;
};

}  // namespace tavo
