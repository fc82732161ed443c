#pragma once

#include <string>
#include <vector>

class QLineEdit;

/// Text boxes that hold a typed number: a validator that keeps out what no
/// number of the box's form holds, and the check a window makes before it
/// stores the numbers, so a slip is refused instead of being read as 0.
namespace tavo::MNumberBoxes {

/// The form of number a box takes, read under the user's regional settings.
enum class Form {
    /// Digits with an optional leading sign.
    Whole,
    /// Digits with an optional leading sign, one decimal separator and group
    /// separators between groups of three digits of the whole part.
    Decimal,
};

/// Whether `text` is a number of the form: blanks around it are allowed;
/// text of blanks only counts as a number only when `emptyAllowed` (the box
/// then stands for its field's value for empty). An exponent ("1E+300") is a
/// number, so a window can still tell that it lies beyond its field's range.
bool IsNumber(const std::string& text, Form form, bool emptyAllowed);

/// "<caption> must be a number." (a whole number for `Form::Whole`).
std::string MustBeNumberText(const std::string& caption, Form form);

/// Gives the box a validator that keeps out letters and every character no
/// number of the form holds (a second decimal separator, a sign after the
/// first digit). Text that the program puts in with setText is not filtered.
void AcceptNumbers(QLineEdit& box, Form form);

/// A box a save checks.
struct Field {
    QLineEdit* box;
    std::string caption;  ///< the field's caption without its colon
    Form form = Form::Decimal;
    bool emptyAllowed = true;
};

/// Checks the boxes in order. At the first that does not hold a number of
/// its form it shows `MustBeNumberText` (exclamation icon, application
/// title), gives that box the focus with its text selected and returns false;
/// true when every box holds a number.
bool CheckNumbers(const std::vector<Field>& fields);

}  // namespace tavo::MNumberBoxes
