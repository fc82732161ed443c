/*
 * Pure checks on the text of a grid cell being left: each check starts from the text as typed, may
 * trim, replace or empty it, and hands the verdict back in a Check. Nothing is kept between calls
 * and no grid is touched, so the caller applies the text, beep, message and edit mode itself. The
 * two grids with lengths share the number reader and the limits of 1 to 128 bytes.
 */
#include "processing/CEditorGridRules.h"

#include "vb/Strings.h"

namespace tavo::CEditorGridRules {

namespace {

/// A whole number, with an optional sign.
bool Number(const std::string& text, long& value) {
    // A lone sign, an empty text or more than nine digits is refused. The limit of nine keeps
    // std::stol within the range of long. On False the value is left as it was.
    std::size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    if (i >= text.size() || text.size() - i > 9) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    value = std::stol(text.substr(i));
    if (text[0] == '-') value = -value;
    return true;
}

/// The length rules both field grids share; false when the check ends.
bool CheckLength(Check& check, long& n) {
    // Both limits put their result in the check; n is capped as well, so that a caller goes on
    // with 128 and not with the typed number.
    if (n <= 0) {
        check.beep = true;
        check.text.clear();
        check.message = "Length must be at least 1 byte.";
        return false;
    }
    if (n > 128) {
        check.beep = true;
        check.text = "128";
        check.message = "Length must be 128 bytes or less.";
        n = 128;
    }
    return true;
}

}  // namespace

Check DefineField(const Rows& rows, int row, int col, const std::string& text) {
    Check check;
    check.text = text;
    long n = 0;
    if (col == 1) {
        check.text = vb::Trim(text);
        if (Number(check.text, n) && n <= 0) check.text.clear();
    } else if (col == 2) {
        check.text = vb::Trim(text);
        if (!Number(check.text, n) || !CheckLength(check, n)) return check;
        long sum = 0;
        // The edited row is left out because its cell may still hold the old length; cells that
        // are no number add nothing. With 100 bytes in the other rows, an entry of 40 becomes
        // "28"; with 128 there, it is emptied.
        for (std::size_t r = 0; r < rows.size(); ++r) {
            long other = 0;
            if (static_cast<int>(r) + 1 != row && rows[r].size() > 2 &&
                Number(vb::Trim(rows[r][2]), other))
                sum += other;
        }
        if (n + sum > 128) {
            check.beep = true;
            check.text = 128 - sum > 0 ? std::to_string(128 - sum) : std::string();
            check.message = "The combined lengths of the define fields can not exceed 128 bytes.";
        }
    }
    return check;
}

Check MoveField(int col, const std::string& text) {
    Check check;
    check.text = text;
    long n = 0;
    if (col == 1) {
        check.text = vb::Trim(text);
        if (Number(check.text, n) && n <= 0) {
            check.text.clear();
            check.keepEditing = true;
        }
    } else if (col == 2) {
        check.text = vb::Trim(text);
        if (Number(check.text, n)) CheckLength(check, n);
    }
    return check;
}

Check IncludeField(int col, const std::string& text) {
    Check check;
    check.text = text;
    if (col == 1 || col == 2) check.text = vb::Trim(text);
    return check;
}

Check BillField(int col, const std::string& text) {
    Check check;
    check.text = text;
    if (col == 0 && text.size() != 2) {
        check.message = "The identifier must be 2 characters.";
        check.keepEditing = true;
    }
    return check;
}

Check Shift(int col, const std::string& text) {
    Check check;
    check.text = text;
    if (col % 2 == 1) {
        check.clearEndTime = vb::Trim(text).empty() || text == "___";
        return check;
    }
    if (vb::Trim(text) == ":") {
        check.text.clear();
        return check;
    }
    // Open mask places count as zero for the comparison alone; the cell keeps its own text.
    // "24:00" gives 1440 minutes and stays, "24:01" gives 1441 and becomes "00:00".
    std::string digits = text;
    for (char& c : digits)
        if (c == ' ' || c == '_') c = '0';
    long hours = 0, minutes = 0;
    if (digits.size() >= 4 && Number(digits.substr(0, 2), hours) &&
        Number(digits.substr(digits.size() - 2), minutes) && hours * 60 + minutes > 1440)
        check.text = "00:00";
    return check;
}

const char* ShiftMask(int col) {
    return col % 2 == 1 ? "999" : "99:99";
}

}  // namespace tavo::CEditorGridRules
