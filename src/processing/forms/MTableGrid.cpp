/*
 * Carries rows between a table file object and an edit grid, where grid row r is table row r - 1
 * because row 0 holds the headers. Fill and Take move the rows, so one side is left empty, while
 * Copy leaves the grid as it was.
 */
#include "processing/forms/MTableGrid.h"

#include <utility>
#include <vector>

#include "host/Host.h"
#include "processing/CTableFile.h"
#include "utilities/forms/CEditGrid.h"

namespace tavo::MTableGrid {

void SetUp(CEditGrid& grid, const CTableFile& table, const char* const headers[]) {
    grid.SetFixedCols(0);
    grid.SetCols(static_cast<int>(table.FieldCount()));
    grid.SetRows(1);
    for (int col = 0; col < grid.Cols(); ++col) grid.SetTextMatrix(0, col, headers[col]);
}

void Fill(CEditGrid& grid, CTableFile& table) {
    grid.SetDataRowsUtf8(std::move(table.Rows()));
    // A moved-from vector has no guaranteed content; clearing it makes the table reliably empty.
    table.Rows().clear();
}

void Copy(const CEditGrid& grid, CTableFile& table) {
    std::vector<CTableFile::Row>& rows = table.Rows();
    rows.clear();
    const int rowCount = grid.Rows();
    const int fields = static_cast<int>(table.FieldCount());
    // Without the test, a grid of 0 rows would turn -1 into a huge unsigned size.
    rows.reserve(static_cast<std::size_t>(rowCount > 1 ? rowCount - 1 : 0));
    for (int r = 1; r < rowCount; ++r) {
        CTableFile::Row cells;
        cells.reserve(table.FieldCount());
        for (int c = 0; c < fields; ++c) cells.push_back(grid.TextMatrix(r, c).toStdString());
        rows.push_back(std::move(cells));
    }
}

void Take(CEditGrid& grid, CTableFile& table) {
    table.Rows() = grid.TakeDataRowsUtf8();
    // Every row as wide as the table, whatever the grid's width.
    for (CTableFile::Row& row : table.Rows()) row.resize(table.FieldCount());
}

bool AcceptsCell(const std::string& text) {
    const std::string refusal = CTableFile::CellRefusal(text);
    if (refusal.empty()) return true;
    host::MsgBox(refusal, host::vbExclamation);
    return false;
}

}  // namespace tavo::MTableGrid
