/*
 * Lets a caller choose reports from the catalogue and collect them after the window hides. The
 * caller sets MultiSelect first, since RefreshList applies it while filling the rows. OK copies
 * the selected rows into list_ and listCount_, and Cancel only sets the cancel flag, so callers
 * test that flag before using the results.
 */
#include "reports/forms/FSelectReport.h"

#include <QPushButton>

#include "host/Host.h"
#include "platform/CLockWaitInAll.h"
#include "reports/CTableReport.h"
#include "reports/forms/MReportGroupTree.h"
#include "ui_FSelectReport.h"
#include "vb/Strings.h"

namespace tavo {

FSelectReport::FSelectReport(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FSelectReport>()) {
    ui->setupUi(this);
    HelpTopic("select_reports");
    UserCancel(false);
    ui->lvwMain->SetColumns({{"ID#"}, {"Name"}, {"Description"}});
    connect(ui->btnOK, &QPushButton::clicked, this, &FSelectReport::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FSelectReport::onCancel);
}

FSelectReport::~FSelectReport() = default;

// The store is created once, but takes the window's current connection and settings at each call.
CTableReport& FSelectReport::Store() {
    if (!store_) store_ = std::make_unique<CTableReport>();
    store_->SetAdoConnectionRef(AdoConnectionRef());
    store_->SetConfigSettingsRef(ConfigSettingsRef().get());
    return *store_;
}

bool FSelectReport::RefreshList() {
    ui->lvwMain->setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
    auto fill = ui->lvwMain->Refill();
    vb::Variant rows;
    long count = 0;
    CTableReport& store = Store();
    const CLockWaitInAll lockWait(AdoConnectionRef());
    if (!store.GetReportList(rows, count)) {
        host::MsgBox("Unable to load report list: " +
                         lockWait.Unread(store.LastErrorMessage(), "the reports"),
                     host::vbCritical);
        return false;
    }
    const vb::VariantArray& list = rows.Array();
    // Catalogue columns are 1 for id, 2 for name and 4 for description; column 3 is not shown
    // here.
    for (long r = 1; r <= count; ++r) {
        const std::string id = vb::CStr(list.At(1, r));
        const std::string digits = MReportGroupTree::NineDigits(vb::CLng(list.At(1, r)));
        const std::string name = vb::CStr(list.At(2, r));
        const std::string description = vb::CStr(list.At(4, r));
        // The key and first column use the padded id, so 42 becomes "ID#000000042" and
        // "000000042". The last group holds the plain values that onOk reads back with Value().
        fill.Add(QString::fromStdString("ID#" + digits),
                 {QString::fromStdString(digits), QString::fromStdString(name),
                  QString::fromStdString(description)},
                 {id, name, description});
    }
    fill.End();
    return true;
}

void FSelectReport::onOk() {
    UserCancel(false);
    // With no row selected the count stays 0 and list_ is not replaced, so the count decides
    // whether there is anything to read.
    listCount_ = 0;
    const QList<int> selected = ui->lvwMain->SelectedRows();
    if (!selected.isEmpty()) {
        // Both dimensions start at 1: two selected reports give rows 1 to 4 by columns 1 to 2.
        // This is why listCount_ is raised before each column is written.
        vb::VariantArray chosen({{1, 4}, {1, static_cast<long>(selected.size())}});
        for (int row : selected) {
            ++listCount_;
            chosen.At(1, listCount_) = vb::CLng(vb::Variant(ui->lvwMain->Value(row, 0)));
            chosen.At(2, listCount_) = ui->lvwMain->Value(row, 1);
            chosen.At(3, listCount_) = ui->lvwMain->Value(row, 2);
            chosen.At(4, listCount_) = vb::Variant();
        }
        list_ = vb::Variant(std::move(chosen));
    }
    hide();
}

void FSelectReport::onCancel() {
    UserCancel(true);
    hide();
}

// Closing by the box counts as Cancel, so the caller does not take it for an accepted choice.
void FSelectReport::FormCloseBox() {
    onCancel();
}

}  // namespace tavo
