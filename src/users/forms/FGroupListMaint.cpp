/*
 * Shows the groups with their users, reports and clients as a tree and runs the commands of its
 * menus. Each tree item carries its node's exact ids in item data, so a command reads the current
 * item back into a node, asks the user where needed, changes the store and then either rebuilds
 * the tree or adjusts the items concerned. A selection change goes through onNodeSelected, which
 * sets the label and the menus; `building_` holds that back while items are replaced. Rebuilding
 * deletes all items, so commands work on node copies and keep no item pointer across it.
 */
#include "users/forms/FGroupListMaint.h"

#include <algorithm>

#include <QAction>
#include <QBrush>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include "configui/forms/CFGroupConfigOptLstMaint.h"
#include "configui/forms/CFUserConfigOptionLstMaint.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "ui_FGroupListMaint.h"
#include "users/CTableUserGroup.h"
#include "users/forms/CClientPrefixCheck.h"
#include "users/forms/CFGroupMaint.h"
#include "users/forms/CFSelectUser.h"
#include "users/forms/CFUserLstMaint.h"
#include "users/forms/CFUserMaint.h"
#include "users/forms/MUserForms.h"
#include "utilities/forms/CFInputBox.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

using namespace MGroupTreeKeys;
using MUserForms::Q;
using MUserForms::S;

namespace {

// Item data: the key and the node's exact values.
constexpr int KeyRole = Qt::UserRole;
// Each role below is written by AddNode and read back by Node; a new field needs both.
constexpr int TypeRole = Qt::UserRole + 1;
constexpr int GroupRole = Qt::UserRole + 2;
constexpr int UserRole = Qt::UserRole + 3;
constexpr int ReportRole = Qt::UserRole + 4;
// The code decides what a client node means: blank stands for all clients, so commands test this
// value and not the caption.
constexpr int CodeRole = Qt::UserRole + 5;
constexpr int AdminRole = Qt::UserRole + 6;

const QColor Blue(0, 0, 255);
const char* const LineBreaks = "\r\n\r\n";

/// The pictures of the tree: 1 groups, 2 users, 5 folders.
QIcon Picture(int index) {
    // Each picture is painted once, on first use, and then taken from the map. A pixmap needs the
    // running GUI application, so the icons cannot be made during static initialization.
    static std::map<int, QIcon> icons;
    auto found = icons.find(index);
    if (found != icons.end()) return found->second;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    if (index == 1) {  // a group: three heads
        painter.setBrush(QColor(70, 110, 190));
        for (int x : {2, 8}) painter.drawEllipse(x, 3, 6, 6);
        // The third head is painted last and overlaps the two behind it.
        painter.setBrush(QColor(90, 140, 220));
        painter.drawEllipse(5, 7, 6, 6);
    } else if (index == 2) {  // a user: head and shoulders
        painter.setBrush(QColor(60, 150, 80));
        painter.drawEllipse(5, 1, 6, 6);
        painter.drawRoundedRect(2, 8, 12, 7, 3, 3);
    } else {  // a folder
        painter.setBrush(QColor(230, 190, 70));
        painter.drawRect(1, 4, 14, 10);
        painter.drawRect(1, 2, 6, 3);
    }
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return icons.emplace(index, QIcon(pixmap)).first->second;
}

/// A blue entry of the clients folder of `group`'s group.
GroupTreeNode ClientsEntry(std::string key, std::string caption, ENodeType type,
                           const GroupTreeNode& group) {
    // `group` may be any node of the group, a folder or a client, since only its group id and
    // administrator flag are taken. The account code stays empty, which is right for "All Clients"
    // and "None"; for a real client the caller sets it.
    GroupTreeNode entry;
    entry.key = std::move(key);
    entry.caption = std::move(caption);
    entry.blue = true;
    entry.type = type;
    entry.groupId = group.groupId;
    entry.adminGroup = group.adminGroup;
    return entry;
}

// A null item gives an empty text, so callers need not check what GroupItem found.
std::string Caption(const QTreeWidgetItem* item) { return item ? S(item->text(0)) : ""; }

}  // namespace

// Builds the menu bar from a table, then connects the tree and the buttons. No data is read here;
// FormLoad fills the tree.
FGroupListMaint::FGroupListMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FGroupListMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::Tool, true);  // no taskbar entry
    HelpTopic("groups");

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    const auto menu = [&](const char* name, const char* caption) {
        QMenu* m = menuBar->addMenu(caption);
        m->setObjectName(name);
        return m;
    };
    groupMenu_ = menu("mnuGroupOps", "Groups");
    userMenu_ = menu("mnuUserOps", "Users");
    reportMenu_ = menu("mnuReportOps", "Reports");
    clientMenu_ = menu("mnuClientOps", "Clients");
    using Command = void (FGroupListMaint::*)();
    // One row of the menu table: where the entry goes, the object name it is found by, its caption
    // and the method it runs.
    struct EntryDef {
        QMenu* menu;
        const char* name;
        const char* caption;  ///< "-" for a separator
        Command command;
    };
    // Rows appear in their menu in this order. The names are also the keys that ApplyMenus looks
    // up, so renaming an entry means changing it there too.
    const EntryDef entries[] = {
        {groupMenu_, "mnuGroupOpsAddGroup", "Add Group", &FGroupListMaint::AddGroup},
        {groupMenu_, "mnuGroupOpsEditGroup", "Edit", &FGroupListMaint::EditGroup},
        {groupMenu_, "mnuGroupOpsConfigOptions", "Configuration Options",
         &FGroupListMaint::GroupOptions},
        {groupMenu_, "mnuGroupOpsSep1", "-", nullptr},
        {groupMenu_, "mnuGroupOpsAddUser", "Add User", &FGroupListMaint::AddUsers},
        {groupMenu_, "mnuGroupOpsSep2", "-", nullptr},
        {groupMenu_, "mnuGroupOpsRemove", "Remove", &FGroupListMaint::RemoveGroup},
        {userMenu_, "mnuUserOpsEdit", "Edit", &FGroupListMaint::EditUser},
        {userMenu_, "mnuUserOpsConfigOptions", "Configuration Options",
         &FGroupListMaint::UserOptions},
        {userMenu_, "mnuUserOpsSep1", "-", nullptr},
        {userMenu_, "mnuUserOpsRemove", "Remove", &FGroupListMaint::RemoveUser},
        {reportMenu_, "mnuReportOpsAdd", "Add", &FGroupListMaint::AddReports},
        {reportMenu_, "mnuReportOpsAllowAllReports", "Allow All Reports",
         &FGroupListMaint::AllowAllReports},
        {reportMenu_, "mnuReportOpsEdit", "Edit", &FGroupListMaint::EditReport},
        {reportMenu_, "mnuReportOpsSep1", "-", nullptr},
        {reportMenu_, "mnuReportOpsRemove", "Remove", &FGroupListMaint::RemoveReport},
        {clientMenu_, "mnuClientOpsAdd", "Add", &FGroupListMaint::AddClients},
        {clientMenu_, "mnuClientOpsAllowAllClients", "Allow All Clients",
         &FGroupListMaint::AllowAllClients},
        {clientMenu_, "mnuClientOpsEdit", "Edit", &FGroupListMaint::EditClient},
        {clientMenu_, "mnuClientOpsSep1", "-", nullptr},
        {clientMenu_, "mnuClientOpsRemove", "Remove", &FGroupListMaint::RemoveClient},
    };
    for (const EntryDef& e : entries) {
        QAction* action = AddEntry(*e.menu, e.name, e.caption);
        // Separators have no command and are left unconnected.
        if (e.command) connect(action, &QAction::triggered, this, e.command);
    }

    QMenu* view = menu("mnuView", "&View");
    QAction* refresh = AddEntry(*view, "mnuViewRefresh", "Refresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    connect(refresh, &QAction::triggered, this, [this] { RefreshTree(); });
    layout()->setMenuBar(menuBar);

    // Clearing and refilling the tree also changes the current item; the flag keeps the label and
    // menus from following half-built states.
    connect(ui->tvwGroups, &QTreeWidget::currentItemChanged, this, [this] {
        if (!building_) onNodeSelected();
    });
    // A click on the item that is already current does not change the current item, so the click
    // is connected as well. When both signals arrive, the second run gives the same menus.
    connect(ui->tvwGroups, &QTreeWidget::itemClicked, this, &FGroupListMaint::onNodeSelected);
    connect(ui->tvwGroups, &QTreeWidget::itemDoubleClicked, this,
            &FGroupListMaint::onDoubleClick);
    connect(ui->tvwGroups, &QWidget::customContextMenuRequested, this,
            &FGroupListMaint::onContextMenu);
    connect(ui->btnUserMaintenance, &QPushButton::clicked, this,
            &FGroupListMaint::OpenList<CFUserLstMaint>);
    // The report and client windows are reached through callbacks in `others_`; one that is not
    // set leaves its button without effect.
    connect(ui->btnReportMaintenance, &QPushButton::clicked, this, [this] {
        if (others_.reportList) others_.reportList(*this);
    });
    connect(ui->btnClientMaintenance, &QPushButton::clicked, this, [this] {
        if (others_.clientList) others_.clientList(*this);
    });
    // OK only hides the window; the commands have already stored their changes.
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

// Defined here because the unique_ptr can delete the generated form class only where that type is
// complete.
FGroupListMaint::~FGroupListMaint() = default;

// Registers the entry under its name, separators included, since ApplyMenus hides two of them.
// Names must be unique: a second entry with the same name would take the first one's place in the
// map.
QAction* FGroupListMaint::AddEntry(QMenu& menu, const char* name, const char* caption) {
    QAction* action = std::string(caption) == "-" ? menu.addSeparator() : menu.addAction(caption);
    action->setObjectName(name);
    entries_[name] = action;
    return action;
}

// Uses find so that an unknown name gives null and does not add an empty entry to the map.
QAction* FGroupListMaint::Entry(const std::string& name) const {
    auto found = entries_.find(name);
    return found != entries_.end() ? found->second : nullptr;
}

// Walks the whole tree in display order and returns the first item with the key, or null. Users
// whose ids differ only in trailing blanks share a key, so this may find the other one;
// RefreshTree therefore compares the user id too.
QTreeWidgetItem* FGroupListMaint::Item(const std::string& key) const {
    for (QTreeWidgetItemIterator it(ui->tvwGroups); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == Q(key)) return *it;
    return nullptr;
}

void FGroupListMaint::FormLoad() {
    RefreshTree();
}

// Adds the node as the last child of `parent`, or at the top level when `parent` is null. The tree
// owns the item and deletes it with its parent or when it is cleared.
QTreeWidgetItem* FGroupListMaint::AddNode(QTreeWidgetItem* parent, const GroupTreeNode& node) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->tvwGroups);
    item->setText(0, Q(node.caption));
    item->setData(0, KeyRole, Q(node.key));
    item->setData(0, TypeRole, static_cast<int>(node.type));
    item->setData(0, GroupRole, Q(node.groupId));
    item->setData(0, UserRole, Q(node.userId));
    item->setData(0, ReportRole, node.reportId);
    item->setData(0, CodeRole, Q(node.accountCode));
    item->setData(0, AdminRole, node.adminGroup);
    // Picture 0 means no icon. The check is needed because Picture draws a folder for any index
    // other than 1 and 2.
    if (node.picture > 0) item->setIcon(0, Picture(node.picture));
    if (node.bold) {
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
    }
    if (node.blue) item->setForeground(0, QBrush(Blue));
    return item;
}

// Reads back what AddNode stored. Parent key, picture, bold and blue are not kept and come back as
// defaults, so the result serves to identify a node, not to copy its look.
GroupTreeNode FGroupListMaint::Node(const QTreeWidgetItem* item) const {
    GroupTreeNode node;
    // No item gives a node of type NodeNone, which lets the commands test the type without a
    // separate check for a missing selection.
    if (!item) return node;
    node.key = S(item->data(0, KeyRole).toString());
    node.caption = S(item->text(0));
    node.type = static_cast<ENodeType>(item->data(0, TypeRole).toInt());
    node.groupId = S(item->data(0, GroupRole).toString());
    node.userId = S(item->data(0, UserRole).toString());
    node.reportId = item->data(0, ReportRole).toInt();
    node.accountCode = S(item->data(0, CodeRole).toString());
    node.adminGroup = item->data(0, AdminRole).toBool();
    return node;
}

QTreeWidgetItem* FGroupListMaint::Selected() const {
    return ui->tvwGroups->currentItem();
}

// Starts with the item itself, so a group gives itself and a report its group two levels up. The
// root has the group type as well; an item with no group above it gives null.
QTreeWidgetItem* FGroupListMaint::GroupItem(QTreeWidgetItem* item) const {
    while (item && item->data(0, TypeRole).toInt() != NodeGroup) item = item->parent();
    return item;
}

// Notes the selected node, empties and refills the tree, then selects the node again if it still
// exists. Item pointers taken before the call are invalid after it. Returns false without a
// connection, when the lists cannot be read or when a runtime error occurs.
bool FGroupListMaint::RefreshTree() {
    if (!AdoConnectionRef()) return false;
    QTreeWidget& tree = *ui->tvwGroups;
    ui->StatusBar1->showMessage("Refreshing ...");
    ui->StatusBar1->repaint();
    tree.hide();
    // A user is found again by his stored id too: two ids that differ only by
    // trailing blanks share their fixed-width key.
    const GroupTreeNode noted = Node(Selected());
    bool built = true;
    std::string failure;
    // Set before clear, which already changes the current item, and reset after the try block so
    // that a runtime error does not leave it on.
    building_ = true;
    tree.clear();
    try {
        CTableUserGroup store;
        Lend(store);
        std::vector<GroupTreeNode> nodes;
        // A tree that cannot be read shows the root alone and says why.
        if (!CGroupTreeBuilder::Build(store, nodes))
            failure = "Unable to load group list: " + store.LastErrorMessage();
        // The builder gives parents first, so a parent's item is already in the map when its child
        // comes. The root's empty parent key is not found and puts it at the top level. For equal
        // keys the first item stays.
        std::map<std::string, QTreeWidgetItem*> byKey;
        for (const GroupTreeNode& node : nodes) {
            auto parent = byKey.find(node.parentKey);
            QTreeWidgetItem* item =
                AddNode(parent != byKey.end() ? parent->second : nullptr, node);
            byKey.emplace(node.key, item);
            // The root becomes current as soon as it exists, so something is selected even if the
            // node noted before is gone or the lists could not be read.
            if (node.key == RootKey) {
                item->setExpanded(true);
                tree.setCurrentItem(item);
                building_ = false;
                onNodeSelected();
                building_ = true;
            }
        }
        if (!noted.key.empty())
            for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
                const GroupTreeNode again = Node(*it);
                // Both values must agree. With users "AB" and "AB " the key alone would stop at
                // whichever comes first.
                if (again.key != noted.key || again.userId != noted.userId) continue;
                tree.setCurrentItem(*it);
                (*it)->setExpanded(true);
                tree.scrollToItem(*it);
                break;
            }
    } catch (const vb::RuntimeError& e) {
        // A runtime error leaves the items added so far in the tree, and the method goes on to
        // show it again.
        host::MsgBox(MUserForms::UnexpectedErrorText(e.Number, e.Description), host::vbCritical);
        built = false;
    }
    building_ = false;
    tree.show();
    ui->StatusBar1->clearMessage();
    ui->StatusBar1->repaint();
    if (failure.empty()) return built;
    // Shown only now, when the tree is visible again with its root and the status bar is cleared.
    host::MsgBox(failure, host::vbCritical);
    return false;
}

// Collects the facts that the menu rules need, from the item data and, for a clients folder, from
// its children.
CGroupTreeMenus::Node FGroupListMaint::MenuNode(const QTreeWidgetItem* item) const {
    CGroupTreeMenus::Node node;
    const GroupTreeNode data = Node(item);
    node.type = data.type;
    // The root shares its type with real groups, so only its key tells it apart.
    node.root = data.key == RootKey;
    node.adminGroup = data.adminGroup;
    node.blankCode = data.type == NodeClient && vb::Trim(data.accountCode).empty();
    // `item` is not null here, because a null item gives NodeNone. One child with a blank code is
    // enough to count as holding all clients.
    if (data.type == NodeClientsFolder)
        for (int i = 0; i < item->childCount(); ++i) {
            const GroupTreeNode child = Node(item->child(i));
            if (child.type == NodeClient && vb::Trim(child.accountCode).empty())
                node.holdsAllClients = true;
        }
    return node;
}

void FGroupListMaint::ApplyMenus(const CGroupTreeMenus::State& s) {
    // Kept as the previous state for the next selection, since entries of a disabled menu carry
    // their values over.
    menus_ = s;
    groupMenu_->setEnabled(s.groupMenu);
    // For the root these entries are hidden, not just disabled, leaving the ones above the first
    // separator. The lookup needs names that the constructor registered: an unknown one would
    // yield a null pointer.
    for (const char* name :
         {"mnuGroupOpsSep1", "mnuGroupOpsAddUser", "mnuGroupOpsSep2", "mnuGroupOpsRemove"})
        entries_[name]->setVisible(s.groupMemberEntries);
    userMenu_->setEnabled(s.userMenu);
    reportMenu_->setEnabled(s.reportMenu);
    entries_["mnuReportOpsAdd"]->setEnabled(s.reportAdd);
    entries_["mnuReportOpsEdit"]->setEnabled(s.reportEdit);
    entries_["mnuReportOpsRemove"]->setEnabled(s.reportRemove);
    clientMenu_->setEnabled(s.clientMenu);
    entries_["mnuClientOpsAdd"]->setEnabled(s.clientAdd);
    entries_["mnuClientOpsAllowAllClients"]->setEnabled(s.clientAllowAll);
    entries_["mnuClientOpsEdit"]->setEnabled(s.clientEdit);
    entries_["mnuClientOpsRemove"]->setEnabled(s.clientRemove);
}

// Brings the label and menus in line with the current item. Commands call it directly after
// changing items by hand, because a folder can stay current while its children, and with them its
// menus, change.
void FGroupListMaint::onNodeSelected() {
    QTreeWidgetItem* item = Selected();
    if (!item) return;
    const GroupTreeNode node = Node(item);
    if (node.type == NodeGroup)
        ui->lblDescription->setText(
            Q("Group - " + vb::Trim(node.key == RootKey ? "ROOT" : node.groupId)));
    else if (node.type == NodeUser)
        ui->lblDescription->setText(Q("User - " + vb::Trim(node.userId)));
    else
        ui->lblDescription->clear();
    ApplyMenus(CGroupTreeMenus::For(MenuNode(item), menus_));
}

// The menu belongs to the current item; `pos` only says where to open it.
void FGroupListMaint::onContextMenu(const QPoint& pos) {
    QTreeWidgetItem* item = Selected();
    if (!item) return;
    QMenu* menu = nullptr;
    switch (CGroupTreeMenus::PopupFor(MenuNode(item))) {
        case CGroupTreeMenus::Popup::Groups: menu = groupMenu_; break;
        case CGroupTreeMenus::Popup::Users: menu = userMenu_; break;
        case CGroupTreeMenus::Popup::Reports: menu = reportMenu_; break;
        case CGroupTreeMenus::Popup::Clients: menu = clientMenu_; break;
        // Leaving here means that `menu` is set whenever the switch is passed.
        case CGroupTreeMenus::Popup::None: return;
    }
    // The position is relative to the viewport, not to the tree widget with its frame and header.
    menu->popup(ui->tvwGroups->viewport()->mapToGlobal(pos));
}

void FGroupListMaint::onDoubleClick(QTreeWidgetItem* item) {
    // The editors below work on the current item, so a double-click on any other item must not
    // open them.
    if (!item || item != Selected()) return;
    switch (Node(item).type) {
        // The editor may rebuild the tree and delete `item`, so nothing may use it after the
        // switch.
        case NodeUser: EditUser(); break;
        case NodeReport: EditReport(); break;
        case NodeClient: EditClient(); break;
        default: break;
    }
}

// Must come before the first call on a new store, which has neither connection nor settings from
// this window until then.
void FGroupListMaint::Lend(CTableUserGroup& store) const {
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
}

// The same for a window, which takes the settings reference itself and not the pointer inside it.
template <class Wrapper>
void FGroupListMaint::LendTo(Wrapper& window) const {
    window.AdoConnectionRef(AdoConnectionRef());
    window.ConfigSettingsRef(ConfigSettingsRef());
}

// Loads one row into an editor and shows it. The editor type and the id type both follow from the
// `refresh` method passed in; remove_cvref_t keeps the id argument out of the deduction, so it may
// be anything convertible to that type.
template <class Editor, class Id>
void FGroupListMaint::EditNode(bool (Editor::*refresh)(Id), const std::remove_cvref_t<Id>& id,
                               const std::string& unable, const std::string& gone) {
    Editor editor;
    LendTo(editor);
    if ((editor.*refresh)(id)) {
        editor.ShowForm(1);
        // A cancelled edit leaves the tree and its items as they are.
        if (!editor.UserCancel()) RefreshTree();
        return;
    }
    // An empty error after a failed load is taken to mean that the row was not found. Only then is
    // the `gone` text used and the tree rebuilt; with a real error the tree is kept.
    const std::string error = editor.LastErrorMessage();
    host::MsgBox(unable + ": " + (error.empty() ? gone : error), host::vbCritical);
    // Another administrator removed the row since the tree was built: the
    // tree shows the rows as stored.
    if (error.empty()) RefreshTree();
}

// Unlike EditNode this never rebuilds the tree, because the nodes show nothing of the options.
template <class Options>
void FGroupListMaint::EditOptions(const std::string& what, const std::string& id) {
    Options options;
    LendTo(options);
    if (options.RefreshList(id))
        options.ShowForm(1, this);
    else
        host::MsgBox("Unable to edit configuration options for " + what + " '" + id + "'",
                     host::vbCritical);
}

// Asks only and changes nothing. A consequence is set off by an empty line and makes No the
// default button, so that pressing Enter does not confirm it.
bool FGroupListMaint::AskRemoval(QTreeWidgetItem* item, const std::string& what,
                                 const std::string& caption, const std::string& consequence) {
    const std::string question = "Okay to remove " + what + " '" + caption + "' from group '" +
                                 Caption(GroupItem(item)) + "'?";
    return host::MsgBox(consequence.empty() ? question : question + LineBreaks + consequence,
                        host::vbYesNo | host::vbQuestion |
                            (consequence.empty() ? 0 : host::vbDefaultButton2)) == host::vbYes;
}

// Returns true only when the user agreed and the store removed the row; the caller then takes the
// item out of the tree. `remove` receives a store that is ready to use, and the reason for a
// failure is read from that same store.
bool FGroupListMaint::ConfirmRemoval(QTreeWidgetItem* item, const std::string& what,
                                     const std::string& caption, const std::string& failure,
                                     const std::function<bool(CTableUserGroup&)>& remove,
                                     const std::string& consequence) {
    if (!AskRemoval(item, what, caption, consequence)) return false;
    CTableUserGroup store;
    Lend(store);
    if (remove(store)) return true;
    host::MsgBox(failure + store.LastErrorMessage(), host::vbCritical);
    return false;
}

// ---- Group commands -------------------------------------------------------------

void FGroupListMaint::AddGroup() {
    // The entry works on the root and on any group, but the new group always goes directly under
    // the root.
    QTreeWidgetItem* item = Selected();
    if (!item || Node(item).type != NodeGroup) return;
    std::string id;
    if (!CFInputBox::Ask("Add Group", "Enter a new Group ID:", 8, "groups_add", "", id)) return;
    CTableUserGroup store;
    Lend(store);
    // Stored before anything is shown, so a refused id leaves the tree unchanged. Group "SALES"
    // gets the name "SALES Group", while its new item shows the id until the next rebuild.
    if (!store.AddGroup(id, id + " Group", EGroupType_Normal, "0", "0", "0", "")) {
        host::MsgBox("Unable to add group: " + store.LastErrorMessage(), host::vbCritical);
        return;
    }
    QTreeWidgetItem* root = Item(RootKey);
    GroupTreeNode group;
    group.key = MakeGroupKey(id, false);
    group.caption = id;
    group.picture = 1;
    group.type = NodeGroup;
    group.groupId = id;
    QTreeWidgetItem* groupItem = AddNode(root, group);
    GroupTreeNode node;
    node.groupId = id;
    // The group has no row number yet, so its own key serves as the folder suffix. The next
    // rebuild replaces these keys with numbered ones.
    node.key = ReportsFolderKey(group.key);
    node.caption = "Reports Allowed";
    node.type = NodeReportsFolder;
    QTreeWidgetItem* reports = AddNode(groupItem, node);
    node.key = AllReportsKey(group.key);
    node.caption = "All Reports";
    node.type = NodeAllReports;
    // `node` is reused for the following items, so each value set here carries over until it is
    // changed; the clients folder below has to switch blue off again.
    node.blue = true;
    AddNode(reports, node);
    // A blank code stands for all clients. If it cannot be stored, the group remains without a
    // clients folder in the tree until the next rebuild.
    if (store.AddClientToGroup("", id)) {
        node.key = ClientsFolderKey(group.key);
        node.caption = "Clients Allowed";
        node.type = NodeClientsFolder;
        node.blue = false;
        QTreeWidgetItem* clients = AddNode(groupItem, node);
        node.key = MakeClientKey("", id);
        node.caption = "All Clients";
        node.type = NodeClient;
        node.accountCode = "";
        node.blue = true;
        AddNode(clients, node);
    } else {
        host::MsgBox("Unable to add all clients to group: " + store.LastErrorMessage(),
                     host::vbCritical);
    }
    // EditGroup works on the current item, so the new group has to be selected first. The group is
    // already stored by then, and cancelling the editor does not take it back here.
    ui->tvwGroups->setCurrentItem(groupItem);
    EditGroup();
}

void FGroupListMaint::EditGroup() {
    QTreeWidgetItem* item = Selected();
    const GroupTreeNode node = Node(item);
    // The root has the type of a group but no stored row to edit.
    if (!item || node.type != NodeGroup || node.key == RootKey) return;
    EditNode(&CFGroupMaint::RefreshGroup, node.groupId,
             "Unable to edit group '" + node.caption + "'",
             "The group '" + vb::Trim(node.groupId) + "' no longer exists.");
}

// A missing selection needs no check of its own, since it reads as NodeNone.
void FGroupListMaint::GroupOptions() {
    const GroupTreeNode node = Node(Selected());
    if (node.type != NodeGroup || node.key == RootKey) return;
    EditOptions<CFGroupConfigOptLstMaint>("group", node.groupId);
}

// Lets the user pick several users and puts each into the selected group, asking first when a user
// is in another one. A failure or a No skips that user only; the others are still handled.
void FGroupListMaint::AddUsers() {
    QTreeWidgetItem* groupItem = Selected();
    const GroupTreeNode group = Node(groupItem);
    if (!groupItem || group.type != NodeGroup || group.key == RootKey) {
        ui->tvwGroups->setFocus();
        return;
    }
    {
        CFSelectUser picker;
        LendTo(picker);
        picker.MultiSelect(true);
        if (picker.RefreshList()) {
            picker.ShowForm(1);
            const long picked = picker.ListCount();
            if (!picker.UserCancelFlag() && picked > 0) {
                // The list counts from 1 with the column first: At(1, i) is the id and At(2, i)
                // the full name of the i-th picked user.
                const vb::Variant list = picker.List();
                CTableUserGroup store;
                Lend(store);
                for (long i = 1; i <= picked; ++i) {
                    const std::string userId = vb::CStr(list.Array().At(1, i));
                    const std::string fullName = vb::CStr(list.Array().At(2, i));
                    vb::Variant groups;
                    long groupCount = 0;
                    // A user whose groups cannot be read is not moved:
                    // whether he would leave another group is not known.
                    if (!store.GetGroupListForUser(userId, groups, groupCount)) {
                        host::MsgBox(MUserForms::GroupsUnreadText(userId, store.LastErrorMessage()),
                                     host::vbCritical);
                        continue;
                    }
                    if (groupCount > 0) {
                        const std::string current = vb::Trim(vb::CStr(groups.Array().At(1, 1)));
                        // Already a member of this group: there is nothing to store and nothing to
                        // ask. Both ids are compared without surrounding blanks.
                        if (current == vb::Trim(group.groupId)) continue;
                        const std::string user = vb::Trim(userId);
                        if (host::MsgBox("User '" + user + "' " + " exists in group '" + current +
                                             "'." + LineBreaks + "Okay to move user '" + user +
                                             "' to group '" + group.groupId + "'?",
                                         host::vbYesNo | host::vbQuestion |
                                             host::vbDefaultButton2) == host::vbNo)
                            continue;
                    }
                    if (!store.AddUserToGroup(userId, group.groupId)) {
                        host::MsgBox("Unable to add user to group: " + store.LastErrorMessage(),
                                     host::vbCritical);
                        continue;
                    }
                    GroupTreeNode user;
                    user.key = MakeUserKey(userId, group.groupId);
                    user.caption = fullName.empty() ? userId : fullName;
                    user.picture = 2;
                    user.type = NodeUser;
                    user.groupId = group.groupId;
                    user.userId = userId;
                    user.adminGroup = group.adminGroup;
                    AddNode(groupItem, user);
                }
            }
        }
    }
    // Only after the loop, as the rebuild deletes `groupItem`, to which the loop adds users. It
    // also takes moved users away from the group they left.
    RefreshTree();
    ui->tvwGroups->setFocus();
}

void FGroupListMaint::RemoveGroup() {
    QTreeWidgetItem* item = Selected();
    const GroupTreeNode node = Node(item);
    // The root cannot be removed, as no stored group stands behind it.
    if (!item || node.type != NodeGroup || node.key == RootKey) return;
    if (host::MsgBox("Okay to remove group '" + node.caption + "'?",
                     host::vbYesNo | host::vbQuestion) != host::vbYes)
        return;
    CTableUserGroup store;
    Lend(store);
    if (!store.RemoveGroup(node.groupId)) {
        host::MsgBox("Unable to remove group: " + store.LastErrorMessage(), host::vbCritical);
        return;
    }
    // Deletes the group's users and folders with it. Qt then picks another current item, for which
    // the label and menus are set.
    delete item;
    onNodeSelected();
}

// ---- User commands ----------------------------------------------------------------

void FGroupListMaint::EditUser() {
    // The id goes to the editor as stored, because two ids may differ only in trailing blanks; the
    // trimmed form is for the messages.
    const GroupTreeNode node = Node(Selected());
    if (node.type != NodeUser) return;
    const std::string user = vb::Trim(node.userId);
    EditNode(&CFUserMaint::RefreshUser, node.userId, "Unable to edit user '" + user + "'",
             "The user '" + user + "' no longer exists.");
}

void FGroupListMaint::UserOptions() {
    const GroupTreeNode node = Node(Selected());
    if (node.type != NodeUser) return;
    EditOptions<CFUserConfigOptionLstMaint>("user", node.userId);
}

void FGroupListMaint::RemoveUser() {
    QTreeWidgetItem* item = Selected();
    const GroupTreeNode node = Node(item);
    if (!item || node.type != NodeUser) return;
    // The question shows the caption, usually the full name, while the store gets the ids kept in
    // the node.
    if (!ConfirmRemoval(item, "user", node.caption, "Unable to remove user from group: ",
                        [&](CTableUserGroup& store) {
                            return store.RemoveUserFromGroup(node.userId, node.groupId);
                        }))
        return;
    delete item;
    onNodeSelected();
}

// ---- Report commands --------------------------------------------------------------

void FGroupListMaint::AddReports() {
    // A copy, since each successful addition rebuilds the tree and deletes the folder's item. An
    // Administrator group is left out: its folder shows "All Reports" whatever is stored.
    const GroupTreeNode folder = Node(Selected());
    if (folder.type != NodeReportsFolder || folder.adminGroup || !others_.pickReports) return;
    const std::vector<int32_t> picked = others_.pickReports(*this);
    if (picked.empty()) return;
    CTableUserGroup store;
    Lend(store);
    // Holds the outcome of the latest report only. If the first is refused and the second added,
    // the second one's rebuild covers both; if the last is refused, the rebuild after the loop is
    // still needed.
    bool refused = false;
    for (const int32_t reportId : picked) {
        // Every report goes to the group whose folder was chosen, whatever the
        // rebuild after the one before selected.
        refused = !store.AddReportToGroup(reportId, folder.groupId);
        if (!refused) {
            RefreshTree();
            continue;
        }
        host::MsgBox("Unable to add report to group: " + store.LastErrorMessage(),
                     host::vbCritical);
    }
    // A report or group another administrator removed since the picker
    // listed it: the tree shows the rows as stored.
    if (refused) RefreshTree();
}

void FGroupListMaint::AllowAllReports() {
    const GroupTreeNode folder = Node(Selected());
    if (folder.type != NodeReportsFolder) return;
    CTableUserGroup store;
    Lend(store);
    // A group without report rows may run every report, so allowing all means deleting the rows,
    // not adding any.
    if (store.RemoveAllReportsFromGroup(folder.groupId))
        RefreshTree();
    else
        host::MsgBox("Unable to add access to all reports for group: " + store.LastErrorMessage(),
                     host::vbCritical);
}

void FGroupListMaint::EditReport() {
    const GroupTreeNode node = Node(Selected());
    // Does nothing when no report editor has been supplied.
    if (node.type != NodeReport || !others_.editReport) return;
    if (others_.editReport(*this, node.reportId)) RefreshTree();
}

bool FGroupListMaint::ReadReports(CTableUserGroup& store, const std::string& groupId,
                                  std::vector<CTableUserGroup::GroupListRow>& reports) const {
    // Emptied first, so a failed read does not leave older rows behind. On false the reason is in
    // the caller's store.
    reports.clear();
    vb::Variant list;
    long count = 0;
    if (!store.GetReportListForGroup(groupId, list, count)) return false;
    // The map orders the rows by numeric id and keeps the first of equal ids: "10", "9", "9"
    // becomes 9, 10. As text "10" would come before "9".
    std::map<int32_t, CTableUserGroup::GroupListRow> byId;
    for (long i = 1; i <= count; ++i) {
        const std::string id = vb::CStr(list.Array().At(1, i));
        byId.emplace(vb::CLng(vb::Variant(id)),
                     CTableUserGroup::GroupListRow{id, vb::CStr(list.Array().At(2, i))});
    }
    for (auto& [id, row] : byId) reports.push_back(std::move(row));
    return true;
}

void FGroupListMaint::ShowReports(QTreeWidgetItem* folder,
                                  const std::vector<CTableUserGroup::GroupListRow>& reports) {
    // The folder's node and the selected key are read before the children go, as the selected item
    // may be one of them.
    const GroupTreeNode node = Node(folder);
    const std::string selected = Node(Selected()).key;
    building_ = true;
    while (folder->childCount() > 0) delete folder->child(0);
    // The builder's own function makes the nodes, so the folder looks as after a full rebuild,
    // with "All Reports" when `reports` is empty.
    for (const GroupTreeNode& report :
         CGroupTreeBuilder::ReportNodes(node.key, node.groupId, node.adminGroup, reports))
        AddNode(folder, report);
    building_ = false;
    // A report just removed is not found again, and the folder is selected in its place.
    QTreeWidgetItem* again = Item(selected);
    ui->tvwGroups->setCurrentItem(again ? again : folder);
    // Called directly because setCurrentItem gives no signal when the item is already current.
    onNodeSelected();
}

// Asks, removes and then refills the folder from the store. The question and the store call both
// depend on whether this is the group's last report.
void FGroupListMaint::RemoveReport() {
    QTreeWidgetItem* item = Selected();
    const GroupTreeNode node = Node(item);
    if (!item || node.type != NodeReport || !item->parent()) return;
    QTreeWidgetItem* folder = item->parent();
    const std::string failure = "Unable to remove report from group: ";
    // A group without allowed reports runs every report: losing the last one
    // widens the group, so the question says so and defaults to No. Whether
    // it is the last is asked of the store, not of the tree, which may still
    // show reports another administrator has removed since.
    CTableUserGroup store;
    Lend(store);
    std::vector<CTableUserGroup::GroupListRow> reports;
    if (!ReadReports(store, node.groupId, reports)) {
        host::MsgBox(failure + store.LastErrorMessage(), host::vbCritical);
        return;
    }
    // True when no other report is stored. For report 7, the rows {7} give true and {7, 9} false;
    // an empty list gives true as well, since then nothing else limits the group.
    const bool last = std::none_of(reports.begin(), reports.end(), [&](const auto& report) {
        return vb::CLng(vb::Variant(report[0])) != node.reportId;
    });
    const std::string lastReport =
        "It is the last report allowed to the group: once it is removed, the group may run "
        "every report.";
    const auto remove = [&] {
        if (!AskRemoval(item, "report", node.caption, last ? lastReport : "")) return false;
        // A store of its own for the removal, so its error text is not mixed with that of the
        // later read through `store`.
        CTableUserGroup remover;
        Lend(remover);
        bool becameLast = false;
        // The plain removal is used only after the question has named the consequence. Otherwise
        // the store itself refuses to remove a last report and reports that in `becameLast`.
        if (last ? remover.RemoveReportFromGroup(node.reportId, node.groupId)
                 : remover.RemoveReportFromGroupUnlessLast(node.reportId, node.groupId, becameLast))
            return true;
        // Another administrator removed the group's other reports while the
        // question was open: nothing was removed, and the question is asked
        // again as that of the last report.
        if (becameLast) {
            if (!AskRemoval(item, "report", node.caption, lastReport)) return false;
            // If this attempt fails too, control goes on to the message below, which shows its
            // error.
            if (remover.RemoveReportFromGroup(node.reportId, node.groupId)) return true;
        }
        host::MsgBox(failure + remover.LastErrorMessage(), host::vbCritical);
        return false;
    };
    const bool removed = remove();
    // After the question the folder shows what is stored, the removal done
    // or not: "All Reports" once no report is left.
    if (ReadReports(store, node.groupId, reports)) {
        // Deletes `item` along with the folder's other children, so neither is used afterwards.
        ShowReports(folder, reports);
    } else if (removed) {
        // The removal worked but the rows could not be read again, so only this report's item is
        // taken out.
        delete item;
        onNodeSelected();
    }
}

// ---- Client commands --------------------------------------------------------------

void FGroupListMaint::AddClients() {
    // Adds the picked clients to the group one by one, after taking away the "None" placeholder or
    // the "All Clients" entry. The folder is updated in place, so its pointer stays valid
    // throughout.
    QTreeWidgetItem* folder = Selected();
    const GroupTreeNode folderNode = Node(folder);
    if (!folder || folderNode.type != NodeClientsFolder || !others_.pickClients) return;
    const std::vector<std::pair<std::string, std::string>> picked = others_.pickClients(*this);
    if (picked.empty()) return;
    CTableUserGroup store;
    Lend(store);

    // The placeholder has an empty account code, which would otherwise be among the codes checked
    // for conflicts below.
    if (folder->childCount() == 1 && Node(folder->child(0)).type == NodeNoClients)
        delete folder->child(0);
    for (int i = 0; i < folder->childCount(); ++i) {
        const GroupTreeNode child = Node(folder->child(i));
        if (child.type == NodeClient && vb::Trim(child.accountCode).empty()) {
            // "All Clients" must go before a prefix is added; a failure stops
            // the command with the blank prefix still stored and shown.
            if (!store.RemoveClientFromGroup("", folderNode.groupId)) {
                host::MsgBox("Unable to remove client from group: " + store.LastErrorMessage(),
                             host::vbCritical);
                return;
            }
            delete folder->child(i);
            // Leaving the loop at once also avoids going on with an index that the deletion has
            // shifted.
            break;
        }
    }
    for (const auto& [code, name] : picked) {
        // Collected anew for each pick, so that a code is also checked against those added just
        // before it in the same run.
        std::vector<std::string> existing;
        for (int c = 0; c < folder->childCount(); ++c)
            existing.push_back(Node(folder->child(c)).accountCode);
        if (const auto conflict = CClientPrefixCheck::Conflict(code, existing)) {
            // OK skips this client and goes on; Cancel ends the command. Clients added before stay
            // in either case.
            if (host::MsgBox("Unable to add client '" + vb::RTrim(code) + "' to group because it " +
                                 "conflicts with existing account code '" + *conflict + "'",
                             host::vbOKCancel | host::vbCritical) == host::vbCancel)
                break;
            continue;
        }
        if (!store.AddClientToGroup(code, folderNode.groupId)) {
            host::MsgBox("Unable to add client '" + vb::RTrim(code) +
                             "' to group: " + store.LastErrorMessage(),
                         host::vbCritical);
            continue;
        }
        GroupTreeNode client = ClientsEntry(MakeClientKey(code, folderNode.groupId),
                                            vb::RTrim(code) + " - " + name, NodeClient, folderNode);
        // The helper leaves the code empty, which would mark the entry as "All Clients", so it
        // must be set before the node is added.
        client.accountCode = vb::RTrim(code);
        AddNode(folder, client);
    }
    // The folder is still current but may have lost its "All Clients" child, so "Allow All
    // Clients" has to be enabled anew.
    onNodeSelected();
}

void FGroupListMaint::AllowAllClients() {
    QTreeWidgetItem* folder = Selected();
    const GroupTreeNode folderNode = Node(folder);
    if (!folder || folderNode.type != NodeClientsFolder) return;
    CTableUserGroup store;
    Lend(store);
    // The blank code is stored before the single ones are removed: if it fails, the group keeps
    // its clients as they were.
    if (!store.AddClientToGroup("", folderNode.groupId)) {
        host::MsgBox("Unable to add client to group: " + store.LastErrorMessage(),
                     host::vbCritical);
        return;
    }
    // One walk over the entries in order: an entry that cannot be removed
    // stays, is named, and the walk goes on with the next.
    int i = 0;
    // The index moves on only past an entry that stays, as a deletion brings the next one to the
    // same place. With A, B, C and a failure for B, A goes at 0, B stays at 0 and C goes at 1.
    while (i < folder->childCount()) {
        QTreeWidgetItem* child = folder->child(i);
        const GroupTreeNode node = Node(child);
        // "None" exists only in the tree, so it is deleted without asking the store.
        if (node.type == NodeNoClients ||
            store.RemoveClientFromGroup(node.accountCode, folderNode.groupId)) {
            delete child;
            continue;
        }
        host::MsgBox("Unable to remove client '" + vb::RTrim(node.caption) +
                         "' from group: " + store.LastErrorMessage(),
                     host::vbCritical);
        ++i;
    }
    // Added after the walk, which would otherwise remove it as well. Entries that could not be
    // removed stay above it.
    AddNode(folder, ClientsEntry(MakeClientKey("", folderNode.groupId), "All Clients", NodeClient,
                                 folderNode));
    onNodeSelected();
}

void FGroupListMaint::EditClient() {
    const GroupTreeNode node = Node(Selected());
    // "All Clients" is a client node too, but its blank code names no client that could be edited.
    if (node.type != NodeClient || vb::Trim(node.accountCode).empty() || !others_.editClient)
        return;
    if (others_.editClient(*this, node.accountCode)) RefreshTree();
}

void FGroupListMaint::RemoveClient() {
    QTreeWidgetItem* item = Selected();
    const GroupTreeNode node = Node(item);
    if (!item || node.type != NodeClient) return;
    if (!ConfirmRemoval(item, "client", vb::RTrim(node.caption),
                        "Unable to remove client from group: ", [&](CTableUserGroup& store) {
                            return store.RemoveClientFromGroup(node.accountCode, node.groupId);
                        }))
        return;
    // The folder is fetched first, since `item` is gone after the deletion.
    QTreeWidgetItem* folder = item->parent();
    delete item;
    // An empty folder shows "None". `node` is a copy and still supplies the group's id after its
    // item is deleted.
    if (folder && folder->childCount() == 0)
        AddNode(folder, ClientsEntry(NoClientsKey(Node(folder).key), "None", NodeNoClients, node));
    onNodeSelected();
}

// ---- List maintenance buttons -----------------------------------------------------

template <class Wrapper>
void FGroupListMaint::OpenList() {
    // The window is shown only when its list could be read. The tree is not rebuilt afterwards;
    // the Refresh entry does that.
    Wrapper list;
    LendTo(list);
    if (list.RefreshList()) list.ShowForm(1, this);
}

}  // namespace tavo
