#include "reports/forms/FReportLstMaint.h"

#include <QPushButton>

#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "reports/CTableReport.h"
#include "reports/forms/CFReportMaint.h"
#include "reports/forms/MListRemoval.h"
#include "reports/forms/MReportGroupTree.h"
#include "ui_FReportLstMaint.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/MErrorBox.h"
#include "utilities/forms/MFormMenus.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

FReportLstMaint::FReportLstMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FReportLstMaint>()) {
    ui->setupUi(this);
    HelpTopic("reports");
    ui->lvwMain->SetColumns(
        {{"ID #"}, {"Name"}, {"Description"}, {"Report Type"}, {"Report File"}});
    ui->lvwMain->setSelectionMode(QAbstractItemView::ExtendedSelection);

    MFormMenus::AddViewRefresh(*this, [this] { RefreshList(); });

    connect(ui->btnAddReport, &QPushButton::clicked, this, &FReportLstMaint::onAdd);
    connect(ui->btnRemoveReport, &QPushButton::clicked, this, &FReportLstMaint::onRemove);
    connect(ui->btnEditReport, &QPushButton::clicked, this, &FReportLstMaint::onEdit);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    connect(ui->lvwMain, &QAbstractItemView::doubleClicked, this, &FReportLstMaint::onEdit);
}

FReportLstMaint::~FReportLstMaint() = default;

CTableReport& FReportLstMaint::Store() {
    if (!store_) store_ = std::make_unique<CTableReport>();
    store_->SetAdoConnectionRef(AdoConnectionRef());
    store_->SetConfigSettingsRef(ConfigSettingsRef().get());
    return *store_;
}

bool FReportLstMaint::RefreshList() {
    CKeyedList& list = *ui->lvwMain;
    vb::Variant rows;
    long count = 0;
    CTableReport& store = Store();
    const CLockWaitInAll lockWait(AdoConnectionRef());
    // Read before the list is emptied: a list that cannot be read keeps the
    // reports last read rather than showing none as if none were stored.
    if (!store.GetReportList(rows, count)) {
        host::MsgBox("Unable to load report list: " +
                         lockWait.Unread(store.LastErrorMessage(), "the reports"),
                     host::vbCritical);
        return false;
    }
    // The list is shown again when the fill ends, however it ends.
    auto fill = list.Refill();
    try {
        const vb::VariantArray& a = rows.Array();
        for (long r = 1; r <= count; ++r) {
            const std::string id = vb::CStr(a.At(1, r));
            const std::string digits = MReportGroupTree::NineDigits(vb::CLng(a.At(1, r)));
            const std::string name = vb::CStr(a.At(2, r));
            const std::string file = vb::CStr(a.At(3, r));
            const std::string description = vb::CStr(a.At(4, r));
            fill.Add(Q("ID#" + digits),
                     {Q(digits), Q(name), Q(description), Q(MReportGroupTree::ReportTypeText(file)),
                      Q(file)},
                     {id, name, description});
        }
        fill.End();
        return true;
    } catch (const std::exception& error) {
        fill.End();
        MErrorBox::ShowRunTimeError(error);
        return false;
    }
}

bool FReportLstMaint::EditReport(int32_t reportId) {
    CFReportMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    // A report another administrator removed leaves the list.
    if (!editor.RefreshReport(reportId)) return editor.Removed();
    editor.ShowForm(1, nullptr);
    return !editor.UserCancel();
}

void FReportLstMaint::onAdd() {
    std::string name;
    if (!CFInputBox::Ask("Add New Report", "Enter name of report to be added:", 128, "reports_add",
                         "", name))
        return;
    CTableReport& store = Store();
    int32_t id = 0;
    if (!store.AddReport(name, id)) {
        host::MsgBox("Unable to add the report: " + store.LastErrorMessage(), host::vbOKOnly);
        return;
    }
    EditReport(id);
    // The report is in the catalogue from now on, whatever the editor answered.
    RefreshList();
}

void FReportLstMaint::onEdit() {
    const int row = ui->lvwMain->SelectedRow();
    if (row < 0) return;
    if (EditReport(vb::CLng(vb::Variant(ui->lvwMain->Value(row, 0))))) RefreshList();
}

void FReportLstMaint::onRemove() {
    CKeyedList& list = *ui->lvwMain;
    CTableReport& store = Store();
    // The removals and the refill after them wait for another program's
    // lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    MListRemoval::Steps steps;
    steps.Question = [&](int row) {
        const std::string description = list.Value(row, 2);
        return "Do you want to remove report '" + list.Value(row, 1) + "'" +
               (description.empty() ? std::string() : " - '" + description + "'");
    };
    steps.Remove = [&](int row) {
        return store.RemoveReport(vb::CLng(vb::Variant(list.Value(row, 0))));
    };
    steps.Failure = [&](int row) {
        return "Unable to remove report '" + list.Value(row, 1) + "': " +
               lockWait.Reason(
                   store.LastErrorMessage(),
                   "the report was not removed. Remove it again when that program has finished.");
    };
    const CListRemoveWalk::Result result = MListRemoval::RunOnSelectedRows(
        list, "Would you like to confirm deleting each report?", steps);
    // A failed removal ends the step without a refill, which could not read
    // the list either; the reports removed before it have left the list.
    if (result.end != CListRemoveWalk::End::Finished) return;
    RefreshList();
}

}  // namespace tavo
