#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vb/OleDate.h"
#include "vb/RuntimeError.h"

/// The fields of the fixed-column and comma-separated feed records: reading
/// them from a line's Windows-1252 bytes (columns count bytes, from 1; a
/// column beyond the end of the line reads as a blank) and writing them.
/// Numbers and date-times are always written with "." and ":".
namespace tavo::MFeedFields {

/// The text without the blanks at both ends.
std::string_view TrimBlanks(std::string_view s);
/// True for "0" to "9".
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Bytes `width` from column `column` (1-based), shorter or empty where the line ends.
std::string_view Columns(std::string_view line, std::size_t column, std::size_t width);

/// Sets a text field held at `width` characters: the value's first `width`
/// characters, blank-padded on the right. `Value` is UTF-8.
void SetText(std::string& Field, std::string_view Value, std::size_t Width);
/// SetText of Windows-1252 bytes read from a line.
void SetTextFromBytes(std::string& Field, std::string_view Bytes, std::size_t Width);

/// A whole number: the text as a number (blanks around it, one sign before or
/// after, at most one "."), rounded half to even; 0 when the text is no
/// number. A number beyond 32 bits raises the overflow error (6).
int32_t ParseWhole(std::string_view Text);
/// A resource value of the value and sign columns: blanks around it, an
/// optional "-" before and/or after the digits (either makes it negative),
/// at most one "." and an exponent; 0 when it is no number.
double ParseValue(std::string_view Text);
/// A 16-bit date or time part; raises the type-mismatch error (13) when the
/// text is no number (blank included).
int ParsePart(std::string_view Text);

/// The date-time of YYYYMMDD date bytes and HH:MM:SS time bytes; blank time
/// bytes read as midnight. False when they give no valid date-time.
bool ParseDateTime(std::string_view Date, std::string_view Time, vb::Date& Out);
/// Whether year, month and day name a day of the calendar (years 100 to 9999).
bool IsCalendarDate(int Year, int Month, int Day);
/// The date of its parts; raises 13 when they name no day (30 February,
/// month 13): an impossible date is never stored as another.
vb::Date DateOfParts(int Year, int Month, int Day);
/// The seconds since midnight of a time of day's parts (24:00:00 is the
/// midnight after, 86,400); raises 13 for any other part beyond its range.
int32_t SecondsOfTime(int Hour, int Minute, int Second);
/// The date of YYYYMMDD bytes (blanks around a part and a sign are allowed);
/// raises 13 when a part is no number or the parts name no day, naming
/// `Field` and the bytes when a field name is given (`FieldMismatch`).
vb::Date ParseDateParts(std::string_view Date, std::string_view Field = {});
/// Raises the type-mismatch error (13) of a field that cannot be read, its
/// text naming the field and its value: "Type mismatch (start date
/// '20240230' is not a valid date)". `Value` is the field's Windows-1252
/// bytes; `Expected` what it is not ("a valid date").
[[noreturn]] void FieldMismatch(std::string_view Field, std::string_view Value,
                                std::string_view Expected);
/// A whole number of a field's UTF-8 text, as the run time converts it
/// (halves to even); a text that is no number raises 13 naming the field and
/// its value: "Type mismatch (rate index '00A1' is not a whole number)".
int32_t WholeNumber(std::string_view Field, const std::string& Text);
/// Runs `Read`; a type mismatch it raises becomes `FieldMismatch` of the field.
template <class Read>
auto Named(std::string_view Field, std::string_view Value, std::string_view Expected, Read&& read)
    -> decltype(read()) {
    try {
        return read();
    } catch (const vb::RuntimeError& e) {
        if (e.Number != vb::ErrTypeMismatch) throw;
        FieldMismatch(Field, Value, Expected);
    }
}

/// `Value` as `Digits` digits with leading zeros (a negative value keeps its "-").
std::string ZeroFilled(int64_t Value, int Digits);
/// "YYYYMMDD" of a date (the empty date is 01000101).
std::string DateText(vb::Date Value);
/// "HH:MM:SS" of a date-time.
std::string TimeText(vb::Date Value);
/// The sort id's column: a blank for 0, else the first digit of its text.
char SortIdColumn(int32_t SortID);
/// Appends `Text` right-justified in `Width` characters (cut to its first `Width`).
void AppendRight(std::string& Line, std::string_view Text, std::size_t Width);
/// Appends the value and sign columns of a resource: the absolute value's
/// text (at most 15 significant digits, fewer until it fits) left-justified
/// in 20 columns, then " " for a value above 0 and "-" otherwise.
void AppendValue(std::string& Line, double Value);
/// The digit of the weekday counted from Sunday ("0") to Saturday ("6").
std::string DayOfWeekDigit(vb::Date Value);

}  // namespace tavo::MFeedFields
