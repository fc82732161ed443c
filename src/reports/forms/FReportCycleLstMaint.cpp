/*
 * Lists the report cycles and lets the user add, edit and remove them, with each change stored at
 * once. Adding asks for a name, inserts the cycle and hands its new id to OpenEditor, the same
 * path that editing takes for the selected row. The rows carry id, name and description as values
 * beside the texts shown, and the later steps work from those values. RefreshList also decides
 * whether the edit and remove buttons can be used.
 */
#include "reports/forms/FReportCycleLstMaint.h"

#include <QPushButton>

#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "reports/CTableReportDistribution.h"
#include "reports/forms/CFReportCycleMaint.h"
#include "reports/forms/MListRemoval.h"
#include "reports/forms/MReportGroupTree.h"
#include "ui_FReportCycleLstMaint.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo {

FReportCycleLstMaint::FReportCycleLstMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FReportCycleLstMaint>()) {
    ui->setupUi(this);
    HelpTopic("report_cycle");
    // OK doubles as the cancel button: changes are written as they are made, so leaving the window
    // has nothing to undo.
    SetCancelButton(ui->btnOK);
    ui->lvwMain->SetColumns({{"ID #"}, {"Name"}, {"Report Cycle Description"}});
    // Lets the user select several cycles and remove them in one walk.
    ui->lvwMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(ui->btnAddReportCycle, &QPushButton::clicked, this, &FReportCycleLstMaint::onAdd);
    connect(ui->btnEditReportCycle, &QPushButton::clicked, this, &FReportCycleLstMaint::onEdit);
    connect(ui->btnRemoveReportCycle, &QPushButton::clicked, this, &FReportCycleLstMaint::onRemove);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui->lvwMain, &QAbstractItemView::doubleClicked, this, &FReportCycleLstMaint::onEdit);
}

FReportCycleLstMaint::~FReportCycleLstMaint() = default;

// Creates the store once and renews its connection and settings on each call, so it follows the
// form if either is replaced.
CTableReportDistribution& FReportCycleLstMaint::Store() {
    if (!store_) store_ = std::make_unique<CTableReportDistribution>();
    store_->SetAdoConnectionRef(AdoConnectionRef());
    store_->SetConfigSettingsRef(ConfigSettingsRef().get());
    return *store_;
}

bool FReportCycleLstMaint::RefreshList() {
    CKeyedList& list = *ui->lvwMain;
    vb::Variant rows;
    long count = 0;
    CTableReportDistribution& store = Store();
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Read before the list is emptied: a list that cannot be read keeps the
    // cycles last read rather than showing none as if none were stored.
    if (!store.GetReportDistributionCycleList(rows, count)) {
        host::MsgBox("Unable to load ReportCycle list: " +
                         lockWait.Unread(store.LastErrorMessage(), "the cycles"),
                     host::vbCritical);
        return false;
    }
    auto fill = list.Refill();
    for (long r = 1; r <= count; ++r) {
        const vb::VariantArray& a = rows.Array();
        const std::string id = vb::CStr(a.At(1, r));
        // The formatted digits are for the key and the first column; the plain id goes into value
        // 0, which is what the store calls are given.
        const std::string digits = MReportGroupTree::NineDigits(vb::CLng(a.At(1, r)));
        const std::string name = vb::CStr(a.At(2, r));
        const std::string description = vb::CStr(a.At(3, r));
        fill.Add(QString::fromStdString("ID#" + digits),
                 {QString::fromStdString(digits), QString::fromStdString(name),
                  QString::fromStdString(description)},
                 {id, name, description});
    }
    fill.End();
    // Keeps a selection that survived the refill and falls back to the first row otherwise.
    if (list.Count() > 0 && list.SelectedRow() < 0) list.SelectRow(0);
    // With no cycles there is nothing to edit or remove. After a failed read this point is not
    // reached, and the buttons stay as they were, like the list.
    ui->btnEditReportCycle->setEnabled(list.Count() > 0);
    ui->btnRemoveReportCycle->setEnabled(list.Count() > 0);
    return true;
}

void FReportCycleLstMaint::OpenEditor(int32_t cycleId) {
    CFReportCycleMaint editor;
    // The editor reads through this connection, so it must be set before RefreshCycle.
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    if (!editor.RefreshCycle(cycleId)) {
        // A cycle another administrator removed leaves the list.
        if (editor.Removed()) RefreshList();
        return;
    }
    editor.ShowForm(1, nullptr);
    if (!editor.UserCancel()) RefreshList();
}

void FReportCycleLstMaint::onAdd() {
    CFInputBox box;
    box.Title("Add New Report Cycle");
    box.Prompt("Enter name of Report Cycle to be added:");
    box.MaxValueLength(8);
    box.HelpTopic("report_cycle_add");
    box.ShowForm(1);
    // Cancel and an empty name both end here, before anything is stored.
    if (box.UserCancel() || box.Value().empty()) return;
    CTableReportDistribution& store = Store();
    int32_t id = 0;
    // The call fills `id` on success; after a failure the method returns, so the initial 0 never
    // reaches the editor.
    if (!store.AddReportCycle(box.Value(), id)) {
        host::MsgBox("Unable to add the ReportCycle: " + store.LastErrorMessage(), host::vbOKOnly);
        return;
    }
    OpenEditor(id);
}

void FReportCycleLstMaint::onEdit() {
    const int row = ui->lvwMain->SelectedRow();
    if (row < 0) return;
    OpenEditor(vb::CLng(vb::Variant(ui->lvwMain->Value(row, 0))));
}

void FReportCycleLstMaint::onRemove() {
    CKeyedList& list = *ui->lvwMain;
    // With nothing selected the method ends before it prepares the store or the lock wait.
    if (list.SelectedRows().isEmpty()) return;
    CTableReportDistribution& store = Store();
    // The removals and the refill after them wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    MListRemoval::Steps steps;
    steps.Question = [&](int row) {
        const std::string description = list.Value(row, 2);
        // The description is added only if there is one: name "Daily" with description "Each day"
        // asks about 'Daily' - 'Each day', and without a description about 'Daily' alone, with no
        // empty quotes after it.
        return "Do you want to remove ReportCycle '" + list.Value(row, 1) + "'" +
               (description.empty() ? std::string() : " - '" + description + "'");
    };
    steps.Remove = [&](int row) {
        return store.RemoveReportCycle(vb::CLng(vb::Variant(list.Value(row, 0))));
    };
    // Reads the store's last error, so it has to run before the next store call overwrites it.
    steps.Failure = [&](int row) {
        return "Unable to remove ReportCycle '" + list.Value(row, 1) + "': " +
               lockWait.Reason(
                   store.LastErrorMessage(),
                   "the cycle was not removed. Remove it again when that program has finished.");
    };
    const CListRemoveWalk::Result result = MListRemoval::RunOnSelectedRows(
        list, "Would you like to confirm deleting each ReportCycle?", steps);
    // A failed removal ends the step without a refill, which could not read
    // the list either.
    if (result.end == CListRemoveWalk::End::Failed) return;
    // Reached after any end of the walk other than a failure, so cycles already removed are also
    // checked against the store when the walk stops early.
    RefreshList();
}

}  // namespace tavo
