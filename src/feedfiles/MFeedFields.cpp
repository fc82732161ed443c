/*
 * Cuts fixed columns out of a feed line, turns them into text, numbers and dates, and formats
 * values back into such columns. Numbers go through SignedNumber, which strips blanks and signs,
 * and PlainNumber, which checks the form before converting; the callers then round and check the
 * range. Failure differs by function: ParseWhole and ParseValue give 0 for text that is no number,
 * ParseDateTime gives false, and the part and date functions raise error 13. No state is kept
 * between calls.
 */
#include "feedfiles/MFeedFields.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "utilities/MMath.h"
#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo::MFeedFields {

// Only spaces are cut, so a tab stays. The result points into the caller's text and must not
// outlive it.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

namespace {

/// The number of a text of digits with at most one "." and an optional
/// exponent; false for anything else.
bool PlainNumber(std::string_view s, bool allowExponent, double& value) {
    if (s.empty()) return false;
    std::size_t i = 0, digits = 0, points = 0;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i]))
            ++digits;
        else if (s[i] == '.' && ++points == 1)
            continue;
        else
            break;
    }
    // ".5" and "5." pass, while a lone "." has no digit and fails here.
    if (digits == 0) return false;
    if (i < s.size()) {
        if (!allowExponent || (s[i] != 'E' && s[i] != 'e')) return false;
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j == s.size()) return false;
        for (; j < s.size(); ++j)
            if (!IsDigit(s[j])) return false;
    }
    // The scan above comes first because from_chars alone would also take "inf" or "nan" and stop
    // quietly at trailing text.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        value = HUGE_VAL;  // beyond a double: an overflow for whole numbers
        return true;
    }
    return ec == std::errc() && end == s.data() + s.size();
}

/// Blanks, a sign before or after, the number; false when it is none.
bool SignedNumber(std::string_view text, bool allowExponent, bool bothSigns, double& value) {
    std::string_view s = TrimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s = TrimBlanks(s.substr(1));
    }
    // The trailing sign is looked for after the leading one is gone, so with bothSigns "-5-" gives
    // -5, not 5; without it that text is refused.
    if (!s.empty() && (s.back() == '-' || s.back() == '+')) {
        if (!bothSigns && negative) return false;
        negative = negative || s.back() == '-';
        s = TrimBlanks(s.substr(0, s.size() - 1));
    }
    if (!PlainNumber(s, allowExponent, value)) return false;
    if (negative) value = -value;
    return true;
}

[[noreturn]] void TypeMismatch() {
    throw vb::RuntimeError(vb::ErrTypeMismatch, "Type mismatch");
}

// The month indexes the table unchecked, so callers must have made sure it is 1 to 12.
int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

/// The type-mismatch error of a field, its value given as UTF-8 text.
[[noreturn]] void NamedMismatch(std::string_view Field, std::string_view Value,
                                std::string_view Expected) {
    throw vb::RuntimeError(vb::ErrTypeMismatch, "Type mismatch (" + std::string(Field) + " '" +
                                                    std::string(Value) + "' is not " +
                                                    std::string(Expected) + ")");
}

// Clears ok on failure but never sets it, so several calls can share one flag that is tested once
// at the end.
int TwoDigits(std::string_view s, std::size_t at, bool& ok) {
    if (at + 2 > s.size() || !IsDigit(s[at]) || !IsDigit(s[at + 1])) {
        ok = false;
        return 0;
    }
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

}  // namespace

std::string_view Columns(std::string_view line, std::size_t column, std::size_t width) {
    const std::size_t from = column - 1;
    if (from >= line.size()) return {};
    // substr shortens the width at the line's end: column 5, width 2 of a five-byte line gives one
    // byte.
    return line.substr(from, width);
}

void SetText(std::string& Field, std::string_view Value, std::size_t Width) {
    Field.assign(Value.data(), Value.size());
    std::size_t characters = 0, at = 0;
    for (; at < Field.size() && characters < Width; ++characters) {
        const auto lead = static_cast<unsigned char>(Field[at]);
        // The lead byte tells how long the UTF-8 character is, so the cut never splits one. A
        // sequence broken off at the end can push the position past the text, hence the size check
        // before resizing.
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    if (at < Field.size()) Field.resize(at);
    Field.append(Width - characters, ' ');
}

void SetTextFromBytes(std::string& Field, std::string_view Bytes, std::size_t Width) {
    // In ASCII a byte is a character, so bytes can be counted and copied without conversion.
    if (vb::IsAscii(Bytes)) {
        Field.assign(Bytes.data(), std::min(Bytes.size(), Width));
        Field.append(Width - Field.size(), ' ');
        return;
    }
    // Each Windows-1252 byte is one character, so cutting to Width bytes first loses nothing that
    // the field would keep.
    SetText(Field, vb::Cp1252ToUtf8(Bytes.substr(0, Width)), Width);
}

int32_t ParseWhole(std::string_view Text) {
    double value = 0;
    if (!SignedNumber(Text, /*allowExponent=*/false, /*bothSigns=*/false, value)) return 0;
    // 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);  // the default rounding is half to even
    // Written as a negated range so that a NaN would fail too; the infinity PlainNumber gives for
    // a huge number ends up here.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    return static_cast<int32_t>(rounded);
}

double ParseValue(std::string_view Text) {
    double value = 0;
    // A number too large for a double arrives as infinity and reads as 0, where ParseWhole raises
    // an overflow.
    if (!SignedNumber(Text, /*allowExponent=*/true, /*bothSigns=*/true, value) ||
        !std::isfinite(value))
        return 0;
    return value;
}

int ParsePart(std::string_view Text) {
    double value = 0;
    if (!SignedNumber(Text, false, false, value)) TypeMismatch();
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    return static_cast<int>(rounded);
}

// Stricter than ParseDateParts: all eight date bytes must be digits, so a blank-padded month is
// refused. Out is written only on success.
bool ParseDateTime(std::string_view Date, std::string_view Time, vb::Date& Out) {
    if (Date.size() != 8) return false;
    for (char c : Date)
        if (!IsDigit(c)) return false;
    const int year =
        (Date[0] - '0') * 1000 + (Date[1] - '0') * 100 + (Date[2] - '0') * 10 + (Date[3] - '0');
    bool ok = true;
    const int month = TwoDigits(Date, 4, ok), day = TwoDigits(Date, 6, ok);
    int hour = 0, minute = 0, second = 0;
    if (!TrimBlanks(Time).empty()) {
        if (Time.size() != 8 || Time[2] != ':' || Time[5] != ':') return false;
        hour = TwoDigits(Time, 0, ok);
        minute = TwoDigits(Time, 3, ok);
        second = TwoDigits(Time, 6, ok);
    }
    // Hour 24 is refused here, although SecondsOfTime accepts 24:00:00.
    if (!ok || year < 100 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 ||
        second > 59)
        return false;
    // DateSerial rolls an excess day into the next month: 20240431 becomes 1 May, whose day 1
    // differs from 31.
    const vb::Date date = vb::DateSerial(year, month, day);
    if (vb::Day(date) != day) return false;  // 31 April and the like
    Out = vb::MakeDate(year, month, day, hour, minute, second);
    return true;
}

bool IsCalendarDate(int Year, int Month, int Day) {
    // The month is tested before DaysIn is called, which relies on it.
    return Year >= 100 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 &&
           Day <= DaysIn(Year, Month);
}

vb::Date DateOfParts(int Year, int Month, int Day) {
    if (!IsCalendarDate(Year, Month, Day)) TypeMismatch();
    return vb::DateSerial(Year, Month, Day);
}

int32_t SecondsOfTime(int Hour, int Minute, int Second) {
    const bool midnightAfter = Hour == 24 && Minute == 0 && Second == 0;
    if (!midnightAfter &&
        (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59))
        TypeMismatch();
    return Hour * 3600 + Minute * 60 + Second;
}

// Each part is parsed by itself, so "2024 1 5" reads as 5 January 2024. With a field name, a
// mismatch from any part is raised again with the whole date in its text.
vb::Date ParseDateParts(std::string_view Date, std::string_view Field) {
    const auto read = [Date] {
        return DateOfParts(ParsePart(Columns(Date, 1, 4)), ParsePart(Columns(Date, 5, 2)),
                           ParsePart(Columns(Date, 7, 2)));
    };
    return Field.empty() ? read() : Named(Field, Date, "a valid date", read);
}

void FieldMismatch(std::string_view Field, std::string_view Value, std::string_view Expected) {
    // Error texts are UTF-8, so bytes beyond ASCII are converted first.
    NamedMismatch(Field, vb::IsAscii(Value) ? std::string(Value) : vb::Cp1252ToUtf8(Value),
                  Expected);
}

int32_t WholeNumber(std::string_view Field, const std::string& Text) {
    try {
        return static_cast<int32_t>(vb::CLng(vb::Variant(Text)));
    } catch (const vb::RuntimeError& e) {
        // Other errors, such as an overflow, pass through unchanged.
        if (e.Number != vb::ErrTypeMismatch) throw;
        NamedMismatch(Field, Text, "a whole number");
    }
}

// The minus sign takes one of the Digits places: -5 in 4 gives "-005". Longer numbers are not cut.
// Digits must stay below 32, the buffer's size, because snprintf returns the full length even when
// it had to truncate.
std::string ZeroFilled(int64_t Value, int Digits) {
    char buffer[32];
    const int n = Value < 0 ? std::snprintf(buffer, sizeof buffer, "-%0*lld", Digits - 1,
                                            static_cast<long long>(-Value))
                            : std::snprintf(buffer, sizeof buffer, "%0*lld", Digits,
                                            static_cast<long long>(Value));
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string DateText(vb::Date Value) {
    const vb::DateParts p = vb::SplitDate(Value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", p.year, p.month, p.day);
    return buffer;
}

std::string TimeText(vb::Date Value) {
    const vb::DateParts p = vb::SplitDate(Value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buffer;
}

char SortIdColumn(int32_t SortID) {
    if (SortID == 0) return ' ';
    // 12 gives "1".
    return std::to_string(SortID)[0];
}

void AppendRight(std::string& Line, std::string_view Text, std::size_t Width) {
    // Count characters, not bytes: a field holds UTF-8.
    std::size_t characters = 0;
    // UTF-8 continuation bytes have the top bits 10 and are not counted.
    for (unsigned char c : Text)
        if ((c & 0xC0) != 0x80) ++characters;
    if (characters >= Width) {
        std::string field;
        SetText(field, Text, Width);
        Line += field;
        return;
    }
    Line.append(Width - characters, ' ');
    Line.append(Text);
}

void AppendValue(std::string& Line, double Value) {
    const double magnitude = std::fabs(Value);
    std::string text = MMath::NumberToInvariantText(magnitude);
    // Each try formats the original magnitude again, so rounding does not build up. Fourteen
    // digits, a point and an exponent such as E-105 make exactly 20 characters. The padding below
    // depends on this limit, since 20 minus a longer size would wrap around.
    for (int precision = 14; text.size() > 20 && precision > 0; --precision) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.*G", precision, magnitude);
        text = buffer;
    }
    Line += text;
    Line.append(20 - text.size(), ' ');
    // -12.5 becomes "12.5", 16 blanks and "-", which ParseValue reads back as -12.5.
    Line += Value > 0 ? ' ' : '-';
}

std::string DayOfWeekDigit(vb::Date Value) {
    return std::string(1, static_cast<char>('0' + vb::Weekday(Value) - 1));
}

}  // namespace tavo::MFeedFields
