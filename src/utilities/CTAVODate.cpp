/*
 * Maps a keyword to a named range, works out the first or last day of that range from today's date
 * parts, and then puts the time of day on it. The typed and the variant methods share this one
 * path through Boundary, where the empty date signals failure; the variant methods turn it into a
 * False result. Each boundary reads the host clock anew, and no state is kept between calls.
 */
#include "utilities/CTAVODate.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "host/Host.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

enum class Range { CurDay, CurWeek, CurMonth, PrevDay, PrevWeek, PrevMonth, RunDate };

std::optional<Range> RangeOf(const std::string& keyword) {
    std::string k = keyword;
    // std::toupper is undefined for negative values other than EOF, so bytes above 127 must reach
    // it as unsigned char.
    std::transform(k.begin(), k.end(), k.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (k == "CURRENT") return Range::CurMonth;
    if (k == "PREVIOUS") return Range::PrevMonth;
    // "CURRENT" and "PREVIOUS" are tested before the prefix goes, so "**CURRENT" is cut to
    // "CURRENT" too late to match. Only one pair of stars is removed: "****CURDAY" becomes
    // "**CURDAY" and is not recognised.
    if (k.starts_with("**")) k.erase(0, 2);
    if (k == "CURDAY") return Range::CurDay;
    if (k == "CURWEK") return Range::CurWeek;
    if (k == "CURMON") return Range::CurMonth;
    if (k == "PREDAY") return Range::PrevDay;
    if (k == "PREWEK") return Range::PrevWeek;
    if (k == "PREMON") return Range::PrevMonth;
    if (k == "RNDATE") return Range::RunDate;
    return std::nullopt;
}

/// The day of the range boundary, from today's year, month, day and weekday
/// (Sunday 1); days and months out of range roll over.
vb::Date BoundaryDay(Range range, bool end, const vb::DateParts& t) {
    const int y = t.year, m = t.month, d = t.day, w = t.weekday;
    if (!end) {
        switch (range) {
            case Range::RunDate:
                return vb::DateSerial(y, m, d);
            case Range::CurDay:
            case Range::PrevDay:
                // Both ranges start yesterday and differ only in their end. On the 1st, d - 1 is
                // day 0, which DateSerial rolls back to the last day of the month before.
                return vb::DateSerial(y, m, d - 1);
            case Range::CurWeek:
                // Goes back to Sunday: on Wednesday the 15th (w = 4) this is 15 - 4 + 1 = 12, and
                // on a Sunday (w = 1) it is today.
                return vb::DateSerial(y, m, d - w + 1);
            case Range::PrevWeek:
                return vb::DateSerial(y, m, d - w + 1 - 7);
            case Range::CurMonth:
                return vb::DateSerial(y, m, 1);
            case Range::PrevMonth:
                // In January the month is 0, which rolls over to December of the year before.
                return vb::DateSerial(y, m - 1, 1);
        }
    }
    switch (range) {
        case Range::RunDate:
        case Range::CurDay:
            return vb::DateSerial(y, m, d);
        case Range::PrevDay:
            return vb::DateSerial(y, m, d - 1);
        case Range::CurWeek:
            // Goes forward to Saturday: Wednesday the 15th gives 15 + 7 - 4 = 18, six days after
            // the start on the 12th.
            return vb::DateSerial(y, m, d + 7 - w);
        case Range::PrevWeek:
            // The Saturday before this week's Sunday: Wednesday the 15th gives 11, and the
            // matching start is the 5th.
            return vb::DateSerial(y, m, d - w);
        case Range::CurMonth:
            // Day 0 of the next month is the last day of this one, so month lengths and leap years
            // need no table. In December, month 13 rolls into the next year and day 0 comes back
            // to 31 December.
            return vb::DateSerial(y, m + 1, 0);
        case Range::PrevMonth:
            return vb::DateSerial(y, m, 0);
    }
    return vb::Date::NoDate();
}

/// The start (00:00:00) or end (23:59:59) of the keyword's range; the empty
/// date for an unrecognised keyword.
vb::Date Boundary(const std::string& keyword, bool end) {
    const std::optional<Range> range = RangeOf(keyword);
    if (!range) return vb::Date::NoDate();
    // The computed day is split again because the rolled-over year, month and day are needed to
    // build the value with its time.
    const vb::DateParts day = vb::SplitDate(BoundaryDay(*range, end, vb::SplitDate(host::Today())));
    return end ? vb::MakeDate(day.year, day.month, day.day, 23, 59, 59)
               : vb::MakeDate(day.year, day.month, day.day);
}

/// The keyword of a variant as text; nullopt when it is no text.
std::optional<std::string> KeywordText(const vb::Variant& keyword) {
    // A failed conversion becomes nullopt here, so the variant methods answer False instead of
    // raising the run-time error.
    try {
        return vb::CStr(keyword);
    } catch (const vb::RuntimeError&) {
        return std::nullopt;
    }
}

/// The variant form of one boundary: `date` is set only on success.
vb::Variant VtBoundary(const vb::Variant& keyword, vb::Variant& date, bool end) {
    const std::optional<std::string> text = KeywordText(keyword);
    if (!text) return vb::Variant(false);
    const vb::Date d = Boundary(*text, end);
    if (d.IsNoDate()) return vb::Variant(false);
    date = vb::Variant(d);
    return vb::Variant(true);
}

}  // namespace

bool CTAVODate::GetDateEndFromTAVOKeyword(const std::string& tavoKeyword, vb::Date& dateEnd) const {
    dateEnd = Boundary(tavoKeyword, /*end=*/true);
    return !dateEnd.IsNoDate();
}

bool CTAVODate::GetDateStartFromTAVOKeyword(const std::string& tavoKeyword,
                                            vb::Date& dateStart) const {
    dateStart = Boundary(tavoKeyword, /*end=*/false);
    return !dateStart.IsNoDate();
}

bool CTAVODate::GetDateRangeFromTAVOKeyword(const std::string& tavoKeyword, vb::Date& dateStart,
                                            vb::Date& dateEnd) const {
    return GetDateStartFromTAVOKeyword(tavoKeyword, dateStart) &&
           GetDateEndFromTAVOKeyword(tavoKeyword, dateEnd);
}

vb::Variant CTAVODate::VtGetDateEndFromTAVOKeyword(const vb::Variant& tavoKeyword,
                                                   vb::Variant& dateEnd) const {
    return VtBoundary(tavoKeyword, dateEnd, /*end=*/true);
}

vb::Variant CTAVODate::VtGetDateStartFromTAVOKeyword(const vb::Variant& tavoKeyword,
                                                     vb::Variant& dateStart) const {
    return VtBoundary(tavoKeyword, dateStart, /*end=*/false);
}

vb::Variant CTAVODate::VtGetDateRangeFromTAVOKeyword(const vb::Variant& tavoKeyword,
                                                     vb::Variant& dateStart,
                                                     vb::Variant& dateEnd) const {
    const std::optional<std::string> keyword = KeywordText(tavoKeyword);
    // Local dates take the results first, because the typed call overwrites its start argument
    // even when it fails.
    vb::Date start, end;
    if (!keyword || !GetDateRangeFromTAVOKeyword(*keyword, start, end)) return vb::Variant(false);
    dateStart = vb::Variant(start);
    dateEnd = vb::Variant(end);
    return vb::Variant(true);
}

}  // namespace tavo
