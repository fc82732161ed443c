/*
 * Reads one comma-separated detail line into the record's inherited fields. Each GetField call
 * moves on to the next field, so the order of the calls is the layout itself and none may be
 * dropped or swapped. Fields are mostly cut to their width before they are stored or parsed. An
 * error raised midway leaves the record partly filled.
 */
#include "feedfiles/CBSDetailRecord200411.h"

#include <string>

#include "feedfiles/MFeedFields.h"
#include "utilities/CCSVParser.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

// Returns a view into `field`. Given a temporary, it is valid only until the end of the full
// expression, so use it there and do not keep it.
std::string_view First(const std::string& field, std::size_t n) {
    return std::string_view(field).substr(0, n);
}

/// A date field (YYYYMMDD) plus, when given, a time field (HH:MM:SS); a start
/// time of 24:00:00 is the midnight after the start date.
vb::Date DateAndTime(const std::string& date, const std::string* time, bool end) {
    vb::Date value = MFeedFields::ParseDateParts(date, end ? "end date" : "start date");
    if (!time) return value;
    std::string t = time->substr(0, 8);
    // An end of 24:00:00 stays on its own day: 20041130 gives 30 November 23:59:59, while the same
    // start time gives 1 December 00:00:00.
    if (end && t == "24:00:00") t = "23:59:59";
    return MFeedFields::Named(end ? "end time" : "start time", t, "a valid time", [&] {
        // Columns takes a position counted from 1 and a length, so "08:30:15" splits into "08",
        // "30" and "15".
        const int32_t seconds =
            MFeedFields::SecondsOfTime(MFeedFields::ParsePart(MFeedFields::Columns(t, 1, 2)),
                                       MFeedFields::ParsePart(MFeedFields::Columns(t, 4, 2)),
                                       MFeedFields::ParsePart(MFeedFields::Columns(t, 7, 2)));
        return vb::DateAdd("s", seconds, value);
    });
}

}  // namespace

bool CBSDetailRecord200411::ParseLine(std::string_view Bytes) {
    // The object is reused from line to line, so it is cleared even when the line is then refused.
    Clear();
    CCSVParser parser;
    parser.SetLineToParse(std::string(Bytes));
    std::string field = parser.GetField();
    if (First(field, 3) != "991") return false;
    const std::string recordId = parser.GetField();
    if (First(parser.GetField(), 6) != "200411") return false;
    SetTextBytes(recordID_, First(recordId, 8), 8);
    detailUID_ = MFeedFields::ParseWhole(First(parser.GetField(), 10));
    detailLineNumber_ = MFeedFields::ParseWhole(First(parser.GetField(), 10));
    aggregate_ = MFeedFields::ParseWhole(First(parser.GetField(), 10));
    sortID_ = MFeedFields::ParseWhole(First(parser.GetField(), 1));
    SetTextBytes(systemID_, First(parser.GetField(), 32), 32);
    SetTextBytes(workID_, First(parser.GetField(), 32), 32);
    // Both dates come before both times in the line, so all four are read before they are paired.
    // Separate declarations fix the reading order, which arguments of a single call would not.
    const std::string startDate = parser.GetField(), endDate = parser.GetField();
    const std::string startTime = parser.GetField(), endTime = parser.GetField();
    startDateTime_ = DateAndTime(startDate, &startTime, false);
    endDateTime_ = DateAndTime(endDate, &endTime, true);
    accountingStartDate_ = MFeedFields::ParseDateParts(parser.GetField(), "accounting start date");
    accountingEndDate_ = MFeedFields::ParseDateParts(parser.GetField(), "accounting end date");
    SetTextBytes(shift_, First(parser.GetField(), 1), 1);
    SetTextBytes(dayOfWeek_, First(parser.GetField(), 1), 1);
    SetTextBytes(accountCode_, First(parser.GetField(), 128), 128);
    SetTextBytes(auditCode_, First(parser.GetField(), 8), 8);
    parser.GetField();  // reserved
    // The count must be taken before the loop, which runs on `resourceCount_`; one rate code and
    // one value follow for each resource.
    TakeResourceCount(MFeedFields::ParseWhole(First(parser.GetField(), 2)));
    for (std::size_t i = 0; i < static_cast<std::size_t>(resourceCount_); ++i) {
        SetTextBytes(rateCodes_[i], First(parser.GetField(), 8), 8);
        values_[i] = MFeedFields::ParseValue(First(parser.GetField(), 32));
    }
    return true;
}

}  // namespace tavo
