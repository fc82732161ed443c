#include "processing/forms/MTableGrid.h"

#include <vector>

#include <QStringList>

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

void Fill(CEditGrid& grid, const CTableFile& table) {
    std::vector<QStringList> rows;
    rows.reserve(table.Rows().size());
    for (const CTableFile::Row& row : table.Rows()) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(row.size()));
        for (const std::string& cell : row) texts.append(QString::fromStdString(cell));
        rows.push_back(std::move(texts));
    }
    grid.SetDataRows(rows);
}

void Take(const CEditGrid& grid, CTableFile& table) {
    std::vector<CTableFile::Row>& rows = table.Rows();
    rows.clear();
    const int rowCount = grid.Rows();
    const int fields = static_cast<int>(table.FieldCount());
    rows.reserve(static_cast<std::size_t>(rowCount > 1 ? rowCount - 1 : 0));
    for (int r = 1; r < rowCount; ++r) {
        CTableFile::Row cells;
        cells.reserve(table.FieldCount());
        for (int c = 0; c < fields; ++c) cells.push_back(grid.TextMatrix(r, c).toStdString());
        rows.push_back(std::move(cells));
    }
}

bool AcceptsCell(const std::string& text) {
    const std::string refusal = CTableFile::CellRefusal(text);
    if (refusal.empty()) return true;
    host::MsgBox(refusal, host::vbExclamation);
    return false;
}

}  // namespace tavo::MTableGrid
