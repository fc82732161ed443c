/*
 * Edits an account code conversion table in a grid whose row 0 holds the headings and whose
 * entries start at row 1. LoadTable fills the grid from a file and keeps the path in a label,
 * which onOk reads back as the place to save. Between the two the grid is the working copy:
 * Renumber and onOk each build a table from it and fill it again from the result.
 */
#include "processing/forms/FAcctTableMaint.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>

#include "host/Host.h"
#include "processing/CTableFile.h"
#include "processing/forms/MTableGrid.h"
#include "ui_FAcctTableMaint.h"
#include "utilities/forms/CEditGrid.h"

namespace tavo {

FAcctTableMaint::FAcctTableMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FAcctTableMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("tavo_admin");
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* tools = menuBar->addMenu("&Tools");
    tools->setObjectName("mnuTools");
    zeroRelative_ = tools->addAction("Re-number Fields:  Zero-Relative");
    zeroRelative_->setObjectName("mnuToolsAcctCodeZeroRelative");
    oneRelative_ = tools->addAction("Re-number Fields: One-Relative");
    oneRelative_->setObjectName("mnuToolsAcctCodeOneRelative");
    layout()->setMenuBar(menuBar);
    connect(zeroRelative_, &QAction::triggered, this,
            [this] { Renumber(&CAcctConversionTable::RenumberZeroRelative); });
    connect(oneRelative_, &QAction::triggered, this,
            [this] { Renumber(&CAcctConversionTable::RenumberOneRelative); });

    CEditGrid& grid = *ui->grdAcctTable;
    static const char* const headers[] = {"Low Identification Code", "High Identification Code",
                                          "Account Code Value"};
    MTableGrid::SetUp(grid, CAcctConversionTable(), headers);
    grid.SetColWidth(0, 170);
    grid.SetColWidth(1, 170);
    grid.SetColWidth(2, 220);
    grid.EditOnFocus(true);
    // Row and column are ignored, so one rule judges each cell. Text it refuses makes CommitEdit
    // fail, and the handlers below then stop.
    grid.SetValidateEdit(
        [](int, int, QString& text) { return MTableGrid::AcceptsCell(text.toStdString()); });
    connect(ui->btnAddEntry, &QPushButton::clicked, this, &FAcctTableMaint::onAddEntry);
    connect(ui->btnInsertEntry, &QPushButton::clicked, this, &FAcctTableMaint::onInsertEntry);
    connect(ui->btnRemoveEntry, &QPushButton::clicked, this, &FAcctTableMaint::onRemoveEntry);
    connect(ui->btnOk, &QPushButton::clicked, this, &FAcctTableMaint::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        ui->grdAcctTable->CancelEdit();
        hide();
    });
}

FAcctTableMaint::~FAcctTableMaint() = default;

bool FAcctTableMaint::LoadTable(const std::string& acctTableFilename) {
    CEditGrid& grid = *ui->grdAcctTable;
    // The old entries go before the file is read, so a failed load leaves just the heading row.
    grid.CancelEdit();
    grid.SetRows(1);
    CAcctConversionTable table;
    if (!table.Load(acctTableFilename)) {
        host::MsgBox("Unable to load conversion table '" + acctTableFilename +
                         "': " + table.LastErrorMessage(),
                     host::vbOKOnly);
        return false;
    }
    MTableGrid::Fill(grid, table);
    ui->lblAccountTable->setText(QString::fromStdString(acctTableFilename));
    return true;
}

void FAcctTableMaint::onAddEntry() {
    CEditGrid& grid = *ui->grdAcctTable;
    if (!grid.CommitEdit()) return;
    const int row = grid.AddRow();
    grid.SetCurrentCell(row, 0);
    grid.setFocus();
}

void FAcctTableMaint::onInsertEntry() {
    CEditGrid& grid = *ui->grdAcctTable;
    // Row 0 is the heading, so nothing is inserted there. The new empty row takes the current
    // row's index.
    if (grid.Row() >= 1 && grid.CommitEdit()) grid.AddRow({}, grid.Row());
    grid.setFocus();
}

void FAcctTableMaint::onRemoveEntry() {
    CEditGrid& grid = *ui->grdAcctTable;
    if (grid.Rows() >= 2 && grid.Row() >= 1) {
        grid.CancelEdit();
        const int row = grid.Row();
        const int col = grid.Col();
        // With a heading and three entries, removing row 3 leaves Rows() at 3; 3 < 3 fails, so row
        // 2 is selected. Removing row 1 selects row 1 again.
        grid.RemoveRow(row);
        // The row that took the removed one's place, or the one above it.
        if (grid.Rows() >= 2) grid.SetCurrentCell(row < grid.Rows() ? row : grid.Rows() - 1, col);
    }
    grid.setFocus();
}

// The command arrives as a member pointer, so both menu items share this path. When it returns
// False the grid is left as it was.
void FAcctTableMaint::Renumber(bool (CAcctConversionTable::*command)()) {
    CEditGrid& grid = *ui->grdAcctTable;
    if (!grid.CommitEdit()) return;
    CAcctConversionTable table;
    // Copied: the grid stays filled behind the command's questions.
    MTableGrid::Copy(grid, table);
    if ((table.*command)()) MTableGrid::Fill(grid, table);
}

void FAcctTableMaint::onOk() {
    CEditGrid& grid = *ui->grdAcctTable;
    // An edit still open is committed first; a refused one stays open.
    if (!grid.CommitEdit()) return;
    CAcctConversionTable table;
    // Unlike the Copy in Renumber, Take does not leave the grid filled. Fill therefore runs
    // whether or not the save worked, and before the message box, so that after a failure the user
    // still has the entries and can try again.
    MTableGrid::Take(grid, table);
    const bool saved = table.Save(ui->lblAccountTable->text().toStdString());
    MTableGrid::Fill(grid, table);
    if (!saved) {
        host::MsgBox("Unable to save conversion table: " + table.LastErrorMessage(),
                     host::vbOKOnly);
        return;
    }
    hide();
}

}  // namespace tavo
