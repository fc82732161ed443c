/*
 * Shows a three-column list whose rows live nowhere but in the tree widget: RefreshList and onAdd
 * write them there, onRemove deletes them and Names reads them back. The constructor connects the
 * buttons and sets the cancel flag, which a confirmed removal clears. FormLoad sets up the typed
 * sorting, and the form handlers count their runs so that tests can check the life cycle.
 */
#include "FTestList.h"

#include "host/Host.h"
#include "ui_FTestList.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/MListViewHelper.h"

namespace tavo::test {

FTestList::FTestList(QWidget* parent) : CFormWindow(parent), ui(std::make_unique<Ui::FTestList>()) {
    ui->setupUi(this);
    HelpTopic("test_list");
    UserCancel(true);
    connect(ui->cmdAdd, &QPushButton::clicked, this, &FTestList::onAdd);
    connect(ui->cmdRemove, &QPushButton::clicked, this, &FTestList::onRemove);
    connect(ui->cmdClose, &QPushButton::clicked, this, &FTestList::onClose);
}

FTestList::~FTestList() = default;

void FTestList::FormLoad() {
    ++loads;
    // Columns count from 0, so 1 is the count and 2 the date; the name column gets no tag.
    MListViewHelper::ColumnTag(*ui->lvwMain, 1, MListViewHelper::ColumnTypeLong);
    MListViewHelper::ColumnTag(*ui->lvwMain, 2, MListViewHelper::ColumnTypeDate);
    MListViewHelper::SortOnHeaderClick(*ui->lvwMain);
}

void FTestList::FormActivate() {
    ++activations;
}

void FTestList::FormUnload() {
    ++unloads;
}

bool FTestList::RefreshList(const std::vector<Row>& rows) {
    // Drawing stays off while the rows are replaced. An early return added before the unlock below
    // would leave the list frozen.
    MListViewHelper::LockRedraw(*ui->lvwMain, true);
    ui->lvwMain->clear();
    for (const Row& row : rows) {
        auto* item = new QTreeWidgetItem(ui->lvwMain);
        item->setText(0, QString::fromStdString(row.name));
        item->setText(1, QString::fromStdString(row.count));
        item->setText(2, QString::fromStdString(row.added));
    }
    MListViewHelper::AutoSizeColumns(*ui->lvwMain, /*useHeader=*/true);
    MListViewHelper::LockRedraw(*ui->lvwMain, false);
    return true;
}

std::vector<std::string> FTestList::Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < ui->lvwMain->topLevelItemCount(); ++i)
        names.push_back(ui->lvwMain->topLevelItem(i)->text(0).toStdString());
    return names;
}

void FTestList::onAdd() {
    CFInputBox box;
    box.Title("Add Item");
    box.Prompt("Enter the name of the new item:");
    box.MaxValueLength(20);
    box.HelpTopic("test_add");
    box.ShowForm(1);
    if (box.UserCancel() || box.Value().empty()) return;
    const QString name = QString::fromStdString(box.Value());
    // MatchFixedString ignores case, so "ALPHA" is refused when "alpha" is listed.
    if (!ui->lvwMain->findItems(name, Qt::MatchFixedString, 0).isEmpty()) {
        host::MsgBox("Item '" + box.Value() + "' already exists.", host::vbExclamation);
        return;
    }
    auto* item = new QTreeWidgetItem(ui->lvwMain);
    item->setText(0, name);
    item->setText(1, QStringLiteral("0"));
    MListViewHelper::AutoSizeColumns(*ui->lvwMain, /*useHeader=*/true);
}

void FTestList::onRemove() {
    const auto selected = ui->lvwMain->selectedItems();
    if (selected.isEmpty()) return;
    if (host::MsgBox("Remove the selected items?", host::vbYesNo | host::vbQuestion) != host::vbYes)
        return;
    // Deleting an item also takes it out of the tree. The loop walks the returned copy of the
    // selection, which that does not change.
    qDeleteAll(selected);
    UserCancel(false);
}

void FTestList::onClose() {
    // Hiding ends a modal run but keeps the rows for the next show.
    hide();
}

}  // namespace tavo::test
