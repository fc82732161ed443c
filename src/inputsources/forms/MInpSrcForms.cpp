/*
 * Shared helpers for the input source windows: reading the machine list and the category tree,
 * filling a machine combo box, adding a View menu and building tree items. The two readers return
 * false with a failure text and leave it to the caller to show it. Tree items carry their key,
 * category, parent and source id in item data roles, which is how a window later learns what was
 * selected. The local machine appears as "(local)" in a combo box and as an empty string
 * elsewhere.
 */
#include "inputsources/forms/MInpSrcForms.h"

#include <vector>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "host/Host.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "inputsources/CTableInpSrcMachineList.h"
#include "inputsources/forms/CFInpSrcAddMachine.h"
#include "inputsources/forms/CInpSrcCatTreeRules.h"
#include "platform/CLockWaitInAll.h"
#include "vb/Strings.h"

namespace tavo::MInpSrcForms {

// Failure is written only when the result is false, and Names is then empty.
bool ReadMachineList(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
                     std::vector<std::string>& Names, std::string& Failure) {
    // Created before the read and still alive after it, because it also words the failure text
    // from the table's last error.
    const CLockWaitInAll lockWait(Conn);
    CTableInpSrcMachineList machines;
    machines.SetAdoConnectionRef(Conn);
    machines.SetConfigSettingsRef(Settings);
    long count = 0;
    if (machines.GetMachineList(count, Names)) return true;
    // A read cut off half way lists no machine.
    Names.clear();
    Failure = lockWait.Unread(machines.LastErrorMessage(), "the machine list");
    return false;
}

// Tree is not reset on failure, so its content may be used only when the result is true.
bool ReadCategoryTree(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
                      bool WithMembers, CInpSrcCategoryTree& Tree, std::string& Failure) {
    const CLockWaitInAll lockWait(Conn);
    CTableInpSrcCategory categories;
    categories.SetAdoConnectionRef(Conn);
    categories.SetConfigSettingsRef(Settings);
    if (categories.GetCategoryTree(Tree, WithMembers)) return true;
    Failure = lockWait.Unread(categories.LastErrorMessage(), "the categories");
    return false;
}

// Fills the box with "(local)" and the stored machines, then selects "(local)" so that the owner's
// change handler runs once. That handler must be connected before the call. Status may be null.
void LoadMachineList(QComboBox& Combo, const std::shared_ptr<ado::Connection>& Conn,
                     CConfigSettings* Settings, QStatusBar* Status) {
    if (Status) Status->showMessage("Loading machine list ...");
    // The box keeps the window's width whatever the names: a long one is cut
    // in the box and shown whole in its drop-down list.
    Combo.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo.setMinimumContentsLength(16);
    bool read = false;
    std::string failure;
    {
        // Clearing the box and adding the first item would each change the current index and run
        // the handler on a half-filled list.
        const QSignalBlocker quiet(Combo);
        Combo.clear();
        Combo.addItem(LocalMachine);
        std::vector<std::string> names;
        read = ReadMachineList(Conn, Settings, names, failure);
        for (const std::string& name : names) Combo.addItem(QString::fromStdString(name));
        // Adding the first item had already made index 0 current. Going back to -1 makes the
        // selection after this block a real change, without which no signal would be sent.
        Combo.setCurrentIndex(-1);
    }
    // Selecting "(local)" runs the change handler, as a choice would.
    Combo.setCurrentIndex(0);
    if (Status) Status->clearMessage();
    // Only the local machine is offered then: the box says that the listed
    // ones are missing, and why.
    if (!read) MachineListNotRead(failure);
}

void MachineListNotRead(const std::string& Failure) {
    host::MsgBox("Unable to retrieve machine list: " + Failure, host::vbCritical);
}

// The window must already have its layout, as the menu bar is attached to it. The window owns the
// bar, and as the context of the connection it also ends the link to Refresh when it is destroyed.
void AddViewMenu(QDialog& Window, const char* Title, std::function<void()> Refresh) {
    auto* menuBar = new QMenuBar(&Window);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu(Title);
    view->setObjectName("mnuView");
    QAction* refresh = view->addAction("Refresh");
    refresh->setObjectName("mnuViewRefresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    QObject::connect(refresh, &QAction::triggered, &Window, std::move(Refresh));
    Window.layout()->setMenuBar(menuBar);
}

// Case is ignored for the local entry: "(Local)" gives "", while "PC7" comes back unchanged.
std::string MachineOf(const QString& ComboText) {
    const std::string text = ComboText.toStdString();
    return vb::UCase(text) == "(LOCAL)" ? std::string() : text;
}

// The form lives for this call alone and gets its connection and settings before it is shown.
// Nothing is returned, so a caller reloads its machine list afterwards.
void ShowAddMachine(QWidget* Owner, const std::shared_ptr<ado::Connection>& Conn,
                    const std::shared_ptr<CConfigSettings>& Settings) {
    CFInpSrcAddMachine add;
    add.AdoConnectionRef(Conn);
    add.ConfigSettingsRef(Settings);
    add.ShowForm(1, Owner);
}

// The new item belongs to Parent. An empty SrcUID marks a category; an input source carries its id
// and is drawn in blue.
QTreeWidgetItem* AddTreeNode(QTreeWidgetItem* Parent, const std::string& Key,
                             const std::string& Text, int32_t CategoryId, int32_t ParentId,
                             const std::string& SrcUID) {
    auto* item = new QTreeWidgetItem(Parent, {QString::fromStdString(Text)});
    item->setData(0, KeyRole, QString::fromStdString(Key));
    item->setData(0, CategoryRole, CategoryId);
    item->setData(0, ParentRole, ParentId);
    item->setData(0, SourceRole, QString::fromStdString(SrcUID));
    if (!SrcUID.empty()) item->setForeground(0, QBrush(Qt::blue));
    return item;
}

// The root has category id 0 and names itself as parent, so top-level categories are those with
// parent 0. Its source id is empty like a category's. It starts expanded and as the current item.
QTreeWidgetItem* AddRootNode(QTreeWidget& Tree, const std::string& Text) {
    auto* root = new QTreeWidgetItem(&Tree, {QString::fromStdString(Text)});
    root->setData(0, KeyRole, QString::fromStdString(CInpSrcCatTreeRules::RootKey()));
    root->setData(0, CategoryRole, 0);
    root->setData(0, ParentRole, 0);
    root->setData(0, SourceRole, QString());
    root->setExpanded(true);
    Tree.scrollToItem(root);
    Tree.setCurrentItem(root);
    return root;
}

// A null item, as from a tree with no selection, gives an empty key.
std::string KeyOf(const QTreeWidgetItem* Item) {
    return Item ? Item->data(0, KeyRole).toString().toStdString() : std::string();
}

}  // namespace tavo::MInpSrcForms
