#pragma once

#include <string>

#include "vb/OleDate.h"

namespace tavo::vb {

class Variant;

/// VB `Format` of a value with a mask.
///
/// Named formats: "General Date", "Short Date", "Long Time", "Short Time",
/// "General Number", "Fixed" ("0.00"), "Standard" ("#,##0.00"), "Percent".
/// Date masks (tokens in any case): yyyy, yy, y (day of year), q, mmmm, mmm, mm, m,
/// dddd, ddd, dd, d, hh, h, nn, n, ss, s, ttttt, AM/PM, am/pm, A/P, a/p, AMPM, "/"
/// and ":" (the separators); "m" right after an hour token is the minute. A date
/// mask applied to a number reads it as a date serial.
/// Number masks: "0" and "#" digit places, "." and "," (the regional decimal and
/// group separators), "%", literal text in quotes or after "\", and up to four
/// sections "positive;negative;zero;null". Numbers are rounded on their decimal
/// value with halves away from zero; a value that rounds to zero loses its sign.
/// Null gives "" (or the fourth section), Empty gives "", text that is not a
/// number or date comes back unchanged, and an empty mask gives CStr of the value.
std::string Format(const Variant& v, const std::string& mask = "");

/// Format(d, "General Date"): the regional short date, then the regional long
/// time when the time is not midnight (the time alone for a serial below 1),
/// the text CStr gives a date.
std::string FormatGeneralDate(Date d);

}  // namespace tavo::vb
