#pragma once

#include <string>

namespace tavo::vb {

/// An OLE Automation date: days since 1899-12-30 as a double; the fraction is
/// the time of day (for negative serials the fraction still counts forward).
/// The library's "no date" is 0100-01-01 00:00:00, serial -657434.
struct Date {
    double serial = 0.0;

    static constexpr double NoDateSerial = -657434.0;
    static Date NoDate() { return Date{NoDateSerial}; }
    /// True when the year is 100, the library's "no date".
    bool IsNoDate() const;

    friend bool operator==(Date a, Date b) { return a.serial == b.serial; }
    friend bool operator<(Date a, Date b) { return a.serial < b.serial; }
};

/// Broken-down date and time of a serial, rounded to the nearest second.
struct DateParts {
    int year = 100, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int weekday = 1;  // 1 Sunday .. 7 Saturday (vbSunday based)
};

/// Date from year, month and day with VB roll-over (month 13 is January of the
/// next year, day 0 is the last day of the previous month). Years 0-29 map to
/// 2000-2029 and 30-99 to 1930-1999, as VB does. Raises 5 outside 100..9999.
Date DateSerial(int year, int month, int day);
/// Time of day from hours, minutes and seconds, with roll-over.
Date TimeSerial(int hour, int minute, int second);
/// Serial from parts without VB's two-digit-year mapping.
Date MakeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
DateParts SplitDate(Date d);

int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);
/// 1 = Sunday .. 7 = Saturday.
int Weekday(Date d);
/// The date part only (time cut).
Date DateValueOf(Date d);

/// DateAdd with the intervals "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s".
/// Adding months keeps the day where the month has it, else its last day.
Date DateAdd(const std::string& interval, double number, Date d);
/// DateDiff with the same intervals (counts boundaries crossed, as VB does).
long long DateDiff(const std::string& interval, Date a, Date b);

/// "YYYY-MM-DD HH:MM:SS", the invariant 19-character form used in SQL and files.
std::string ToIsoDateTime(Date d);
/// Characters of that form.
inline constexpr int IsoDateTimeLength = 19;
/// Writes that form at `out` (IsoDateTimeLength characters, no terminator)
/// without the locale or printf: for writers of many values.
void WriteIsoDateTime(char* out, Date d);
/// "YYYY-MM-DD".
std::string ToIsoDate(Date d);
/// Reads "YYYY-MM-DD[ HH:MM[:SS]]" or "YYYY-MM-DDTHH:MM:SS"; false when not such text.
bool ParseIsoDateTime(const std::string& text, Date& out);

}  // namespace tavo::vb
