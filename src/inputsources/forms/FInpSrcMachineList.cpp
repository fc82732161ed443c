/*
 * Shows the machine list in a multi-select list and adds or removes machines. Every fill goes
 * through RefillMachineList, which reads the names before it touches a row, so a failed read can
 * leave the old rows standing. The flag listRead_ remembers between calls whether a read has ever
 * succeeded and so decides between old rows and an empty, disabled list. Adding ends in a refill;
 * removing deletes the chosen machines one at a time, then refills once, and drops the rows itself
 * if that refill cannot read.
 */
#include "inputsources/forms/FInpSrcMachineList.h"

#include <string>
#include <vector>

#include <QPushButton>
#include <QStringList>

#include "host/Host.h"
#include "inputsources/CTableInpSrcMachineList.h"
#include "inputsources/forms/MInpSrcForms.h"
#include "platform/CLockWaitInAll.h"
#include "ui_FInpSrcMachineList.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {

FInpSrcMachineList::FInpSrcMachineList(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FInpSrcMachineList>()) {
    ui->setupUi(this);
    HelpTopic("adding_input");
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    ui->lvwMachineList->SetColumns({{"Machine Name"}});
    ui->lvwMachineList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(ui->btnAddMachine, &QPushButton::clicked, this, &FInpSrcMachineList::onAddMachine);
    connect(ui->btnRemoveMachine, &QPushButton::clicked, this,
            &FInpSrcMachineList::onRemoveMachine);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FInpSrcMachineList::~FInpSrcMachineList() = default;

void FInpSrcMachineList::FormLoad() {
    RefreshMachineList();
}

void FInpSrcMachineList::RefreshMachineList() {
    RefillMachineList(true);
}

bool FInpSrcMachineList::RefillMachineList(bool SayWhy) {
    CKeyedList& list = *ui->lvwMachineList;
    std::vector<std::string> names;
    std::string failure;
    if (!MInpSrcForms::ReadMachineList(AdoConnectionRef(), ConfigSettingsRef().get(), names,
                                       failure)) {
        // A list read before keeps what it showed. One never read would pass
        // for no machine listed: it is greyed, with nothing to remove.
        if (!listRead_) {
            list.Refill().End();
            list.setEnabled(false);
            ui->btnRemoveMachine->setEnabled(false);
        }
        if (SayWhy) MInpSrcForms::MachineListNotRead(failure);
        return false;
    }
    auto fill = list.Refill();
    for (const std::string& name : names) {
        // The name is key, shown text and value at once: onRemoveMachine deletes by the value and
        // later finds the row again by the key.
        const QString text = QString::fromStdString(name);
        fill.Add(text, {text}, {name});
    }
    fill.End();
    listRead_ = true;
    // Undoes the greying left by an earlier failed first read.
    list.setEnabled(true);
    ui->btnRemoveMachine->setEnabled(true);
    if (list.Count() > 0) list.SelectRow(0);
    return true;
}

void FInpSrcMachineList::onAddMachine() {
    MInpSrcForms::ShowAddMachine(this, AdoConnectionRef(), ConfigSettingsRef());
    RefreshMachineList();
}

void FInpSrcMachineList::onRemoveMachine() {
    CKeyedList& list = *ui->lvwMachineList;
    // Counts the machines listed, not those selected: with three listed and one selected the
    // question still comes. With one listed it is skipped and confirmEach stays true, so that
    // removal is still confirmed.
    const int items = list.Count();
    bool confirmEach = true;
    if (items >= 2) {
        confirmEach = host::MsgBox("Do you want to confirm removing each machine?",
                                   host::vbYesNo | host::vbQuestion) == host::vbYes;
    }
    const QList<int> selected = list.SelectedRows();
    CTableInpSrcMachineList machines;
    MInpSrcForms::Lend(machines, *this);
    // The removals and the refill after them wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    QStringList removed;
    bool refused = false;
    // The list itself is not changed inside this loop, so the row numbers taken above stay valid
    // throughout.
    for (int row = 0; row < items; ++row) {
        if (!selected.contains(row)) continue;
        const std::string name = list.Value(row, 0);
        if (confirmEach) {
            const host::MsgBoxResult answer =
                host::MsgBox("Do you want to remove machine '" + name + "' from the list?",
                             host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2);
            // Cancel ends the loop, not the method: with A, B and C selected, Yes to A and Cancel
            // at B removes A, keeps B and C, and still refills the list.
            if (answer == host::vbCancel) break;
            if (answer == host::vbNo) continue;
        }
        if (machines.RemoveMachine(name)) {
            // Keys are kept instead of row numbers, because each row dropped at the end shifts the
            // rows below it.
            removed << list.Key(row);
            continue;
        }
        refused = true;
        host::MsgBox("Unable to remove machine from list: \r\n\r\n" +
                         lockWait.Reason(machines.LastErrorMessage(),
                                         "the machine was not removed. Remove it again when that "
                                         "program has finished."),
                     host::vbCritical | host::vbOKOnly);
    }
    // A refill that cannot read keeps the list, less the machines removed;
    // after a refused removal, whose box said why, without a second box.
    if (!RefillMachineList(!refused))
        for (const QString& key : removed) list.RemoveRow(list.Row(key));
}

}  // namespace tavo
