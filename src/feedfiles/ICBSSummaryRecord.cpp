/*
 * Reads summary lines by keeping the whole line and cutting a field out each time a getter is
 * called, so a bad date raises its error in the getter and not when the line is taken. `TakeLine`
 * comes first and decides whether the line fits; the getters then work on `line_`. Charge records
 * accept a line by its version text and find the columns that vary through `layout_`. The 200106
 * record works out period and year from the start date and a calendar, while the 200306 record
 * reads them from the line. Detail links accept whatever line they are given.
 */
#include "feedfiles/ICBSSummaryRecord.h"

#include <charconv>

#include "feedfiles/MFeedFields.h"
#include "vb/Cp1252.h"

namespace tavo {

namespace {

// The six version characters end in column 267, right before the run date.
constexpr std::size_t VersionColumn = 262;

using MFeedFields::IsDigit;
using MFeedFields::TrimBlanks;

/// Digits with blanks around them and one "-" before or after them, the last
/// `decimals` digits the fraction; 0 for any other text and for fewer digits.
double ImpliedDecimal(std::string_view text, int decimals) {
    std::string_view s = TrimBlanks(text);
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        // Trims again because blanks may stand between the sign and the digits, as in "-  500".
        // After this a second sign is an ordinary non-digit and makes the result 0.
        s = TrimBlanks(s.substr(1));
    } else if (!s.empty() && s.back() == '-') {
        negative = true;
        s = TrimBlanks(s.substr(0, s.size() - 1));
    }
    // With 2 decimals "05" gives 0.05, but "5" gives 0 because it is shorter than the fraction.
    if (s.empty() || s.size() < static_cast<std::size_t>(decimals)) return 0;
    for (char c : s)
        if (!IsDigit(c)) return 0;
    // Room for 38 digits beside the added zero and point. `ImpliedAt` passes 18 columns, so at
    // most 20 bytes are used; a much wider field would need a larger buffer.
    char buffer[40];
    const std::size_t whole = s.size() - static_cast<std::size_t>(decimals);
    std::size_t n = 0;
    // The leading zero gives the number a whole part even when all digits belong to the fraction.
    // "12345-" with 2 decimals becomes "0123.45" and is returned as -123.45. `from_chars` expects
    // a point whatever the locale.
    buffer[n++] = '0';
    for (std::size_t i = 0; i < whole; ++i) buffer[n++] = s[i];
    buffer[n++] = '.';
    for (std::size_t i = whole; i < s.size(); ++i) buffer[n++] = s[i];
    double value = 0;
    std::from_chars(buffer, buffer + n, value);
    return negative ? -value : value;
}

std::string ToText(std::string_view bytes) {
    return vb::IsAscii(bytes) ? std::string(bytes) : vb::Cp1252ToUtf8(bytes);
}

}  // namespace

// ---- The empty record --------------------------------------------------------

std::string ICBSSummaryRecord::AccountCode(int32_t) const { return {}; }
// A record class that does not override a field answers with these neutral values, so callers can
// ask for it without knowing the layout.
std::string ICBSSummaryRecord::BillFlag(int32_t) const { return {}; }
int32_t ICBSSummaryRecord::BreakId() const { return 0; }
int32_t ICBSSummaryRecord::DetailUID() const { return 0; }
vb::Date ICBSSummaryRecord::EndDate() const { return {}; }
int32_t ICBSSummaryRecord::LenLevel(int32_t) const { return 0; }
double ICBSSummaryRecord::MoneyValue() const { return 0; }
std::string ICBSSummaryRecord::Period() const { return {}; }
std::string ICBSSummaryRecord::RateCode() const { return {}; }
std::string ICBSSummaryRecord::RateTable() const { return {}; }
double ICBSSummaryRecord::RateValue() const { return 0; }
double ICBSSummaryRecord::ResourceUnits() const { return 0; }
vb::Date ICBSSummaryRecord::RunDate() const { return {}; }
std::string ICBSSummaryRecord::Shift() const { return {}; }
std::string ICBSSummaryRecord::SourceSystem() const { return {}; }
void ICBSSummaryRecord::SetSourceSystem(const std::string&) {}
vb::Date ICBSSummaryRecord::StartDate() const { return {}; }
vb::Date ICBSSummaryRecord::UsageEndDate() const { return {}; }
vb::Date ICBSSummaryRecord::UsageStartDate() const { return {}; }
std::string ICBSSummaryRecord::Year() const { return {}; }
void ICBSSummaryRecord::Clear() {}
bool ICBSSummaryRecord::InitializeFromInputRecord(const std::string&) { return false; }
bool ICBSSummaryRecord::TakeLine(std::string_view) { return false; }

// ---- The kept line -----------------------------------------------------------

void CBSSummaryLineRecord::Clear() {
    // Taking a new line leaves the source system as it is; clearing puts it back to "Host" along
    // with dropping the line.
    sourceSystem_ = "Host";
    line_.clear();
}

bool CBSSummaryLineRecord::InitializeFromInputRecord(const std::string& inputRecord) {
    // The getters count bytes, and Windows-1252 has one byte per character, so an accented letter
    // does not shift the columns behind it.
    return TakeLine(vb::Utf8ToCp1252(inputRecord));
}

std::string CBSSummaryLineRecord::Text(std::size_t column, std::size_t width) const {
    std::string text = ToText(MFeedFields::Columns(line_, column, width));
    if (text.size() < width && vb::Utf8Length(text) < width)
        text.append(width - vb::Utf8Length(text), ' ');
    return text;
}

std::string CBSSummaryLineRecord::TrimmedText(std::size_t column, std::size_t width) const {
    return ToText(TrimBlanks(MFeedFields::Columns(line_, column, width)));
}

vb::Date CBSSummaryLineRecord::DateAt(std::size_t column, std::string_view field) const {
    // Parts beyond the end of the line are blanks, which are no number.
    return MFeedFields::ParseDateParts(MFeedFields::Columns(line_, column, 8), field);
}

double CBSSummaryLineRecord::ImpliedAt(std::size_t column, int decimals) const {
    return ImpliedDecimal(MFeedFields::Columns(line_, column, 18), decimals);
}

int32_t CBSSummaryLineRecord::DigitAt(std::size_t column, int32_t otherwise) const {
    const std::string_view c = MFeedFields::Columns(line_, column, 1);
    // A blank, a letter or a column beyond the end of the line gives `otherwise`; a written "0" is
    // a digit and gives 0.
    return c.size() == 1 && IsDigit(c[0]) ? c[0] - '0' : otherwise;
}

// ---- Summary lines -------------------------------------------------------------

bool CBSSummaryChargeRecord::TakeLine(std::string_view Bytes) {
    // A line of another version also drops the line held before, so the getters cannot go on
    // answering from an old record after a False. An accepted line is copied and does not depend
    // on the caller's buffer.
    if (MFeedFields::Columns(Bytes, VersionColumn, 6) == layout_.version)
        line_.assign(Bytes.data(), Bytes.size());
    else
        line_.clear();
    return !line_.empty();
}

std::string CBSSummaryChargeRecord::AccountCode(int32_t) const {
    // The index is ignored: each level gets the full 128 characters, columns 21 to 148, and
    // cutting them by `LenLevel` is left to the caller.
    return Text(21, 128);
}

std::string CBSSummaryChargeRecord::BillFlag(int32_t Idx) const {
    if (Idx < 1 || Idx > layout_.billFlags) return {};
    // Flag 1 is column 183. The upper limit comes from the layout, since columns past its last
    // flag belong to other fields.
    return Text(182 + static_cast<std::size_t>(Idx), 1);
}

int32_t CBSSummaryChargeRecord::BreakId() const {
    // A break id that is no digit counts as 1, not 0.
    return DigitAt(layout_.breakId, 1);
}

vb::Date CBSSummaryChargeRecord::EndDate() const {
    return DateAt(175, "end date");
}

int32_t CBSSummaryChargeRecord::LenLevel(int32_t Idx) const {
    if (Idx < 1 || Idx > 4) return 0;
    // Lengths are three columns wide here, at 9, 12, 15 and 18, and end right before the account
    // code in column 21.
    return MFeedFields::ParseWhole(
        MFeedFields::Columns(line_, 9 + 3 * static_cast<std::size_t>(Idx - 1), 3));
}

double CBSSummaryChargeRecord::MoneyValue() const {
    return ImpliedAt(layout_.moneyValue, 2);
}

std::string CBSSummaryChargeRecord::RateCode() const {
    return TrimmedText(158, 8);
}

std::string CBSSummaryChargeRecord::RateTable() const {
    return TrimmedText(149, 8);
}

double CBSSummaryChargeRecord::RateValue() const {
    return ImpliedAt(layout_.rateValue, 7);
}

double CBSSummaryChargeRecord::ResourceUnits() const {
    return ImpliedAt(layout_.resourceUnits, 5);
}

vb::Date CBSSummaryChargeRecord::RunDate() const {
    // The date is read before the time, so when both are bad the error names the run date.
    const vb::Date date = DateAt(268, "run date");
    const std::string_view time = MFeedFields::Columns(line_, 276, 6);
    const vb::Date clock = MFeedFields::Named("run time", time, "a valid time", [time] {
        // The time becomes a fraction of a day to be added to the date serial: "120000" is 43200
        // seconds, or 0.5.
        return vb::Date{
            MFeedFields::SecondsOfTime(MFeedFields::ParsePart(MFeedFields::Columns(time, 1, 2)),
                                       MFeedFields::ParsePart(MFeedFields::Columns(time, 3, 2)),
                                       MFeedFields::ParsePart(MFeedFields::Columns(time, 5, 2))) /
            86400.0};
    });
    // 24:00:00 adds a whole day: the next day's midnight.
    return vb::Date{date.serial + clock.serial};
}

std::string CBSSummaryChargeRecord::Shift() const {
    // -1 marks a column without a digit, which reads as shift "1"; 0 could not serve as the mark
    // because "0" is itself a possible shift.
    const int32_t digit = DigitAt(166, -1);
    return digit < 0 ? std::string("1") : std::string(1, static_cast<char>('0' + digit));
}

vb::Date CBSSummaryChargeRecord::StartDate() const {
    return DateAt(167, "start date");
}

// ---- 200106 --------------------------------------------------------------------

void CBSSummaryRecord200106::InitializeCalendarLookup(
    const std::vector<SummaryCalendarPeriod>& CalendarRows) {
    // Keeps its own copy, so later changes to the caller's rows have no effect until this is
    // called again.
    calendar_ = CalendarRows;
}

const SummaryCalendarPeriod* CBSSummaryRecord200106::LookupPeriod() const {
    // Without a calendar, or for a start date outside its rows, the callers fall back to the
    // calendar month and year of the start date.
    if (calendar_.empty()) return nullptr;
    const double day = vb::DateValueOf(StartDate()).serial;
    // The first row that holds the day wins, both ends included. The pointer returned is into
    // `calendar_` and ends with the next `InitializeCalendarLookup`.
    for (const SummaryCalendarPeriod& row : calendar_)
        if (vb::DateValueOf(row.Begin).serial <= day && day <= vb::DateValueOf(row.End).serial)
            return &row;
    return nullptr;
}

std::string CBSSummaryRecord200106::Period() const {
    if (const SummaryCalendarPeriod* row = LookupPeriod()) return row->Period;
    // The month has no leading zero: March gives "3".
    return std::to_string(vb::Month(StartDate()));
}

std::string CBSSummaryRecord200106::Year() const {
    if (const SummaryCalendarPeriod* row = LookupPeriod()) return std::to_string(row->Year);
    return std::to_string(vb::Year(StartDate()));
}

// ---- 200306 --------------------------------------------------------------------

std::string CBSSummaryRecord200306::Period() const {
    // Period and year stand in columns 282 to 287, directly before the two usage dates, so no
    // calendar is involved.
    return TrimmedText(282, 2);
}

std::string CBSSummaryRecord200306::Year() const {
    return TrimmedText(284, 4);
}

vb::Date CBSSummaryRecord200306::UsageEndDate() const {
    return DateAt(296, "usage end date");
}

vb::Date CBSSummaryRecord200306::UsageStartDate() const {
    return DateAt(288, "usage start date");
}

// ---- Detail links ------------------------------------------------------------------

bool CBSSummaryRecordDetailUID::TakeLine(std::string_view Bytes) {
    // No version is checked and even an empty line gives True, so the caller has to know that the
    // line is a detail link.
    line_.assign(Bytes.data(), Bytes.size());
    return true;
}

int32_t CBSSummaryRecordDetailUID::DetailUID() const {
    char digits[10];
    const std::string_view field = MFeedFields::Columns(line_, 11, 10);
    for (std::size_t i = 0; i < 10; ++i) {
        const char c = i < field.size() ? field[i] : ' ';
        // Blanks, signs and other characters that sort below "0" become zeros, as do columns
        // beyond the end of the line: eight blanks and "42" give "0000000042". The number must
        // therefore be right-aligned. The cast keeps bytes above 127 from comparing as negative
        // and turning into zeros; they reach `ParseWhole` unchanged.
        digits[i] = static_cast<unsigned char>(c) < '0' ? '0' : c;
    }
    return MFeedFields::ParseWhole(std::string_view(digits, 10));
}

vb::Date CBSSummaryRecordDetailUID::LinkDate(std::size_t column) const {
    const std::string_view field = TrimBlanks(MFeedFields::Columns(line_, column, 8));
    // Blank columns mean that the link has no date, whereas on a charge line they raise an error.
    if (field.empty()) return vb::Date::NoDate();
    // The first 4, the next 2 and the last 2 characters of the trimmed field.
    const std::size_t last = field.size() >= 2 ? field.size() - 2 : 0;
    // The column also chooses the name in the error text: 31 is the end date, and any other column
    // is reported as the start date.
    return MFeedFields::Named(column == 31 ? "end date" : "start date", field, "a valid date", [&] {
        return MFeedFields::DateOfParts(
            MFeedFields::ParsePart(field.substr(0, 4)),
            MFeedFields::ParsePart(field.size() > 4 ? field.substr(4, 2) : ""),
            MFeedFields::ParsePart(field.substr(last)));
    });
}

vb::Date CBSSummaryRecordDetailUID::EndDate() const {
    return LinkDate(31);
}

vb::Date CBSSummaryRecordDetailUID::StartDate() const {
    return LinkDate(22);
}

}  // namespace tavo
