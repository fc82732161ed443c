/*
 * Lets the user pick an input source from the category tree, limited to those registered on the
 * target machine. RefreshCategoryTree joins two readings: the machine's register, kept as a set of
 * ids, and the stored categories with their members. The caller sets the target machine and the
 * connection before the window loads, because loading builds the tree at once. Afterwards TreeRead
 * tells whether that worked, and InputSourceID gives the pick.
 */
#include "inputsources/forms/FSelectInpSrcFromCat.h"

#include <map>
#include <set>
#include <vector>

#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include "host/Host.h"
#include "inputsources/CInpSrcCategoryTree.h"
#include "inputsources/CInpSrcManager.h"
#include "inputsources/forms/CInpSrcCatTreeRules.h"
#include "inputsources/forms/MInpSrcForms.h"
#include "ui_FSelectInpSrcFromCat.h"
#include "vb/Strings.h"

namespace tavo {

FSelectInpSrcFromCat::FSelectInpSrcFromCat(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FSelectInpSrcFromCat>()) {
    ui->setupUi(this);
    HelpTopic("tavo_admin");
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);

    MInpSrcForms::AddViewMenu(*this, "&View", [this] { RefreshCategoryTree(); });

    connect(ui->btnOK, &QPushButton::clicked, this, &FSelectInpSrcFromCat::onOK);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FSelectInpSrcFromCat::onCancel);
}

FSelectInpSrcFromCat::~FSelectInpSrcFromCat() = default;

void FSelectInpSrcFromCat::FormLoad() {
    UserCancel(false);
    // Records the first build; a later refresh from the menu leaves this result unchanged.
    treeRead_ = RefreshCategoryTree();
}

bool FSelectInpSrcFromCat::RefreshCategoryTree() {
    if (!AdoConnectionRef()) return false;
    QTreeWidget& tree = *ui->tvwCategory;
    ui->StatusBar1->showMessage("Refreshing ...");
    // Painted at once, as the reads below hold up the event loop.
    ui->StatusBar1->repaint();

    CInpSrcManager manager;
    manager.TargetMachine(targetMachine_);
    std::vector<std::vector<std::string>> registered;
    long count = 0;
    manager.GetInputSourceList(registered, count);
    // Ids are put in upper case here and again at the lookup, so "ab1" in a category matches "AB1"
    // in the register.
    std::set<std::string> ids;
    for (const auto& row : registered) ids.insert(vb::UCase(row[CInpSrcManager::ColId]));

    // Read in full before the shown tree is cleared. With nothing registered the members are not
    // requested, since none could pass the filter below.
    CInpSrcCategoryTree data;
    std::string failure;
    // A tree that cannot be read keeps the categories last read, rather than
    // offering the root alone as if none were stored.
    if (!MInpSrcForms::ReadCategoryTree(AdoConnectionRef(), ConfigSettingsRef().get(),
                                        /*WithMembers=*/count > 0, data, failure)) {
        ui->StatusBar1->clearMessage();
        host::MsgBox(failure, host::vbCritical | host::vbOKOnly);
        return false;
    }
    tree.hide();
    tree.clear();
    QTreeWidgetItem* root = MInpSrcForms::AddRootNode(tree, "Root");
    // Maps a category id to its tree item, with 0 for the root. The nodes must come parent first:
    // category 5 under parent 0 is hung on the root and entered here, so that category 8 with
    // parent 5 then finds it.
    std::map<int32_t, QTreeWidgetItem*> nodes{{0, root}};
    for (const CInpSrcCategoryTree::Node& node : data.Nodes()) {
        QTreeWidgetItem* parent = nodes[node.parentId];
        if (node.member) {
            const CInpSrcCategoryTree::Member& member = *node.member;
            // A member that is not registered on the target machine is left out, while its
            // category still appears, even if that leaves it empty.
            if (!ids.contains(vb::UCase(member.SrcUID))) continue;
            MInpSrcForms::AddTreeNode(
                parent, CInpSrcCatTreeRules::InputSourceKey(member.SrcUID, member.CategoryUID),
                member.Description, member.CategoryUID, node.parentId, member.SrcUID);
            continue;
        }
        const CInpSrcCategoryTree::Category& category = *node.category;
        // Entered in the map so that later members and sub-categories can find their parent.
        nodes[category.CategoryUID] = MInpSrcForms::AddTreeNode(
            parent, CInpSrcCatTreeRules::CategoryKey(category.CategoryUID, category.ParentUID),
            category.Name, category.CategoryUID, category.ParentUID);
    }
    tree.show();
    // A machine the store cannot reach says why its sources are missing.
    if (count == 0 && !manager.LastErrorMessage().empty())
        ui->StatusBar1->showMessage(QString::fromStdString(manager.LastErrorMessage()));
    else
        ui->StatusBar1->clearMessage();
    ui->StatusBar1->repaint();
    return true;
}

// An item without a source id is the root or a category and gives "-1". With no current item the
// id keeps its earlier value, which is empty at first.
void FSelectInpSrcFromCat::onOK() {
    const QTreeWidgetItem* item = ui->tvwCategory->currentItem();
    if (item) {
        const QString source = item->data(0, MInpSrcForms::SourceRole).toString();
        inputSourceId_ = source.isEmpty() ? "-1" : source.toStdString();
    }
    hide();
}

void FSelectInpSrcFromCat::onCancel() {
    UserCancel(true);
    hide();
}

}  // namespace tavo
