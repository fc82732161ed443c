/*
 * Decides whether a value or a text counts as a number or a date, and reads such text into a plain
 * form. Number text is trimmed and rewritten digit by digit into a locale-free string, whose range
 * is then tested as a double. Date text first has the literal words of the regional pattern
 * blanked, is tried as ISO, and is otherwise split into date items and time parts that are put in
 * order, checked and handed to MakeDate. Both readers consult Regional() during the call, so the
 * same text can give another result once those settings change.
 */
#include "vb/Information.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "vb/Number_p.h"
#include "vb/Regional.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo::vb {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

/// "&H1F" / "&O17": up to four hex digits read as an Integer and up to eight as a
/// Long (so "&HFFFF" is -1), as VB reads them.
bool ParseRadixNumber(const std::string& s, std::string& invariant) {
    if (s.size() < 3 || s[0] != '&') return false;
    const char kind = Lower(s[1]);
    if (kind != 'h' && kind != 'o') return false;
    const std::string digits = s.substr(2);
    // strtoull would itself accept blanks or a sign, so the characters are checked first; "&H-1"
    // is refused here.
    for (char c : digits) {
        if (kind == 'h' && !std::isxdigit(static_cast<unsigned char>(c))) return false;
        if (kind == 'o' && (c < '0' || c > '7')) return false;
    }
    // A number too long for 64 bits comes back as the largest value, which fails both range tests
    // below.
    const unsigned long long u = std::strtoull(digits.c_str(), nullptr, kind == 'h' ? 16 : 8);
    long long value = 0;
    // Hex goes by the number of digits typed, octal by value: "&HFFFF" is -1 but "&H0FFFF" is
    // 65535, while "&O177777" (also 65535) becomes -1.
    if (u <= 0xFFFF && (kind == 'h' ? digits.size() <= 4 : u <= 0xFFFF))
        value = static_cast<int16_t>(static_cast<uint16_t>(u));
    else if (u <= 0xFFFFFFFFull)
        value = static_cast<int32_t>(static_cast<uint32_t>(u));
    else
        return false;
    invariant = std::to_string(value);
    return true;
}

}  // namespace

// `invariant` may already be filled when the final range test returns false, so callers must go by
// the return value.
bool ParseNumericText(const std::string& text, std::string& invariant) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string s = text.substr(b, e - b);
    if (s.empty()) return false;
    if (s[0] == '&') return ParseRadixNumber(s, invariant);

    bool negative = false;
    bool signSeen = false;
    // Parentheses mark a negative number: "(12.5)".
    if (s.front() == '(' && s.back() == ')') {
        // The parentheses use up the sign, so "(-5)" and "(5-)" are both refused further down.
        negative = signSeen = true;
        s = s.substr(1, s.size() - 2);
    }
    std::size_t i = 0, n = s.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(s[i])) ++i;
    };
    skipBlanks();
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        if (signSeen) return false;
        negative = s[i] == '-';
        signSeen = true;
        ++i;
        skipBlanks();
    }
    const RegionalSettings& r = Regional();
    std::string intDigits, fracDigits;
    bool point = false;
    // Group separators are skipped after the first integer digit without a look at their spacing:
    // with "," as the group separator "1,2,3" reads as 123. After the decimal separator one ends
    // the loop, and the leftover text is refused.
    for (; i < n; ++i) {
        const char c = s[i];
        if (IsDigit(c)) {
            (point ? fracDigits : intDigits) += c;
        } else if (c == r.decimalSeparator && !point) {
            point = true;
        } else if (c == r.groupSeparator && !point && !intDigits.empty()) {
            continue;
        } else {
            break;
        }
    }
    // One side may be empty: ".5" becomes "0.5" and "5." becomes "5". A lone sign or separator is
    // no number.
    if (intDigits.empty() && fracDigits.empty()) return false;
    std::string exponent;
    // Both letters come out as "E" and a plus sign is dropped, so "1D+3" becomes "1E3".
    if (i < n && (Lower(s[i]) == 'e' || Lower(s[i]) == 'd')) {
        std::size_t j = i + 1;
        std::string sign;
        if (j < n && (s[j] == '+' || s[j] == '-')) sign = s[j++] == '-' ? "-" : "";
        std::string digits;
        while (j < n && IsDigit(s[j])) digits += s[j++];
        // The letter commits to an exponent: "1E" is refused rather than read as 1.
        if (digits.empty()) return false;
        exponent = "E" + sign + digits;
        i = j;
    }
    skipBlanks();
    // A trailing sign counts when none came before: "5-" gives "-5", while "-5-" stops here and
    // fails the end test.
    if (i < n && (s[i] == '+' || s[i] == '-') && !signSeen) {
        negative = s[i] == '-';
        ++i;
        skipBlanks();
    }
    if (i != n) return false;
    invariant = negative ? "-" : "";
    invariant += intDigits.empty() ? "0" : intDigits;
    if (!fracDigits.empty()) invariant += "." + fracDigits;
    invariant += exponent;
    // Beyond the range of a Double the text is no number to VB either.
    return std::isfinite(detail::InvariantToDouble(invariant));
}

bool IsNumericText(const std::string& text) {
    std::string invariant;
    return ParseNumericText(text, invariant);
}

bool IsNumeric(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty:
        case VarType::Boolean:
            return true;
        case VarType::String:
            return IsNumericText(std::get<std::string>(v.Raw()));
        default:
            return v.IsNumber();
    }
}

namespace {

const char* const kMonths[] = {"january",   "february", "march",    "april",
                               "may",       "june",     "july",     "august",
                               "september", "october",  "november", "december"};

/// Month of an English month name or its first three (or more) letters; 0 when none.
int MonthOfName(const std::string& word) {
    // Fewer than three letters can be ambiguous: "ju" fits June and July, "ma" March and May.
    if (word.size() < 3) return 0;
    for (int m = 0; m < 12; ++m) {
        const std::string name = kMonths[m];
        // The word must be a lower-case prefix of the name: "sept" gives 9, "sepx" gives no month.
        if (word.size() <= name.size() && name.compare(0, word.size(), word) == 0) return m + 1;
    }
    return 0;
}

/// The lower-cased run of letters at `at`.
std::string WordAt(const std::string& s, std::size_t at) {
    std::string word;
    while (at < s.size() && std::isalpha(static_cast<unsigned char>(s[at]))) word += Lower(s[at++]);
    return word;
}

bool IsAmPm(const std::string& word) {
    return word == "am" || word == "a" || word == "pm" || word == "p";
}

// One number or month name of a date text. `digits` counts the characters typed, leading zeros
// included, so "05" can be a short year while "0005" is taken as year 5 and refused.
struct DateItem {
    int value = 0;
    std::size_t digits = 0;  // 0 for a month name
};

// `month` must be 1 to 12 because it indexes the table; ValidDate tests it first.
int DaysIn(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// One or two digits get a century: 29 becomes 2029 and 30 becomes 1930. Longer numbers stay as
// typed.
int FullYear(const DateItem& y) {
    if (y.digits > 2) return y.value;
    return y.value < 30 ? 2000 + y.value : 1900 + y.value;
}

bool ValidDate(int y, int m, int d) {
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m);
}

/// Order of day, month and year in the regional short date format, as indices
/// into the three numbers of a date text.
void RegionalOrder(int& dayAt, int& monthAt, int& yearAt) {
    const std::string& f = Regional().shortDateFormat;
    std::size_t d = std::string::npos, m = std::string::npos, y = std::string::npos;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = Lower(f[i]);
        if (c == 'd' && d == std::string::npos) d = i;
        if (c == 'm' && m == std::string::npos) m = i;
        if (c == 'y' && y == std::string::npos) y = i;
    }
    if (d == std::string::npos || m == std::string::npos || y == std::string::npos) {
        // A pattern lacking one of the letters falls back to month, day, year.
        dayAt = 1, monthAt = 0, yearAt = 2;
        return;
    }
    // Each index counts how many of the other two letters come earlier. For "dd/MM/yyyy" the
    // positions 0, 3 and 6 give day 0, month 1 and year 2; for "M/d/yyyy" the day gets 1 and the
    // month 0.
    dayAt = (d > m) + (d > y);
    monthAt = (m > d) + (m > y);
    yearAt = (y > d) + (y > m);
}

// Turns three items into a valid date or returns false, in which case the outputs may hold
// rejected values. A month name settles the month, a long first number means year first, and the
// regional order decides the rest.
bool ResolveDate(const std::vector<DateItem>& items, int& year, int& month, int& day) {
    if (items.size() != 3) return false;
    int named = -1;
    for (int k = 0; k < 3; ++k)
        if (items[static_cast<std::size_t>(k)].digits == 0) named = k;
    if (named >= 0) {
        month = items[static_cast<std::size_t>(named)].value;
        std::vector<DateItem> numbers;
        for (int k = 0; k < 3; ++k)
            if (k != named) numbers.push_back(items[static_cast<std::size_t>(k)]);
        // A second month name, as in "jan feb 2020", leaves an item without digits.
        if (numbers[0].digits == 0 || numbers[1].digits == 0) return false;
        // Beside a named month come day and year, unless the first number cannot be a day: "5 mar
        // 24" is 2024-03-05 and "45 mar 5" is 1945-03-05.
        const bool yearFirst = numbers[0].digits > 2 || numbers[0].value > 31;
        day = numbers[yearFirst ? 1 : 0].value;
        year = FullYear(numbers[yearFirst ? 0 : 1]);
        return ValidDate(year, month, day);
    }
    if (items[0].digits > 2) {
        year = FullYear(items[0]), month = items[1].value, day = items[2].value;
        return ValidDate(year, month, day);
    }
    int dayAt = 1, monthAt = 0, yearAt = 2;
    RegionalOrder(dayAt, monthAt, yearAt);
    // The year keeps its regional place; just the day and month may trade. With month first,
    // "13/2/2024" fails as month 13 and is then read as 13 February.
    year = FullYear(items[static_cast<std::size_t>(yearAt)]);
    month = items[static_cast<std::size_t>(monthAt)].value;
    day = items[static_cast<std::size_t>(dayAt)].value;
    if (ValidDate(year, month, day)) return true;
    // Like VB, read a day and month that do not fit the regional order the other way round.
    std::swap(month, day);
    return ValidDate(year, month, day);
}

/// The text without direction marks and with each word that the regional
/// short date pattern shows as it stands ("г" of `d.MM.yyyy "г".`) blanked,
/// so that a date shown in that pattern reads back. Only words of letters or
/// other characters outside ASCII count; separators are read as they are.
std::string WithoutPatternWords(std::string text) {
    // Right-to-left patterns mark the direction around their separators.
    for (const char* mark : {"\u200e", "\u200f", "\u061c"})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.erase(at, std::char_traits<char>::length(mark));
    const std::string& f = Regional().shortDateFormat;
    // Blanks take the word's place byte for byte, so the numbers on either side of it cannot run
    // together.
    const auto blank = [&text](const std::string& word) {
        const bool isWord = std::any_of(word.begin(), word.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c)) != 0 ||
                   static_cast<unsigned char>(c) >= 0x80;
        });
        if (!isWord) return;
        const auto letterAt = [&text](std::size_t at) {
            return at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])) != 0;
        };
        // Only where it stands as a word of its own: the "M" of "PM" stays.
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + 1))
            if ((at == 0 || !letterAt(at - 1)) && !letterAt(at + word.size()))
                text.replace(at, word.size(), std::string(word.size(), ' '));
    };
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '"') {
            std::size_t end = f.find('"', i + 1);
            if (end == std::string::npos) end = f.size();
            if (end > i + 1) blank(f.substr(i + 1, end - i - 1));
            i = end;
        } else if (f[i] == '\\' && i + 1 < f.size()) {
            blank(f.substr(++i, 1));
        }
    }
    return text;
}

}  // namespace

// `out` is written when the result is true and left alone otherwise. The scan sorts numbers and
// words into date items and time parts; their ranges are checked once the whole text is read.
bool ParseDateText(const std::string& text, Date& out) {
    const std::string words = WithoutPatternWords(text);
    std::size_t b = 0, e = words.size();
    while (b < e && IsBlank(words[b])) ++b;
    while (e > b && IsBlank(words[e - 1])) --e;
    const std::string s = words.substr(b, e - b);
    if (s.empty()) return false;
    // ISO comes first so that its order holds in any region; it also takes the "T" and the
    // fractions of a second that the scan below refuses.
    if (ParseIsoDateTime(s, out)) return true;

    std::vector<DateItem> dateItems;
    std::vector<int> timeParts;
    int ampm = 0;  // 1 AM, 2 PM
    // Once set it stays set, so a date must come before its time: "10:30 5/3/2024" fails at the
    // slash.
    bool inTime = false;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (IsDigit(c)) {
            std::size_t j = i;
            int value = 0;
            while (j < s.size() && IsDigit(s[j])) {
                // Nine digits always fit an int; a tenth might not.
                if (j - i >= 9) return false;
                value = value * 10 + (s[j] - '0');
                ++j;
            }
            std::size_t k = j;
            while (k < s.size() && IsBlank(s[k])) ++k;
            // A number opens the time when ":" or an AM/PM word follows, blanks allowed. The whole
            // word is compared, so "5 apr" stays a date while "5 a" is 5 AM.
            const bool startsTime = k < s.size() && (s[k] == ':' || IsAmPm(WordAt(s, k)));
            if (inTime || startsTime) {
                if (ampm != 0) return false;
                inTime = true;
                timeParts.push_back(value);
            } else {
                dateItems.push_back(DateItem{value, j - i});
            }
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            const std::string word = WordAt(s, i);
            const std::size_t j = i + word.size();
            if (inTime && IsAmPm(word)) {
                if (ampm != 0) return false;
                ampm = word[0] == 'a' ? 1 : 2;
            } else {
                const int month = MonthOfName(word);
                if (month == 0 || inTime) return false;
                dateItems.push_back(DateItem{month, 0});
            }
            i = j;
        } else if (c == ':') {
            if (!inTime) return false;
            ++i;
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || IsBlank(c)) {
            // Besides ":" a time may contain blanks but no date separator, so "10:30.5" is
            // refused.
            if (inTime && !IsBlank(c)) return false;
            ++i;
        } else {
            return false;
        }
    }

    // This is day 0 of the serials, so a time alone becomes a plain fraction of a day.
    int year = 1899, month = 12, day = 30;
    if (!dateItems.empty() && !ResolveDate(dateItems, year, month, day)) return false;
    int hour = 0, minute = 0, second = 0;
    if (!timeParts.empty()) {
        // A lone hour needs AM or PM: "9 PM" passes, "9:" does not.
        if (timeParts.size() > 3 || (timeParts.size() == 1 && ampm == 0)) return false;
        hour = timeParts[0];
        minute = timeParts.size() > 1 ? timeParts[1] : 0;
        second = timeParts.size() > 2 ? timeParts[2] : 0;
        if (ampm != 0) {
            if (hour < 1 || hour > 12) return false;
            // 12 wraps to 0 before the PM half is added: 12 AM is 0, 12 PM is 12 and 3 PM is 15.
            hour = hour % 12 + (ampm == 2 ? 12 : 0);
        }
        if (hour > 23 || minute > 59 || second > 59) return false;
    }
    if (dateItems.empty() && timeParts.empty()) return false;
    out = MakeDate(year, month, day, hour, minute, second);
    return true;
}

// A number gives False even where it would make a usable serial.
bool IsDate(const Variant& v) {
    if (v.Type() == VarType::Date) return true;
    if (!v.IsString()) return false;
    Date d;
    return ParseDateText(std::get<std::string>(v.Raw()), d);
}

}  // namespace tavo::vb
