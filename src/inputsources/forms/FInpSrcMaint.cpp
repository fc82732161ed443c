/*
 * Lists the input sources of the machine chosen in the combo box and adds or removes them there.
 * The combo box drives the window: a change of its selection refills the list, and each action
 * turns its text into a machine name through SelectedMachine. No manager is kept between calls;
 * each operation creates its own CInpSrcManager and sets the target machine before using it. A
 * successful add or removal ends in a refill, so the list is read back from the machine instead of
 * being patched.
 */
#include "inputsources/forms/FInpSrcMaint.h"

#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include "host/Host.h"
#include "inputsources/CInpSrcManager.h"
#include "inputsources/forms/MInpSrcForms.h"
#include "ui_FInpSrcMaint.h"
#include "utilities/forms/CDlgFileOpenSave.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/CWaitCursor.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// Upper-cases only for the comparison, so "c" and "C" both give "Command", while an unknown type
// such as "x" comes back with its case unchanged.
std::string TypeText(const std::string& type) {
    const std::string upper = vb::UCase(type);
    if (upper == "C") return "Command";
    if (upper == "S") return "Script";
    return type;
}

}  // namespace

FInpSrcMaint::FInpSrcMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FInpSrcMaint>()) {
    ui->setupUi(this);
    HelpTopic("add_input_sources");
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    ui->lvwInputSources->SetColumns(
        {{"Id"}, {"Description"}, {"Path"}, {"Type"}, {"Admin Object"}});
    MInpSrcForms::AddViewMenu(*this, "View", [this] { RefreshInputSourceList(); });

    connect(ui->cmbMachineList, &QComboBox::currentIndexChanged, this, [this] {
        // An index change can arrive with no text, for instance when the combo box is emptied
        // before a reload; refreshing then would query a machine nobody chose.
        if (!ui->cmbMachineList->currentText().isEmpty()) RefreshInputSourceList();
    });
    connect(ui->btnAddMachine, &QPushButton::clicked, this, &FInpSrcMaint::onAddMachine);
    connect(ui->btnAddInpSrc, &QPushButton::clicked, this, &FInpSrcMaint::onAddInpSrc);
    connect(ui->btnRemoveInpSrc, &QPushButton::clicked, this, &FInpSrcMaint::onRemoveInpSrc);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FInpSrcMaint::~FInpSrcMaint() = default;

void FInpSrcMaint::FormLoad() {
    // There is no explicit refresh of the input sources here: filling the combo box changes its
    // index, and the handler connected in the constructor reacts to that.
    MInpSrcForms::LoadMachineList(*ui->cmbMachineList, AdoConnectionRef(),
                                  ConfigSettingsRef().get(), ui->StatusBar1);
}

std::string FInpSrcMaint::SelectedMachine() const {
    return MInpSrcForms::MachineOf(ui->cmbMachineList->currentText());
}

void FInpSrcMaint::RefreshInputSourceList() {
    CKeyedList& list = *ui->lvwInputSources;
    CInpSrcManager manager;
    manager.TargetMachine(SelectedMachine());
    ui->StatusBar1->showMessage(QString::fromStdString("Refreshing input source list on machine '" +
                                                       manager.TargetMachine() + "'..."));
    const CWaitCursor wait;
    std::vector<std::vector<std::string>> rows;
    long count = 0;
    manager.GetInputSourceList(rows, count);
    {
        auto fill = list.Refill();
        for (const auto& row : rows) {
            QStringList texts;
            // Walks the manager's column numbers in order, so they must match the order of the
            // headings set in the constructor.
            for (int c = CInpSrcManager::ColId; c < CInpSrcManager::ColumnCount; ++c) {
                const std::string text = c == CInpSrcManager::ColType ? TypeText(row[c]) : row[c];
                texts << QString::fromStdString(text);
            }
            // The texts are for display, but the raw row is stored as the values. onRemoveInpSrc
            // therefore gets the id and description exactly as the manager delivered them, even
            // though the id column is hidden.
            fill.Add(QString::fromStdString(row[CInpSrcManager::ColId]), texts, row);
        }
        fill.End();
    }
    // The id stays the row's value but is not shown.
    list.setColumnHidden(0, true);
    // An empty list alone is no failure: the error shows only when no row came and the manager has
    // a message. Otherwise the "Refreshing" text is cleared.
    if (count == 0 && !manager.LastErrorMessage().empty())
        ui->StatusBar1->showMessage(QString::fromStdString(manager.LastErrorMessage()));
    else
        ui->StatusBar1->clearMessage();
}

void FInpSrcMaint::onAddInpSrc() {
    CDlgFileOpenSave dialog;
    dialog.hwndOwner(this);
    dialog.AllowMultiSelect(false);
    dialog.Filter("Input Source Definition (*.ini) | *.ini");
    dialog.Title("Select input source definition file to load:");
    dialog.Flags(MInpSrcForms::kOpenFileFlags);
    dialog.ShowOpen();
    const std::string file = dialog.FileName();
    // An empty file name means that nothing was chosen, so the method leaves before a manager is
    // created.
    if (file.empty()) return;
    CInpSrcManager manager;
    manager.TargetMachine(SelectedMachine());
    ui->StatusBar1->showMessage("Adding input source ...");
    bool added = false;
    {
        // The inner block ends the wait cursor before a message box can open; the removal below
        // does the same.
        const CWaitCursor wait;
        added = manager.LoadInputSource(file);
    }
    if (added) {
        // The refill also replaces the "Adding input source" text in the status bar.
        RefreshInputSourceList();
        return;
    }
    host::MsgBox("Unable to add input source: " + manager.LastErrorMessage(),
                 host::vbCritical | host::vbOKOnly);
}

void FInpSrcMaint::onRemoveInpSrc() {
    CKeyedList& list = *ui->lvwInputSources;
    const int row = list.SelectedRow();
    // A negative row means no selection, and reading its values would make no sense.
    if (row < 0) return;
    const std::string id = list.Value(row, CInpSrcManager::ColId);
    const std::string description = list.Value(row, CInpSrcManager::ColDescription);
    if (host::MsgBox("Okay to remove input source '" + description + "'" + " on machine '" +
                         ui->cmbMachineList->currentText().toStdString() + "'?",
                     host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) != host::vbYes)
        return;
    CInpSrcManager manager;
    // The question shows the combo box text, while the manager gets the name that MachineOf
    // derives from it.
    manager.TargetMachine(SelectedMachine());
    ui->StatusBar1->showMessage("Deleting input source ...");
    bool deleted = false;
    {
        const CWaitCursor wait;
        deleted = manager.DeleteInputSource(id);
    }
    if (deleted) {
        RefreshInputSourceList();
        return;
    }
    host::MsgBox("Unable to delete input source: " + manager.LastErrorMessage(),
                 host::vbCritical | host::vbOKOnly);
}

void FInpSrcMaint::onAddMachine() {
    MInpSrcForms::ShowAddMachine(this, AdoConnectionRef(), ConfigSettingsRef());
    // Reloads the combo box after the add window whether or not a machine was added.
    MInpSrcForms::LoadMachineList(*ui->cmbMachineList, AdoConnectionRef(),
                                  ConfigSettingsRef().get(), ui->StatusBar1);
}

}  // namespace tavo
