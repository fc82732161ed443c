#pragma once

#include <string>

#include "vb/OleDate.h"

namespace tavo::vb {

class Variant;

/// VB `IsNumeric`: True for numbers, Booleans and Empty, and for text that the
/// run time reads as a number; False for Null, dates, arrays and objects.
bool IsNumeric(const Variant& v);
/// VB `IsNumeric` of a text with the regional separators: surrounding blanks, a
/// leading or trailing sign (or parentheses), group separators in the integer
/// part, one decimal separator, an exponent ("E" or "D"), and "&H"/"&O" numbers.
bool IsNumericText(const std::string& text);
/// Reads a text as `IsNumericText` accepts it into the invariant form
/// "[-]digits[.digits][E[-]digits]"; false when the text is not a number.
bool ParseNumericText(const std::string& text, std::string& invariant);

/// VB `IsDate`: True for dates and for text that `ParseDateText` reads.
bool IsDate(const Variant& v);
/// Reads a date and/or time text: ISO "yyyy-mm-dd[ hh:nn[:ss]]", or day, month and
/// year in the order of the regional short date format (separators "/", "-", "." or
/// blanks; month names in English; a day and month that cannot be read in that
/// order are swapped, as VB does), optionally followed by "h:nn[:ss] [AM|PM]".
/// A time alone gives a time on 1899-12-30. False when the text is no date.
bool ParseDateText(const std::string& text, Date& out);

}  // namespace tavo::vb
