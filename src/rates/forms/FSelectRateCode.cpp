/*
 * Lets the user pick rate codes from one rate table or from all, and keeps the pick for the
 * caller. RefreshList reads the tables and codes through MRateCodeRows, refills the combo and the
 * list without the excluded pairs, and then restores a selection. Choosing another table in the
 * combo runs the same refill, and a failed read puts the former table back. onOk copies the pick
 * into rateTable_, rateCode_ and rateDescription_, while GetSelectList reads the selected rows
 * straight from the list. Exclusions and rateTable_ take effect at the next RefreshList, so they
 * are set before it.
 */
#include "rates/forms/FSelectRateCode.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "host/Host.h"
#include "rates/forms/MRateCodeRows.h"
#include "rates/forms/MRateMessages.h"
#include "ui_FSelectRateCode.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// These positions have to match the order of MRateCodeRows::Columns and Texts.
constexpr int ColumnTable = 0;
constexpr int ColumnGroup = 1;
constexpr int ColumnDescription = 5;
// Positions in the {table, code} pair that AddRateCodes stores with each row, separate from the
// visible columns.
constexpr int ValueTable = 0;
constexpr int ValueCode = 1;

}  // namespace

FSelectRateCode::FSelectRateCode(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FSelectRateCode>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("tavo_admin");
    UserCancel(false);
    // The list's order starts ascending, so the first header click sorts
    // descending; every click flips it.
    ui->lvwRateCodes->FirstClickOrder(Qt::DescendingOrder);
    ui->lvwRateCodes->SetColumns(MRateCodeRows::Columns());
    connect(ui->cmbRateTable, &QComboBox::activated, this, &FSelectRateCode::onTableChosen);
    connect(ui->btnOK, &QPushButton::clicked, this, &FSelectRateCode::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FSelectRateCode::onCancel);
}

FSelectRateCode::~FSelectRateCode() = default;

void FSelectRateCode::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    // rates_ is served first because the next line moves the pointer away.
    rates_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FSelectRateCode::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    rates_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

bool FSelectRateCode::AllowMultiSelect() const {
    // The widget's selection mode is the only record of this setting, so the two cannot disagree.
    return ui->lvwRateCodes->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void FSelectRateCode::AllowMultiSelect(bool allow) {
    ui->lvwRateCodes->setSelectionMode(allow ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
}

void FSelectRateCode::ShowRateTables(bool show) {
    showRateTables_ = show;
    ui->cmbRateTable->setVisible(show);
    ui->lblRateTable->setVisible(show);
}

void FSelectRateCode::ExcludeListAdd(const std::string& rateTable, const std::string& rateCode) {
    // Pairs are appended without a check for duplicates, and a list already shown does not change
    // until it is refilled.
    exclusions_.push_back({rateTable, rateCode});
}

void FSelectRateCode::ExcludeListClear() {
    exclusions_.clear();
}

std::string FSelectRateCode::ChosenTable() const {
    const std::string text = ui->cmbRateTable->currentText().toStdString();
    return vb::UCase(text) == "ALL" ? std::string() : text;
}

bool FSelectRateCode::RefreshList() {
    // While this is set, onTableChosen returns at once, so refilling the combo cannot start a
    // second refill. Each way out below has to reset it.
    refreshing_ = true;
    CKeyedList& list = *ui->lvwRateCodes;
    // Taken before the refill replaces the rows; the key finds the same code again even if its row
    // has changed.
    const QString remembered = list.SelectedKey();
    // Read before anything is emptied: codes that cannot be read are not
    // offered as if none were stored, and a list shown keeps its rows.
    MRateCodeRows::Listing listing;
    // Stays false both when the read reports failure and when it throws, so one exit below serves
    // both.
    bool read = false;
    try {
        read = MRateCodeRows::Read(rates_, rateTable_, listing, "Unable to load rate table list: ",
                                   "Unable to load rate code list: ");
    } catch (const std::exception& error) {
        MRateMessages::ShowRunTimeError(error);
    }
    if (!read) {
        // Left set, it would make the combo ignore later choices.
        refreshing_ = false;
        return false;
    }
    bool ok = true;
    {
        // The block closes the fill before rows are counted and selected below. End is also called
        // after a caught exception.
        auto fill = list.Refill();
        try {
            MRateCodeRows::FillRateTables(*ui->cmbRateTable, listing);
            // Remembered so that onTableChosen can set the combo back when a later read fails.
            shownTable_ = listing.chosen;
            MRateCodeRows::AddRateCodes(fill, listing,
                                        [this](const std::string& table, const std::string& code) {
                                            return MRatePicker::Excluded(exclusions_, table, code);
                                        });
        } catch (const std::exception& error) {
            MRateMessages::ShowRunTimeError(error);
            ok = false;
        }
        fill.End();
    }
    if (ok) {
        for (int column : {ColumnTable, ColumnGroup})
            list.setColumnHidden(column, !showRateTables_);
        list.clearSelection();
        // The choice depends on the number of rows, the new row of the remembered key and whether
        // several may be selected.
        const std::vector<int> rows =
            MRatePicker::RowsToSelect(list.Count(), list.Row(remembered), AllowMultiSelect());
        for (int row : rows) {
            list.selectionModel()->select(list.Model().index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        if (!rows.empty()) {
            // NoUpdate moves the current row without touching the selection just built, which may
            // span several rows.
            list.selectionModel()->setCurrentIndex(list.Model().index(rows.back(), 0),
                                                   QItemSelectionModel::NoUpdate);
            list.scrollTo(list.Model().index(rows.back(), 0));
        }
    }
    ShowCount();
    refreshing_ = false;
    return ok;
}

void FSelectRateCode::ShowCount() {
    // Counts the rows in the list, so excluded codes are not included.
    const int count = ui->lvwRateCodes->Count();
    ui->lblRateCodeCount->setText(count == 0 ? QString("No rate codes available.")
                                             : QString::number(count) + " rate codes available.");
}

void FSelectRateCode::onTableChosen() {
    if (refreshing_) return;
    const std::string listed = rateTable_;
    // For the first entry this is the text "All". Unless a table has exactly that name, Read finds
    // no match and falls back to its default choice.
    rateTable_ = ui->cmbRateTable->currentText().toStdString();
    if (RefreshList()) return;
    // The codes shown stay those of the table listed, and so does the combo.
    rateTable_ = listed;
    // Guards the combo while it is set back, so that the correction is not taken for a new choice.
    refreshing_ = true;
    ui->cmbRateTable->setCurrentIndex(shownTable_);
    refreshing_ = false;
}

void FSelectRateCode::GetSelectList(vb::Variant& ListRet, long& ListRetCnt) const {
    ListRet = vb::Variant();
    ListRetCnt = 0;
    const CKeyedList& list = *ui->lvwRateCodes;
    const QList<int> rows = list.SelectedRows();
    // The results were emptied above, so with nothing selected the caller gets Empty and 0.
    if (rows.isEmpty()) return;
    // Bounds start at 1: two selected rows give an array of (1 To 3, 1 To 2).
    vb::VariantArray selected({{1, 3}, {1, static_cast<long>(rows.size())}});
    for (int row : rows) {
        // Raised before use, since it is both the column being filled and the final count.
        ++ListRetCnt;
        selected.At(1, ListRetCnt) = list.Value(row, ValueTable);
        selected.At(2, ListRetCnt) = list.Value(row, ValueCode);
        selected.At(3, ListRetCnt) = list.Text(row, ColumnDescription).toStdString();
    }
    ListRet = vb::Variant(std::move(selected));
}

void FSelectRateCode::onOk() {
    UserCancel(false);
    const CKeyedList& list = *ui->lvwRateCodes;
    const int row = list.SelectedRow();
    // A negative row means that nothing is selected. OK then still closes the window, with an
    // empty code and description.
    rateCode_ = row < 0 ? std::string() : list.Value(row, ValueCode);
    rateDescription_ = row < 0 ? std::string() : list.Text(row, ColumnDescription).toStdString();
    // Comes from the combo and not from the selected row: with "All" chosen it is empty, even
    // though the row has a table of its own. GetSelectList gives the row's table.
    rateTable_ = ChosenTable();
    hide();
}

void FSelectRateCode::onCancel() {
    // This is also the table the next RefreshList selects, so a caller that wants a particular one
    // sets it again.
    rateTable_.clear();
    rateCode_.clear();
    rateDescription_.clear();
    UserCancel(true);
    hide();
}

void FSelectRateCode::FormCloseBox() {
    // Handled as Cancel, so closing the window does not leave an earlier pick in place.
    onCancel();
}

}  // namespace tavo
