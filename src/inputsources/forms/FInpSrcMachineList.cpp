#include "inputsources/forms/FInpSrcMachineList.h"

#include <string>
#include <vector>

#include <QPushButton>

#include "host/Host.h"
#include "inputsources/CTableInpSrcMachineList.h"
#include "inputsources/forms/MInpSrcForms.h"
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
    CKeyedList& list = *ui->lvwMachineList;
    auto fill = list.Refill();
    CTableInpSrcMachineList machines;
    MInpSrcForms::Lend(machines, *this);
    long count = 0;
    std::vector<std::string> names;
    const bool read = machines.GetMachineList(count, names);
    if (!read) names.clear();
    for (const std::string& name : names) {
        const QString text = QString::fromStdString(name);
        fill.Add(text, {text}, {name});
    }
    fill.End();
    // An empty list would pass for no machine listed: it is greyed, with
    // nothing to remove, and the box says why.
    list.setEnabled(read);
    ui->btnRemoveMachine->setEnabled(read);
    if (list.Count() > 0) list.SelectRow(0);
    if (!read) MInpSrcForms::MachineListNotRead(machines.LastErrorMessage());
}

void FInpSrcMachineList::onAddMachine() {
    MInpSrcForms::ShowAddMachine(this, AdoConnectionRef(), ConfigSettingsRef());
    RefreshMachineList();
}

void FInpSrcMachineList::onRemoveMachine() {
    CKeyedList& list = *ui->lvwMachineList;
    const int items = list.Count();
    bool confirmEach = true;
    if (items >= 2) {
        confirmEach = host::MsgBox("Do you want to confirm removing each machine?",
                                   host::vbYesNo | host::vbQuestion) == host::vbYes;
    }
    const QList<int> selected = list.SelectedRows();
    CTableInpSrcMachineList machines;
    MInpSrcForms::Lend(machines, *this);
    for (int row = 0; row < items; ++row) {
        if (!selected.contains(row)) continue;
        const std::string name = list.Value(row, 0);
        if (confirmEach) {
            const host::MsgBoxResult answer =
                host::MsgBox("Do you want to remove machine '" + name + "' from the list?",
                             host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2);
            if (answer == host::vbCancel) break;
            if (answer == host::vbNo) continue;
        }
        if (!machines.RemoveMachine(name)) {
            host::MsgBox(
                "Unable to remove machine from list: \r\n\r\n" + machines.LastErrorMessage(),
                host::vbCritical | host::vbOKOnly);
        }
    }
    RefreshMachineList();
}

}  // namespace tavo
