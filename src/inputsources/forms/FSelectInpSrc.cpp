/*
 * Lets the user pick a machine and then one of the input sources registered on it. Loading the
 * window fills the machine list, whose selection of the local machine triggers the first listing
 * through onMachineChosen; later choices take the same path. machine_ carries the choice from
 * there to the refresh and to the caller, with an empty string for the local machine. The id and
 * description are copied out of the list when OK is pressed.
 */
#include "inputsources/forms/FSelectInpSrc.h"

#include <vector>

#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>

#include "inputsources/CInpSrcManager.h"
#include "inputsources/forms/MInpSrcForms.h"
#include "schema/MSchemaHelper.h"
#include "ui_FSelectInpSrc.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/CWaitCursor.h"

namespace tavo {

FSelectInpSrc::FSelectInpSrc(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FSelectInpSrc>()) {
    ui->setupUi(this);
    HelpTopic("tavo_admin");
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    ui->lvwInputSources->SetColumns({{"Description"}});

    MInpSrcForms::AddViewMenu(*this, "View", [this] { RefreshInputSourceList(); });

    connect(ui->cmbMachineList, &QComboBox::currentIndexChanged, this,
            &FSelectInpSrc::onMachineChosen);
    connect(ui->btnAddMachine, &QPushButton::clicked, this, &FSelectInpSrc::onAddMachine);
    connect(ui->btnOK, &QPushButton::clicked, this, &FSelectInpSrc::onOK);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FSelectInpSrc::onCancel);
}

FSelectInpSrc::~FSelectInpSrc() = default;

std::string FSelectInpSrc::InputSourceTargetMachine() const {
    return machine_.empty() ? MSchemaHelper::ComputerName() : machine_;
}

// No refresh is called here: LoadMachineList selects its first entry with signals on, and the
// handler connected in the constructor then fills the list.
void FSelectInpSrc::FormLoad() {
    UserCancel(false);
    MInpSrcForms::LoadMachineList(*ui->cmbMachineList, AdoConnectionRef(),
                                  ConfigSettingsRef().get(), ui->StatusBar1);
}

void FSelectInpSrc::onMachineChosen() {
    const QString text = ui->cmbMachineList->currentText();
    // A combo box without a current item gives an empty text, which is no choice and must not be
    // taken for a machine.
    if (text.isEmpty()) return;
    machine_ = MInpSrcForms::MachineOf(text);
    RefreshInputSourceList();
}

void FSelectInpSrc::RefreshInputSourceList() {
    ui->StatusBar1->showMessage("Refreshing...");
    const CWaitCursor wait;
    CKeyedList& list = *ui->lvwInputSources;
    CInpSrcManager manager;
    manager.TargetMachine(machine_);
    std::vector<std::vector<std::string>> rows;
    long count = 0;
    manager.GetInputSourceList(rows, count);
    {
        // The source id serves as row key, and id and description are also stored as the row's
        // values 0 and 1, where onOK reads them. The visible column shows the description alone.
        auto fill = list.Refill();
        for (const auto& row : rows) {
            fill.Add(QString::fromStdString(row[CInpSrcManager::ColId]),
                     {QString::fromStdString(row[CInpSrcManager::ColDescription])},
                     {row[CInpSrcManager::ColId], row[CInpSrcManager::ColDescription]});
        }
        fill.End();
    }
    list.SortByColumn(0, Qt::AscendingOrder);
    // Selected after the sort, so that the first row is the first by description and not the first
    // one read.
    if (list.Count() > 0) list.SelectRow(0);
    // An empty list from a machine the store cannot reach says why.
    if (count == 0 && !manager.LastErrorMessage().empty())
        ui->StatusBar1->showMessage(QString::fromStdString(manager.LastErrorMessage()));
    else
        ui->StatusBar1->clearMessage();
}

// Reloading selects "(local)" again, so the source list is refreshed for it as well.
void FSelectInpSrc::onAddMachine() {
    MInpSrcForms::ShowAddMachine(this, AdoConnectionRef(), ConfigSettingsRef());
    MInpSrcForms::LoadMachineList(*ui->cmbMachineList, AdoConnectionRef(),
                                  ConfigSettingsRef().get(), ui->StatusBar1);
}

// Without a selected row the id and description stay as they were, and the cancel flag is not
// touched.
void FSelectInpSrc::onOK() {
    const int row = ui->lvwInputSources->SelectedRow();
    if (row >= 0) {
        inputSourceId_ = ui->lvwInputSources->Value(row, 0);
        inputSourceDescription_ = ui->lvwInputSources->Value(row, 1);
    }
    hide();
}

void FSelectInpSrc::onCancel() {
    UserCancel(true);
    hide();
}

}  // namespace tavo
