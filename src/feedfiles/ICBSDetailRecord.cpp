/*
 * Holds one detail record in memory and converts it from and to the fixed-column line.
 * `InitializeFromInputRecord` turns text into Windows-1252 bytes and hands them to the `ParseLine`
 * of the derived class; `ParseFixed` does the work for the fixed layouts, and `FixedLine` writes
 * the same columns back. A `FixedLayout` carries the positions that differ between the two
 * layouts, so a column change has to be made in the layout table, the parser and the writer
 * together. Text fields stay at their full widths throughout, because the writer appends several
 * of them just as they are held.
 */
#include "feedfiles/ICBSDetailRecord.h"

#include "feedfiles/MFeedFields.h"
#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"

namespace tavo {

using MFeedFields::SetText;

ICBSDetailRecord::ICBSDetailRecord() {
    // Gives the text fields their widths from the start; a new record written without any setter
    // call still has its columns in place.
    Clear();
}

void ICBSDetailRecord::SetAccountCode(std::string_view Value) {
    SetText(accountCode_, Value, 128);
}
void ICBSDetailRecord::SetAuditCode(std::string_view Value) {
    SetText(auditCode_, Value, 8);
}
void ICBSDetailRecord::SetDayOfWeek(std::string_view Value) {
    SetText(dayOfWeek_, Value, 1);
}
void ICBSDetailRecord::SetRecordID(std::string_view Value) {
    SetText(recordID_, Value, 8);
}
void ICBSDetailRecord::SetShift(std::string_view Value) {
    SetText(shift_, Value, 1);
}
void ICBSDetailRecord::SetSystemID(std::string_view Value) {
    SetText(systemID_, Value, 32);
}
void ICBSDetailRecord::SetWorkID(std::string_view Value) {
    SetText(workID_, Value, 32);
}

void ICBSDetailRecord::SetResourceCount(int32_t Value) {
    // Lowering the count hides resources without erasing them, so raising it again brings the old
    // codes and values back.
    if (Value >= 0 && Value <= MaxResources) resourceCount_ = Value;
}

std::string ICBSDetailRecord::ResourceRateCode(int32_t Idx) const {
    if (Idx < 1 || Idx > MaxResources) return {};
    // Callers count resources from 1, the arrays from 0: resource 100 is element 99.
    return rateCodes_[static_cast<std::size_t>(Idx - 1)];
}

void ICBSDetailRecord::SetResourceRateCode(int32_t Idx, std::string_view Value) {
    if (Idx < 1 || Idx > MaxResources) return;
    SetText(rateCodes_[static_cast<std::size_t>(Idx - 1)], Value, 8);
}

double ICBSDetailRecord::ResourceValue(int32_t Idx) const {
    if (Idx < 1 || Idx > MaxResources) return 0;
    return values_[static_cast<std::size_t>(Idx - 1)];
}

void ICBSDetailRecord::SetResourceValue(int32_t Idx, double Value) {
    if (Idx < 1 || Idx > MaxResources) return;
    values_[static_cast<std::size_t>(Idx - 1)] = Value;
}

void ICBSDetailRecord::SetStartDateTime(vb::Date Value) {
    startDateTime_ = Value;
    // Overwrites a day set earlier, so a caller who wants another digit calls `SetDayOfWeek`
    // afterwards. `ParseFixed` assigns the date member directly and takes the digit from the line
    // instead.
    dayOfWeek_ = MFeedFields::DayOfWeekDigit(Value);
}

void ICBSDetailRecord::Clear() {
    accountCode_.assign(128, ' ');
    auditCode_.assign(8, ' ');
    dayOfWeek_.assign(1, ' ');
    recordID_.assign(8, ' ');
    shift_.assign(1, ' ');
    systemID_.assign(32, ' ');
    workID_.assign(32, ' ');
    accountingStartDate_ = accountingEndDate_ = startDateTime_ = endDateTime_ = vb::Date::NoDate();
    aggregate_ = detailLineNumber_ = detailUID_ = resourceCount_ = sortID_ = 0;
    for (std::string& code : rateCodes_) code.assign(8, ' ');
    values_.fill(0);
}

bool ICBSDetailRecord::InitializeFromInputRecord(const std::string& inputRecord) {
    // Columns are byte positions. An accented letter takes two bytes in UTF-8 but one in
    // Windows-1252, so without the conversion every field after it would be read one column off.
    return ParseLine(vb::Utf8ToCp1252(inputRecord));
}

}  // namespace tavo

namespace tavo {

using MFeedFields::Columns;
using MFeedFields::ParseWhole;

void ICBSDetailRecord::SetTextBytes(std::string& field, std::string_view bytes, std::size_t width) {
    MFeedFields::SetTextFromBytes(field, bytes, width);
}

void ICBSDetailRecord::TakeResourceCount(int32_t count) {
    if (count < 0) throw vb::RuntimeError(vb::ErrSubscriptOutOfRange, "Subscript out of range");
    // A count above the array size is cut to 100, which keeps loops that run up to
    // `resourceCount_` within the arrays.
    resourceCount_ = count > MaxResources ? MaxResources : count;
}

bool ICBSDetailRecord::FixedDateTime(std::string_view Line, bool End, vb::Date& Out) {
    // Both dates come before both times: start date 123, end date 132, start time 141, end time
    // 150.
    const std::string_view date = Columns(Line, End ? 132 : 123, 8);
    std::string_view time = Columns(Line, End ? 150 : 141, 8);
    // Keeps an end at midnight on its own day, one second early, instead of moving it to the next.
    // A start time of 24:00:00 gets no such treatment.
    if (End && time == "24:00:00") time = "23:59:59";
    return MFeedFields::ParseDateTime(date, time, Out);
}

bool ICBSDetailRecord::ParseFixed(std::string_view line, const FixedLayout& layout,
                                  DateCheck dates) {
    // Must come before the first check: a refused line then leaves an empty record, and resources
    // of an earlier, longer line do not survive above the new count.
    Clear();
    if (Columns(line, 1, 3) != "991" || Columns(line, 14, 6) != layout.version) return false;
    SetTextBytes(recordID_, Columns(line, 5, 8), 8);
    detailUID_ = ParseWhole(Columns(line, 22, 10));
    detailLineNumber_ = ParseWhole(Columns(line, 33, 10));
    aggregate_ = ParseWhole(Columns(line, 44, 10));
    sortID_ = ParseWhole(Columns(line, 55, 1));
    SetTextBytes(systemID_, Columns(line, 57, 32), 32);
    SetTextBytes(workID_, Columns(line, 90, 32), 32);
    for (const bool end : {false, true}) {
        vb::Date& target = end ? endDateTime_ : startDateTime_;
        if (FixedDateTime(line, end, target)) continue;
        // Files of the older layout hold zero-filled or blank dates for a
        // record without one: what reads as no date-time there is no date
        // (never another day that an impossible one would roll over into).
        if (dates == DateCheck::UnreadableIsNoDate) {
            target = vb::Date::NoDate();
            continue;
        }
        // Name the part that is wrong: the date, else the time.
        const std::string_view date = Columns(line, end ? 132 : 123, 8);
        vb::Date day;
        // Parsing the date with an empty time tests the date alone; if that succeeds, the time
        // must be the part at fault.
        if (!MFeedFields::ParseDateTime(date, "", day))
            MFeedFields::FieldMismatch(end ? "end date" : "start date", date, "a valid date");
        MFeedFields::FieldMismatch(end ? "end time" : "start time",
                                   Columns(line, end ? 150 : 141, 8), "a valid time");
    }
    // The two dates with their commas take 18 columns, which is why the shift stands in column 159
    // without them and in 177 with them.
    if (layout.accountingDates) {
        accountingStartDate_ =
            MFeedFields::ParseDateParts(Columns(line, 159, 8), "accounting start date");
        accountingEndDate_ =
            MFeedFields::ParseDateParts(Columns(line, 168, 8), "accounting end date");
    }
    SetTextBytes(shift_, Columns(line, layout.shift, 1), 1);
    SetTextBytes(dayOfWeek_, Columns(line, layout.dayOfWeek, 1), 1);
    SetTextBytes(accountCode_, Columns(line, layout.accountCode, 128), 128);
    SetTextBytes(auditCode_, Columns(line, layout.auditCode, 8), 8);
    // The count has to be known before the loop, which reads exactly that many resources and
    // leaves the others blank.
    TakeResourceCount(ParseWhole(Columns(line, layout.count, 2)));
    for (int32_t i = 0; i < resourceCount_; ++i) {
        // A resource takes 31 columns: comma, 8 for the code, comma, 21 for the value. `at` is the
        // leading comma, so with the first at 364 the code starts at 365, the value at 374 and the
        // next resource at 395.
        const std::size_t at = layout.firstResource + 31 * static_cast<std::size_t>(i);
        SetTextBytes(rateCodes_[static_cast<std::size_t>(i)], Columns(line, at + 1, 8), 8);
        values_[static_cast<std::size_t>(i)] = MFeedFields::ParseValue(Columns(line, at + 10, 21));
    }
    return true;
}

bool ICBSDetailRecord::FixedLine(bool AccountingDates, std::string& Line,
                                 std::string& Error) const {
    using MFeedFields::AppendRight;
    using MFeedFields::DateText;
    using MFeedFields::TimeText;
    using MFeedFields::ZeroFilled;
    // The record itself can hold 100 resources, one more than two digits can express. The test
    // comes before `Line` is touched, so the caller's text is unchanged on failure.
    if (resourceCount_ > 99) {
        Error = "A detail line holds at most 99 resources; this record has " +
                std::to_string(resourceCount_) + ".";
        return false;
    }
    Line.clear();
    // Enough for the longer layout, whose first resource begins in column 382.
    Line.reserve(382 + 31 * static_cast<std::size_t>(resourceCount_));
    Line += "991,";
    Line += recordID_;
    // The blank after the version fills column 20, which puts the detail number at 22, where
    // `ParseFixed` looks for it.
    Line += AccountingDates ? ",200306 ," : ",200106 ,";
    Line += ZeroFilled(detailUID_, 10) + ",";
    Line += ZeroFilled(detailLineNumber_, 10) + ",";
    Line += ZeroFilled(aggregate_, 10) + ",";
    Line += MFeedFields::SortIdColumn(sortID_);
    Line += ",";
    AppendRight(Line, systemID_, 32);
    Line += ",";
    AppendRight(Line, workID_, 32);
    Line += "," + DateText(startDateTime_) + "," + DateText(endDateTime_) + "," +
            TimeText(startDateTime_) + "," + TimeText(endDateTime_) + ",";
    if (AccountingDates)
        Line += DateText(accountingStartDate_) + "," + DateText(accountingEndDate_) + ",";
    Line += shift_ + "," + dayOfWeek_ + ",";
    Line += accountCode_;
    Line += ",";
    AppendRight(Line, auditCode_, 8);
    Line += ",";
    // Filler that the parser skips; it brings the count to column 362, or 380 with the accounting
    // dates.
    Line.append(60, ' ');
    Line += "," + ZeroFilled(resourceCount_, 2);
    for (std::size_t i = 0; i < static_cast<std::size_t>(resourceCount_); ++i) {
        Line += ",";
        AppendRight(Line, rateCodes_[i], 8);
        Line += ",";
        MFeedFields::AppendValue(Line, values_[i]);
    }
    return true;
}

}  // namespace tavo
