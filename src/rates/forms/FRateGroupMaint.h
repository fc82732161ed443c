#pragma once

#include <memory>
#include <string>

#include <QPoint>

#include "rates/CTableRate.h"
#include "rates/forms/MRateKeys.h"
#include "utilities/forms/CFormWindow.h"

class QMenu;
class QTreeWidgetItem;

namespace Ui {
class FRateGroupMaint;
}

namespace tavo {

class CTreeDrag;

/// "Rate Group Maintenance": the rate groups as a tree under the root "Rate
/// Groups", each group's rate codes as its first leaves. Adds top-level
/// groups, changes a group's title or description, removes an empty group,
/// puts unassigned codes into a group (through the rate code picker), sends
/// a code back to "All Unassigned", moves a code to another group by drag
/// and drop, and opens the order window of the top-level groups.
///
/// Every node keeps the exact stored group number, parent, title and rate
/// code it stands for, and every command passes those; the node keys are
/// the nodes' identities only (a key that comes twice gets a counter).
///
/// The drag goes through public members that the tree's mouse and drag
/// events call, so it can also be driven without a mouse.
class FRateGroupMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FRateGroupMaint(QWidget* parent = nullptr);
    ~FRateGroupMaint() override;

    /// Rebuilds the tree from one read of every group and link, keeping the
    /// selected group (a code's group for a selected code). False without a
    /// connection (nothing shown) or after showing a failed read.
    bool RefreshGroupTree();

    // ---- Mouse and drag ---------------------------------------------------
    /// A mouse button pressed over `node` (nullptr: empty space, which
    /// changes nothing): it becomes the selected node and the drag node.
    void NodePressed(QTreeWidgetItem* node);
    /// The mouse moved with only the left button down after a press over
    /// `pressed` (nullptr: empty space): a pressed rate code begins to be
    /// dragged; groups, the root and empty space drag nothing. True when it
    /// did.
    bool BeginDrag(QTreeWidgetItem* pressed);
    /// The drag is over the tree at `pos` (the tree's own coordinates): a
    /// group under it becomes the drop highlight, and the scroll timer runs
    /// while the drag rests in the upper 400 or lower 800 twips.
    void DragOverTree(const QPoint& pos);
    /// The drag is over the window's own surface: the scroll timer stops.
    void DragOverForm();
    /// The drag ended, dropped or not: the scroll timer stops, no highlight
    /// remains and no drag runs.
    void DragEnded();
    /// One tick of the scroll timer: the tree scrolls one line.
    void ScrollTimerTick();
    /// The drop on the tree: the dragged code moves to the highlighted group
    /// unless that is the root or its own group.
    void DropOnTree();
    /// A mouse button released over the tree: stops the scroll timer; the
    /// right button pops up the menu of the selected node.
    void ButtonReleased(Qt::MouseButton button, const QPoint& globalPos);
    /// The popup menu of the selected node with its entries shown as the
    /// node allows; nullptr when it offers none.
    QMenu* PopupMenu();

    bool Dragging() const;
    QTreeWidgetItem* DragNode() const;
    QTreeWidgetItem* DropHighlight() const;
    bool ScrollTimerActive() const;
    int ScrollDirection() const;

  protected:
    void FormLoad() override;
    void FormUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void NodeClick();
    /// The selected node; nullptr when none is selected.
    QTreeWidgetItem* Selected() const;
    MRateKeys::TreeSelection SelectionOfNode(QTreeWidgetItem* node) const;
    QTreeWidgetItem* AddGroupNode(QTreeWidgetItem* parent, long group, long parentGroup,
                                  const std::string& title, const std::string& description);
    QTreeWidgetItem* AddCodeNode(QTreeWidgetItem* parent, const std::string& code, long group,
                                 const std::string& description);
    void ForgetNode(QTreeWidgetItem* node);
    void DeleteKey();
    /// Reads the group of `node` as stored into `stored` and shows its title
    /// and description on the node. False, after `failure` + why, when it
    /// cannot be read or another administrator removed it: the tree then
    /// shows the stored groups, and `node` is gone with the old tree.
    bool ShowStoredGroup(CTableRate& rates, QTreeWidgetItem* node, const std::string& failure,
                         CTableRate::RateGroupValues& stored);

    void onAddRateGroup();
    void onChangeTitle();
    void onChangeDescription();
    void onRemoveRateGroup();
    void onAddRateCodes();
    void onRemoveRateCode();
    void onChangeSequence();

    std::unique_ptr<Ui::FRateGroupMaint> ui;
    QMenu* groupMenu_;
    QMenu* codeMenu_;
    MRateKeys::UniqueKeys keys_;
    CTreeDrag* drag_ = nullptr;
};

}  // namespace tavo
