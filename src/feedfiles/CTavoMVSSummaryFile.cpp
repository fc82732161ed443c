/*
 * Picks the billable summary lines out of the mainframe file and cuts their fields on demand.
 * `IsRecord` decides which lines the base class stops at; the getters then read the current line
 * by column and keep nothing of it. Period and year are not in the line: they come from the start
 * date, looked up in a calendar that is loaded when first needed.
 */
#include "feedfiles/CTavoMVSSummaryFile.h"

#include <algorithm>

#include "feedfiles/MFeedFields.h"
#include "vb/Information.h"

namespace tavo {

namespace {

// The widest account code ends in column 48, right before the rate table in column 49.
constexpr std::size_t AccountColumn = 17;
constexpr std::size_t AccountWidth = 32;

}  // namespace

bool CTavoMVSSummaryFile::IsRecord(std::string_view Line) const {
    if (Line.substr(0, 7) != "SUMMARY") return false;
    if (MFeedFields::Columns(Line, 58, 8) == "ZTOT    ") return false;  // a total line
    // A subtotal line carries "T" or "S" in bill flag 5, as the server's
    // summary lines do in theirs.
    const std::string_view flag5 = MFeedFields::Columns(Line, 86, 1);
    return flag5 != "T" && flag5 != "S";
}

// The lengths stand in columns 9, 11, 13 and 15, two bytes each. `Idx` is not checked here, so
// callers pass 1 to 4.
std::string_view CTavoMVSSummaryFile::LengthText(long Idx) const {
    return Bytes(9 + 2 * static_cast<std::size_t>(Idx - 1), 2);
}

int32_t CTavoMVSSummaryFile::Field_LenLevel(long Idx) const {
    if (Idx < 1 || Idx > 4) return 0;
    return Whole(9 + 2 * static_cast<std::size_t>(Idx - 1), 2);
}

std::string CTavoMVSSummaryFile::Field_AccountCode(long Idx) const {
    if (Idx < 1 || Idx > 4 || !HasRecord()) return {};
    // The comparison is of the two-character texts, so two blanks and any
    // shorter level-2 length sort first (a line ending early reads blanks).
    std::string level1(LengthText(1)), level2(LengthText(2));
    level1.resize(2, ' ');
    level2.resize(2, ' ');
    // With lengths "08" and "00" every level is cut to 8 bytes; with "08" and "12" level 2 gets
    // its own 12.
    const long level = level2 < level1 ? 1 : Idx;
    const std::string text(LengthText(level));
    if (!vb::IsNumericText(text)) return {};
    // A length of 40 is cut to 32, so the code cannot run on into the rate table.
    const int32_t length = std::clamp(Whole(9 + 2 * static_cast<std::size_t>(level - 1), 2), 0,
                                      static_cast<int32_t>(AccountWidth));
    return RawText(AccountColumn, static_cast<std::size_t>(length));
}

std::string CTavoMVSSummaryFile::Field_RateTable() const {
    return Text(49, 8);
}

std::string CTavoMVSSummaryFile::Field_SourceSystem() const {
    return Text(57, 1);
}

std::string CTavoMVSSummaryFile::Field_RateCode() const {
    return Text(58, 8);
}

vb::Date CTavoMVSSummaryFile::DateAt(std::size_t Column, std::string_view Field) const {
    if (!HasRecord()) return vb::Date{0};
    return MFeedFields::ParseDateParts(Bytes(Column, 8), Field);
}

vb::Date CTavoMVSSummaryFile::Field_StartDate() const {
    return DateAt(66, "start date");
}

vb::Date CTavoMVSSummaryFile::Field_EndDate() const {
    return DateAt(74, "end date");
}

std::string CTavoMVSSummaryFile::Field_BillFlag(long Idx) const {
    if (Idx < 1 || Idx > 9) return {};
    return RawText(static_cast<std::size_t>(81 + Idx), 1);
}

double CTavoMVSSummaryFile::Field_RateValue() const {
    return Implied(91, 18, 7);
}

double CTavoMVSSummaryFile::Field_ResourceUnits() const {
    return Implied(109, 18, 5);
}

double CTavoMVSSummaryFile::Field_MoneyValue() const {
    return Implied(127, 18, 2);
}

int32_t CTavoMVSSummaryFile::Field_BreakId() const {
    return Whole(145, 1);
}

const SummaryCalendarPeriod* CTavoMVSSummaryFile::LookupPeriod() {
    // A source that fails may have left some rows behind; dropping them keeps the list empty,
    // which is also what makes the next lookup ask again.
    if (calendar_.empty() && calendarSource_ && !calendarSource_(calendar_)) calendar_.clear();
    if (calendar_.empty()) return nullptr;
    const double day = vb::DateValueOf(Field_StartDate()).serial;
    // Both ends of a period belong to it, and where rows overlap the first in list order wins.
    for (const SummaryCalendarPeriod& row : calendar_)
        if (vb::DateValueOf(row.Begin).serial <= day && day <= vb::DateValueOf(row.End).serial)
            return &row;
    return nullptr;
}

std::string CTavoMVSSummaryFile::Field_Period() {
    if (const SummaryCalendarPeriod* row = LookupPeriod()) return row->Period;
    return std::to_string(vb::Month(Field_StartDate()));
}

int32_t CTavoMVSSummaryFile::Field_Year() {
    if (const SummaryCalendarPeriod* row = LookupPeriod()) return row->Year;
    return vb::Year(Field_StartDate());
}

}  // namespace tavo
