/*
 * Shows the stored categories and their input sources as a tree and turns button and menu actions
 * into table changes. RefreshTree rebuilds every node from the database, and each node carries the
 * ids that the handlers later pass to the table classes. Adding and loading rebuild the tree,
 * while a removal deletes the single item once the table call has succeeded. A rename spans two
 * steps: onRenameCategory opens the label editor and AfterLabelEdit stores or reverts the text,
 * linked by renaming_ and renamingFrom_.
 */
#include "inputsources/forms/FInpSrcCatMaint.h"

#include <map>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "inputsources/CInpSrcCategoryTree.h"
#include "inputsources/CTableInpSrcCatSource.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "inputsources/forms/CFSelectInpSrc.h"
#include "inputsources/forms/CInpSrcCatTreeRules.h"
#include "inputsources/forms/MInpSrcForms.h"
#include "platform/CLockWaitInAll.h"
#include "ui_FInpSrcCatMaint.h"
#include "utilities/forms/CDlgFileOpenSave.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CWaitCursor.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using Rules = CInpSrcCatTreeRules;

constexpr int kCritical = host::vbCritical | host::vbOKOnly;
constexpr int kInformation = host::vbInformation | host::vbOKOnly;
constexpr const char* kCategoryFilter = "Input Source Categories (*.txt) | *.txt";

// The kind comes from the key's first letter, so nodes must be built with the key functions of
// Rules.
Rules::NodeKind KindOf(const QTreeWidgetItem* item) {
    return Rules::KindOfKey(MInpSrcForms::KeyOf(item));
}

bool IsRoot(const QTreeWidgetItem* item) {
    // The root is the node without a parent; a null item is not the root.
    return item && item->parent() == nullptr;
}

// The node's own id for a category, the id of the holding category for an input source. The item
// must not be null, here and in ParentOf.
int32_t CategoryOf(const QTreeWidgetItem* item) {
    return item->data(0, MInpSrcForms::CategoryRole).toInt();
}

int32_t ParentOf(const QTreeWidgetItem* item) {
    return item->data(0, MInpSrcForms::ParentRole).toInt();
}

std::string TextOf(const QTreeWidgetItem* item) {
    return item ? item->text(0).toStdString() : std::string();
}

}  // namespace

FInpSrcCatMaint::FInpSrcCatMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FInpSrcCatMaint>()) {
    ui->setupUi(this);
    HelpTopic("categorizing_input");
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    MInpSrcForms::AddViewMenu(*this, "&View", [this] { RefreshTree(); });

    mnuCatOps_ = new QMenu("Category Operations", this);
    mnuCatOps_->setObjectName("mnuCatOps");
    const auto add = [](QMenu* menu, const char* name, const char* text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        return action;
    };
    connect(add(mnuCatOps_, "mnuCatOpsAdd", "Add new category"), &QAction::triggered, this,
            &FInpSrcCatMaint::onAddCategory);
    connect(add(mnuCatOps_, "mnuCatOpsRename", "Rename category"), &QAction::triggered, this,
            &FInpSrcCatMaint::onRenameCategory);
    connect(add(mnuCatOps_, "mnuCatOpsRemove", "Remove category"), &QAction::triggered, this,
            &FInpSrcCatMaint::onRemoveCategory);
    connect(add(mnuCatOps_, "mnuCatOpsAddInpSrc", "Add input source"), &QAction::triggered, this,
            &FInpSrcCatMaint::onAddInputSource);
    mnuInpSrcOps_ = new QMenu("Input Source Operations", this);
    mnuInpSrcOps_->setObjectName("mnuInpSrcOps");
    connect(add(mnuInpSrcOps_, "mnuInpSrcOpsRemove", "Remove"), &QAction::triggered, this,
            &FInpSrcCatMaint::onRemoveInputSource);

    QTreeWidget* tree = ui->tvwCategory;
    // Turns off Qt's own ways to start editing, such as a double click, so that an edit begins
    // through onRenameCategory, which notes the old text first.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Follows the current item, so moving by keyboard updates the buttons just as a click does.
    connect(tree, &QTreeWidget::currentItemChanged, this, &FInpSrcCatMaint::onNodeClick);
    connect(tree, &QWidget::customContextMenuRequested, this, &FInpSrcCatMaint::onPopup);
    // Qt sends itemChanged for any change of an item's data, not just for a finished edit;
    // AfterLabelEdit sorts out the others by means of renaming_.
    connect(tree, &QTreeWidget::itemChanged, this, &FInpSrcCatMaint::AfterLabelEdit);

    connect(ui->btnAddCategory, &QPushButton::clicked, this, &FInpSrcCatMaint::onAddCategory);
    connect(ui->btnRenameCategory, &QPushButton::clicked, this, &FInpSrcCatMaint::onRenameCategory);
    connect(ui->btnRemoveCategory, &QPushButton::clicked, this, &FInpSrcCatMaint::onRemoveCategory);
    connect(ui->btnAddInpSrc, &QPushButton::clicked, this, &FInpSrcCatMaint::onAddInputSource);
    connect(ui->btnRemoveInpSrc, &QPushButton::clicked, this,
            &FInpSrcCatMaint::onRemoveInputSource);
    connect(ui->btnLoadCatDefFile, &QPushButton::clicked, this,
            &FInpSrcCatMaint::onLoadCategoryFile);
    connect(ui->btnLoadInpSrcDefFile, &QPushButton::clicked, this,
            &FInpSrcCatMaint::onLoadInputSourceFile);
    connect(ui->btnSaveCatDefFile, &QPushButton::clicked, this,
            &FInpSrcCatMaint::onSaveCategoryFile);
    connect(ui->btnSaveInpSrcDefFile, &QPushButton::clicked, this,
            &FInpSrcCatMaint::onSaveInputSourceFile);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FInpSrcCatMaint::~FInpSrcCatMaint() = default;

void FInpSrcCatMaint::FormLoad() {
    // Kept so that the caller can ask through TreeRead whether the window has anything to show.
    treeRead_ = RefreshTree();
}

void FInpSrcCatMaint::SetStatus(const std::string& text) {
    ui->StatusBar1->showMessage(QString::fromStdString(text));
    // Painted at once, because the database and file work that follows blocks the event loop and
    // the text would otherwise appear too late.
    ui->StatusBar1->repaint();
}

bool FInpSrcCatMaint::RefreshTree() {
    // Without a connection the result is False and no box appears.
    if (!AdoConnectionRef()) return false;
    QTreeWidget& tree = *ui->tvwCategory;
    SetStatus("Refreshing ...");
    CInpSrcCategoryTree data;
    std::string failure;
    // A tree that cannot be read keeps the categories last read, rather than
    // showing the root alone as if none were stored.
    if (!MInpSrcForms::ReadCategoryTree(AdoConnectionRef(), ConfigSettingsRef().get(),
                                        /*WithMembers=*/true, data, failure)) {
        SetStatus("");
        host::MsgBox(failure, kCritical);
        return false;
    }
    {
        // Keeps onNodeClick and AfterLabelEdit from running while items are deleted and rebuilt.
        const QSignalBlocker quiet(tree);
        // tree.clear() deletes the item this may point to, so a pending rename is forgotten first.
        renaming_ = nullptr;
        tree.clear();
        QTreeWidgetItem* root = MInpSrcForms::AddRootNode(tree, "Input Source Categories");
        tree.hide();
        // Finds the tree item of a category id. It starts with the root under 0, the parent id of
        // top-level categories.
        std::map<int32_t, QTreeWidgetItem*> nodes{{0, root}};
        for (const CInpSrcCategoryTree::Node& node : data.Nodes()) {
            // Relies on a category coming before everything placed under it: category 5 with
            // parent 0 enters the map first, then a node with parentId 5 finds it. An id not met
            // yet would give a null parent.
            QTreeWidgetItem* parent = nodes[node.parentId];
            if (node.member) {
                const CInpSrcCategoryTree::Member& member = *node.member;
                MInpSrcForms::AddTreeNode(
                    parent, Rules::InputSourceKey(member.SrcUID, member.CategoryUID),
                    member.Description, member.CategoryUID, node.parentId, member.SrcUID);
                continue;
            }
            const CInpSrcCategoryTree::Category& category = *node.category;
            QTreeWidgetItem* item = MInpSrcForms::AddTreeNode(
                parent, Rules::CategoryKey(category.CategoryUID, category.ParentUID), category.Name,
                category.CategoryUID, category.ParentUID);
            // Tree items are not editable by default, and editItem needs this flag. Input-source
            // nodes are left without it.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            nodes[category.CategoryUID] = item;
        }
        tree.show();
    }
    // The signals were blocked during the rebuild, so the buttons are brought into line by hand.
    onNodeClick();
    SetStatus("");
    return true;
}

void FInpSrcCatMaint::onNodeClick() {
    const QTreeWidgetItem* item = ui->tvwCategory->currentItem();
    // With no current item the buttons keep their last state.
    if (!item) return;
    const Rules::Buttons buttons = Rules::ButtonsFor(KindOf(item));
    ui->btnAddCategory->setEnabled(buttons.addCategory);
    ui->btnRenameCategory->setEnabled(buttons.renameCategory);
    ui->btnRemoveCategory->setEnabled(buttons.removeCategory);
    ui->btnAddInpSrc->setEnabled(buttons.addInputSource);
    ui->btnRemoveInpSrc->setEnabled(buttons.removeInputSource);
    for (QPushButton* file : {ui->btnLoadCatDefFile, ui->btnSaveCatDefFile,
                              ui->btnLoadInpSrcDefFile, ui->btnSaveInpSrcDefFile})
        file->setEnabled(buttons.files);
}

void FInpSrcCatMaint::onPopup(const QPoint& at) {
    const QTreeWidgetItem* item = ui->tvwCategory->currentItem();
    if (!item) return;
    QMenu* menu = KindOf(item) == Rules::NodeKind::Category ? mnuCatOps_ : mnuInpSrcOps_;
    // The menu is chosen by the current item. For a scrolling view Qt gives the position relative
    // to the viewport, hence the mapping through viewport().
    menu->popup(ui->tvwCategory->viewport()->mapToGlobal(at));
}

QTreeWidgetItem* FInpSrcCatMaint::SelectedCategory() const {
    QTreeWidgetItem* item = ui->tvwCategory->currentItem();
    // Null for an input source as well as for no selection. The category handlers test this
    // themselves and do not depend on the buttons being disabled.
    return item && KindOf(item) == Rules::NodeKind::Category ? item : nullptr;
}

// Works by key because RefreshTree destroys the old items, so a pointer kept from before would
// dangle. When no node has the key, the selection stays as it is.
void FInpSrcCatMaint::Reselect(const std::string& key) {
    const QString wanted = QString::fromStdString(key);
    for (QTreeWidgetItemIterator it(ui->tvwCategory); *it; ++it) {
        if ((*it)->data(0, MInpSrcForms::KeyRole).toString() != wanted) continue;
        (*it)->setExpanded(true);
        // Fires currentItemChanged, which updates the buttons through onNodeClick.
        ui->tvwCategory->setCurrentItem(*it);
        return;
    }
}

void FInpSrcCatMaint::onAddCategory() {
    QTreeWidget& tree = *ui->tvwCategory;
    // With nothing selected the new category goes under the root; an empty tree, where no root was
    // built, ends the action.
    if (!tree.currentItem()) {
        if (tree.topLevelItemCount() == 0) return;
        tree.setCurrentItem(tree.topLevelItem(0));
    }
    QTreeWidgetItem* item = SelectedCategory();
    if (!item) return;
    CFInputBox box;
    box.Title(host::AppTitle);
    box.Prompt("Enter the name of a new category to add under the '" + TextOf(item) +
               "' category:");
    // The same width as MInpSrcText::kColumnWidth, so a name that is too long is stopped while
    // typing.
    box.MaxValueLength(255);
    box.ShowForm(1, nullptr);
    const std::string name = box.Value();
    if (box.UserCancel() || name.empty()) return;
    // Copied now, since RefreshTree below deletes `item`.
    const std::string key = MInpSrcForms::KeyOf(item);
    {
        // Lives for this block alone: it covers the insert and words the failure text, and is gone
        // before RefreshTree reads the categories again.
        const CLockWaitInAll lockWait(AdoConnectionRef());
        CTableInpSrcCategory categories;
        MInpSrcForms::Lend(categories, *this);
        // The selected node's id becomes the parent of the new category; for the root that is 0.
        if (!categories.AddCategory(CategoryOf(item), name)) {
            host::MsgBox("Unable to add category: " +
                             lockWait.Reason(categories.LastErrorMessage(),
                                             "the category was not added. Add it again when "
                                             "that program has finished."),
                         kCritical);
            return;
        }
    }
    RefreshTree();
    Reselect(key);
}

void FInpSrcCatMaint::onRenameCategory() {
    QTreeWidgetItem* item = SelectedCategory();
    if (!item || !Rules::CanEditLabel(KindOf(item), IsRoot(item))) return;
    // Both members must be set before editItem, because AfterLabelEdit ignores an item that is not
    // renaming_ and needs the old text to put back.
    renaming_ = item;
    renamingFrom_ = item->text(0);
    ui->tvwCategory->editItem(item);
}

void FInpSrcCatMaint::AfterLabelEdit(QTreeWidgetItem* item) {
    // Lets through the one change that ends a rename started by onRenameCategory.
    if (!item || item != renaming_) return;
    // Cleared before anything else, so that later changes to the same item are not taken for
    // another rename.
    renaming_ = nullptr;
    const std::string name = item->text(0).toStdString();
    const auto restore = [&] {
        // Putting the old text back is itself an item change; the blocker keeps it from coming
        // back here.
        const QSignalBlocker quiet(ui->tvwCategory);
        item->setText(0, renamingFrom_);
    };
    // A blank name is not written.
    if (vb::Trim(name).empty()) {
        restore();
        return;
    }
    CTableInpSrcCategory categories;
    MInpSrcForms::Lend(categories, *this);
    // On success the label already shows the new name, so no refresh is needed. The name is stored
    // as typed: the trimmed copy served the blank test alone.
    if (categories.RenameCategory(ParentOf(item), CategoryOf(item), name)) return;
    restore();
    host::MsgBox("Unable to rename category: " + categories.LastErrorMessage(), kCritical);
}

void FInpSrcCatMaint::onRemoveCategory() {
    QTreeWidgetItem* item = SelectedCategory();
    if (!item || !Rules::CanRenameOrRemove(KindOf(item), IsRoot(item))) return;
    // The second button, No, is the default, so pressing Enter by habit removes nothing.
    if (host::MsgBox("Okay to remove category '" + TextOf(item) + "'?",
                     host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) != host::vbYes)
        return;
    CTableInpSrcCategory categories;
    MInpSrcForms::Lend(categories, *this);
    // The table comes first: if it refuses, the node stays and the tree still matches what is
    // stored.
    if (!categories.RemoveCategory(ParentOf(item), CategoryOf(item))) {
        host::MsgBox("Unable to remove category: " + categories.LastErrorMessage(), kCritical);
        return;
    }
    // Prevents renaming_ from pointing to the item deleted next.
    if (renaming_ == item) renaming_ = nullptr;
    // Deleting a tree item takes it out of the widget together with all nodes below it.
    delete item;
    onNodeClick();
}

void FInpSrcCatMaint::onAddInputSource() {
    QTreeWidgetItem* item = SelectedCategory();
    if (!item) return;
    // Key, name and id are taken as plain values before the picker opens, so the steps after it do
    // not need the item.
    const std::string key = MInpSrcForms::KeyOf(item);
    const std::string category = TextOf(item);
    const int32_t categoryId = CategoryOf(item);
    CFSelectInpSrc picker;
    picker.ConfigSettingsRef(ConfigSettingsRef());
    picker.AdoConnectionRef(AdoConnectionRef());
    picker.ShowForm(1, nullptr);
    // Read while `picker` is alive: its getters ask the loaded window and return "" without one. A
    // blank id counts as no choice.
    if (picker.UserCancelFlag() || vb::Trim(picker.InputSourceID()).empty()) return;
    CTableInpSrcCatSource members;
    MInpSrcForms::Lend(members, *this);
    if (!members.AddSource(categoryId, picker.InputSourceID(), picker.InputSourceDescription(),
                           picker.InputSourceTargetMachine())) {
        host::MsgBox("Unable to add the input source to the category '" + category +
                         "': " + members.LastErrorMessage(),
                     kCritical);
        return;
    }
    RefreshTree();
    // The rebuilt tree starts without the earlier selection, so the category is opened and
    // selected again, which brings the new member into view.
    Reselect(key);
}

void FInpSrcCatMaint::onRemoveInputSource() {
    QTreeWidgetItem* item = ui->tvwCategory->currentItem();
    if (!item || KindOf(item) != Rules::NodeKind::InputSource) return;
    // An input-source node sits directly under its category, so the parent's label is the category
    // name.
    const std::string category = TextOf(item->parent());
    if (host::MsgBox(
            "Okay to remove input source '" + TextOf(item) + "' from catgegory '" + category + "'?",
            host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) != host::vbYes)
        return;
    CTableInpSrcCatSource members;
    MInpSrcForms::Lend(members, *this);
    // The id comes from its own data role and is not cut out of the key, which serves purely as a
    // name.
    const std::string source = item->data(0, MInpSrcForms::SourceRole).toString().toStdString();
    if (!members.RemoveSource(CategoryOf(item), source)) {
        host::MsgBox("Unable to remove input source '" + TextOf(item) + "' from category '" +
                         category + "': " + members.LastErrorMessage(),
                     kCritical);
        return;
    }
    // Removes this one node; the same source listed under another category has its own node and
    // stays.
    delete item;
    onNodeClick();
}

// Shared by the load and save handlers, which take an empty result as a cancelled choice and stop.
std::string FInpSrcCatMaint::AskFile(bool save, const char* filter, const char* title) {
    CDlgFileOpenSave dialog;
    dialog.hwndOwner(this);
    dialog.AllowMultiSelect(false);
    dialog.Filter(filter);
    dialog.Title(title);
    dialog.Flags(save ? MInpSrcForms::kSaveFileFlags : MInpSrcForms::kOpenFileFlags);
    if (save)
        dialog.ShowSave();
    else
        dialog.ShowOpen();
    return dialog.FileName();
}

void FInpSrcCatMaint::onLoadCategoryFile() {
    if (host::MsgBox("Warning: This will remove your current categories and input sources and "
                     "add a list of new categories. Do you want to do this?",
                     host::vbYesNo | host::vbExclamation | host::vbDefaultButton2) != host::vbYes)
        return;
    // The file first: a cancelled choice changes nothing.
    const std::string file =
        AskFile(/*save=*/false, kCategoryFilter, "Select input source category file to load:");
    if (file.empty()) return;
    SetStatus("Loading file '" + file + "'...");
    CTableInpSrcCatSource members;
    MInpSrcForms::Lend(members, *this);
    CTableInpSrcCategory categories;
    MInpSrcForms::Lend(categories, *this);
    std::string failure;
    try {
        // Declared inside the try block, so the normal cursor is back before any message box
        // opens.
        const CWaitCursor wait;
        // Emptying both tables and loading the file stand or fall together.
        ado::Transaction tx(*AdoConnectionRef());
        // Input sources go before the categories they are assigned to, and the file is loaded into
        // empty tables. The first step that fails sets `failure` and skips the rest; the commit is
        // reached when all three succeed, otherwise `tx` ends without one.
        if (!members.RemoveAllSources())
            failure = "Unable to remove all existing input sources: " + members.LastErrorMessage();
        else if (!categories.RemoveAllCategories())
            failure = "Unable to remove all existing categories: " + categories.LastErrorMessage();
        else if (!categories.BatchLoadFromFile(file))
            failure =
                "Unable to load category file '" + file + "': " + categories.LastErrorMessage();
        else
            tx.commit();
    } catch (const std::exception& error) {
        // An exception is turned into the same kind of text as a refused step, so one place below
        // reports both.
        failure = "Unable to load category file '" + file + "': " + error.what();
    }
    // By now the transaction is over, so no tables stay locked while the user reads the box. The
    // tree is left alone, since the stored data did not change.
    if (!failure.empty()) {
        SetStatus("");
        host::MsgBox(failure, kCritical);
        return;
    }
    RefreshTree();
    host::MsgBox("Category loading complete.", kInformation);
}

void FInpSrcCatMaint::onLoadInputSourceFile() {
    const std::string file = AskFile(/*save=*/false, "Input Source Dump Files (*.txt) | *.txt",
                                     "Select input source dump file to load:");
    if (file.empty()) return;
    SetStatus("Loading file '" + file + "'...");
    CTableInpSrcCatSource members;
    MInpSrcForms::Lend(members, *this);
    bool loaded = false;
    {
        const CWaitCursor wait;
        // The inner block ends the wait cursor before the result is reported; `members` lives
        // outside it because its error text is needed afterwards.
        loaded = members.BatchLoadFromFile(file);
    }
    if (!loaded) {
        SetStatus("");
        host::MsgBox("Unable to load dump file '" + file + "': " + members.LastErrorMessage(),
                     kCritical);
        return;
    }
    // Also clears the "Loading file" status, which the failure path has to do itself.
    RefreshTree();
    host::MsgBox("Input Source loading complete.", kInformation);
}

void FInpSrcCatMaint::onSaveCategoryFile() {
    SaveFile(/*categories=*/true);
}

void FInpSrcCatMaint::onSaveInputSourceFile() {
    SaveFile(/*categories=*/false);
}

// Does the work of both Save buttons; `categoryFile` picks the dialog texts, the table to unload
// and the messages.
void FInpSrcCatMaint::SaveFile(bool categoryFile) {
    const std::string file = categoryFile
                                 ? AskFile(/*save=*/true, kCategoryFilter,
                                           "Enter name of text file to unload category tree to:")
                                 : AskFile(/*save=*/true, "Input Source Dump File (*.txt) | *.txt",
                                           "Enter name of text file to unload input sources to:");
    if (file.empty()) return;
    SetStatus("Unloading to file '" + file + "'...");
    CTableInpSrcCategory categories;
    MInpSrcForms::Lend(categories, *this);
    CTableInpSrcCatSource members;
    MInpSrcForms::Lend(members, *this);
    bool saved = false;
    {
        const CWaitCursor wait;
        // Just one of the two tables does the work, so the failure text below must be read from
        // that same one.
        saved = categoryFile ? categories.BatchUnloadToFile(file) : members.BatchUnloadToFile(file);
    }
    // Cleared before either box, so "Unloading" does not stand behind a finished or failed save.
    // The tree needs no refresh, as saving changes no node.
    SetStatus("");
    if (saved) {
        host::MsgBox(
            categoryFile ? "Category unloading complete." : "Input source unloading complete.",
            kInformation);
        return;
    }
    host::MsgBox((categoryFile ? "Unable to unload to category file '"
                               : "Unable to unload to input source file '") +
                     file + "': " +
                     (categoryFile ? categories.LastErrorMessage() : members.LastErrorMessage()),
                 kCritical);
}

}  // namespace tavo
