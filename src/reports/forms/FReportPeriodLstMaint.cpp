/*
 * Runs a period list window in which refreshing and adding show a message without reading or
 * writing a period. Edit passes the id of the selected row to a separate editor, and the list is
 * not refilled afterwards.
 */
#include "reports/forms/FReportPeriodLstMaint.h"

#include <QPushButton>

#include "host/Host.h"
#include "reports/CTableReport.h"
#include "reports/forms/CFReportPeriodMaint.h"
#include "ui_FReportPeriodLstMaint.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/MFormMenus.h"

namespace tavo {

FReportPeriodLstMaint::FReportPeriodLstMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FReportPeriodLstMaint>()) {
    ui->setupUi(this);
    HelpTopic("tavo_admin");
    MFormMenus::AddViewRefresh(*this, [this] { RefreshList(); });
    connect(ui->btnAdd, &QPushButton::clicked, this, &FReportPeriodLstMaint::onAdd);
    connect(ui->btnEdit, &QPushButton::clicked, this, &FReportPeriodLstMaint::onEdit);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FReportPeriodLstMaint::onRemove);
    connect(ui->lvwReportPeriods, &QAbstractItemView::doubleClicked, this,
            &FReportPeriodLstMaint::onEdit);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FReportPeriodLstMaint::~FReportPeriodLstMaint() = default;

// Creates the store on the first call and keeps it for the window's life. The connection and
// settings are set again on each call, so a change made to the window's own references reaches the
// store.
CTableReport& FReportPeriodLstMaint::Store() {
    if (!store_) store_ = std::make_unique<CTableReport>();
    store_->SetAdoConnectionRef(AdoConnectionRef());
    store_->SetConfigSettingsRef(ConfigSettingsRef().get());
    return *store_;
}

bool FReportPeriodLstMaint::RefreshList() {
    Store();
    // The columns are set here and not in the constructor, so a caller needs to refresh before
    // showing the list.
    ui->lvwReportPeriods->SetColumns(
        {{"Period ID"}, {"Period Name"}, {"Start Date"}, {"End Date"}});
    host::MsgBox("Call commented out.", host::vbOKOnly);
    // No code in this class enables the button again after a refresh.
    ui->btnRemove->setEnabled(false);
    return true;
}

void FReportPeriodLstMaint::onAdd() {
    host::MsgBox("Call commented out", host::vbOKOnly);
}

void FReportPeriodLstMaint::onEdit() {
    const int row = ui->lvwReportPeriods->SelectedRow();
    // A negative row means nothing is selected; double clicks arrive here as well.
    if (row < 0) return;
    CFReportPeriodMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    // The id comes from the text of column 0, where toInt gives 0 for text that is not a number.
    // The editor opens only when it reports the period as loaded.
    if (editor.RefreshPeriod(ui->lvwReportPeriods->Text(row, 0).toInt())) editor.ShowForm(1);
}

void FReportPeriodLstMaint::onRemove() {
    if (ui->lvwReportPeriods->SelectedRow() < 0) return;
    host::MsgBox("Call commented out", host::vbOKOnly);
}

}  // namespace tavo
