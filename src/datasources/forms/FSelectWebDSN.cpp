/*
 * Lets the user choose one stored data source and keeps its id for the caller. RefreshList reads
 * the store into the list, and both editing and the maintenance window come back through it so
 * that the rows show what is stored. Both buttons end in Leave, which takes the id from the list
 * before hiding the window.
 */
#include "datasources/forms/FSelectWebDSN.h"

#include <QAction>
#include <QPushButton>

#include "datasources/CDataSourceRows.h"
#include "datasources/forms/CFWebDSNLstMaint.h"
#include "datasources/forms/MDataSourceList.h"
#include "host/Host.h"
#include "ui_FSelectWebDSN.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/RuntimeError.h"

namespace tavo {

FSelectWebDSN::FSelectWebDSN(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FSelectWebDSN>()) {
    ui->setupUi(this);
    // No control box: OK and Cancel are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    HelpTopic("web_report_data_source");
    ui->lblMachine->hide();
    // The machine box is hidden but still in use: RefreshList and onEdit take the machine name
    // from it.
    ui->cmbMachine->hide();
    ui->btnEdit->hide();
    ui->lvwMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QAction* refresh = MDataSourceList::AddViewRefreshMenu(*this, "mnuRefresh");
    connect(refresh, &QAction::triggered, this, [this] {
        RefreshList();
        ui->lvwMain->setFocus();
    });
    connect(ui->lvwMain, &QAbstractItemView::doubleClicked, this, &FSelectWebDSN::onEdit);
    connect(ui->btnEdit, &QPushButton::clicked, this, &FSelectWebDSN::onEdit);
    connect(ui->btnWebDSNMaintenance, &QPushButton::clicked, this, &FSelectWebDSN::onMaintenance);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { Leave(false); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { Leave(true); });
}

FSelectWebDSN::~FSelectWebDSN() = default;

void FSelectWebDSN::FormLoad() {
    ui->cmbMachine->Reset();
    RefreshList();
}

void FSelectWebDSN::AllowMachineSelection(bool allow) {
    ui->cmbMachine->setEnabled(allow);
}

void FSelectWebDSN::WebSiteUID(const std::string& id) {
    webSiteUID_ = id;
    // The row can be found only in a filled list, and filling is done by FormLoad, so loading
    // comes before the selection.
    Load();
    MDataSourceList::SelectId(*ui->lvwMain, id);
}

bool FSelectWebDSN::RefreshList() {
    CWaitCursor wait;
    CKeyedList& list = *ui->lvwMain;
    // The key is saved before Fill replaces the rows, so the same source can be selected again by
    // key even if its position changes.
    const std::string kept = list.SelectedKey().toStdString();
    host::Yield();
    try {
        store_.SetMachineName(ui->cmbMachine->MachineName());
        std::vector<TDataSourceRow> rows;
        if (!CDataSourceRows::Read(store_, rows)) {
            // Emptying the list first keeps rows from an earlier read from standing behind the
            // error message.
            MDataSourceList::Fill(list, {});
            host::MsgBox("Unable to load list: " + store_.LastErrorMessage(), host::vbCritical);
            return false;
        }
        MDataSourceList::Fill(list, rows);
    } catch (const vb::RuntimeError& e) {
        MErrorBox::ShowRunTimeError(e);
        return false;
    }
    MDataSourceList::SelectKey(list, kept);
    return true;
}

void FSelectWebDSN::onEdit() {
    const std::string id = MDataSourceList::SelectedId(*ui->lvwMain);
    if (id.empty()) return;
    if (MDataSourceList::EditDataSource(store_, id, ui->cmbMachine->MachineName(),
                                        "Unable to update data source information: ") ==
        MDataSourceList::Edited::Written)
        RefreshList();
    ui->lvwMain->setFocus();
}

void FSelectWebDSN::onMaintenance() {
    {
        CFWebDSNLstMaint maintenance;
        maintenance.AllowMachineSelection(false);
        // The window opens only if its own list could be loaded. This list is read again after it
        // closes, since sources may have been added, renamed or removed there.
        if (maintenance.RefreshList()) {
            maintenance.ShowForm(1, this);
            RefreshList();
        }
    }
    ui->lvwMain->setFocus();
}

void FSelectWebDSN::Leave(bool cancel) {
    webSiteUID_ = MDataSourceList::SelectedId(*ui->lvwMain);
    cancel_ = cancel;
    UserCancel(cancel);
    hide();
}

}  // namespace tavo
