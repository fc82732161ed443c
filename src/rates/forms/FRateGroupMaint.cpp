/*
 * Shows the rate groups and their codes as a tree and runs the commands that change them.
 * RefreshGroupTree reads the tables once and builds each node with its stored values in data
 * roles; a command takes the selected node, passes those values to a CTableRate made for the
 * occasion, and then patches the node or rebuilds the tree. NodeClick brings the buttons and
 * labels in line with the selection. A rebuild deletes the old nodes, so after a call that may
 * refresh, no node pointer from before it may be used. Dragging is tracked by a CTreeDrag, which
 * must let go of a node before that node is deleted.
 */
#include "rates/forms/FRateGroupMaint.h"

#include <map>
#include <set>
#include <vector>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "host/Host.h"
#include "rates/CTableRate.h"
#include "rates/forms/CFRateGroupSequence.h"
#include "rates/forms/CFSelectRateCode.h"
#include "rates/forms/MRateMessages.h"
#include "ui_FRateGroupMaint.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CTreeDrag.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;
using MRateKeys::NodeType;

// What each node keeps (column 0): its key, its kind, and the exact stored
// values it stands for.
constexpr int KeyRole = Qt::UserRole;
constexpr int TypeRole = Qt::UserRole + 1;
constexpr int GroupRole = Qt::UserRole + 2;   ///< a group's number, or a code's group
constexpr int ParentRole = Qt::UserRole + 3;  ///< a group's parent number
constexpr int TitleRole = Qt::UserRole + 4;   ///< a group's title as stored
constexpr int CodeRole = Qt::UserRole + 5;    ///< a code as stored

constexpr const char* DragFormat = "application/x-tavo-rate-code";
constexpr int ScrollInterval = 50;

// Both conversions use UTF-8, so a text kept in a node through Q comes back from S unchanged.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

// Accepts nullptr and answers Unknown, so a command can test "something is selected" and "it is
// the right kind" in one comparison. The readers below dereference the node and need a real one.
NodeType TypeOf(const QTreeWidgetItem* node) {
    return node == nullptr ? NodeType::Unknown
                           : static_cast<NodeType>(node->data(0, TypeRole).toInt());
}
// Stored as qlonglong, which can hold a long on every platform. The root answers 0, the number
// under which top-level groups are filed.
long GroupOf(const QTreeWidgetItem* node) {
    return static_cast<long>(node->data(0, GroupRole).toLongLong());
}
// Only group nodes set this role; for a code node it would read 0, which is also the root's
// number.
long ParentOf(const QTreeWidgetItem* node) {
    return static_cast<long>(node->data(0, ParentRole).toLongLong());
}
std::string TitleOf(const QTreeWidgetItem* node) {
    return S(node->data(0, TitleRole).toString());
}
// Keeps any trailing blanks, unlike the node's text, so the table gets the code exactly as it was
// read.
std::string CodeOf(const QTreeWidgetItem* node) {
    return S(node->data(0, CodeRole).toString());
}
std::string KeyOf(const QTreeWidgetItem* node) {
    return S(node->data(0, KeyRole).toString());
}
// The root is the one node created directly on the tree; groups and codes are created under
// another node.
bool IsRoot(const QTreeWidgetItem* node) {
    return node != nullptr && node->parent() == nullptr;
}

// Any answer other than Yes counts as a refusal.
bool Confirm(const std::string& question) {
    return MsgBox(question, host::vbYesNo | host::vbQuestion) == host::vbYes;
}

/// The first `count` characters of a text (counted in characters).
std::string Left(const std::string& text, int count) {
    // Cutting the UTF-8 bytes instead could split an accented letter, which counts as one place in
    // a QString but takes two bytes. A text shorter than `count` comes back whole.
    return S(Q(text).left(count));
}

}  // namespace

// The two menus are children of the window, so Qt deletes them with it and the raw pointers need
// no cleanup.
FRateGroupMaint::FRateGroupMaint(QWidget* parent)
    : CFormWindow(parent),
      ui(std::make_unique<Ui::FRateGroupMaint>()),
      groupMenu_(new QMenu("Rate Group Operations", this)),
      codeMenu_(new QMenu("Rate Code Operations", this)) {
    // Must come first: the widget pointers used in the rest of the constructor are set by this
    // call.
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("rate_groups");

    // The menu bar: "&View" with "Refresh" (F5).
    auto* menuBar = new QMenuBar(this);
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    QAction* refresh = view->addAction("Refresh");
    refresh->setObjectName("mnuViewRefresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    connect(refresh, &QAction::triggered, this, [this] { RefreshGroupTree(); });
    // Handing the bar to the layout reserves room for it above the window's content.
    layout()->setMenuBar(menuBar);

    // The two popup menus; each entry runs the command of its button.
    groupMenu_->setObjectName("mnuRateGroupOps");
    codeMenu_->setObjectName("mnuRateCodeOps");
    // The object name is more than a label: PopupMenu finds the entries to show or hide by it, so
    // a name changed here must be changed there too.
    const auto entry = [this](QMenu* menu, const char* name, const char* text, auto command) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, command);
    };
    entry(groupMenu_, "mnuRateGroupOpsAdd", "Add rate group", &FRateGroupMaint::onAddRateGroup);
    entry(groupMenu_, "mnuRateGroupOpsChangeTitle", "Change rate group title",
          &FRateGroupMaint::onChangeTitle);
    entry(groupMenu_, "mnuRateGroupOpsChangeDescription", "Change rate group description",
          &FRateGroupMaint::onChangeDescription);
    // Separators get names as well, because PopupMenu hides them together with the entries around
    // them.
    groupMenu_->addSeparator()->setObjectName("mnuRateGroupOpsSep1");
    entry(groupMenu_, "mnuRateGroupOpsAddRate", "Add unassigned rate codes",
          &FRateGroupMaint::onAddRateCodes);
    groupMenu_->addSeparator()->setObjectName("mnuRateGroupOpsSep2");
    entry(groupMenu_, "mnuRateGroupOpsRemove", "Remove rate group",
          &FRateGroupMaint::onRemoveRateGroup);
    entry(codeMenu_, "mnuRateCodeOpsRemove", "Remove rate code from rate group",
          &FRateGroupMaint::onRemoveRateCode);

    // Buttons and menu entries share the same handlers. Each handler that works on a node checks
    // the selection itself and does not rely on a disabled button to keep it from running.
    connect(ui->btnAddRateGroup, &QPushButton::clicked, this, &FRateGroupMaint::onAddRateGroup);
    connect(ui->btnRemoveRateGroup, &QPushButton::clicked, this,
            &FRateGroupMaint::onRemoveRateGroup);
    connect(ui->btnChangeRateGroupTitle, &QPushButton::clicked, this,
            &FRateGroupMaint::onChangeTitle);
    connect(ui->btnChangeRateGroupDescription, &QPushButton::clicked, this,
            &FRateGroupMaint::onChangeDescription);
    connect(ui->btnChangeSequence, &QPushButton::clicked, this, &FRateGroupMaint::onChangeSequence);
    connect(ui->btnAddRateCode, &QPushButton::clicked, this, &FRateGroupMaint::onAddRateCodes);
    connect(ui->btnRemoveRateCode, &QPushButton::clicked, this, &FRateGroupMaint::onRemoveRateCode);
    // OK only hides the window. There is nothing to save, since each command has written its
    // change by the time it ends.
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    // Selecting a node by mouse or keyboard, or clicking the selected one.
    connect(ui->tvwRateGroups, &QTreeWidget::currentItemChanged, this, [this] { NodeClick(); });
    connect(ui->tvwRateGroups, &QTreeWidget::itemClicked, this, [this] { NodeClick(); });

    // Lets eventFilter see the tree's key releases, which is how the Delete key reaches DeleteKey.
    ui->tvwRateGroups->installEventFilter(this);
    drag_ = new CTreeDrag(*ui->tvwRateGroups, *this, DragFormat, CTreeDrag::MembersOf(*this));
    // The scroll runs only while the drag rests in a zone.
    drag_->SetAutoScroll(ScrollInterval, true,
                         [](QTreeWidgetItem* node) { return TypeOf(node) == NodeType::Group; });
}

// Defined here, not in the header, because std::unique_ptr needs the complete generated form class
// to delete it and the header only declares that class.
FRateGroupMaint::~FRateGroupMaint() = default;

// The result of the refresh can be ignored: a failed read has already been shown, and without a
// connection the tree is left as it was.
void FRateGroupMaint::FormLoad() {
    drag_->StopScroll();
    RefreshGroupTree();
}

void FRateGroupMaint::FormUnload() {
    drag_->StopScroll();
}

// ---- The tree --------------------------------------------------------------------------

QTreeWidgetItem* FRateGroupMaint::Selected() const {
    // Qt keeps the current item and the selection apart: clearing the selection can leave an item
    // current. Both are required, so a command does not act on a node the user sees as unselected.
    QTreeWidgetItem* node = ui->tvwRateGroups->currentItem();
    return node != nullptr && node->isSelected() ? node : nullptr;
}

// The visible text is the description; the title lives only in its role and in the label that
// NodeClick fills. The parent node owns the new node, which is appended as its last child.
QTreeWidgetItem* FRateGroupMaint::AddGroupNode(QTreeWidgetItem* parent, long group,
                                               long parentGroup, const std::string& title,
                                               const std::string& description) {
    auto* node = new QTreeWidgetItem(parent, QStringList{Q(description)});
    node->setData(0, KeyRole,
                  Q(keys_.Make(MRateKeys::MakeGroupNodeKey(group, parentGroup, title))));
    node->setData(0, TypeRole, static_cast<int>(NodeType::Group));
    node->setData(0, GroupRole, QVariant::fromValue<qlonglong>(group));
    node->setData(0, ParentRole, QVariant::fromValue<qlonglong>(parentGroup));
    node->setData(0, TitleRole, Q(title));
    return node;
}

// The text trims the code while the role keeps it whole: code "AB  " with description "Night"
// shows as "AB - Night", but CodeOf still returns "AB  ".
QTreeWidgetItem* FRateGroupMaint::AddCodeNode(QTreeWidgetItem* parent, const std::string& code,
                                              long group, const std::string& description) {
    auto* node = new QTreeWidgetItem(parent, QStringList{Q(vb::RTrim(code) + " - " + description)});
    node->setData(0, KeyRole, Q(keys_.Make(MRateKeys::MakeRateNodeKey(code, group))));
    node->setData(0, TypeRole, static_cast<int>(NodeType::RateCode));
    node->setData(0, GroupRole, QVariant::fromValue<qlonglong>(group));
    node->setData(0, CodeRole, Q(code));
    node->setForeground(0, QColor(0, 0, 255));
    return node;
}

// Works in three steps: remember the selected group by key, empty the tree and put up a selected
// root, then read the tables and hang the rows under it. The root is selected before the read, so
// a failed read or a vanished group still leaves a valid selection.
bool FRateGroupMaint::RefreshGroupTree() {
    if (!AdoConnectionRef()) return false;
    QTreeWidget& tree = *ui->tvwRateGroups;
    ui->StatusBar1->showMessage("Refreshing ...");
    // showMessage only schedules a redraw, and the read below keeps the event loop from running;
    // repaint draws the message at once.
    ui->StatusBar1->repaint();

    // The key is remembered and not the pointer, because clear() deletes the nodes. For a code its
    // group is taken, as the code may sit elsewhere after the rebuild.
    QString remembered;
    if (QTreeWidgetItem* node = Selected()) {
        remembered = TypeOf(node) == NodeType::RateCode && node->parent() != nullptr
                         ? node->parent()->data(0, KeyRole).toString()
                         : node->data(0, KeyRole).toString();
    }
    // Must precede clear(), since the drag may still refer to nodes that are about to be deleted.
    drag_->Reset();
    tree.clear();
    // Without this the rebuilt nodes would repeat keys already handed out and get a counter, and
    // the remembered key would match none of them.
    keys_.Clear();

    CTableRate rates;
    rates.SetAdoConnectionRef(AdoConnectionRef());
    rates.SetConfigSettingsRef(ConfigSettingsRef().get());

    // The root has no row in the table. It counts as a group with number 0, so adding a group to
    // it creates a top-level one; commands that need a stored group rule it out with IsRoot.
    auto* root = new QTreeWidgetItem(&tree, QStringList{"Rate Groups"});
    root->setData(0, KeyRole, Q(keys_.Make(MRateKeys::RootKey)));
    root->setData(0, TypeRole, static_cast<int>(NodeType::Group));
    root->setData(0, GroupRole, QVariant::fromValue<qlonglong>(0));
    root->setData(0, ParentRole, QVariant::fromValue<qlonglong>(0));
    root->setData(0, TitleRole, QStringLiteral("Root"));
    root->setExpanded(true);
    tree.setCurrentItem(root);
    tree.scrollToItem(root);
    NodeClick();

    vb::Variant groups, links;
    long groupCount = 0, linkCount = 0;
    bool read = false;
    // Saves a redraw for each added node. Every way out from here on has to switch updates on
    // again, or the tree stays frozen.
    tree.setUpdatesEnabled(false);
    try {
        // Rows count from 1. The columns of `groups` are number, parent, title and description;
        // those of `links` are group number, code and description.
        read = rates.GetRateGroupTree(groups, groupCount, links, linkCount);
        if (read) {
            // Under every group its codes come first, then its child groups in
            // display order, to any depth. A group is placed once, so a parent
            // loop in the table cannot make the tree endless.
            std::map<long, std::vector<long>> children;
            // Both maps lead from a group number to row numbers in the order they were read. If
            // group rows 1 and 3 have parent 0, children[0] is {1, 3}.
            std::map<long, std::vector<long>> codes;
            for (long r = 1; r <= groupCount; ++r)
                children[vb::CLng(groups.Array().At(2, r))].push_back(r);
            for (long r = 1; r <= linkCount; ++r)
                codes[vb::CLng(links.Array().At(1, r))].push_back(r);
            // Starting with 0 keeps a row numbered 0 from placing the root a second time.
            std::set<long> placed{0};
            std::vector<std::pair<long, QTreeWidgetItem*>> pending{{0, root}};
            // Walks down from the root with an explicit stack, so the depth of the groups costs no
            // recursion. A group gets a node only if its chain of parents leads to 0.
            while (!pending.empty()) {
                // The pair is copied, not referenced, so it outlives the pop_back below.
                const auto [group, node] = pending.back();
                pending.pop_back();
                // operator[] creates an empty list for a group without codes, so the loop is
                // simply skipped; the same holds for its children below.
                for (long r : codes[group]) {
                    AddCodeNode(node, vb::CStr(links.Array().At(2, r)), group,
                                vb::CStr(links.Array().At(3, r)));
                }
                std::vector<std::pair<long, QTreeWidgetItem*>> added;
                for (long r : children[group]) {
                    const long child = vb::CLng(groups.Array().At(1, r));
                    if (!placed.insert(child).second) continue;
                    added.emplace_back(
                        child, AddGroupNode(node, child, group, vb::CStr(groups.Array().At(3, r)),
                                            vb::CStr(groups.Array().At(4, r))));
                }
                // Pushed in reverse so that the first child is popped next: children 5, 6, 7 go on
                // as 7, 6, 5 and 5 is handled first. Their order on screen is already settled by
                // the order of the AddGroupNode calls.
                pending.insert(pending.end(), added.rbegin(), added.rend());
            }
        }
    } catch (const std::exception& error) {
        // Updates come back on before the message box, so the tree can redraw behind it. Nodes
        // added before the exception stay.
        tree.setUpdatesEnabled(true);
        MRateMessages::ShowRunTimeError(error);
        ui->StatusBar1->clearMessage();
        return false;
    }
    tree.setUpdatesEnabled(true);
    // A read that reports failure without throwing has added no nodes, so the root stands alone.
    if (!read) {
        MsgBox(rates.LastErrorMessage(), host::vbCritical);
        ui->StatusBar1->clearMessage();
        return false;
    }

    // If the key is not found, for example because the group was removed, the loop ends without a
    // match and the root stays selected.
    if (!remembered.isEmpty()) {
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            if ((*it)->data(0, KeyRole).toString() != remembered) continue;
            tree.setCurrentItem(*it);
            break;
        }
        if (QTreeWidgetItem* node = Selected()) {
            tree.scrollToItem(node);
            if (TypeOf(node) == NodeType::Group) node->setExpanded(true);
        }
    }
    NodeClick();
    if (isVisible()) tree.setFocus();
    ui->StatusBar1->clearMessage();
    return true;
}

// Gives the MRateKeys rules for buttons, popup and Delete key one common input. A code is
// described with its parent group's title, and no node gives a default selection. Whether it is
// the root is taken from its place in the tree, not from its key.
MRateKeys::TreeSelection FRateGroupMaint::SelectionOfNode(QTreeWidgetItem* node) const {
    if (node == nullptr) return {};
    const QTreeWidgetItem* group = TypeOf(node) == NodeType::RateCode ? node->parent() : node;
    MRateKeys::TreeSelection selection =
        MRateKeys::SelectionOf(KeyOf(node), group != nullptr ? TitleOf(group) : std::string());
    selection.root = IsRoot(node);
    return selection;
}

// Without a selection the buttons and labels stay as they are. The root passes as a group, so its
// labels read "Root" and "Rate Groups"; a code clears both.
void FRateGroupMaint::NodeClick() {
    QTreeWidgetItem* node = Selected();
    if (node == nullptr) return;
    const MRateKeys::TreeButtons buttons = MRateKeys::ButtonsFor(SelectionOfNode(node));
    ui->btnAddRateGroup->setEnabled(buttons.addRateGroup);
    ui->btnRemoveRateGroup->setEnabled(buttons.removeRateGroup);
    ui->btnChangeRateGroupTitle->setEnabled(buttons.changeTitle);
    ui->btnChangeRateGroupDescription->setEnabled(buttons.changeDescription);
    ui->btnAddRateCode->setEnabled(buttons.addRateCode);
    ui->btnRemoveRateCode->setEnabled(buttons.removeRateCode);
    if (TypeOf(node) == NodeType::Group) {
        ui->lblRateGroupTitle->setText(Q(TitleOf(node)));
        ui->lblRateGroupDescription->setText(node->text(0));
    } else {
        ui->lblRateGroupTitle->clear();
        ui->lblRateGroupDescription->clear();
    }
}

// ---- Commands ---------------------------------------------------------------------------

void FRateGroupMaint::onAddRateGroup() {
    QTreeWidgetItem* node = Selected();
    if (TypeOf(node) != NodeType::Group) return;
    std::string value;
    if (!CFInputBox::Ask("Add Rate Group", "Enter name of a new rate group:", 32, "add_rate_group",
                         "", value))
        return;
    const std::string title = Left(value, 32);
    const long parent = GroupOf(node);
    CTableRate rates;
    rates.SetAdoConnectionRef(AdoConnectionRef());
    rates.SetConfigSettingsRef(ConfigSettingsRef().get());
    // The check covers the chosen parent together with the title, not the title alone.
    if (rates.RateGroupExists(parent, title)) {
        MsgBox("Rate group '" + title + "' already exists.", host::vbInformation, "Add Rate Group");
        return;
    }
    long group = 0;
    // `group` is filled by the call with the new group's number, which the node needs for later
    // commands.
    if (!rates.AddRateGroup(parent, title, value, group, 0)) {
        MsgBox("Unable to add rate group: " + rates.LastErrorMessage(), host::vbCritical);
        RefreshGroupTree();
        return;
    }
    // Adding the one node avoids a rebuild and leaves the selection and the expanded branches
    // alone.
    AddGroupNode(node, group, parent, title, value);
}

// Reads the group, asks, writes, and reads it again. The values first read go along with the new
// ones, so the update can tell which field the user changed.
void FRateGroupMaint::onChangeTitle() {
    QTreeWidgetItem* node = Selected();
    if (TypeOf(node) != NodeType::Group || IsRoot(node)) return;
    const char* failure = "Unable to change rate group title: ";
    CTableRate rates;
    rates.SetAdoConnectionRef(AdoConnectionRef());
    rates.SetConfigSettingsRef(ConfigSettingsRef().get());
    // The box offers the title as stored, which another administrator may
    // have changed since the tree was built.
    CTableRate::RateGroupValues stored;
    // On false the tree may have been rebuilt and `node` deleted, so nothing may follow but the
    // return.
    if (!ShowStoredGroup(rates, node, failure, stored)) return;
    std::string title;
    if (!CFInputBox::Ask("Change Rate Group Title", "Enter new title:", 32, "rate_groups_changing",
                         vb::Trim(stored.Title), title))
        return;
    // Only the title is written: a description another administrator gave
    // the group meanwhile stays.
    if (!rates.UpdateRateGroupChanges(GroupOf(node), stored, {title, stored.Description})) {
        MsgBox(failure + rates.LastErrorMessage(), host::vbCritical);
        RefreshGroupTree();
        return;
    }
    // Shows what the table now holds and not what was typed, which also picks up a description
    // changed by someone else. Nothing uses `node` afterwards, so the result does not matter.
    ShowStoredGroup(rates, node, failure, stored);
}

// Same course as onChangeTitle with the fields swapped. The node's key stays, since it is made
// from number, parent and title only.
void FRateGroupMaint::onChangeDescription() {
    QTreeWidgetItem* node = Selected();
    if (TypeOf(node) != NodeType::Group || IsRoot(node)) return;
    const char* failure = "Unable to change rate group description: ";
    CTableRate rates;
    rates.SetAdoConnectionRef(AdoConnectionRef());
    rates.SetConfigSettingsRef(ConfigSettingsRef().get());
    CTableRate::RateGroupValues stored;
    if (!ShowStoredGroup(rates, node, failure, stored)) return;
    std::string description;
    if (!CFInputBox::Ask("Change Rate Group Description", "Enter new description:", 255,
                         "rate_groups_changing", vb::Trim(stored.Description), description))
        return;
    // The title goes back exactly as read, untrimmed, so that it does not count as a change.
    if (!rates.UpdateRateGroupChanges(GroupOf(node), stored, {stored.Title, description})) {
        MsgBox(failure + rates.LastErrorMessage(), host::vbCritical);
        RefreshGroupTree();
        return;
    }
    ShowStoredGroup(rates, node, failure, stored);
}

bool FRateGroupMaint::ShowStoredGroup(CTableRate& rates, QTreeWidgetItem* node,
                                      const std::string& failure,
                                      CTableRate::RateGroupValues& stored) {
    if (!rates.GetRateGroup(GroupOf(node), stored)) {
        MsgBox(failure + rates.LastErrorMessage(), host::vbCritical);
        RefreshGroupTree();
        return false;
    }
    node->setText(0, Q(stored.Description));
    // The key is remade only for a new title. Making the same key again would count as a duplicate
    // and alter the node's identity for no reason.
    if (stored.Title != TitleOf(node)) {
        node->setData(0, KeyRole,
                      Q(keys_.Make(MRateKeys::MakeGroupNodeKey(GroupOf(node), ParentOf(node),
                                                               stored.Title))));
        node->setData(0, TitleRole, Q(stored.Title));
    }
    // Changing a node's data does not change the selection, so no signal would update the labels.
    NodeClick();
    return true;
}

void FRateGroupMaint::onRemoveRateGroup() {
    QTreeWidgetItem* node = Selected();
    if (TypeOf(node) != NodeType::Group) return;
    // Tested before the root check, so a root with children gets the message while an empty one is
    // passed over silently. This counts the nodes shown, which may be older than the table; if the
    // removal itself fails, the tree is rebuilt.
    if (node->childCount() > 0) {
        MsgBox(
            "All rate codes and rate groups underneath of this rate group must first be "
            "removed.",
            host::vbInformation);
        return;
    }
    // The root stands for no stored group: there is nothing to remove.
    if (IsRoot(node)) return;
    if (!Confirm("Okay to remove rate group '" + S(node->text(0)) + "'?")) return;
    CTableRate rates;
    rates.SetAdoConnectionRef(AdoConnectionRef());
    rates.SetConfigSettingsRef(ConfigSettingsRef().get());
    if (!rates.RemoveEmptyRateGroup(GroupOf(node))) {
        MsgBox("Unable to remove rate group: " + rates.LastErrorMessage(), host::vbCritical);
        RefreshGroupTree();
        return;
    }
    // The drag has to drop the node first, or it could keep a pointer to deleted memory. Deleting
    // the item also takes it out of its parent.
    ForgetNode(node);
    delete node;
}

// Runs in two phases: the picker collects codes, then each is written to the group. The group
// number is copied at the start, so the node is not needed again.
void FRateGroupMaint::onAddRateCodes() {
    QTreeWidgetItem* node = Selected();
    if (TypeOf(node) != NodeType::Group) return;
    const long group = GroupOf(node);
    std::vector<std::string> picked;
    {
        // The block ends the picker's life before the first write; only the copied codes in
        // `picked` remain.
        CFSelectRateCode picker;
        picker.AdoConnectionRef(AdoConnectionRef());
        picker.ConfigSettingsRef(ConfigSettingsRef());
        CTableRate rates;
        rates.SetAdoConnectionRef(AdoConnectionRef());
        rates.SetConfigSettingsRef(ConfigSettingsRef().get());
        vb::Variant placed;
        long placedCount = 0;
        // Without the codes already placed the picker would offer them too,
        // and a pick would move one out of its group unasked.
        if (!rates.GetRateGroupExcludeList(placed, placedCount)) {
            MsgBox("Unable to load rate group list: " + rates.LastErrorMessage(),
                   host::vbCritical);
            return;
        }
        for (long i = 1; i <= placedCount; ++i)
            picker.ExcludeListAdd("", vb::CStr(placed.Array().At(i)));
        picker.ShowRateTables(false);
        picker.AllowMultiSelect(true);
        if (!picker.RefreshList("")) return;
        picker.ShowForm(1);
        if (picker.UserCancelFlag()) return;
        vb::Variant rows;
        long count = 0;
        picker.GetSelectList(rows, count);
        for (long r = 1; r <= count; ++r) picked.push_back(vb::CStr(rows.Array().At(2, r)));
    }
    if (picked.empty()) return;
    // One failure does not stop the rest: it is reported with its code and the loop goes on. The
    // refresh at the end shows which codes really arrived.
    for (const std::string& code : picked) {
        CTableRate rates;
        rates.SetAdoConnectionRef(AdoConnectionRef());
        rates.SetConfigSettingsRef(ConfigSettingsRef().get());
        if (!rates.AddRateCodeToRateGroup(code, group)) {
            MsgBox("Unable to add rate code '" + vb::RTrim(code) + "': " + rates.LastErrorMessage(),
                   host::vbCritical);
        }
    }
    RefreshGroupTree();
}

// Rebuilds the tree after success too, because the code is not gone: it goes back to the
// unassigned ones and needs a node there.
void FRateGroupMaint::onRemoveRateCode() {
    QTreeWidgetItem* node = Selected();
    if (TypeOf(node) != NodeType::RateCode) return;
    const std::string parentText = node->parent() != nullptr ? S(node->parent()->text(0)) : "";
    if (!Confirm("Okay to remove rate code '" + S(node->text(0)) + "' from group '" + parentText +
                 "'?"))
        return;
    CTableRate rates;
    rates.SetAdoConnectionRef(AdoConnectionRef());
    rates.SetConfigSettingsRef(ConfigSettingsRef().get());
    if (!rates.RemoveRateCodeFromRateGroup(CodeOf(node), GroupOf(node))) {
        MsgBox("Unable to remove rate code: " + rates.LastErrorMessage(), host::vbCritical);
        RefreshGroupTree();
        return;
    }
    RefreshGroupTree();
}

// Does not depend on the selection. The 0 given to RefreshList is the root's number, so the window
// orders the top-level groups.
void FRateGroupMaint::onChangeSequence() {
    {
        CFRateGroupSequence order;
        order.AdoConnectionRef(AdoConnectionRef());
        order.ConfigSettingsRef(ConfigSettingsRef());
        if (!order.RefreshList(0)) return;
        order.ShowForm(1);
        if (order.UserCancel()) return;
    }
    // Cleared on purpose before the refresh: with nothing to remember, it ends with the root
    // selected and the new order in view.
    ui->tvwRateGroups->setCurrentItem(nullptr);
    ui->tvwRateGroups->clearSelection();
    RefreshGroupTree();
}

// Goes through the same handlers as the buttons, so their questions and checks apply. With nothing
// selected the default selection is judged.
void FRateGroupMaint::DeleteKey() {
    switch (MRateKeys::DeleteKeyCommand(SelectionOfNode(Selected()))) {
        case MRateKeys::DeleteCommand::RemoveRateGroup:
            onRemoveRateGroup();
            break;
        case MRateKeys::DeleteCommand::RemoveRateCode:
            onRemoveRateCode();
            break;
        case MRateKeys::DeleteCommand::None:
            break;
    }
    // Message boxes may have taken the focus; giving it back lets the user go on with the
    // keyboard.
    ui->tvwRateGroups->setFocus();
}

// ---- Mouse, drag and drop -----------------------------------------------------------------

void FRateGroupMaint::NodePressed(QTreeWidgetItem* node) {
    if (node == nullptr) return;
    ui->tvwRateGroups->setCurrentItem(node);
    drag_->SetDragNode(node);
}

bool FRateGroupMaint::BeginDrag(QTreeWidgetItem* pressed) {
    if (TypeOf(pressed) != NodeType::RateCode) return false;
    drag_->StartDragging(pressed);
    return true;
}

void FRateGroupMaint::ForgetNode(QTreeWidgetItem* node) {
    drag_->Forget(node);
}

void FRateGroupMaint::DragOverTree(const QPoint& pos) {
    if (!drag_->Dragging()) return;
    QTreeWidgetItem* under = drag_->NodeAt(pos);
    // Over a code or empty space the last highlight stays. Moving from group A onto a code keeps A
    // as the target, and a drop there goes to A.
    if (TypeOf(under) == NodeType::Group) drag_->SetHighlight(under);
    drag_->ScrollZone(pos, MRateKeys::ScrollDirectionAt(pos.y(), ui->tvwRateGroups->height()));
}

void FRateGroupMaint::DragOverForm() {
    drag_->StopScroll();
}

void FRateGroupMaint::DragEnded() {
    drag_->EndDrag();
}

void FRateGroupMaint::ScrollTimerTick() {
    drag_->ScrollTick();
}

// Writes the move first and touches the tree only if that succeeded, so after a failure the code
// still stands under its old group.
void FRateGroupMaint::DropOnTree() {
    drag_->StopScroll();
    QTreeWidgetItem* target = drag_->Highlight();
    QTreeWidgetItem* dragged = drag_->DragNode();
    if (drag_->Dragging() && dragged != nullptr && TypeOf(dragged) == NodeType::RateCode &&
        target != nullptr && !IsRoot(target) && dragged->parent() != target) {
        CTableRate rates;
        rates.SetAdoConnectionRef(AdoConnectionRef());
        rates.SetConfigSettingsRef(ConfigSettingsRef().get());
        if (rates.ChangeRateCodeGroup(CodeOf(dragged), GroupOf(target))) {
            const long group = GroupOf(target);
            // The order is fixed: Qt ignores addChild for an item that still has a parent.
            dragged->parent()->removeChild(dragged);
            target->addChild(dragged);
            // Later commands pass GroupOf of this node; with the old number, removing the code
            // would name the group it has left.
            dragged->setData(0, GroupRole, QVariant::fromValue<qlonglong>(group));
            dragged->setData(0, KeyRole,
                             Q(keys_.Make(MRateKeys::MakeRateNodeKey(CodeOf(dragged), group))));
        } else {
            MsgBox("Unable to move rate code: " + rates.LastErrorMessage(), host::vbCritical);
        }
    }
    // Runs whether the code moved, was refused or failed, so no drag or highlight outlives the
    // drop.
    drag_->Reset();
}

// Sets the visibility of every group entry on each call, because the menu object is reused and
// would otherwise keep the state of the node before.
QMenu* FRateGroupMaint::PopupMenu() {
    const MRateKeys::TreePopup popup = MRateKeys::PopupFor(SelectionOfNode(Selected()));
    const auto show = [](QMenu* menu, const char* name, bool visible) {
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name)) action->setVisible(visible);
    };
    switch (popup.menu) {
        case MRateKeys::TreePopup::GroupOperations:
            show(groupMenu_, "mnuRateGroupOpsAdd", popup.add);
            show(groupMenu_, "mnuRateGroupOpsChangeTitle", popup.changeTitle);
            show(groupMenu_, "mnuRateGroupOpsChangeDescription", popup.changeDescription);
            show(groupMenu_, "mnuRateGroupOpsSep1", popup.separator1);
            show(groupMenu_, "mnuRateGroupOpsAddRate", popup.addRate);
            show(groupMenu_, "mnuRateGroupOpsSep2", popup.separator2);
            show(groupMenu_, "mnuRateGroupOpsRemove", popup.remove);
            // A menu whose every entry is hidden (the unassigned group) is not shown.
            return popup.add || popup.changeTitle || popup.remove ? groupMenu_ : nullptr;
        case MRateKeys::TreePopup::CodeOperations:
            return codeMenu_;
        case MRateKeys::TreePopup::None:
            return nullptr;
    }
    return nullptr;
}

// popup() returns at once. The chosen entry runs later through its handler, which looks up the
// selection itself.
void FRateGroupMaint::ButtonReleased(Qt::MouseButton button, const QPoint& globalPos) {
    drag_->StopScroll();
    if (button != Qt::RightButton || Selected() == nullptr) return;
    if (QMenu* menu = PopupMenu()) menu->popup(globalPos);
}

// Acts on the release of Delete, not the press, and returns false so the tree still handles the
// key as usual. Other events go to the base class.
bool FRateGroupMaint::eventFilter(QObject* watched, QEvent* event) {
    QTreeWidget& tree = *ui->tvwRateGroups;
    if (watched == &tree && event->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && Selected() != nullptr)
            DeleteKey();
        return false;
    }
    return CFormWindow::eventFilter(watched, event);
}

// This and the four members below pass on what CTreeDrag knows; the form keeps no drag state of
// its own that could disagree.
bool FRateGroupMaint::Dragging() const {
    return drag_->Dragging();
}

QTreeWidgetItem* FRateGroupMaint::DragNode() const {
    return drag_->DragNode();
}

QTreeWidgetItem* FRateGroupMaint::DropHighlight() const {
    return drag_->Highlight();
}

bool FRateGroupMaint::ScrollTimerActive() const {
    return drag_->Scrolling();
}

int FRateGroupMaint::ScrollDirection() const {
    return drag_->ScrollDirection();
}

}  // namespace tavo
