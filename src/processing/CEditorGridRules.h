#pragma once

#include <string>
#include <vector>

namespace tavo {

/// The checks the definition editor's grids make when an edited cell is
/// left: from the grid's cells, the cell's row and column and the edit text,
/// the text the cell is to keep, whether the cell stays in edit mode, a beep
/// and a message (shown with the critical icon).
namespace CEditorGridRules {

struct Check {
    std::string text;
    bool keepEditing = false;
    bool beep = false;
    std::string message;
    /// Shifts: the End Time to the right of this Shift # is emptied.
    bool clearEndTime = false;
};

using Rows = std::vector<std::vector<std::string>>;

/// `grdAcctDefineFields`: rows hold the label then offset and length; `row`
/// from 1. Offsets of 0 or less are emptied; lengths kept within 1 to 128
/// and the total of all rows within 128.
Check DefineField(const Rows& rows, int row, int col, const std::string& text);
/// `grdAcctMoveFields`: an offset of 0 or less is emptied and kept in edit
/// mode; lengths within 1 to 128.
Check MoveField(int col, const std::string& text);
/// `grdAcctIncludeFields`: identifier and offset are trimmed.
Check IncludeField(int col, const std::string& text);
/// `grdBillIEFields`: the identifier must be exactly two characters.
Check BillField(int col, const std::string& text);
/// `grdAcctShifts`: columns 1, 3, ... Shift #, 2, 4, ... End Time (hh:mm, at
/// most 24:00).
Check Shift(int col, const std::string& text);
/// The edit mask of a shift column: "999" or "99:99".
const char* ShiftMask(int col);

}  // namespace CEditorGridRules
}  // namespace tavo
