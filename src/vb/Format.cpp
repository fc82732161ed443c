/*
 * Turns a value into text under a mask or a format name. Format settles null, empty and named
 * cases first, then sends the value down a date path or a number path; text that fits neither kind
 * comes back as it was. On the date path a mask is read into steps, kept in a small per-thread
 * cache, and AppendDate plays the steps onto one output string, calling itself for tokens that
 * stand for whole patterns. On the number path the mask is cut into sections, the sign or zero
 * picks one, and FormatNumberSection scans it twice, first to scale and round, then to place
 * digits. Regional settings are looked up while rendering, so cached steps hold no regional text.
 */
#include "vb/Format.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "vb/Information.h"
#include "vb/Number_p.h"
#include "vb/Regional.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo::vb {

namespace {

// Indexed by month - 1. The abbreviation is the first three characters, so an entry must never be
// shorter than that.
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
// Indexed by weekday - 1 with Sunday as weekday 1; the first three characters serve as the
// abbreviation here too.
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// can hold for non-ASCII bytes.
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The bounds test comes before the read, so a word that runs past the end of the text is a
// mismatch, not an overrun.
bool StartsWithNoCase(const std::string& s, std::size_t at, const char* word) {
    for (std::size_t k = 0; word[k] != '\0'; ++k)
        if (at + k >= s.size() || Lower(s[at + k]) != Lower(word[k])) return false;
    return true;
}

/// Splits a mask into its ";" sections, leaving quoted text and escapes alone.
std::vector<std::string> Sections(const std::string& mask) {
    // Starting with one empty section means the result is never empty, so callers may use element
    // 0 unchecked, even for an empty mask.
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        if (c == '"') {
            // The quotes stay in the section because the section is scanned again when rendered.
            // An unclosed quote takes the rest of the mask, semicolons included.
            std::size_t end = mask.find('"', i + 1);
            if (end == std::string::npos) end = mask.size() - 1;
            out.back() += mask.substr(i, end - i + 1);
            i = end;
        } else if (c == '\\' && i + 1 < mask.size()) {
            // The backslash and its character move together, so "\;" does not split. A backslash
            // at the very end has no partner and is copied by the last branch.
            out.back() += mask.substr(i, 2);
            ++i;
        } else if (c == ';') {
            // Empty sections are kept: "0;;z" gives "0", "" and "z", so positions still tell which
            // section is which.
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

/// True when the mask holds a date or time token outside quotes.
bool IsDateMask(const std::string& mask) {
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = Lower(mask[i]);
        if (c == '"') {
            std::size_t end = mask.find('"', i + 1);
            // An unclosed quote makes the rest literal, so no token can follow.
            if (end == std::string::npos) return false;
            i = end;
        } else if (c == '\\') {
            ++i;
        } else if (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's' ||
                   c == 'q' || c == 'w' || c == 't' || c == 'c' ||
                   StartsWithNoCase(mask, i, "AM/PM") || StartsWithNoCase(mask, i, "A/P") ||
                   StartsWithNoCase(mask, i, "AMPM")) {
            return true;
        }
    }
    return false;
}

/// Appends `v` with at least `width` digits (zeros in front), as "%0*d".
void AppendPadded(std::string& out, int v, int width) {
    // Sixteen bytes hold any 32-bit int (at most 11 characters) at the widths used here, 2 and 4.
    // A much larger width would be cut off by snprintf.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    out += buf;
}

/// Appends `v` with at least two digits.
void AppendPad2(std::string& out, int v) {
    // The common range is written directly, without snprintf: 7 becomes "07". Anything else takes
    // the general route.
    if (v >= 0 && v < 100) {
        out += static_cast<char>('0' + v / 10);
        out += static_cast<char>('0' + v % 10);
    } else {
        AppendPadded(out, v, 2);
    }
}

/// Appends `v` without padding.
void AppendNumber(std::string& out, int v) {
    if (v >= 0 && v < 10) {
        out += static_cast<char>('0' + v);
    } else if (v >= 10 && v < 100) {
        // Values from 10 to 99 already have two digits, so the padding version adds no zero.
        AppendPad2(out, v);
    } else {
        out += std::to_string(v);
    }
}

/// The first character of the regional short date pattern that is neither a
/// letter nor part of a quoted or escaped literal, nor outside ASCII (a
/// direction mark before the separator of a right-to-left pattern).
char DateSeparator() {
    // "dd.mm.yyyy" gives "." and "yyyy-mm-dd" gives "-". A pattern without such a character, or
    // with an unclosed quote before one, falls back to "/".
    const std::string& f = Regional().shortDateFormat;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"') {
            const std::size_t end = f.find('"', i + 1);
            if (end == std::string::npos) break;
            i = end;
        } else if (c == '\\') {
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x80 &&
                   !std::isalpha(static_cast<unsigned char>(c))) {
            return c;
        }
    }
    return '/';
}

/// True when the mask asks for a 12-hour clock (an AM/PM token outside quotes).
bool HasAmPm(const std::string& mask) {
    // This needs its own scan of the whole mask because the token usually follows the hour: in
    // "h:nn AM/PM" the hour is written before the token is reached.
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '"') {
            std::size_t end = mask.find('"', i + 1);
            if (end == std::string::npos) return false;
            i = end;
        } else if (mask[i] == '\\') {
            ++i;
        } else if (StartsWithNoCase(mask, i, "AM/PM") || StartsWithNoCase(mask, i, "A/P") ||
                   StartsWithNoCase(mask, i, "AMPM")) {
            return true;
        }
    }
    return false;
}

/// One piece of a date mask: literal text or what a token shows.
enum class DatePiece : uint8_t {
    Text,
    Separator,  // "/": the regional date separator
    DayOfYear,
    Year2,
    Year4,
    Minute,
    Minute2,
    Month,
    Month2,
    MonthAbbreviation,
    MonthName,
    Day,
    Day2,
    DayAbbreviation,
    DayName,
    ShortDate,
    LongDate,
    Hour,
    Hour2,
    Second,
    Second2,
    Quarter,
    Weekday,
    WeekOfYear,
    LongTime,
    GeneralDate,
    AmPmLower,  // "am"/"pm"
    AmPmUpper,  // "AM"/"PM"
    APLower,    // "a"/"p"
    APUpper,    // "A"/"P"
};

// One step of a mask in output order; text stays empty for every piece other than Text.
struct DateStep {
    DatePiece piece;
    std::string text;  // of a Text piece
};

/// A date mask read into its pieces once.
struct DateMask {
    // The mask as written, which is the key that the cache compares.
    std::string mask;
    // Applies to every hour piece of the mask, wherever the AM/PM token stands.
    bool twelveHour = false;
    std::vector<DateStep> steps;
};

// Scans left to right, taking quotes, escapes and AM/PM forms before runs of equal letters.
// "hh:mm" becomes Hour2, Text ":" and Minute2, while "mm/yyyy" becomes Month2, Separator and
// Year4.
DateMask ReadDateMask(const std::string& mask) {
    DateMask read{mask, HasAmPm(mask), {}};
    std::vector<DateStep>& steps = read.steps;
    // Neighbouring literals are merged into one Text step, so a run of plain characters costs one
    // append when rendering.
    const auto text = [&steps](const std::string& piece) {
        if (steps.empty() || steps.back().piece != DatePiece::Text)
            steps.push_back({DatePiece::Text, {}});
        steps.back().text += piece;
    };
    const auto token = [&steps](DatePiece piece) { steps.push_back({piece, {}}); };
    bool afterHour = false;  // an "m" right after an hour token is the minute
    for (std::size_t i = 0; i < mask.size();) {
        const char c = mask[i];
        const char lc = Lower(c);
        if (c == '"') {
            std::size_t end = mask.find('"', i + 1);
            // An unclosed quote runs to the end of the mask; i then lands one past the size, which
            // ends the loop.
            if (end == std::string::npos) end = mask.size();
            text(mask.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == '\\') {
            // An escaped character is literal even when it is a token letter. A backslash at the
            // end shows nothing.
            if (i + 1 < mask.size()) text(std::string(1, mask[i + 1]));
            i += 2;
            continue;
        }
        // Tested before the letter runs, or the "m" in "AM/PM" would be read as a month or minute
        // and the slash as a date separator. The case of the first letter alone picks upper or
        // lower output.
        if (StartsWithNoCase(mask, i, "AM/PM") || StartsWithNoCase(mask, i, "A/P")) {
            const bool longForm = StartsWithNoCase(mask, i, "AM/PM");
            const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
            token(longForm ? (upper ? DatePiece::AmPmUpper : DatePiece::AmPmLower)
                           : (upper ? DatePiece::APUpper : DatePiece::APLower));
            i += longForm ? 5 : 3;
            continue;
        }
        if (StartsWithNoCase(mask, i, "AMPM")) {
            // Unlike the slashed forms, this one gives upper case however it is typed.
            token(DatePiece::AmPmUpper);
            i += 4;
            continue;
        }
        // The run ignores case and is consumed whole by a token, so "Mm" is a two-letter month and
        // "yyyyyy" is a single year.
        std::size_t run = 1;
        while (i + run < mask.size() && Lower(mask[i + run]) == lc) ++run;
        bool isToken = true;
        switch (lc) {
            case 'y':
                // One "y" is the day of the year, two or three give the two-digit year, and four
                // or more give the four-digit year.
                token(run == 1 ? DatePiece::DayOfYear : run < 4 ? DatePiece::Year2 : DatePiece::Year4);
                break;
            case 'm':
                // Only one or two letters can mean the minute; "mmm" and longer remain month names
                // even right after an hour.
                if (afterHour && run <= 2)
                    token(run == 1 ? DatePiece::Minute : DatePiece::Minute2);
                else
                    token(run == 1   ? DatePiece::Month
                          : run == 2 ? DatePiece::Month2
                          : run == 3 ? DatePiece::MonthAbbreviation
                                     : DatePiece::MonthName);
                break;
            case 'd':
                token(run == 1   ? DatePiece::Day
                      : run == 2 ? DatePiece::Day2
                      : run == 3 ? DatePiece::DayAbbreviation
                      : run == 4 ? DatePiece::DayName
                      : run == 5 ? DatePiece::ShortDate
                                 : DatePiece::LongDate);
                break;
            case 'h':
                token(run == 1 ? DatePiece::Hour : DatePiece::Hour2);
                break;
            case 'n':
                token(run == 1 ? DatePiece::Minute : DatePiece::Minute2);
                break;
            case 's':
                token(run == 1 ? DatePiece::Second : DatePiece::Second2);
                break;
            case 'q':
                token(DatePiece::Quarter);
                break;
            case 'w':
                token(run == 1 ? DatePiece::Weekday : DatePiece::WeekOfYear);
                break;
            case 't':
                // Shorter runs are no token; they fall through to the literal code below, one
                // character per turn of the loop.
                if (run >= 5)
                    token(DatePiece::LongTime);
                else
                    isToken = false;
                break;
            case 'c':
                token(DatePiece::GeneralDate);
                break;
            default:
                isToken = false;
                break;
        }
        if (isToken) {
            // Only letter tokens change the flag. Literals and AM/PM leave it alone, so the "mm"
            // of "hh:mm" is still the minute; after "hh:nn" the flag is off and "mm" is the month
            // again.
            afterHour = lc == 'h';
            i += run;
            continue;
        }
        if (c == '/')
            token(DatePiece::Separator);
        else
            text(std::string(1, c));
        ++i;
    }
    return read;
}

/// The mask read into its pieces: the last masks read are kept per thread,
/// so a mask used again (the regional patterns, for every date of a list) is
/// not read again. A mask is found by its text, so a changed pattern is read
/// afresh.
const DateMask& ReadDateMaskOnce(const std::string& mask) {
    constexpr std::size_t kKept = 8;
    thread_local std::vector<DateMask> kept;
    thread_local std::size_t next = 0;
    for (const DateMask& m : kept)
        if (m.mask == mask) return m;
    // A returned reference is good only until the next call on this thread: growing the vector may
    // move the entries, and a full cache overwrites one.
    if (kept.size() < kKept) return kept.emplace_back(ReadDateMask(mask));
    DateMask& replaced = kept[next];
    // Slots are replaced in turn, whatever their use: the ninth different mask takes slot 0, the
    // tenth slot 1, and after slot 7 it starts over.
    next = (next + 1) % kKept;
    replaced = ReadDateMask(mask);
    return replaced;
}

// Counts from 1: for 1 February the serials differ by 31, which gives 32.
int DayOfYear(const DateParts& p) {
    return static_cast<int>(MakeDate(p.year, p.month, p.day).serial -
                            MakeDate(p.year, 1, 1).serial) +
           1;
}

/// The patterns that the short-date, long-time and general-date tokens stand
/// for: the regional ones, except inside a regional pattern itself, where
/// such a token stands for the built-in pattern, so that no pattern can
/// expand into itself.
const RegionalSettings& PatternsFor(bool insideRegional) {
    static const RegionalSettings builtIn;
    return insideRegional ? builtIn : Regional();
}

// Declared ahead because AppendDate and AppendGeneralDate call each other.
void AppendDate(std::string& out, Date d, const DateParts& p, const std::string& mask,
                bool insideRegional);

void AppendGeneralDate(std::string& out, Date d, const DateParts& p, bool insideRegional) {
    const RegionalSettings& patterns = PatternsFor(insideRegional);
    // 30 December 1899 is day zero of the date serial, so a value on that day is taken as a time
    // without a date.
    const bool hasDate = !(p.year == 1899 && p.month == 12 && p.day == 30);
    const bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
    const std::size_t start = out.size();
    if (hasDate) AppendDate(out, d, p, patterns.shortDateFormat, true);
    // Midnight is left out after a date, but a value with neither date nor time still shows its
    // time, so the result does not come out blank.
    if (hasTime || !hasDate) {
        // Compares with the starting length, not with empty, because out may already hold text
        // from an enclosing mask.
        if (out.size() != start) out += ' ';
        AppendDate(out, d, p, patterns.timeFormat, true);
    }
}

void AppendDate(std::string& out, Date d, const DateParts& p, const std::string& mask,
                bool insideRegional) {
    // The steps are copied out of the kept masks before a nested mask may
    // replace one of them.
    const DateMask& read = ReadDateMaskOnce(mask);
    const bool twelveHour = read.twelveHour;
    // Folds 0 to 12, 13 to 1, and leaves 12 as 12.
    const int hour = twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    const std::size_t count = read.steps.size();
    const DateStep* steps = read.steps.data();
    std::vector<DateStep> own;
    for (std::size_t s = 0; s < count; ++s) {
        const DatePiece piece = steps[s].piece;
        const bool nested = piece == DatePiece::ShortDate || piece == DatePiece::LongDate ||
                            piece == DatePiece::LongTime || piece == DatePiece::GeneralDate;
        // The copy is made once, at the first nested piece, so masks without one pay nothing.
        // Indexes stay valid because the copy has the same order.
        if (nested && own.empty()) {
            own.assign(steps, steps + count);
            steps = own.data();
        }
        switch (piece) {
            case DatePiece::Text:
                out += steps[s].text;
                break;
            case DatePiece::Separator:
                // Looked up at rendering time, so a changed regional separator takes effect even
                // for a mask that is already cached.
                out += DateSeparator();
                break;
            case DatePiece::DayOfYear:
                out += std::to_string(DayOfYear(p));
                break;
            case DatePiece::Year2:
                // 2005 gives "05".
                AppendPad2(out, p.year % 100);
                break;
            case DatePiece::Year4:
                AppendPadded(out, p.year, 4);
                break;
            case DatePiece::Minute:
                AppendNumber(out, p.minute);
                break;
            case DatePiece::Minute2:
                AppendPad2(out, p.minute);
                break;
            case DatePiece::Month:
                AppendNumber(out, p.month);
                break;
            case DatePiece::Month2:
                AppendPad2(out, p.month);
                break;
            case DatePiece::MonthAbbreviation:
                out.append(kMonthNames[p.month - 1], 3);
                break;
            case DatePiece::MonthName:
                out += kMonthNames[p.month - 1];
                break;
            case DatePiece::Day:
                AppendNumber(out, p.day);
                break;
            case DatePiece::Day2:
                AppendPad2(out, p.day);
                break;
            case DatePiece::DayAbbreviation:
                out.append(kDayNames[p.weekday - 1], 3);
                break;
            case DatePiece::DayName:
                out += kDayNames[p.weekday - 1];
                break;
            case DatePiece::ShortDate:
                AppendDate(out, d, p, PatternsFor(insideRegional).shortDateFormat, true);
                break;
            case DatePiece::LongDate:
                // This pattern is fixed, not regional; the English names above are used with it.
                AppendDate(out, d, p, "dddd, mmmm d, yyyy", true);
                break;
            case DatePiece::Hour:
                AppendNumber(out, hour);
                break;
            case DatePiece::Hour2:
                AppendPad2(out, hour);
                break;
            case DatePiece::Second:
                AppendNumber(out, p.second);
                break;
            case DatePiece::Second2:
                AppendPad2(out, p.second);
                break;
            case DatePiece::Quarter:
                // Integer division groups the months in threes: November gives (11 - 1) / 3 + 1 =
                // 4.
                out += std::to_string((p.month - 1) / 3 + 1);
                break;
            case DatePiece::Weekday:
                out += std::to_string(p.weekday);
                break;
            case DatePiece::WeekOfYear:
                // The weekday of 1 January shifts the count so that week 1 may be short. If that
                // weekday is 7, day 1 gives (1 + 7 - 2) / 7 + 1 = 1 and day 2 gives 7 / 7 + 1 = 2.
                out += std::to_string((DayOfYear(p) + Weekday(MakeDate(p.year, 1, 1)) - 2) / 7 + 1);
                break;
            case DatePiece::LongTime:
                AppendDate(out, d, p, PatternsFor(insideRegional).timeFormat, true);
                break;
            case DatePiece::GeneralDate:
                AppendGeneralDate(out, d, p, insideRegional);
                break;
            case DatePiece::AmPmLower:
                // Uses p.hour, since the folded hour no longer tells morning from afternoon.
                out += p.hour < 12 ? "am" : "pm";
                break;
            case DatePiece::AmPmUpper:
                out += p.hour < 12 ? "AM" : "PM";
                break;
            case DatePiece::APLower:
                out += p.hour < 12 ? 'a' : 'p';
                break;
            case DatePiece::APUpper:
                out += p.hour < 12 ? 'A' : 'P';
                break;
        }
    }
}

/// `regional`: the mask is a regional pattern itself.
std::string FormatDate(Date d, const std::string& mask, bool regional = false) {
    std::string out;
    // SplitDate runs once here; nested patterns reuse the same parts.
    AppendDate(out, d, SplitDate(d), mask, regional);
    return out;
}

/// Renders one section of a number mask for a value that is not negative;
/// `roundedToZero` tells whether the value shown is zero.
std::string FormatNumberSection(Decimal value, const std::string& mask,
                                bool* roundedToZero = nullptr) {
    // First pass: find the places and what the mask asks for.
    std::size_t pointAt = std::string::npos;
    int intPlaces = 0, fracPlaces = 0, percent = 0, scaleCommas = 0;
    bool grouping = false;
    int firstZero = -1;  // index among integer places of the first "0"
    std::vector<int> commaAfterPlace;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == '"') {
            std::size_t end = mask.find('"', i + 1);
            i = end == std::string::npos ? mask.size() : end;
        } else if (c == '\\') {
            ++i;
        } else if (c == '.' && pointAt == std::string::npos) {
            // Only the first unquoted point is the decimal point. Places after it count as
            // fraction places, and a later point is shown as plain text.
            pointAt = i;
        } else if (c == '0' || c == '#') {
            if (pointAt == std::string::npos) {
                if (c == '0' && firstZero < 0) firstZero = intPlaces;
                ++intPlaces;
            } else {
                ++fracPlaces;
            }
        } else if (c == '%') {
            ++percent;
        } else if (c == ',' && pointAt == std::string::npos && intPlaces > 0) {
            // Records how many integer places came before the comma; its meaning is not known
            // until all the places are counted.
            commaAfterPlace.push_back(intPlaces);
        }
    }
    // A comma followed by more integer places groups thousands; commas right
    // before the point (or the end of the places) scale by a thousand each.
    for (int place : commaAfterPlace) {
        // In "#,##0," the commas stand after places 1 and 4 of 4. The first groups and the second
        // scales, so 1234567 shows as "1,235".
        if (place < intPlaces)
            grouping = true;
        else
            ++scaleCommas;
    }
    // Scaling must come before rounding, so that the rounding falls on the digits shown: 0.12345
    // under "0.0%" becomes 12.345 and then 12.3.
    for (int k = 0; k < percent; ++k) value = value * Decimal::FromInt64(100);
    for (int k = 0; k < scaleCommas; ++k) value = value / Decimal::FromInt64(1000);
    value = value.RoundHalfUp(fracPlaces);
    if (roundedToZero != nullptr) *roundedToZero = value.IsZero();

    std::string text = value.ToString();  // no sign: value is not negative
    std::string intDigits = text.substr(0, text.find('.'));
    std::string fracDigits =
        text.find('.') == std::string::npos ? "" : text.substr(text.find('.') + 1);
    // ToString drops trailing zeros, so they are put back here. The rounding above leaves no more
    // than fracPlaces digits, so nothing but padding happens.
    fracDigits.resize(static_cast<std::size_t>(fracPlaces), '0');
    // A lone zero is dropped so that "#" can show nothing: 0.5 under "#.##" gives ".5". A "0"
    // place brings it back just below.
    if (intDigits == "0") intDigits.clear();
    // Every place from the first "0" up to the point must show a digit: in "#0#" that is 3 - 1 =
    // 2, so 5 shows as "05".
    const int minDigits = firstZero < 0 ? 0 : intPlaces - firstZero;
    if (static_cast<int>(intDigits.size()) < minDigits)
        intDigits.insert(0, static_cast<std::size_t>(minDigits) - intDigits.size(), '0');
    const RegionalSettings& r = Regional();
    if (grouping) {
        std::string grouped;
        for (std::size_t k = 0; k < intDigits.size(); ++k) {
            // Counts from the right: with seven digits, separators go in before k = 1 and k = 4,
            // giving "1,234,567". Padding zeros are grouped as well, so 5 under "0,000" is
            // "0,005".
            if (k > 0 && (intDigits.size() - k) % 3 == 0) grouped += r.groupSeparator;
            grouped += intDigits[k];
        }
        intDigits = grouped;
    }

    // Second pass: lay the digits into the places. Integer digits fill the places
    // from the right; the leftmost place takes any digits beyond the places (or
    // the whole grouped text).
    std::string out;
    int intPlace = 0, fracPlace = 0;
    // Digits beyond the places are written ahead of the first one. 12345 under "00-00" has one
    // extra digit, so place 0 writes "1" and "2", and the result is "123-45".
    const std::size_t extra = grouping ? intDigits.size()
                                       : (intDigits.size() > static_cast<std::size_t>(intPlaces)
                                              ? intDigits.size() - intPlaces
                                              : 0);
    // This pass must skip quotes and escapes exactly as the first one did. Otherwise the place
    // counters would no longer match the counts and the digit indexes would go wrong.
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == '"') {
            std::size_t end = mask.find('"', i + 1);
            if (end == std::string::npos) end = mask.size();
            out += mask.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '\\') {
            if (i + 1 < mask.size()) out += mask[++i];
        } else if ((c == '0' || c == '#') && (pointAt == std::string::npos || i < pointAt)) {
            if (grouping) {
                // The grouped text no longer maps digit to place, so the first place writes all of
                // it and the others write nothing.
                if (intPlace == 0) out += intDigits;
            } else {
                // Place k from the right takes digit k from the right.
                const int fromRight = intPlaces - 1 - intPlace;
                if (intPlace == 0) out += intDigits.substr(0, extra);
                // Signed on purpose: with fewer digits than places the index is negative for the
                // leftmost places, and the test below leaves those blank.
                const auto idx = static_cast<long>(intDigits.size()) - 1 - fromRight;
                if (idx >= static_cast<long>(extra))
                    out += intDigits[static_cast<std::size_t>(idx)];
            }
            ++intPlace;
        } else if (c == '0' || c == '#') {
            // A "#" shows its digit only while a nonzero digit remains at or after it: 1.05 under
            // "0.0#" keeps both digits, while 1.5 under "0.0##" ends as "1.5".
            const bool restZero =
                fracDigits.find_first_not_of('0', static_cast<std::size_t>(fracPlace)) ==
                std::string::npos;
            if (c == '0' || !restZero) out += fracDigits[static_cast<std::size_t>(fracPlace)];
            ++fracPlace;
        } else if (i == pointAt) {
            // The point is shown even if no digit follows, so 5 under "0.##" gives "5.".
            out += r.decimalSeparator;
        } else if (c == ',') {
            // group and scale commas show nothing of their own
        } else {
            // A percent sign is printed here; its multiplication was done after the first pass.
            out += c;
        }
    }
    return out;
}

std::string FormatNumber(const Decimal& value, const std::string& mask) {
    // Section order is positive, negative, zero. The choice uses the value before rounding, and an
    // empty section falls back to the first.
    const std::vector<std::string> sections = Sections(mask);
    if (value.IsZero() && sections.size() >= 3 && !sections[2].empty())
        return FormatNumberSection(value, sections[2]);
    // The section gets the magnitude and no minus is added, since its own text marks the sign: -5
    // under "0;(0)" gives "(5)".
    if (value.IsNegative() && sections.size() >= 2 && !sections[1].empty())
        return FormatNumberSection(-value, sections[1]);
    const Decimal magnitude = value.IsNegative() ? -value : value;
    bool roundedToZero = false;
    std::string body = FormatNumberSection(magnitude, sections[0], &roundedToZero);
    // A value that rounds to zero shows no sign.
    return value.IsNegative() && !roundedToZero ? "-" + body : body;
}

/// The mask of a named format, or "" when the name is no named format.
std::string NamedNumberMask(const std::string& lower) {
    if (lower == "fixed") return "0.00";
    if (lower == "standard") return "#,##0.00";
    if (lower == "percent") return "0.00%";
    return "";
}

/// The mask of a named date format ("" when `lower` names none); "general date"
/// has no mask of its own and gives "c".
std::string NamedDateMask(const std::string& lower) {
    if (lower == "general date") return "c";
    if (lower == "short date") return Regional().shortDateFormat;
    if (lower == "long date") return "dddd, mmmm d, yyyy";
    if (lower == "medium date") return "dd-mmm-yy";
    if (lower == "long time") return Regional().timeFormat;
    // The AMPM token also switches "hh" to the 12-hour clock, so 13:05 becomes "01:05 PM", against
    // "13:05" for the short time below.
    if (lower == "medium time") return "hh:nn AMPM";
    if (lower == "short time") return "hh:nn";
    return "";
}

// False is returned only for text that is neither a date nor a number. Date text is tried first;
// numeric text is then taken as a date serial.
bool AsDate(const Variant& v, Date& d) {
    if (v.IsString()) {
        const std::string& s = std::get<std::string>(v.Raw());
        if (ParseDateText(s, d)) return true;
        std::string invariant;
        if (!ParseNumericText(s, invariant)) return false;
        d = CDate(Variant(detail::InvariantToDouble(invariant)));
        return true;
    }
    d = CDate(v);
    return true;
}

// False is returned only for text that is not numeric. A date counts as its serial, so noon on 1
// January 1900 under "0.00" shows "2.50".
bool AsDecimal(const Variant& v, Decimal& d) {
    if (v.IsString() && !IsNumericText(std::get<std::string>(v.Raw()))) return false;
    d = v.Type() == VarType::Date ? Decimal::FromDouble(std::get<Date>(v.Raw()).serial) : CDec(v);
    return true;
}

}  // namespace

std::string Format(const Variant& v, const std::string& mask) {
    if (v.IsNull()) {
        std::vector<std::string> sections = Sections(mask);
        // Null shows nothing unless the mask has a fourth section. That section skips the date
        // test, so its letters are literal: "0;;;none" gives "none".
        return sections.size() >= 4 ? FormatNumberSection(Decimal(), sections[3]) : "";
    }
    if (v.IsEmpty()) return "";
    if (mask.empty()) return CStr(v);
    // Used only to look up names; the mask itself keeps its case for literal text.
    const std::string lower = LCase(mask);
    // Empty for values that are not strings, which does no harm: the conversions below report
    // failure for strings alone.
    const std::string text = v.IsString() ? std::get<std::string>(v.Raw()) : std::string();

    // Names are looked up before tokens, because "short date" read as a mask would be full of
    // token letters.
    const std::string dateMask = NamedDateMask(lower);
    if (!dateMask.empty()) {
        Date d;
        if (!AsDate(v, d)) return text;
        // These two names yield regional patterns, so tokens inside them must expand to the
        // built-in ones.
        return FormatDate(d, dateMask, lower == "short date" || lower == "long time");
    }
    if (lower == "general number") {
        Decimal d;
        if (!AsDecimal(v, d)) return text;
        return CStr(Variant(d.ToDouble()));
    }
    std::string numberMask = NamedNumberMask(lower);
    // The name test has to come first: "fixed" and "standard" contain "d" and would pass as date
    // masks.
    if (numberMask.empty() && IsDateMask(mask)) {
        Date d;
        if (!AsDate(v, d)) return text;
        // Dates have no sign or zero cases, so later sections are ignored.
        return FormatDate(d, Sections(mask)[0]);
    }
    if (numberMask.empty()) numberMask = mask;
    Decimal d;
    if (!AsDecimal(v, d)) return text;
    return FormatNumber(d, numberMask);
}

// Gives the same text as the "general date" name, without reading a mask for it.
std::string FormatGeneralDate(Date d) {
    std::string out;
    AppendGeneralDate(out, d, SplitDate(d), false);
    return out;
}

}  // namespace tavo::vb
