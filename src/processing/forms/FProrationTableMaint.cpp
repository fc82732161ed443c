/*
 * Edits a proration table file in a grid whose row 0 holds the headers, so entries start at row 1.
 * LoadTable reads the file into a temporary CProrationTable and moves its rows into the grid,
 * which then holds the only copy. Typed cells pass through the validator set in the constructor,
 * and the buttons change grid rows only. The file is written in onOk alone, under the name that
 * LoadTable left in the label.
 */
#include "processing/forms/FProrationTableMaint.h"

#include <QLabel>
#include <QPushButton>

#include "host/Host.h"
#include "processing/CTableFile.h"
#include "processing/forms/MTableGrid.h"
#include "ui_FProrationTableMaint.h"
#include "utilities/forms/CEditGrid.h"

namespace tavo {

namespace {

// Grid columns in the order of the header texts and of the cells in a table row; changing one
// means changing all of them.
constexpr int ColOriginal = 0;
constexpr int ColNew = 1;
constexpr int ColPercentage = 2;
constexpr int ColRateCode = 3;

QStringList NewEntry() {
    QStringList texts;
    for (const std::string& cell : CProrationTable::NewRow())
        texts.append(QString::fromStdString(cell));
    return texts;
}

}  // namespace

FProrationTableMaint::FProrationTableMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FProrationTableMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    CEditGrid& grid = *ui->grdMain;
    // SetUp reads one header for each field of the table, so this array needs at least FieldCount
    // entries.
    static const char* const headers[] = {"Original Account Code", "New Account Code",
                                          "Percentage", "Rate Code"};
    MTableGrid::SetUp(grid, CProrationTable(), headers);
    grid.SetColumnAlignment(ColPercentage, Qt::AlignRight | Qt::AlignVCenter);
    grid.SetColumnEditMask(ColPercentage, "&&&&&&&&");
    grid.SetColumnEditMask(ColRateCode, "aaaaaaaa");
    grid.SetColumnMaxLength(ColOriginal, 128);
    grid.SetColumnMaxLength(ColNew, 128);
    grid.SetColumnMaxLength(ColPercentage, 8);
    grid.SetColumnMaxLength(ColRateCode, 8);
    grid.SetColWidth(ColOriginal, 170);
    grid.SetColWidth(ColNew, 170);
    grid.EditOnFocus(true);
    // The text is taken by reference, so a percentage or rate code is replaced by its accepted
    // form before the grid stores it. The refusal check comes first, and returning false rejects
    // the edit.
    grid.SetValidateEdit([](int, int col, QString& text) {
        const std::string typed = text.toStdString();
        if (!MTableGrid::AcceptsCell(typed)) return false;
        if (col == ColPercentage)
            text = QString::fromStdString(CProrationTable::AcceptedPercentage(typed));
        else if (col == ColRateCode)
            text = QString::fromStdString(CProrationTable::AcceptedRateCode(typed));
        return true;
    });
    connect(ui->btnAddEntry, &QPushButton::clicked, this, &FProrationTableMaint::onAddEntry);
    connect(ui->btnInsertEntry, &QPushButton::clicked, this,
            &FProrationTableMaint::onInsertEntry);
    connect(ui->btnRemoveEntry, &QPushButton::clicked, this,
            &FProrationTableMaint::onRemoveEntry);
    connect(ui->btnOk, &QPushButton::clicked, this, &FProrationTableMaint::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        ui->grdMain->CancelEdit();
        hide();
    });
}

FProrationTableMaint::~FProrationTableMaint() = default;

bool FProrationTableMaint::LoadTable(const std::string& tableFilename) {
    CEditGrid& grid = *ui->grdMain;
    // The open edit and the old rows go before the file is read, so a failed load leaves just the
    // header row.
    grid.CancelEdit();
    grid.SetRows(1);
    CProrationTable table;
    if (!table.Load(tableFilename)) {
        host::MsgBox("Unable to load Proration table: " + table.LastErrorMessage(),
                     host::vbOKOnly);
        return false;
    }
    MTableGrid::Fill(grid, table);
    // This label is also the window's record of the open file: onOk saves to the path it shows.
    ui->lblProrationTable->setText(QString::fromStdString(tableFilename));
    return true;
}

void FProrationTableMaint::onAddEntry() {
    CEditGrid& grid = *ui->grdMain;
    // A refused edit stops the addition, so the user can correct the cell before the current cell
    // moves to the new row.
    if (!grid.CommitEdit()) return;
    const int row = grid.AddRow(NewEntry());
    grid.SetCurrentCell(row, ColOriginal);
    grid.setFocus();
}

void FProrationTableMaint::onInsertEntry() {
    CEditGrid& grid = *ui->grdMain;
    // Row 0 is the header, so a current row below 1 gives no entry to insert at. That is tested
    // first, which leaves an open edit untouched in that case.
    if (grid.Row() < 1 || !grid.CommitEdit()) return;
    grid.AddRow(NewEntry(), grid.Row());
}

void FProrationTableMaint::onRemoveEntry() {
    CEditGrid& grid = *ui->grdMain;
    // Rows counts the header too: 1 means that there are no entries, 2 that there is one.
    if (grid.Rows() < 2 || grid.Row() < 1) return;
    // The edit is dropped without validation, since its row may be the one about to go.
    grid.CancelEdit();
    grid.RemoveRow(grid.Row());
}

void FProrationTableMaint::onOk() {
    CEditGrid& grid = *ui->grdMain;
    // An edit still open is committed first; a refused one stays open.
    if (!grid.CommitEdit()) return;
    CProrationTable table;
    // Take empties the grid and Fill empties the table, so the order is fixed: normalise and save
    // while the table has the rows, then hand them back. The error text is still readable after
    // Fill, which touches only the rows.
    MTableGrid::Take(grid, table);
    table.Normalise();
    const bool saved = table.Save(ui->lblProrationTable->text().toStdString());
    // The grid gets the normalised rows back, saved or not.
    MTableGrid::Fill(grid, table);
    if (!saved) {
        host::MsgBox("Unable to save Proration table: " + table.LastErrorMessage(),
                     host::vbOKOnly);
        return;
    }
    hide();
}

}  // namespace tavo
