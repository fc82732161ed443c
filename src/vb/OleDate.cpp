/*
 * Converts between date serials, calendar fields and ISO text, and does VB date arithmetic on
 * them. The common currency is the moment, a signed count of whole seconds since 1899-12-30:
 * ToMoment and FromMoment translate from and to serials, and the day-count routines translate its
 * day part to and from year, month and day. MakeDate sums fields into a moment, which is how
 * out-of-range fields roll over, and SplitDate takes a serial apart again. FromMoment raises the
 * invalid-call error for days outside the years 100 to 9999, so dates built through it stay in
 * that range.
 */
#include "vb/OleDate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "vb/RuntimeError.h"

namespace tavo::vb {

namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr long long kMinDay = -657434;  // 0100-01-01
constexpr long long kMaxDay = 2958465;  // 9999-12-31

/// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
constexpr long long DaysFromCivil(long long y, int m, int d) {
    // The year is counted from March, so January and February belong to the one before and a leap
    // day falls at its very end.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // The first term is the days before the month, with March as 0: April gives (153 + 2) / 5 =
    // 31, May (306 + 2) / 5 = 61.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year past the
    // era.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// constexpr, so dates built by other translation units during static
// initialisation already see it.
constexpr long long kEpoch = DaysFromCivil(1899, 12, 30);
static_assert(kEpoch == -25569);

// Rounds towards minus infinity where "/" rounds towards zero: FloorDiv(-1, 86400) is -1, so the
// second before the epoch belongs to the day before. Callers pass a positive `b`.
long long FloorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

/// Day number (days since 1899-12-30) of a year and month with month roll-over.
long long DayOfMonthStart(long long year, long long month) {
    // Month 13 has m0 = 12 and becomes January of the next year; month 0 has m0 = -1 and becomes
    // December of the year before.
    long long m0 = month - 1;
    year += FloorDiv(m0, 12);
    m0 -= FloorDiv(m0, 12) * 12;
    return DaysFromCivil(year, static_cast<int>(m0) + 1, 1) - kEpoch;
}

[[noreturn]] void InvalidCall() {
    throw RuntimeError(ErrInvalidProcedureCall, "Invalid procedure call or argument");
}

/// A moment counted in whole seconds since 1899-12-30 00:00.
Date FromMoment(long long seconds) {
    long long day = FloorDiv(seconds, kSecondsPerDay);
    long long sec = seconds - day * kSecondsPerDay;
    if (day < kMinDay || day > kMaxDay) InvalidCall();
    // Before day 0 the time is subtracted, since the fraction counts forward there as well:
    // 1899-12-29 06:00 is day -1 and a quarter, serial -1.25.
    double fraction = static_cast<double>(sec) / kSecondsPerDay;
    return Date{day >= 0 ? static_cast<double>(day) + fraction
                         : static_cast<double>(day) - fraction};
}

/// The moment of a serial in whole seconds. The fraction of a second is cut
/// off, never rounded up, so 23:59:59.8 stays on its own day. The time of day
/// is first rounded to the microsecond, so a time built from whole seconds
/// (whose serial is a binary approximation) keeps its second; far from 1899
/// a double holds the time of day only to some microseconds, so a time
/// within two steps of the serial's precision below a whole second is that
/// second too.
long long ToMoment(Date d) {
    // Truncation, not floor, undoes the layout FromMoment writes: -1.25 splits into day -1 and
    // 0.25, giving -86400 + 21600 = -64800 seconds.
    double whole = std::trunc(d.serial);
    long long micro = std::llround(std::fabs(d.serial - whole) * kSecondsPerDay * 1e6);
    const double magnitude = std::fabs(d.serial);
    // The gap to the next double, in microseconds. Around serial 45000 it is about 0.63, so the
    // slack is 2; around 2958465 it is about 40, so the slack is 81.
    const double step = (std::nextafter(magnitude, HUGE_VAL) - magnitude) * kSecondsPerDay * 1e6;
    const long long slack = static_cast<long long>(std::ceil(2 * step));
    if (micro % 1'000'000 >= 1'000'000 - slack) micro += 1'000'000 - micro % 1'000'000;
    return static_cast<long long>(whole) * kSecondsPerDay + micro / 1'000'000;
}

long long DayOf(Date d) {
    return FloorDiv(ToMoment(d), kSecondsPerDay);
}

// Counts months from year 0, so January 1900 is 22800; DateDiff subtracts two such counts.
int MonthsBetweenStarts(Date d) {
    DateParts p = SplitDate(d);
    return p.year * 12 + p.month - 1;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads exactly `digits` digits and moves `i` past them. On failure `i` and `out` may be partly
// advanced, so the caller has to give up.
bool ReadNumber(const std::string& s, std::size_t& i, std::size_t digits, int& out) {
    if (i + digits > s.size()) return false;
    out = 0;
    for (std::size_t k = 0; k < digits; ++k, ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// December asks for month 13, which DayOfMonthStart rolls into the next year.
int DaysInMonth(int year, int month) {
    return static_cast<int>(DayOfMonthStart(year, month + 1) - DayOfMonthStart(year, month));
}

}  // namespace

bool Date::IsNoDate() const {
    return Year(*this) == 100;
}

Date MakeDate(int year, int month, int day, int hour, int minute, int second) {
    // The day is added after the month is resolved, so day 0 of March 2024 is 29 February. The
    // range is tested on the final moment, not on the single fields.
    long long days = DayOfMonthStart(year, month) + day - 1;
    long long seconds =
        static_cast<long long>(hour) * 3600 + static_cast<long long>(minute) * 60 + second;
    return FromMoment(days * kSecondsPerDay + seconds);
}

Date DateSerial(int year, int month, int day) {
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    // The century is added before the month rolls over, so year 99 with month 13 gives January
    // 2000.
    return MakeDate(year, month, day);
}

Date TimeSerial(int hour, int minute, int second) {
    return MakeDate(1899, 12, 30, hour, minute, second);
}

DateParts SplitDate(Date d) {
    // Must come before ToMoment, as converting an infinity or NaN to an integer is undefined.
    if (!std::isfinite(d.serial)) InvalidCall();
    long long moment = ToMoment(d);
    long long day = FloorDiv(moment, kSecondsPerDay);
    long long sec = moment - day * kSecondsPerDay;
    DateParts p;
    CivilFromDays(day + kEpoch, p.year, p.month, p.day);
    p.hour = static_cast<int>(sec / 3600);
    p.minute = static_cast<int>(sec / 60 % 60);
    p.second = static_cast<int>(sec % 60);
    // 1899-12-30 (day 0) was a Saturday.
    p.weekday = static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
    return p;
}

int Year(Date d) {
    return SplitDate(d).year;
}
int Month(Date d) {
    return SplitDate(d).month;
}
int Day(Date d) {
    return SplitDate(d).day;
}
int Hour(Date d) {
    return SplitDate(d).hour;
}
int Minute(Date d) {
    return SplitDate(d).minute;
}
int Second(Date d) {
    return SplitDate(d).second;
}
int Weekday(Date d) {
    return SplitDate(d).weekday;
}

Date DateValueOf(Date d) {
    return FromMoment(DayOf(d) * kSecondsPerDay);
}

// Month-based intervals work on the calendar fields, the others on the moment; either way a
// fraction of a second in `d` is dropped. A NaN count fails the comparison and is refused along
// with oversized ones.
Date DateAdd(const std::string& interval, double number, Date d) {
    const std::string i = Lower(interval);
    // Far beyond any date range; also keeps the products below from overflowing.
    if (!(std::fabs(number) < 1e12)) InvalidCall();
    const long long n = std::llrint(number);  // halves to even, as VB rounds the count
    auto addMonths = [&](long long months) {
        DateParts p = SplitDate(d);
        // 31 January 2024 plus one month is 2024 * 12 + 0 + 1 = 24289, which splits back into year
        // 2024 and month 2.
        long long total = static_cast<long long>(p.year) * 12 + (p.month - 1) + months;
        int year = static_cast<int>(FloorDiv(total, 12));
        int month = static_cast<int>(total - FloorDiv(total, 12) * 12) + 1;
        if (year < 100 || year > 9999) InvalidCall();
        // Without the clamp MakeDate would roll 31 February 2024 over to 2 March instead of giving
        // the 29th.
        int day = std::min(p.day, DaysInMonth(year, month));
        return MakeDate(year, month, day, p.hour, p.minute, p.second);
    };
    if (i == "yyyy") return addMonths(n * 12);
    if (i == "q") return addMonths(n * 3);
    if (i == "m") return addMonths(n);
    long long unit = 0;
    // When adding, "w" is a single day like "d"; in DateDiff it counts spans of seven days.
    if (i == "y" || i == "d" || i == "w")
        unit = kSecondsPerDay;
    else if (i == "ww")
        unit = 7 * kSecondsPerDay;
    else if (i == "h")
        unit = 3600;
    else if (i == "n")
        unit = 60;
    else if (i == "s")
        unit = 1;
    else
        InvalidCall();
    return FromMoment(ToMoment(d) + n * unit);
}

long long DateDiff(const std::string& interval, Date a, Date b) {
    const std::string i = Lower(interval);
    if (i == "yyyy") return Year(b) - Year(a);
    if (i == "q") {
        DateParts pa = SplitDate(a), pb = SplitDate(b);
        // Quarters are numbered on through the years, so 31 March to 1 April counts as 1.
        return (pb.year * 4LL + (pb.month - 1) / 3) - (pa.year * 4LL + (pa.month - 1) / 3);
    }
    if (i == "m") return MonthsBetweenStarts(b) - MonthsBetweenStarts(a);
    if (i == "y" || i == "d") return DayOf(b) - DayOf(a);
    // Cut towards zero: 13 days give 1 and -13 give -1.
    if (i == "w") return (DayOf(b) - DayOf(a)) / 7;
    if (i == "ww") {
        // Sundays crossed: compare the Sunday that starts each week.
        long long wa = DayOf(a) - (Weekday(a) - 1), wb = DayOf(b) - (Weekday(b) - 1);
        // Both are Sundays, so the division is exact; a Saturday to the day after gives 1.
        return (wb - wa) / 7;
    }
    long long unit = 0;
    if (i == "h")
        unit = 3600;
    else if (i == "n")
        unit = 60;
    else if (i == "s")
        unit = 1;
    else
        InvalidCall();
    // Each side is cut to its unit first, so 10:59 to 11:01 is one hour. Plain division would put
    // the half hours on either side of the epoch into the same hour 0.
    return FloorDiv(ToMoment(b), unit) - FloorDiv(ToMoment(a), unit);
}

namespace {

// Fills the field from the right with leading zeros and returns the place after it: 7 in width 2
// is "07". `value` must not be negative, and digits beyond the width are lost.
char* Digits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

}  // namespace

void WriteIsoDateTime(char* out, Date d) {
    const DateParts p = SplitDate(d);
    out = Digits(out, p.year, 4);
    *out++ = '-';
    out = Digits(out, p.month, 2);
    *out++ = '-';
    out = Digits(out, p.day, 2);
    *out++ = ' ';
    out = Digits(out, p.hour, 2);
    *out++ = ':';
    out = Digits(out, p.minute, 2);
    *out++ = ':';
    Digits(out, p.second, 2);
}

std::string ToIsoDateTime(Date d) {
    char buf[IsoDateTimeLength];
    WriteIsoDateTime(buf, d);
    return std::string(buf, sizeof buf);
}

std::string ToIsoDate(Date d) {
    DateParts p = SplitDate(d);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

bool ParseIsoDateTime(const std::string& text, Date& out) {
    std::size_t i = 0;
    int y = 0, m = 0, d = 0, hh = 0, nn = 0, ss = 0;
    // The bounds tests stand before the reads they guard. Field widths are fixed, so "2024-3-5" is
    // refused here.
    if (!ReadNumber(text, i, 4, y) || i >= text.size() || text[i++] != '-' ||
        !ReadNumber(text, i, 2, m) || i >= text.size() || text[i++] != '-' ||
        !ReadNumber(text, i, 2, d))
        return false;
    bool roundUp = false;
    if (i < text.size()) {
        if (text[i] != ' ' && text[i] != 'T') return false;
        ++i;
        if (!ReadNumber(text, i, 2, hh) || i >= text.size() || text[i++] != ':' ||
            !ReadNumber(text, i, 2, nn))
            return false;
        if (i < text.size()) {
            if (text[i++] != ':' || !ReadNumber(text, i, 2, ss)) return false;
            if (i < text.size() && text[i] == '.') {
                // Fractions of a second round to the nearest second.
                ++i;
                if (i >= text.size()) return false;
                // The first digit decides: .49 stays and .5 goes up. The loop then makes sure that
                // all of them are digits.
                roundUp = text[i] >= '5';
                for (; i < text.size(); ++i)
                    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
            }
        }
        if (i != text.size()) return false;
    }
    // Needed because MakeDate would roll 30 February into March rather than refuse it.
    if (y < 100 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || hh > 23 || nn > 59 ||
        ss > 59)
        return false;
    // Second 60 is allowed here: 23:59:59.7 rolls over to midnight of the next day.
    out = MakeDate(y, m, d, hh, nn, ss + (roundUp ? 1 : 0));
    return true;
}

}  // namespace tavo::vb
