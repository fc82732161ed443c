/*
 * Lets the user choose a machine's default data source, with a hidden second list that carries the
 * administrator's id. RefreshList reads the store once and fills both lists from the same rows,
 * then restores a selection in each. The stored ids are starting values for that step, and Leave
 * overwrites them from the lists on OK and on Cancel. FormLoad resets only the machine box, so
 * RefreshList has to be called to get any rows.
 */
#include "datasources/forms/FSelectWebDSNDefaults.h"

#include <QAction>
#include <QPushButton>

#include "datasources/CDataSourceRows.h"
#include "datasources/forms/MDataSourceList.h"
#include "host/Host.h"
#include "ui_FSelectWebDSNDefaults.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/RuntimeError.h"

namespace tavo {

FSelectWebDSNDefaults::FSelectWebDSNDefaults(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FSelectWebDSNDefaults>()) {
    ui->setupUi(this);
    // No control box: OK and Cancel are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    HelpTopic("web_report_data_source");
    ui->Label2->hide();
    ui->lvwAdminDataSource->hide();
    ui->cmbMachine->SetReselectExactName(true);
    QAction* refresh = MDataSourceList::AddViewRefreshMenu(*this, "mnuRefresh");
    connect(refresh, &QAction::triggered, this, &FSelectWebDSNDefaults::RefreshList);
    connect(ui->cmbMachine, &QComboBox::activated, this, &FSelectWebDSNDefaults::onMachineChosen);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { Leave(false); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { Leave(true); });
}

FSelectWebDSNDefaults::~FSelectWebDSNDefaults() = default;

void FSelectWebDSNDefaults::FormLoad() {
    ui->cmbMachine->Reset();
}

void FSelectWebDSNDefaults::AllowMachineSelection(bool allow) {
    ui->cmbMachine->setEnabled(allow);
}

std::string FSelectWebDSNDefaults::MachineName() const {
    return ui->cmbMachine->MachineName();
}

void FSelectWebDSNDefaults::MachineName(const std::string& name) {
    ui->cmbMachine->setEditText(QString::fromStdString(name));
}

bool FSelectWebDSNDefaults::RefreshList() {
    CWaitCursor wait;
    CKeyedList& visible = *ui->lvwDefaultDataSource;
    CKeyedList& admin = *ui->lvwAdminDataSource;
    // Both keys are saved before the fills below replace the rows they belong to.
    const std::string keptDefault = visible.SelectedKey().toStdString();
    const std::string keptAdmin = admin.SelectedKey().toStdString();
    host::Yield();
    std::vector<TDataSourceRow> rows;
    try {
        store_.SetMachineName(MachineName());
        if (!CDataSourceRows::Read(store_, rows)) {
            // Both lists are emptied, so neither keeps rows of a previously read machine when this
            // one cannot be read.
            MDataSourceList::Fill(visible, {});
            MDataSourceList::Fill(admin, {});
            host::MsgBox("Unable to load list: " + store_.LastErrorMessage(), host::vbCritical);
            return false;
        }
    } catch (const vb::RuntimeError& e) {
        MErrorBox::ShowRunTimeError(e);
        if (isVisible()) visible.setFocus();
        return false;
    }
    MDataSourceList::Fill(visible, rows);
    MDataSourceList::Fill(admin, rows);
    // A row the user has selected wins over the stored id. With defaultId_ "main" the first
    // refresh selects "main"; if the user then clicks "test", the next refresh looks for "test".
    if (!keptDefault.empty())
        MDataSourceList::SelectKey(visible, keptDefault);
    else
        MDataSourceList::SelectId(visible, defaultId_);
    if (!keptAdmin.empty())
        MDataSourceList::SelectKey(admin, keptAdmin);
    else
        MDataSourceList::SelectId(admin, adminId_);
    if (isVisible()) visible.setFocus();
    return true;
}

void FSelectWebDSNDefaults::onMachineChosen() {
    // Ignores activations while the window is hidden or the box is rebuilding its own entries, so
    // only a choice made in the open window reads the store.
    if (!isVisible() || ui->cmbMachine->Rebuilding()) return;
    store_.SetMachineName(MachineName());
    RefreshList();
}

void FSelectWebDSNDefaults::Leave(bool cancel) {
    defaultId_ = MDataSourceList::SelectedId(*ui->lvwDefaultDataSource);
    adminId_ = MDataSourceList::SelectedId(*ui->lvwAdminDataSource);
    cancel_ = cancel;
    UserCancel(cancel);
    hide();
}

}  // namespace tavo
