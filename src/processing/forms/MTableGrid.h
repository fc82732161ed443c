#pragma once

#include <string>

class QWidget;

namespace tavo {

class CEditGrid;
class CTableFile;

/// What the two table editor windows share: their grid filled from a table
/// file and read back into one, and the refusal of a cell text the file
/// cannot hold.
namespace MTableGrid {

/// Writes the header texts into row 0 of a grid of `table`'s width.
void SetUp(CEditGrid& grid, const CTableFile& table, const char* const headers[]);
/// Replaces the grid's data rows by the table's rows, moved without a copy
/// (the table is left without rows).
void Fill(CEditGrid& grid, CTableFile& table);
/// Replaces the table's rows by copies of the grid's data rows.
void Copy(const CEditGrid& grid, CTableFile& table);
/// Replaces the table's rows by the grid's data rows, moved without a copy
/// (the grid is left without data rows until they are filled back, so only
/// for work that shows nothing meanwhile).
void Take(CEditGrid& grid, CTableFile& table);
/// Refuses (message box, editor kept open) a typed text holding a comma, a
/// double quote or a character the file cannot hold; true when accepted.
bool AcceptsCell(const std::string& text);

}  // namespace MTableGrid
}  // namespace tavo
