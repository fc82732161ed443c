/*
 * Shows the parameters of one report request in a two-column grid and writes the changed values
 * back. RefreshParms comes first: it keeps the three ids that OK and the removal use, fills the
 * grid, and records in read_ the values that are stored. OK compares the grid with that record and
 * writes the differences in one transaction, while removing all values goes straight to the store
 * and then reads again. The delegate limits and trims what is typed before it reaches the grid,
 * and moving through the grid opens the value cell by itself.
 */
#include "reports/forms/FReportDistParms.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "reports/CTableReport.h"
#include "reports/CTableReportDistribution.h"
#include "reports/MReportFormatter.h"
#include "reports/forms/CParmGridRules.h"
#include "ui_FReportDistParms.h"

namespace tavo {

namespace {

constexpr int MaxValueLength = 255;

/// Edits a cell in a line of at most 255 characters and stores it trimmed.
class TrimmedCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The cast gives null for an editor that is no line edit, which then stays without a
        // limit.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(MaxValueLength);
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line == nullptr) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // A value of blanks only becomes an empty one.
        model->setData(index, line->text().trimmed());
    }
};

// An empty search result counts as a missing folder. The constructor asks once, so the disclaimer
// does not change while the window exists.
bool ControlsFolderExists() {
    return !MReportFormatter::FindCaseless(
                MReportFormatter::ServerFolder(),
                {"Server", "Web", "TAVOReporting", "TAVOPARAMETERS", "TAVOCOMPONENTS"})
                .empty();
}

}  // namespace

FReportDistParms::FReportDistParms(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FReportDistParms>()) {
    ui->setupUi(this);
    HelpTopic("report_cycle_request_parms");
    UserCancel(false);
    SetCancelButton(ui->btnCancel);
    QTableWidget* grid = ui->grdParms;
    // setItemDelegate does not take ownership; the grid as parent deletes the delegate.
    grid->setItemDelegate(new TrimmedCellDelegate(grid));
    grid->verticalHeader()->hide();
    // The last section is the value column, which takes the width the names leave over.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    ui->lblDisclaimer->setVisible(!ControlsFolderExists());
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { onCurrentCellChanged(row, column); });
    connect(ui->btnOk, &QPushButton::clicked, this, &FReportDistParms::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FReportDistParms::onCancel);
    connect(ui->btnRemoveAll, &QPushButton::clicked, this, &FReportDistParms::onRemoveAll);
}

// Needs the complete Ui class, which only this source includes.
FReportDistParms::~FReportDistParms() = default;

// Connection and settings are passed on each call, so the kept store follows a change made on the
// form.
CTableReportDistribution& FReportDistParms::Store() {
    if (!store_) store_ = std::make_unique<CTableReportDistribution>();
    store_->SetAdoConnectionRef(AdoConnectionRef());
    store_->SetConfigSettingsRef(ConfigSettingsRef().get());
    return *store_;
}

bool FReportDistParms::RefreshParms(int32_t CycleID, int32_t RequestID, int32_t ReportID) {
    // Emptied before any read can fail, so that values of an earlier request are not compared with
    // this one.
    read_.clear();
    cycle_ = CycleID;
    request_ = RequestID;
    report_ = ReportID;
    ui->lblReportCycleID->setText(QString::number(CycleID));
    ui->lblRequestID->setText(QString::number(RequestID));
    ui->lblReportID->setText(QString::number(ReportID));
    CTableReportDistribution& store = Store();
    const std::string cycleName = store.GetReportCycleName(CycleID);
    // The call returns only a name, so a failure is told by the store's message.
    if (!store.LastErrorMessage().empty()) {
        // Each failure is also kept in refreshError_, because onRemoveAll quotes it after this
        // method has returned false.
        refreshError_ = store.LastErrorMessage();
        host::MsgBox("Unable to get report cycle: " + refreshError_, host::vbCritical);
        return false;
    }
    ui->lblReportCycleName->setText(QString::fromStdString(cycleName));
    CTableReport reports;
    reports.SetAdoConnectionRef(AdoConnectionRef());
    reports.SetConfigSettingsRef(ConfigSettingsRef().get());
    std::string name, file, description, templateFile;
    if (!reports.GetReport(ReportID, name, file, description, templateFile)) {
        refreshError_ = reports.LastErrorMessage();
        host::MsgBox("Unable to get report: " + refreshError_, host::vbCritical);
        return false;
    }
    ui->lblReportName->setText(QString::fromStdString(file + " - " + name));
    ui->fraParameters->setTitle(
        QString::fromStdString(CParmGridRules::FrameCaption(RequestID, file)));
    // One read gives the grid and the record of what is stored, so OK writes
    // the values the administrator changed, and every one not stored yet,
    // never a value shown over a newer one stored after it was read.
    std::vector<CTableReportDistribution::Parameter> parameters;
    if (!store.GetReportDistributionParms(CycleID, RequestID, ReportID, parameters)) {
        refreshError_ = store.LastErrorMessage();
        host::MsgBox("Unable to get parameters: \r\n" + refreshError_, host::vbCritical);
        return false;
    }
    // Returns without touching the grid. Whoever reads again must empty it first, as onRemoveAll
    // does, or the old rows stay.
    if (parameters.empty()) return true;
    QTableWidget* grid = ui->grdParms;
    grid->setRowCount(static_cast<int>(parameters.size()));
    int row = 0;
    for (const CTableReportDistribution::Parameter& parameter : parameters) {
        auto* nameItem = new QTableWidgetItem(QString::fromStdString(parameter.name));
        // Names are fixed, since OK passes them to the store to say which parameter a value
        // belongs to.
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, 0, nameItem);
        grid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(parameter.value)));
        ++row;
        // A parameter not yet stored gets a grid row but no record. With A stored and B not, read_
        // holds A alone, and OK writes B even when nobody touched it.
        if (parameter.stored) read_.push_back({parameter.name, parameter.value});
    }
    return true;
}

void FReportDistParms::onCurrentCellChanged(int row, int column) {
    // The row is -1 when no cell is current, for example after the grid has been emptied.
    if (row < 0) return;
    QTableWidget* grid = ui->grdParms;
    if (column == 0) {
        // Moving to the value column raises the signal again, and that second call opens the
        // editor; the return keeps this one from going on to open it too.
        grid->setCurrentCell(row, 1);
        return;
    }
    if (QTableWidgetItem* item = grid->item(row, 1)) grid->editItem(item);
}

// Gives one entry for each grid row, in grid order; a cell without an item counts as empty text.
std::vector<CParmGridRules::Row> FReportDistParms::GridRows() const {
    QTableWidget* grid = ui->grdParms;
    std::vector<CParmGridRules::Row> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* name = grid->item(r, 0);
        const QTableWidgetItem* value = grid->item(r, 1);
        rows.push_back({name ? name->text().toStdString() : std::string(),
                        value ? value->text().toStdString() : std::string()});
    }
    return rows;
}

void FReportDistParms::onOk() {
    const std::vector<CParmGridRules::Row> rows = GridRows();
    CTableReportDistribution& store = Store();
    std::string failure;
    try {
        // Needs a connection set on the form, as the reference is dereferenced. The transaction
        // keeps the rows together: commit is reached only when no row has failed.
        ado::Transaction tx(*AdoConnectionRef());
        for (const CParmGridRules::Row& row :
             CParmGridRules::ChangedRowsToWrite(request_, read_, rows)) {
            if (!store.UpdateReportParameters(cycle_, request_, report_, row.name, row.value)) {
                failure = store.LastErrorMessage();
                // The first failure ends the loop, and its message is the one shown.
                break;
            }
        }
        if (failure.empty()) tx.commit();
    } catch (const std::exception& e) {
        // An exception from starting the transaction, a write or the commit ends in the same box
        // as a refused row.
        failure = e.what();
    }
    if (!failure.empty()) {
        host::MsgBox("Unable to update report parameters: " + failure, host::vbCritical);
        // The window stays open with the typed values, and read_ is unchanged, so OK can be tried
        // again.
        return;
    }
    UserCancel(false);
    hide();
}

void FReportDistParms::onCancel() {
    UserCancel(true);
    hide();
}

void FReportDistParms::onRemoveAll() {
    if (host::MsgBox("This will remove all the parameter values for this report.\r\n\r\nAre you "
                     "sure you want to continue?",
                     host::vbYesNo | host::vbExclamation | host::vbDefaultButton2) == host::vbYes) {
        CTableReportDistribution& store = Store();
        // Takes effect outside the transaction of onOk, and onCancel does nothing to bring the
        // values back.
        if (!store.RemoveReportDistParms(cycle_, request_, report_)) {
            host::MsgBox("Unable to remove parameters: " + store.LastErrorMessage(),
                         host::vbCritical);
            return;
        }
    }
    // Must come before RefreshParms, which leaves the grid alone when the report has no
    // parameters.
    ui->grdParms->setRowCount(0);
    if (!RefreshParms(cycle_, request_, report_)) {
        host::MsgBox("Unable to refresh parameters: " + refreshError_, host::vbCritical);
    }
}

}  // namespace tavo
