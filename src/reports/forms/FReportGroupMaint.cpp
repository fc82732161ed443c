/*
 * Runs the window that maintains the tree of start groups, groups and reports, reading it through
 * a CTableReport store and changing nodes after the store has accepted a change. Each node carries
 * its key, kind, ids and description as item data, so the commands work from the selected node and
 * keep no second model. A successful BuildTree replaces all nodes, so a node pointer taken before
 * a refresh must not be used after it. NodeClick brings menus and labels in line with the
 * selection, and defaults_ holds the two default groups that are shown in bold. Drag state lives
 * in drag_, which has to be told of a node before that node is deleted.
 */
#include "reports/forms/FReportGroupMaint.h"

#include <optional>
#include <set>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CLockWaitInAll.h"
#include "platform/MAdoHelper.h"
#include "reports/CTableReport.h"
#include "reports/forms/CFReportGroupSequence.h"
#include "reports/forms/CFReportLstMaint.h"
#include "reports/forms/CFReportMaint.h"
#include "reports/forms/CFReportSequence.h"
#include "reports/forms/CFSelectReport.h"
#include "ui_FReportGroupMaint.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CTreeDrag.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace MT = MReportGroupTree;

namespace {

using host::MsgBox;

// The roles under which MakeNode stores a node's data in column 0 and DataOf and KeyOf read it
// back. They must stay distinct, or one value would overwrite another.
constexpr int KeyRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
constexpr int RootRole = Qt::UserRole + 2;
constexpr int IdRole = Qt::UserRole + 3;
constexpr int GroupRole = Qt::UserRole + 4;
constexpr int DescriptionRole = Qt::UserRole + 5;
constexpr int ScrollInterval = 200;
constexpr const char* DragFormat = "application/x-tavo-report-group";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

// Anything but Yes counts as a refusal. With noByDefault the second button, No, has the focus, so
// pressing Enter by habit does not carry out the action.
bool Confirm(const std::string& question, bool noByDefault = false) {
    return MsgBox(question, host::vbYesNo | host::vbQuestion |
                                (noByDefault ? host::vbDefaultButton2 : 0)) == host::vbYes;
}

// A node counts as inside itself, since the walk starts at the node and not at its parent. A null
// node is inside nothing.
bool Inside(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    for (; node != nullptr; node = node->parent())
        if (node == ancestor) return true;
    return false;
}

/// Root\...\node, the texts from the root down joined by "\".
std::string FullPath(const QTreeWidgetItem* node) {
    // Walks upwards and puts each parent's text in front. A node "B" below "1 - A" gives "Report
    // Groups\1 - A\B".
    std::string path = S(node->text(0));
    for (node = node->parent(); node != nullptr; node = node->parent())
        path = S(node->text(0)) + "\\" + path;
    return path;
}

/// Whether a (column, row) list holds a row whose first column is `first`
/// and, when `second` is given, whose second column is `second`.
bool ListHolds(const vb::Variant& list, long count, int64_t first,
               std::optional<int64_t> second = std::nullopt) {
    // A count of 0 returns False before the array is touched. Without `second` a match in the
    // first column is enough; with it both columns must match in the same row.
    for (long r = 1; r <= count; ++r) {
        const vb::VariantArray& a = list.Array();
        if (vb::CLng(a.At(1, r)) == first && (!second || vb::CLng(a.At(2, r)) == *second))
            return true;
    }
    return false;
}

/// What could not be read when another program's lock kept the tree's build
/// from reading.
constexpr const char* UnreadTree = "the report groups";

/// Why a list of the store could not be read, another program's lock in the
/// sentence that says so; never empty, so that a failed read always ends the
/// tree's build.
std::string ReadFailure(const CTableReport& store, const CLockWaitInAll& lockWait) {
    return store.LastErrorMessage().empty() ? "The report groups could not be read."
                                            : lockWait.Unread(store.LastErrorMessage(), UnreadTree);
}

/// Gives the focus back to the tree when a command ends, however it ends.
struct FocusBack {
    QWidget& tree;
    ~FocusBack() { tree.setFocus(); }
};

}  // namespace

/// What one tree build collects besides the nodes: the keys placed, the
/// nodes left out because they were met a second time, and why a read
/// failed (the build then ends).
struct FReportGroupMaint::Build {
    // Held by reference, as is the lock wait, so both must outlive the Build; BuildTree declares
    // them before it.
    CTableReport& store;
    /// The one wait for other programs' locks that every read of the build
    /// shares.
    const CLockWaitInAll& lockWait;
    // One set for the whole build, not one per level: a failed insert is how the loaders notice
    // that a node was already placed anywhere in the tree.
    std::set<std::string> keys;
    std::vector<std::string> skipped;
    // Empty while all goes well. The loaders' loops test it before each further row, so a failure
    // deep in the recursion also stops the levels above it.
    std::string failure;
};

FReportGroupMaint::FReportGroupMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FReportGroupMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("report_groups");
    // Taken before the first tree is built, because MakeNode puts it on every node that is not a
    // report.
    groupIcon_ = style()->standardIcon(QStyle::SP_DirIcon);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    // The command's type is left open so that an entry can run a member function or a lambda. The
    // object name is more than a label: NodeClick finds the entries of the group menu by it, so a
    // name changed here must be changed there too.
    const auto entry = [this](QMenu* menu, const char* name, const char* text, auto command) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, command);
        return action;
    };
    // Separators are named as well, because NodeClick hides those that would stand beside hidden
    // entries.
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(name);
    };
    groupMenu_ = menuBar->addMenu("Group");
    groupMenu_->setObjectName("mnuGroup");
    entry(groupMenu_, "mnuGroupChangeName", "Change Group Name",
          &FReportGroupMaint::ChangeGroupName);
    entry(groupMenu_, "mnuGroupChangeDescription", "Change Group Description",
          &FReportGroupMaint::ChangeGroupDescription);
    entry(groupMenu_, "mnuGroupChangeReportSequence", "Change Report Display Order",
          &FReportGroupMaint::ChangeReportSequence);
    entry(groupMenu_, "mnuGroupChangeGroupSequence", "Change Group Display Order",
          &FReportGroupMaint::ChangeGroupSequence);
    separator(groupMenu_, "mnuGroupSepChange");
    entry(groupMenu_, "mnuGroupAdd", "Add Group", &FReportGroupMaint::AddGroup);
    entry(groupMenu_, "mnuGroupAddStart", "Add Start Group", &FReportGroupMaint::AddStartGroup);
    entry(groupMenu_, "mnuGroupAddReport", "Add Report", &FReportGroupMaint::AddReport);
    separator(groupMenu_, "mnuGroupSepAdd");
    entry(groupMenu_, "mnuGroupMakeCustomReport", "Default Report Group",
          [this] { MakeDefaultGroup(true); });
    entry(groupMenu_, "mnuGroupMakeCustomSpreadsheet", "Default Spreadsheet Group",
          [this] { MakeDefaultGroup(false); });
    separator(groupMenu_, "mnuGroupSepMakeDefaults");
    entry(groupMenu_, "mnuGroupRemove", "Remove Group", &FReportGroupMaint::RemoveGroup);

    reportMenu_ = menuBar->addMenu("Report");
    reportMenu_->setObjectName("mnuReport");
    entry(reportMenu_, "mnuReportEdit", "Edit Report", &FReportGroupMaint::EditReport);
    separator(reportMenu_, "mnuReportSep1");
    entry(reportMenu_, "mnuReportRemove", "Remove Report from Group",
          &FReportGroupMaint::RemoveReportFromGroup);

    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    QAction* refresh = entry(view, "mnuViewRefresh", "Refresh", [this] { RefreshTree(); });
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    layout()->setMenuBar(menuBar);

    ui->lblDescription->setTextInteractionFlags(Qt::NoTextInteraction);
    connect(ui->btnReportList, &QPushButton::clicked, this, &FReportGroupMaint::ShowReportList);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    QTreeWidget& tree = *ui->tvwMain;
    // Both signals are needed: the first covers the keyboard and changes made by code, the second
    // a click on the node that is already current, which changes no current item.
    connect(&tree, &QTreeWidget::currentItemChanged, this, [this] { NodeClick(); });
    connect(&tree, &QTreeWidget::itemClicked, this, [this] { NodeClick(); });
    // EditReport works on the selected node and not on the one passed in, so the two must be the
    // same before it is called.
    connect(&tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (node == Selected() && DataOf(node).Kind == MT::ENodeKind_Report) EditReport();
    });
    drag_ = new CTreeDrag(tree, *this, DragFormat, CTreeDrag::MembersOf(*this));
    // The scroll runs on through the drag's moves within a zone.
    drag_->SetAutoScroll(ScrollInterval, false, [](QTreeWidgetItem* node) {
        return DataOf(node).Kind == MT::ENodeKind_Group;
    });
}

FReportGroupMaint::~FReportGroupMaint() = default;

void FReportGroupMaint::FormLoad() {
    drag_->StopScroll();
    RefreshTree();
}

void FReportGroupMaint::FormUnload() {
    drag_->StopScroll();
}

// Each command makes its own store, so the error text it reads afterwards comes from its own
// calls. The store gets the settings as a plain pointer and does not keep them alive.
std::unique_ptr<CTableReport> FReportGroupMaint::NewStore() const {
    auto store = std::make_unique<CTableReport>();
    store->SetAdoConnectionRef(AdoConnectionRef());
    store->SetConfigSettingsRef(ConfigSettingsRef().get());
    return store;
}

// ---- Nodes ---------------------------------------------------------------------------------

MT::NodeData FReportGroupMaint::DataOf(const QTreeWidgetItem* node) {
    // A null node gives default data instead of failing, which lets callers write
    // DataOf(Selected()) and test the kind without first testing for a selection.
    MT::NodeData data;
    if (node == nullptr) return data;
    data.Kind = static_cast<MT::ENodeKind>(node->data(0, KindRole).toInt());
    data.Root = node->data(0, RootRole).toBool();
    data.Id = node->data(0, IdRole).toLongLong();
    data.GroupId = node->data(0, GroupRole).toLongLong();
    data.Description = S(node->data(0, DescriptionRole).toString());
    return data;
}

std::string FReportGroupMaint::KeyOf(const QTreeWidgetItem* node) {
    return node != nullptr ? S(node->data(0, KeyRole).toString()) : std::string();
}

QTreeWidgetItem* FReportGroupMaint::AddNode(QTreeWidgetItem* parent, const std::string& key,
                                            const std::string& text, const MT::NodeData& data) {
    // The node is filled before it joins its parent, so a parent in the tree
    // tells the tree once that a row came, not once per value.
    QTreeWidgetItem* node = MakeNode(key, text, data);
    if (parent != nullptr) {
        parent->addChild(node);
    } else {
        ui->tvwMain->addTopLevelItem(node);
    }
    return node;
}

// The node has no parent yet and belongs to the caller until it is added to a parent or to the
// tree. BuildTree relies on this to keep the new root apart from the tree while it loads.
QTreeWidgetItem* FReportGroupMaint::MakeNode(const std::string& key, const std::string& text,
                                             const MT::NodeData& data) const {
    auto* node = new QTreeWidgetItem(QStringList{Q(text)});
    node->setData(0, KeyRole, Q(key));
    node->setData(0, KindRole, static_cast<int>(data.Kind));
    node->setData(0, RootRole, data.Root);
    // Ids are stored as 64-bit values to match toLongLong in DataOf. The commands narrow them to
    // 32 bits when they call the store.
    node->setData(0, IdRole, QVariant::fromValue<qlonglong>(data.Id));
    node->setData(0, GroupRole, QVariant::fromValue<qlonglong>(data.GroupId));
    node->setData(0, DescriptionRole, Q(data.Description));
    if (data.Kind == MT::ENodeKind_Report) {
        node->setForeground(0, QColor(0, 0, 255));
    } else {
        node->setIcon(0, groupIcon_);
    }
    return node;
}

// Walks the whole tree in display order, so its cost grows with the number of nodes. The first
// match is enough because a build places each key once.
QTreeWidgetItem* FReportGroupMaint::FindNode(const std::string& key) const {
    const QString wanted = Q(key);
    for (QTreeWidgetItemIterator it(ui->tvwMain); *it != nullptr; ++it)
        if ((*it)->data(0, KeyRole).toString() == wanted) return *it;
    return nullptr;
}

// The current item can be unselected, for instance after its selection was taken away with the
// Ctrl key; that counts as no selection, and the commands then do nothing.
QTreeWidgetItem* FReportGroupMaint::Selected() const {
    QTreeWidgetItem* node = ui->tvwMain->currentItem();
    return node != nullptr && node->isSelected() ? node : nullptr;
}

// NodeClick is called here as well because setCurrentItem sends no signal when the node is already
// current, and its menus or labels may still be out of date.
void FReportGroupMaint::SelectNode(QTreeWidgetItem* node) {
    if (node == nullptr) return;
    ui->tvwMain->setCurrentItem(node);
    ui->tvwMain->scrollToItem(node);
    NodeClick();
}

// The root is ruled out by its own flag whatever kind it carries, so a command that needs a stored
// group gets null for it just as it does for a report.
QTreeWidgetItem* FReportGroupMaint::SelectedGroup() const {
    QTreeWidgetItem* node = Selected();
    const MT::NodeData data = DataOf(node);
    const bool group = data.Kind == MT::ENodeKind_Group || data.Kind == MT::ENodeKind_StartGroup;
    return group && !data.Root ? node : nullptr;
}

// ---- Building the tree -----------------------------------------------------------------------

bool FReportGroupMaint::RefreshTree() {
    return BuildTree(true);
}

// Loads a complete new tree beside the shown one and swaps them only if every read succeeded. With
// sayWhyNot False a failed read is not shown, for a caller that has a message of its own, as
// DropOnTree has. Without a connection it returns False at once and changes nothing.
bool FReportGroupMaint::BuildTree(bool sayWhyNot) {
    if (!AdoConnectionRef()) return false;
    QTreeWidget& tree = *ui->tvwMain;
    ui->StatusBar1->showMessage("Refreshing ...");
    ui->StatusBar1->repaint();
    tree.setVisible(false);
    // The key is remembered and not the pointer, because clearing the tree deletes the node.
    // FindNode looks the key up among the new nodes.
    const std::string remembered = KeyOf(Selected());
    // The drag may point at nodes that are about to be deleted, so it is dropped before the tree
    // is rebuilt.
    drag_->Reset();

    std::unique_ptr<CTableReport> store = NewStore();
    const CLockWaitInAll lockWait(AdoConnectionRef());
    Build build{*store, lockWait, {}, {}, {}};
    // The root gathers the whole tree before it takes the tree's place, so
    // the tree takes it in one step, and only once every level was read: a
    // read that fails leaves the tree as it was, and no group looks removed.
    std::unique_ptr<QTreeWidgetItem> root(MakeNode(MT::RootKey(), "Report Groups", MT::RootNode()));
    try {
        // The root's key is entered first, so no loaded row can be placed under the same key.
        build.keys.insert(MT::RootKey());
        LoadStartGroups(build, *root);
    } catch (const std::exception& error) {
        // The message builder takes a RuntimeError, so any other exception is wrapped in one with
        // number 0 and its own text. The connection's error list is passed along with it.
        const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&error);
        const vb::RuntimeError other(0, error.what());
        build.failure =
            lockWait.Unread(MAdoHelper::BuildErrorMessage(runtime != nullptr ? runtime : &other,
                                                          &AdoConnectionRef()->Errors()),
                            UnreadTree);
    }
    const bool read = build.failure.empty();
    if (read) {
        tree.clear();
        // The tree owns the root from here on, so the unique_ptr must let go of it, or the node
        // would be deleted twice.
        tree.addTopLevelItem(root.get());
        QTreeWidgetItem* shown = root.release();
        shown->setExpanded(true);
        // The root is selected first so that there is a selection even if the remembered node no
        // longer exists. The remembered node is restored after the default groups are marked,
        // because marking them scrolls the tree.
        SelectNode(shown);
        MarkDefaultGroups();
        if (QTreeWidgetItem* node = remembered.empty() ? nullptr : FindNode(remembered))
            tree.setCurrentItem(node);
        // Run once more because the selection above may have been made before defaults_ was read,
        // and the default label is built from it.
        NodeClick();
    }
    treeRead_ = read;
    tree.setVisible(true);
    ui->StatusBar1->clearMessage();
    if (!read) {
        if (sayWhyNot) MsgBox(build.failure, host::vbCritical);
        return false;
    }
    // Repeated entries do not fail the build: the tree is complete and visible by now, and the box
    // lists what was left out, one entry to a line.
    if (!build.skipped.empty()) {
        std::string text =
            "These entries of the report groups are stored more than once and are shown once:";
        for (const std::string& line : build.skipped) text += "\n" + line;
        MsgBox(text, host::vbExclamation);
    }
    return true;
}

// Places each start group below the root and loads everything under it before the next one. The
// key is made from the start id and the group id, so one group may start twice. If starts 1 and 2
// both name group 5, the subgroups of 5 appear under start 1 and are listed as skipped under start
// 2, because a subgroup's key holds its own id alone.
void FReportGroupMaint::LoadStartGroups(Build& build, QTreeWidgetItem& root) {
    vb::Variant starts;
    long count = 0;
    if (!build.store.GetReportStartList(starts, count)) {
        build.failure = ReadFailure(build.store, build.lockWait);
        return;
    }
    for (long r = 1; r <= count && build.failure.empty(); ++r) {
        const vb::VariantArray& a = starts.Array();
        const int32_t startId = vb::CLng(a.At(1, r));
        const int32_t groupId = vb::CLng(a.At(2, r));
        const std::string key = MT::MakeStartGroupKey(startId, groupId);
        if (!build.keys.insert(key).second) continue;
        QTreeWidgetItem* node =
            AddNode(&root, key, std::to_string(startId) + " - " + vb::CStr(a.At(3, r)),
                    MT::StartGroupNode(startId, groupId, vb::CStr(a.At(4, r))));
        LoadGroupChildren(build, groupId, node);
    }
}

// Loads the subgroups of one group, and for each of them first its reports and then its own
// subgroups. The shared key set is what ends the recursion. Take a start group on 5, where 5 holds
// 8 and 8 holds 5: 8 is placed, 5 is placed below it as a plain group, then 8 is met again and
// skipped. Reports stored directly in a start group's own group are not read here.
void FReportGroupMaint::LoadGroupChildren(Build& build, int32_t groupId, QTreeWidgetItem* node) {
    vb::Variant groups;
    long count = 0;
    if (!build.store.GetReportGroupList(groupId, groups, count)) {
        build.failure = ReadFailure(build.store, build.lockWait);
        return;
    }
    for (long r = 1; r <= count && build.failure.empty(); ++r) {
        const vb::VariantArray& a = groups.Array();
        const int32_t childId = vb::CLng(a.At(1, r));
        const std::string name = vb::CStr(a.At(2, r));
        const std::string key = MT::MakeGroupKey(childId);
        if (!build.keys.insert(key).second) {
            // A group under a second parent, or one of its own ancestors: it
            // stays where it was first met, and a cycle ends here.
            build.skipped.push_back("Group '" + name + "' in '" + S(node->text(0)) + "'");
            continue;
        }
        QTreeWidgetItem* child =
            AddNode(node, key, name, MT::GroupNode(childId, vb::CStr(a.At(3, r))));

        vb::Variant reports;
        long reportCount = 0;
        if (!build.store.GetReportListForGroup(childId, reports, reportCount)) {
            build.failure =
                "Error getting report list: \n\n" + ReadFailure(build.store, build.lockWait);
            return;
        }
        for (long k = 1; k <= reportCount; ++k) {
            const vb::VariantArray& ra = reports.Array();
            const int32_t reportId = vb::CLng(ra.At(1, k));
            const std::string reportName = vb::CStr(ra.At(2, k));
            // The key joins the report with its group, so a report may stand in several groups and
            // counts as repeated only within the same one.
            const std::string reportKey = MT::MakeReportKey(reportId, childId);
            if (!build.keys.insert(reportKey).second) {
                build.skipped.push_back("Report '" + reportName + "' in '" + name + "'");
                continue;
            }
            AddNode(child, reportKey, reportName,
                    MT::ReportNode(reportId, childId, vb::CStr(ra.At(4, k))));
        }
        // The child's reports are in place by now, so they stand above its subgroups in the tree.
        LoadGroupChildren(build, childId, child);
    }
}

// Reads the two default groups from the settings and marks them. Returns whether the values really
// came from the store; False tells MarkSavedDefaultGroups to fall back on what it has just saved.
// Without settings no group is marked.
bool FReportGroupMaint::MarkDefaultGroups() {
    std::shared_ptr<CConfigSettings> settings = ConfigSettingsRef();
    bool read = false;
    if (!settings) {
        defaults_.reset();
    } else {
        // Both values are fetched before the error text is asked for, because it is the getters
        // that read the settings and set that text.
        const Defaults values{settings->CustomReportGroupID(),
                              settings->CustomSpreadsheetGroupID()};
        // Settings that could not be read give their built-in values, not the
        // stored ones: the marks stay on the defaults last read (none before).
        read = settings->LastErrorMessage().empty();
        if (read) defaults_ = values;
    }
    ShowDefaultGroups();
    return read;
}

// Marks the groups just saved, and an empty argument means that default was not changed. If the
// defaults were 4 for reports and 6 for spreadsheets, and 9 was saved for reports but cannot be
// read back, the marks go to 9 and 6.
void FReportGroupMaint::MarkSavedDefaultGroups(std::optional<int32_t> report,
                                               std::optional<int32_t> spreadsheet) {
    if (MarkDefaultGroups()) return;
    // The save stored them, though the settings cannot read them back now
    // (their own connection ended under them, say).
    Defaults marked = defaults_.value_or(Defaults{});
    if (report) marked.report = *report;
    if (spreadsheet) marked.spreadsheet = *spreadsheet;
    defaults_ = marked;
    ShowDefaultGroups();
}

// Takes the bold from every node before giving it to the default groups, so a mark moves instead
// of being doubled. It works from defaults_ alone and reads nothing.
void FReportGroupMaint::ShowDefaultGroups() {
    for (QTreeWidgetItemIterator it(ui->tvwMain); *it != nullptr; ++it) {
        QFont font = (*it)->font(0);
        if (!font.bold()) continue;
        font.setBold(false);
        (*it)->setFont(0, font);
    }
    if (!defaults_) return;
    // The report group comes last, so it is the one left in view when the two differ. A default
    // group that is not in the tree is passed over, and a start group on the same id is not marked
    // because its key is of another form.
    for (int32_t group : {defaults_->spreadsheet, defaults_->report}) {
        QTreeWidgetItem* node = FindNode(MT::MakeGroupKey(group));
        if (node == nullptr) continue;
        QFont font = node->font(0);
        font.setBold(true);
        node->setFont(0, font);
        ui->tvwMain->scrollToItem(node);
    }
}

// Enables the menu that fits the selected node, shows the group entries that apply to it and fills
// both labels. With nothing selected the menus and labels stay as they were. It must run again
// after any change to a node's data or to defaults_, because nothing else updates the labels.
void FReportGroupMaint::NodeClick() {
    QTreeWidgetItem* node = Selected();
    if (node == nullptr) return;
    const MT::NodeData data = DataOf(node);
    const bool group = data.Kind == MT::ENodeKind_Group || data.Kind == MT::ENodeKind_StartGroup;
    groupMenu_->setEnabled(group);
    groupMenu_->menuAction()->setEnabled(group);
    reportMenu_->setEnabled(data.Kind == MT::ENodeKind_Report);
    reportMenu_->menuAction()->setEnabled(data.Kind == MT::ENodeKind_Report);
    if (group) {
        const MT::GroupMenuVisibility shown = MT::GroupMenuFor(data);
        const std::pair<const char*, bool> entries[] = {
            {"mnuGroupChangeName", shown.ChangeName},
            {"mnuGroupChangeDescription", shown.ChangeDescription},
            {"mnuGroupChangeReportSequence", shown.ChangeReportSequence},
            {"mnuGroupChangeGroupSequence", shown.ChangeGroupSequence},
            {"mnuGroupSepChange", shown.SepChange},
            {"mnuGroupAdd", shown.Add},
            {"mnuGroupAddStart", shown.AddStart},
            {"mnuGroupAddReport", shown.AddReport},
            {"mnuGroupSepAdd", shown.SepAdd},
            {"mnuGroupMakeCustomReport", shown.MakeCustomReport},
            {"mnuGroupMakeCustomSpreadsheet", shown.MakeCustomSpreadsheet},
            {"mnuGroupSepMakeDefaults", shown.SepMakeDefaults},
            {"mnuGroupRemove", shown.Remove},
        };
        // Entries are matched by object name, and one that is not in the table keeps the
        // visibility it had.
        for (QAction* action : groupMenu_->actions())
            for (const auto& [name, visible] : entries)
                if (action->objectName() == QLatin1String(name)) action->setVisible(visible);
    }
    ui->lblDescription->setText(Q(MT::DescriptionLabel(data)));
    ui->lblDefault->setText(
        defaults_ ? Q(MT::DefaultLabel(data, defaults_->report, defaults_->spreadsheet))
                  : QString());
}

// Takes a node with everything below it out of the tree, after the store has removed it. The
// pointer is invalid afterwards.
void FReportGroupMaint::RemoveNode(QTreeWidgetItem* node) {
    QTreeWidgetItem* parent = node->parent();
    // The iterator does not stop at the end of the subtree but goes on to the next nodes of the
    // tree, so Inside marks the end. Every node of the subtree is reported, because the drag may
    // point at any of them.
    for (QTreeWidgetItemIterator it(node); *it != nullptr && Inside(*it, node); ++it)
        ForgetNode(*it);
    delete node;
    // The tree has moved the current item to a remaining node by itself; selecting that node makes
    // the menus and labels fit it.
    if (parent != nullptr) SelectNode(ui->tvwMain->currentItem());
}

// ---- Default groups --------------------------------------------------------------------------

void FReportGroupMaint::MakeDefaultGroup(bool report) {
    // Declared first so that it is destroyed last, after the command's other locals, and the focus
    // returns to the tree on every way out. The other commands open in the same way.
    const FocusBack focus{*ui->tvwMain};
    QTreeWidgetItem* node = Selected();
    const MT::NodeData data = DataOf(node);
    std::shared_ptr<CConfigSettings> settings = ConfigSettingsRef();
    // A start group cannot become a default group; only a plain group qualifies. Without settings
    // there is nowhere to store the choice.
    if (node == nullptr || data.Kind != MT::ENodeKind_Group || !settings) {
        return;
    }
    // The settings' save, whose reads and writes run on a connection of its
    // own, waits for another program's lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    {
        // Stored by the one Save below, which says whether it could be.
        const CConfigSettings::SaveHold hold(*settings);
        if (report) {
            settings->SetCustomReportGroupID(static_cast<int32_t>(data.GroupId));
        } else {
            settings->SetCustomSpreadsheetGroupID(static_cast<int32_t>(data.GroupId));
        }
    }
    const bool saved = settings->Save();
    // Taken now: the getters below read the settings again, which clears it.
    const std::string reason = settings->LastErrorMessage();
    // A refused change leaves the marks on the defaults as they were read:
    // the settings read now, from a database that may not be readable, could
    // give their built-in values instead of the stored ones.
    if (saved) {
        const int32_t groupId = static_cast<int32_t>(data.GroupId);
        MarkSavedDefaultGroups(report ? std::optional(groupId) : std::nullopt,
                               report ? std::nullopt : std::optional(groupId));
    } else {
        ShowDefaultGroups();
    }
    // defaults_ may have changed while the selection did not, so the default label has to be
    // brought up to date by hand.
    NodeClick();
    if (saved) {
        MsgBox("Group '" + S(node->text(0)) + "' has been made the default group for " +
                   (report ? "Reports" : "Spreadsheets") + " created from the Web.",
               host::vbInformation);
    } else {
        MsgBox("Unable to save configuration settings: " + reason, host::vbCritical);
    }
}

// ---- Adding ------------------------------------------------------------------------------------

void FReportGroupMaint::AddStartGroup() {
    // Stores a group and then the start entry that points to it, as two separate steps. If the
    // second step fails, the group is removed again so that it is not left without a place in the
    // tree.
    const FocusBack focus{*ui->tvwMain};
    std::string typed;
    if (!CFInputBox::Ask("Add Start Group", "Enter the name of a new starting group:",
                         CTableReport::MaxReportGroupNameLength, "report_groups_add_start", "",
                         typed)) {
        return;
    }
    const std::string name = vb::Trim(typed);
    std::unique_ptr<CTableReport> store = NewStore();
    int32_t groupId = 0;
    // The trimmed name is stored as the description too, until the user changes the description.
    if (!store->AddReportGroup(name, name, groupId)) {
        MsgBox("Unable to add new report group: " + store->LastErrorMessage(), host::vbCritical);
        return;
    }
    int32_t startId = -1;
    if (!store->AddReportStart(startId, groupId)) {
        MsgBox("Unable to add new report start group: " + store->LastErrorMessage(),
               host::vbCritical);
        // Runs after the message, because this call uses the same store and could replace the
        // error text being shown.
        store->RemoveReportGroup(groupId);
        return;
    }
    // The whole tree is read again, which gives the new start group its stored number for its
    // text, as in "3 - Sales", and its place in the stored order.
    RefreshTree();
}

// Stores a new group below the selected one and adds its node without reading the tree again. A
// start group can be the parent too, since its GroupId names the group behind it.
void FReportGroupMaint::AddGroup() {
    const FocusBack focus{*ui->tvwMain};
    QTreeWidgetItem* node = SelectedGroup();
    if (node == nullptr) return;
    const MT::NodeData data = DataOf(node);
    std::string typed;
    if (!CFInputBox::Ask("Add Group", "Enter a new Group Name:",
                         CTableReport::MaxReportGroupNameLength, "report_groups_add", "", typed)) {
        return;
    }
    const std::string name = vb::Trim(typed);
    const int32_t parentId = static_cast<int32_t>(data.GroupId);
    std::unique_ptr<CTableReport> store = NewStore();
    int32_t groupId = 0;
    bool stored = false;
    try {
        // The parent is looked up before anything is stored, and the group
        // and its place under the parent are stored together or not at all.
        ado::Transaction tx(*AdoConnectionRef());
        // The first step that fails stops the chain, so the store's error text belongs to that
        // step, and the transaction takes back whatever was written before it.
        stored = store->ReportGroupStored(parentId) && store->AddReportGroup(name, name, groupId) &&
                 store->AddReportGroupToGroup(parentId, groupId);
        if (stored) {
            tx.commit();
        } else {
            tx.rollback();
        }
    } catch (const std::exception& error) {
        MsgBox("Unable to add group: " + std::string(error.what()), host::vbCritical);
        return;
    }
    if (!stored) {
        // Copied before RefreshIfGone, which reads through the same store. That call may also
        // rebuild the tree, so node is not used after it.
        const std::string error = store->LastErrorMessage();
        // A parent another administrator removed leaves the tree.
        RefreshIfGone(*store, node);
        MsgBox("Unable to add group: " + error, host::vbCritical);
        return;
    }
    // Built with the same key form and the same description as the stored row, so it matches the
    // node the next refresh will make.
    QTreeWidgetItem* added =
        AddNode(node, MT::MakeGroupKey(groupId), name, MT::GroupNode(groupId, name));
    SelectNode(added);
    std::shared_ptr<CConfigSettings> settings = ConfigSettingsRef();
    if (store->GetReportGroupCount() == 1 && settings) {
        // The first group inside another group receives the reports and
        // spreadsheets created from the web.
        {
            const CConfigSettings::SaveHold hold(*settings);
            settings->SetCustomReportGroupID(groupId);
            settings->SetCustomSpreadsheetGroupID(groupId);
        }
        // The group is already committed, so a failed save of the settings is shown but leaves
        // both the group and its node in place.
        if (settings->Save()) {
            MarkSavedDefaultGroups(groupId, groupId);
        } else {
            MsgBox("Unable to save configuration settings: " + settings->LastErrorMessage(),
                   host::vbCritical);
        }
    }
    NodeClick();
}

// Adds the picked reports to the selected group one by one, with no transaction around them: a
// report that fails is shown in a box and the others are still tried. If 3, 7 and 9 are picked and
// the group already holds 7, then 3 and 9 are stored, and 7 is named in a closing message.
void FReportGroupMaint::AddReport() {
    const FocusBack focus{*ui->tvwMain};
    QTreeWidgetItem* node = SelectedGroup();
    if (node == nullptr) return;
    const MT::NodeData data = DataOf(node);
    const int32_t groupId = static_cast<int32_t>(data.GroupId);
    CFSelectReport picker;
    picker.AdoConnectionRef(AdoConnectionRef());
    picker.ConfigSettingsRef(ConfigSettingsRef());
    picker.MultiSelect(true);
    if (!picker.RefreshList()) {
        return;
    }
    picker.ShowForm(1);
    if (picker.UserCancelFlag()) {
        return;
    }
    const vb::Variant list = picker.List();
    const long count = picker.ListCount();
    std::unique_ptr<CTableReport> store = NewStore();
    // A report the group holds is not placed twice: the stored rows tell,
    // another administrator may have placed it since the tree was built.
    vb::Variant stored;
    long storedCount = 0;
    if (!store->GetReportListForGroup(groupId, stored, storedCount)) {
        MsgBox("Unable to add report to group: " + store->LastErrorMessage(), host::vbCritical);
        return;
    }
    std::vector<std::string> held;
    for (long i = 1; i <= count; ++i) {
        const vb::VariantArray& a = list.Array();
        const int32_t reportId = vb::CLng(a.At(1, i));
        const std::string name = vb::CStr(a.At(2, i));
        const std::string key = MT::MakeReportKey(reportId, groupId);
        bool shown = false;
        // The tree may lag behind the stored rows, so the node's children are searched separately:
        // a report that is stored but not shown gets its node, and one already shown is not added
        // twice.
        for (int c = 0; c < node->childCount() && !shown; ++c) shown = KeyOf(node->child(c)) == key;
        const auto show = [&] {
            if (!shown)
                AddNode(node, key, name, MT::ReportNode(reportId, groupId, vb::CStr(a.At(3, i))));
        };
        if (ListHolds(stored, storedCount, reportId)) {
            held.push_back(name);
            show();
            continue;
        }
        if (store->AddReportToGroup(groupId, reportId, -1)) {
            show();
            continue;
        }
        const std::string error = store->LastErrorMessage();
        // A group another administrator removed takes no more reports.
        const bool gone = RefreshIfGone(*store, node);
        MsgBox("Unable to add report to group: " + error, host::vbCritical);
        // The refresh may have deleted node, and the remaining reports as well as the message
        // below the loop would still use it.
        if (gone) return;
    }
    if (!held.empty()) {
        std::string text = "The group '" + S(node->text(0)) + "' already holds these reports:";
        for (const std::string& name : held) text += "\n" + name;
        MsgBox(text, host::vbInformation);
    }
}

// ---- Changing
// ------------------------------------------------------------------------------------

void FReportGroupMaint::ChangeGroupName() {
    // Reads the stored group, asks for a name, writes it if it differs, then shows what is stored.
    // The node's own text would not do as a starting value: it can be out of date, and for a start
    // group it begins with the start id.
    const FocusBack focus{*ui->tvwMain};
    QTreeWidgetItem* node = SelectedGroup();
    if (node == nullptr) return;
    const MT::NodeData data = DataOf(node);
    const char* failure = "Unable to change group name: ";
    std::unique_ptr<CTableReport> store = NewStore();
    // The box offers the name as stored, which another administrator may
    // have changed since the tree was built.
    std::string storedName, storedDescription;
    if (!ReadGroupToChange(*store, node, failure, storedName, storedDescription)) return;
    std::string typed;
    if (!CFInputBox::Ask("Change Group Name",
                         "Enter new group name:", CTableReport::MaxReportGroupNameLength,
                         "report_groups_change", storedName, typed)) {
        return;
    }
    // Only the name is written, and only when it differs from the stored one:
    // the stored description stays.
    const std::string name = vb::Trim(typed);
    // The comparison uses the trimmed name, so blanks added around an unchanged name write
    // nothing.
    if (name == storedName) return;
    const bool changed = store->UpdateReportGroupName(static_cast<int32_t>(data.GroupId), name);
    // Copied before ShowStoredGroup, which reads through the same store and may rebuild the tree.
    // The node is shown again after a refusal as well, since the stored row may be the reason for
    // it.
    const std::string error = store->LastErrorMessage();
    ShowStoredGroup(*store, node);
    if (!changed) MsgBox(failure + error, host::vbCritical);
}

// Works like ChangeGroupName, except that the description is not trimmed: "Sales" changed to
// "Sales " counts as a change and is written.
void FReportGroupMaint::ChangeGroupDescription() {
    const FocusBack focus{*ui->tvwMain};
    QTreeWidgetItem* node = SelectedGroup();
    if (node == nullptr) return;
    const MT::NodeData data = DataOf(node);
    const char* failure = "Unable to change group description: ";
    std::unique_ptr<CTableReport> store = NewStore();
    std::string storedName, storedDescription;
    if (!ReadGroupToChange(*store, node, failure, storedName, storedDescription)) return;
    std::string description;
    if (!CFInputBox::Ask("Change Group Description",
                         "Enter new group description:", CTableReport::MaxReportGroupDescLength,
                         "report_groups_change", storedDescription, description)) {
        return;
    }
    // Only the description is written, and only when it differs from the
    // stored one.
    if (description == storedDescription) return;
    const bool changed =
        store->UpdateReportGroupDesc(static_cast<int32_t>(data.GroupId), description);
    const std::string error = store->LastErrorMessage();
    ShowStoredGroup(*store, node);
    if (!changed) MsgBox(failure + error, host::vbCritical);
}

// Brings one node in line with its stored row. If the row cannot be read, the node stays as it is
// and nothing is said, because the caller shows the error of its own step. The node may have been
// deleted when this returns.
void FReportGroupMaint::ShowStoredGroup(CTableReport& store, QTreeWidgetItem* node) {
    const MT::NodeData data = DataOf(node);
    bool found = false;
    std::string name, description;
    if (!store.GetReportGroup(static_cast<int32_t>(data.GroupId), found, name, description)) return;
    if (!found) {
        // Another administrator removed the group: the tree shows what is left.
        RefreshTree();
        return;
    }
    ShowGroup(node, name, description);
}

// Fetches the current name and description for an edit and shows them on the node. On False the
// reason has been shown and the tree may have been rebuilt, so the caller must end without
// touching the node.
bool FReportGroupMaint::ReadGroupToChange(CTableReport& store, QTreeWidgetItem* node,
                                          const std::string& failure, std::string& name,
                                          std::string& description) {
    const int32_t groupId = static_cast<int32_t>(DataOf(node).GroupId);
    bool found = false;
    if (!store.GetReportGroup(groupId, found, name, description)) {
        MsgBox(failure + store.LastErrorMessage(), host::vbCritical);
        return false;
    }
    if (!found) {
        MsgBox(failure + "Report group " + std::to_string(groupId) + " does not exist.",
               host::vbCritical);
        RefreshTree();
        return false;
    }
    ShowGroup(node, name, description);
    return true;
}

// Puts the start id in front of a start group's name in the same form as LoadStartGroups: start 3
// named "Sales" reads "3 - Sales", while a plain group reads "Sales".
void FReportGroupMaint::ShowGroup(QTreeWidgetItem* node, const std::string& name,
                                  const std::string& description) {
    const MT::NodeData data = DataOf(node);
    node->setText(
        0,
        Q(data.Kind == MT::ENodeKind_StartGroup ? std::to_string(data.Id) + " - " + name : name));
    node->setData(0, DescriptionRole, Q(description));
    NodeClick();
}

// The return value says whether the question could be answered, and `stored` holds the answer.
// What counts is the place and not mere existence: a group 8 shown below 5 but moved to 6
// meanwhile is missing from the list of 5, so `stored` is False although the group still exists.
bool FReportGroupMaint::StoredAsShown(CTableReport& store, const QTreeWidgetItem* node,
                                      bool& stored) const {
    stored = false;
    const MT::NodeData data = DataOf(node);
    vb::Variant list;
    long count = 0;
    switch (data.Kind) {
        case MT::ENodeKind_Report:
            if (!store.GetReportListForGroup(static_cast<int32_t>(data.GroupId), list, count))
                return false;
            stored = ListHolds(list, count, data.Id);
            return true;
        case MT::ENodeKind_Group:
            // The parent may be a start group; its GroupId then names the group whose list holds
            // this one.
            if (!store.GetReportGroupList(static_cast<int32_t>(DataOf(node->parent()).GroupId),
                                          list, count))
                return false;
            stored = ListHolds(list, count, data.GroupId);
            return true;
        case MT::ENodeKind_StartGroup:
            if (!store.GetReportStartList(list, count)) return false;
            // A start entry must match in both its start id and its group id. The root has no row
            // of its own and counts as stored.
            stored = data.Root || ListHolds(list, count, data.Id, data.GroupId);
            return true;
        case MT::ENodeKind_Unknown:
            return false;
    }
    return false;
}

// Returns True only when the stored rows were read and the node's place is gone from them. A
// failed read counts as not gone, so the tree is not rebuilt on a doubt. After True the node must
// be taken as deleted, and an error text still needed must have been copied beforehand.
bool FReportGroupMaint::RefreshIfGone(CTableReport& store, const QTreeWidgetItem* node) {
    bool stored = true;
    if (!StoredAsShown(store, node, stored) || stored) return false;
    RefreshTree();
    return true;
}

// Tells in `members` whether the stored group still holds something that forbids its removal, and
// returns False when that could not be read. For a plain group one report is enough, and the
// subgroups are then not read.
bool FReportGroupMaint::HasStoredMembers(CTableReport& store, const QTreeWidgetItem* node,
                                         bool& members) const {
    members = false;
    const MT::NodeData data = DataOf(node);
    const int32_t groupId = static_cast<int32_t>(data.GroupId);
    vb::Variant list;
    long count = 0;
    // Reports placed in a start group's own group are not shown, nor in the way.
    if (data.Kind == MT::ENodeKind_Group) {
        if (!store.GetReportListForGroup(groupId, list, count)) return false;
        if (count > 0) {
            members = true;
            return true;
        }
    }
    if (!store.GetReportGroupList(groupId, list, count)) return false;
    // Stops at the first member that counts. Suppose 2 holds 5, 5 holds 8 and 8 holds 5 again:
    // asked about 8, its member 5 is found among the node's parents and does not count, so 8 can
    // be removed.
    for (long r = 1; r <= count && !members; ++r) {
        // A member that is one of the node's own ancestors (a cycle stored
        // elsewhere) has no node of its own to be removed through.
        const int64_t member = vb::CLng(list.Array().At(1, r));
        bool ancestor = false;
        for (const QTreeWidgetItem* up = node->parent(); up != nullptr && !ancestor;
             up = up->parent())
            ancestor = DataOf(up).GroupId == member && !DataOf(up).Root;
        members = !ancestor;
    }
    return true;
}

// Offered for plain groups only, as the reports of a start group's own group are not part of the
// tree.
void FReportGroupMaint::ChangeReportSequence() {
    const FocusBack focus{*ui->tvwMain};
    const MT::NodeData data = DataOf(Selected());
    if (data.Kind == MT::ENodeKind_Group) {
        CFReportSequence order;
        order.AdoConnectionRef(AdoConnectionRef());
        order.ConfigSettingsRef(ConfigSettingsRef());
        if (order.RefreshList(static_cast<int32_t>(data.GroupId))) {
            order.ShowForm(1);
            // The display order is that of the stored lists, so the tree is read again unless the
            // user cancelled.
            if (!order.UserCancel()) RefreshTree();
        }
    }
}

// Unlike the report order this applies to start groups too, because their subgroups are shown.
void FReportGroupMaint::ChangeGroupSequence() {
    const FocusBack focus{*ui->tvwMain};
    const MT::NodeData data = DataOf(Selected());
    if (SelectedGroup() != nullptr) {
        CFReportGroupSequence order;
        order.AdoConnectionRef(AdoConnectionRef());
        order.ConfigSettingsRef(ConfigSettingsRef());
        if (order.RefreshList(static_cast<int32_t>(data.GroupId))) {
            order.ShowForm(1);
            if (!order.UserCancel()) RefreshTree();
        }
    }
}

// ---- Removing
// ------------------------------------------------------------------------------------

void FReportGroupMaint::RemoveGroup() {
    // Checks for members, asks, then checks again inside the transaction that removes the group.
    // The first check spares the user a pointless question; the second is the one that counts for
    // the removal.
    const FocusBack focus{*ui->tvwMain};
    QTreeWidgetItem* node = SelectedGroup();
    if (node == nullptr) return;
    const MT::NodeData data = DataOf(node);
    const bool start = data.Kind == MT::ENodeKind_StartGroup;
    const std::string title = start ? "Remove Start Group" : "Remove Group";
    const std::string what = start ? "start group" : "group";
    std::unique_ptr<CTableReport> store = NewStore();
    const auto failed = [&](const std::string& error) {
        MsgBox("Unable to remove " + what + ": " + error, host::vbCritical,
               start ? title : std::string());
    };
    // The stored members count, not the nodes: another administrator may
    // have placed some in the group, or taken them out, since the tree was
    // built. A tree that showed none shows them.
    const auto refuseMembers = [&] {
        if (node->childCount() == 0) RefreshTree();
        MsgBox("There are reports and/or folders within this " + what + ".\n\n" +
                   "Remove all reports and folders within the " + what + " first.",
               host::vbCritical, title);
    };
    bool members = false;
    if (!HasStoredMembers(*store, node, members)) {
        failed(store->LastErrorMessage());
        return;
    }
    if (members) {
        refuseMembers();
        return;
    }
    if (!Confirm("Okay to remove " + what + " '" + S(node->text(0)) + "'?")) {
        return;
    }
    const int32_t groupId = static_cast<int32_t>(data.GroupId);
    bool removed = false;
    try {
        // Both steps or neither: a group is never left detached but stored.
        ado::Transaction tx(*AdoConnectionRef());
        // Members placed while the question was open count too.
        if (HasStoredMembers(*store, node, members) && !members) {
            if (start) {
                // A start group loses its start entry, but the group behind it is removed only
                // when nothing else refers to it. If group 5 is started here and also stands below
                // group 8, only the start entry goes and 5 stays below 8.
                bool referenced = true;
                removed = store->RemoveStartGroup(static_cast<int32_t>(data.Id), groupId) &&
                          store->IsReportGroupReferenced(groupId, referenced) &&
                          (referenced || store->RemoveReportGroup(groupId));
            } else {
                // Takes the group out of the parent it is shown under and then removes it. If
                // another administrator has moved it meanwhile, a refusal of the first step keeps
                // the second from running.
                const int32_t parentId = static_cast<int32_t>(DataOf(node->parent()).GroupId);
                removed = store->RemoveReportGroupFromGroup(parentId, groupId) &&
                          store->RemoveReportGroup(groupId);
            }
        }
        if (removed) {
            tx.commit();
        } else {
            tx.rollback();
        }
    } catch (const std::exception& error) {
        failed(error.what());
        return;
    }
    // Three outcomes are possible: removed, so the node goes without a refresh; refused because
    // members appeared while the question was open; or failed, with the store's reason.
    if (removed) {
        RemoveNode(node);
    } else if (members) {
        refuseMembers();
    } else {
        // Another administrator removed or moved it: the tree shows the
        // stored rows.
        const std::string error = store->LastErrorMessage();
        RefreshIfGone(*store, node);
        failed(error);
    }
}

// Takes one report out of the group it is shown under, which the node knows from its GroupId. On
// success its node is removed and the rest of the tree is not read again.
void FReportGroupMaint::RemoveReportFromGroup() {
    const FocusBack focus{*ui->tvwMain};
    QTreeWidgetItem* node = Selected();
    const MT::NodeData data = DataOf(node);
    if (node == nullptr || data.Kind != MT::ENodeKind_Report) {
        return;
    }
    const std::string parent = node->parent() != nullptr ? S(node->parent()->text(0)) : "";
    if (!Confirm("Okay to remove report '" + S(node->text(0)) + "' from group '" + parent + "'?")) {
        return;
    }
    std::unique_ptr<CTableReport> store = NewStore();
    if (store->RemoveReportFromGroup(static_cast<int32_t>(data.GroupId),
                                     static_cast<int32_t>(data.Id))) {
        RemoveNode(node);
        return;
    }
    // Taken out by another administrator: the tree shows the stored rows.
    const std::string error = store->LastErrorMessage();
    // May delete the node, so the message that follows uses the copied text alone.
    RefreshIfGone(*store, node);
    MsgBox("Unable to remove report from group: " + error, host::vbCritical);
}

void FReportGroupMaint::EditReport() {
    const FocusBack focus{*ui->tvwMain};
    const MT::NodeData data = DataOf(Selected());
    if (data.Kind != MT::ENodeKind_Report) return;
    CFReportMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    // The tree keeps its texts: a changed name shows at the next refresh.
    if (editor.RefreshReport(static_cast<int32_t>(data.Id))) editor.ShowForm(1, nullptr);
}

void FReportGroupMaint::ShowReportList() {
    CFReportLstMaint list;
    list.AdoConnectionRef(AdoConnectionRef());
    list.ConfigSettingsRef(ConfigSettingsRef());
    if (list.RefreshList()) list.ShowForm(1, this);
}

// ---- Mouse, drag and drop
// ------------------------------------------------------------------------

void FReportGroupMaint::NodePressed(QTreeWidgetItem* node) {
    // The node is selected before the drag learns of it, so the menus already fit it if the press
    // turns out to be a plain click.
    if (node == nullptr) return;
    SelectNode(node);
    drag_->SetDragNode(node);
}

// Only plain groups can be dragged. A start group or a report returns False and no drag starts.
bool FReportGroupMaint::BeginDrag(QTreeWidgetItem* pressed) {
    if (DataOf(pressed).Kind != MT::ENodeKind_Group) return false;
    drag_->StartDragging(pressed);
    return true;
}

// Must be called for each node before it is deleted, as RemoveNode does, so that the drag keeps no
// pointer to it.
void FReportGroupMaint::ForgetNode(QTreeWidgetItem* node) {
    drag_->Forget(node);
}

void FReportGroupMaint::DragOverTree(const QPoint& pos) {
    if (!drag_->Dragging()) return;
    QTreeWidgetItem* under = drag_->NodeAt(pos);
    // Over a node that cannot take the group the last highlight stays, and DropOnTree uses the
    // highlight and not the node under the mouse. The highlighted group is therefore the one the
    // drop goes to.
    if (under != nullptr && MT::CanHighlight(DataOf(under))) drag_->SetHighlight(under);
    drag_->ScrollZone(pos, MT::ScrollDirection(pos.y(), ui->tvwMain->height()));
}

void FReportGroupMaint::DragOverForm() {
    drag_->StopScroll();
}

void FReportGroupMaint::DragEnded() {
    drag_->EndDrag();
}

bool FReportGroupMaint::Dragging() const {
    return drag_->Dragging();
}

QTreeWidgetItem* FReportGroupMaint::DragNode() const {
    return drag_->DragNode();
}

bool FReportGroupMaint::ScrollTimerActive() const {
    return drag_->Scrolling();
}

int FReportGroupMaint::ScrollDirection() const {
    return drag_->ScrollDirection();
}

QTreeWidgetItem* FReportGroupMaint::DropHighlight() const {
    return drag_->Highlight();
}

void FReportGroupMaint::ScrollTimerTick() {
    drag_->ScrollTick();
}

// Ends a drag by moving the dragged group below the highlighted one. The rules are applied to the
// shown nodes first and then by the store to its own rows, which have the last word.
void FReportGroupMaint::DropOnTree() {
    drag_->StopScroll();
    QTreeWidgetItem* target = drag_->Highlight();
    QTreeWidgetItem* dragged = drag_->DragNode();
    if (drag_->Dragging() && dragged != nullptr && target != nullptr) {
        const MT::NodeData targetData = DataOf(target);
        // The last two arguments tell the cases that cannot move anything: a drop on the group
        // itself or on the parent it already has, and a drop inside its own subtree, which would
        // cut the group off from the root.
        const MT::EDrop outcome = MT::DropOutcome(DataOf(dragged), &targetData,
                                                  target == dragged || target == dragged->parent(),
                                                  Inside(target, dragged));
        // In the AskThenNothing case the question is asked as usual, but neither answer changes
        // anything.
        if (outcome == MT::EDrop::AskThenNothing || outcome == MT::EDrop::AskThenMove) {
            const bool yes = Confirm("Do you want to move group '" + S(dragged->text(0)) +
                                         "' and it subgroups to '" + FullPath(target) + "'?",
                                     true);
            if (yes && outcome == MT::EDrop::AskThenMove) {
                std::unique_ptr<CTableReport> store = NewStore();
                if (store->ChangeReportGroupParent(static_cast<int32_t>(DataOf(dragged).GroupId),
                                                   static_cast<int32_t>(targetData.GroupId))) {
                    // The store has accepted the move by now. removeChild detaches the node
                    // without deleting it, and it has to come first because addChild ignores an
                    // item that still has a parent. Everything below the node moves with it.
                    dragged->parent()->removeChild(dragged);
                    target->addChild(dragged);
                } else {
                    // The move is refused on the stored rows, which another
                    // administrator may have changed: the tree shows them. A
                    // tree that cannot be read again stays as it was, and
                    // the one box says why the move was refused.
                    const std::string error = store->LastErrorMessage();
                    BuildTree(false);
                    MsgBox("Unable to move report group: " + error, host::vbCritical);
                }
            }
        }
    }
    // Reached on every path, including a refused answer or a failed move, so no drag node or
    // highlight is carried over to the next drag.
    drag_->Reset();
}

// Any release stops the scrolling, and a release of the right button also opens the menu for the
// selected node. NodeClick has already chosen the visible entries, so the menu opens as it stands.
void FReportGroupMaint::ButtonReleased(Qt::MouseButton button, const QPoint& globalPos) {
    drag_->StopScroll();
    QTreeWidgetItem* node = Selected();
    if (button != Qt::RightButton || node == nullptr) return;
    const MT::ENodeKind kind = DataOf(node).Kind;
    if (kind == MT::ENodeKind_Report) {
        reportMenu_->popup(globalPos);
    } else if (kind == MT::ENodeKind_Group || kind == MT::ENodeKind_StartGroup) {
        groupMenu_->popup(globalPos);
    }
}

}  // namespace tavo
