/*
 * Offers the machines found by the domain enumeration that are not stored in the machine list yet,
 * and stores the ones the user picks or types. RefreshAvailableMachines reads the stored list
 * first and subtracts it from the enumeration. Both onAdd and onUnlistedMachine store through
 * AddMachineToList and then refresh, so that a machine just added drops out of the offer.
 */
#include "inputsources/forms/FInpSrcAddMachine.h"

#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "host/Host.h"
#include "inputsources/CTableInpSrcMachineList.h"
#include "inputsources/forms/MInpSrcForms.h"
#include "ui_FInpSrcAddMachine.h"
#include "utilities/CNTMachineList.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// Placeholder row for an empty offer; AddMachineToList refuses it in its upper-case form.
constexpr const char* kNone = "(None)";

}  // namespace

FInpSrcAddMachine::FInpSrcAddMachine(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FInpSrcAddMachine>()) {
    ui->setupUi(this);
    HelpTopic("tavo_admin");
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    ui->lvwMachineList->SetColumns({{"Machine Name"}});
    ui->lvwMachineList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->lvwMachineList->KeepSortOnRefill(false);
    connect(ui->btnRefreshMachineList, &QPushButton::clicked, this,
            &FInpSrcAddMachine::RefreshAvailableMachines);
    connect(ui->btnAdd, &QPushButton::clicked, this, &FInpSrcAddMachine::onAdd);
    connect(ui->btnUnlistedMachine, &QPushButton::clicked, this,
            &FInpSrcAddMachine::onUnlistedMachine);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FInpSrcAddMachine::~FInpSrcAddMachine() = default;

void FInpSrcAddMachine::FormLoad() {
    // Cleared before the refresh, which reads this box: the first listing then runs without a
    // domain name being set.
    ui->txtDomainName->clear();
    RefreshAvailableMachines();
}

void FInpSrcAddMachine::RefreshAvailableMachines() {
    CKeyedList& list = *ui->lvwMachineList;
    list.Clear();
    ui->StatusBar1->showMessage("Getting list of available machines ...");
    std::vector<std::string> listed;
    std::string failure;
    if (!MInpSrcForms::ReadMachineList(AdoConnectionRef(), ConfigSettingsRef().get(), listed,
                                       failure)) {
        // Without the listed machines every machine would be offered as one
        // to add: none is, and the box says why.
        list.setEnabled(false);
        ui->StatusBar1->clearMessage();
        MInpSrcForms::MachineListNotRead(failure);
        return;
    }
    CNTMachineList domain;
    const std::string domainName = vb::Trim(ui->txtDomainName->text().toStdString());
    // A blank box leaves the enumeration at its own default domain.
    if (!domainName.empty()) domain.DomainName(domainName);
    domain.Refresh();
    std::vector<std::string> available;
    for (long i = 0; i < domain.Count(); ++i) {
        const std::string name = domain.ServerName(i);
        bool isListed = false;
        for (const std::string& machine : listed)
            isListed = isListed || vb::UCase(name) == vb::UCase(machine);
        if (!isListed) available.push_back(name);
    }
    // Taken before the placeholder is pushed, as the vector is never empty afterwards. It later
    // decides whether the list is enabled.
    const bool any = !available.empty();
    if (!any) available.push_back(kNone);
    auto fill = list.Refill();
    for (const std::string& name : available) {
        const QString text = QString::fromStdString(name);
        fill.Add(text, {text}, {name});
    }
    fill.End();
    list.setEnabled(any);
    // Row 0 exists even when no machine is left, thanks to the placeholder.
    list.SelectRow(0);
    ui->StatusBar1->clearMessage();
}

bool FInpSrcAddMachine::AddMachineToList(const std::string& MachineName, std::string& Error) {
    Error.clear();
    const std::string name = vb::UCase(vb::Trim(MachineName));
    // Returns False with `Error` still empty: there was nothing to add, and no table call was
    // made.
    if (name.empty() || name == "(NONE)") return false;
    CTableInpSrcMachineList machines;
    MInpSrcForms::Lend(machines, *this);
    if (machines.AddMachine(name)) return true;
    Error = "Unable to add machine '" + name + "' to the list of available machines.\r\n\r\n" +
            machines.LastErrorMessage();
    return false;
}

void FInpSrcAddMachine::onAdd() {
    CKeyedList& list = *ui->lvwMachineList;
    const QList<int> selected = list.SelectedRows();
    std::string summary;
    // Walks the rows from top to bottom, so the summary follows the list and not the order of
    // selection.
    for (int row = 0; row < list.Count(); ++row) {
        if (!selected.contains(row)) continue;
        if (!summary.empty()) summary += "\r\n";
        const std::string name = list.Value(row, 0);
        std::string error;
        if (AddMachineToList(name, error)) {
            summary += "Added machine '" + name + "'";
            continue;
        }
        summary += "Unable to add machine '" + name + "': " + error;
        // Selected rows below the failing one are not tried; those already added are not taken
        // back.
        break;
    }
    host::MsgBox(summary, host::vbInformation | host::vbOKOnly);
    // Runs after a failure too, because earlier rows may have been added by then.
    RefreshAvailableMachines();
}

void FInpSrcAddMachine::onUnlistedMachine() {
    CFInputBox box;
    box.Title("Add Unlisted Machine");
    box.Prompt("Enter name of machine to add:");
    box.ShowForm(1, this);
    if (box.UserCancel()) return;
    const std::string name = vb::Trim(box.Value());
    // A blank name ends quietly, like Cancel, before AddMachineToList could return False without a
    // text.
    if (name.empty()) return;
    std::string error;
    if (AddMachineToList(name, error)) {
        RefreshAvailableMachines();
        return;
    }
    host::MsgBox("Unable to add machine '" + name + "': " + error,
                 host::vbCritical | host::vbOKOnly);
}

}  // namespace tavo
