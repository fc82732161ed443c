/*
 * Gives usage values the one form in which they are stored and compared. Texts lose trailing
 * blanks, a missing date gets a fixed substitute, and doubles become SQL text that keeps their
 * full precision. UsageColumns and BulkRow describe the same row from two sides, names and types
 * on one and values on the other, so their order has to be changed together.
 */
#include "usage/MUsageRows.h"

#include <charconv>

#include "vb/Strings.h"

namespace tavo::MUsageRows {

std::string Stored(const std::string& Text) {
    return vb::RTrim(Text);
}

std::string_view StoredView(std::string_view Text) {
    // Only the blank character is cut, not tabs or line ends; a text of blanks alone gives an
    // empty view. The view points into the caller's buffer.
    std::size_t end = Text.size();
    while (end > 0 && Text[end - 1] == ' ') --end;
    return Text.substr(0, end);
}

vb::Date StoredDate(vb::Date Value) {
    // Day 0 of this date type is 1899-12-30, and 363 days before it is 1899-01-01.
    return Value.IsNoDate() ? vb::Date{-363.0} : Value;
}

std::string NumberText(double Value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
    // to_chars writes no terminating zero, so the text is built from the range up to its end
    // pointer. If the conversion fails the range is empty and so is the text.
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // SQL reads "1e+300" as a number on every product; keep the exponent upper case.
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

const std::vector<BulkColumn>& UsageColumns(bool AccountingDates) {
    static const std::vector<BulkColumn> resourceUtil = {
        {"LoadTrackingUID", ado::adInteger, -1},
        {"DetailUID", ado::adInteger, -1},
        {"DetailLine", ado::adInteger, -1},
        {"AccountCode", ado::adChar, 128},
        {"Aggregate", ado::adInteger, -1},
        {"StartDate", ado::adDBTimeStamp, -1},
        {"EndDate", ado::adDBTimeStamp, -1},
        {"ShiftCode", ado::adChar, 1},
        {"AuditCode", ado::adVarChar, 255},
        {"SourceSystem", ado::adChar, 8},
        {"RateCode", ado::adChar, 8},
        {"ResourceUnits", ado::adDouble, -1},
    };
    // Built once, by copying the shorter list and adding two columns at the end, so the first
    // twelve positions are the same in both lists. Both are static, which keeps the returned
    // reference valid.
    static const std::vector<BulkColumn> detail = [] {
        std::vector<BulkColumn> columns = resourceUtil;
        columns.push_back({"AccountingStartDate", ado::adDBTimeStamp, -1});
        columns.push_back({"AccountingEndDate", ado::adDBTimeStamp, -1});
        return columns;
    }();
    return AccountingDates ? detail : resourceUtil;
}

std::array<TBulkValue, 14> BulkRow(int32_t LoadTrackingUID, int32_t DetailUID, int32_t DetailLine,
                                   const std::string& AccountCode, int32_t Aggregate,
                                   vb::Date StartDate, vb::Date EndDate,
                                   const std::string& ShiftCode, const std::string& AuditCode,
                                   const std::string& SourceSystem, const std::string& RateCode,
                                   double ResourceUnits) {
    // The dates go in as given; one that may be missing has to pass through StoredDate beforehand.
    return {TBulkValue::Integer(LoadTrackingUID),
            TBulkValue::Integer(DetailUID),
            TBulkValue::Integer(DetailLine),
            TBulkValue::Text(StoredView(AccountCode)),
            TBulkValue::Integer(Aggregate),
            TBulkValue::Date(StartDate),
            TBulkValue::Date(EndDate),
            TBulkValue::Text(StoredView(ShiftCode)),
            TBulkValue::Text(StoredView(AuditCode)),
            TBulkValue::Text(StoredView(SourceSystem)),
            TBulkValue::Text(StoredView(RateCode)),
            TBulkValue::Double(ResourceUnits),
            TBulkValue::Null(),
            TBulkValue::Null()};
}

std::string UnitsRange(double Value) {
    // A plain "=" on a double would miss a stored value that differs only in its last digits. For
    // 1.5 the bounds are about 1.499995 and 1.500005.
    return "BETWEEN " + NumberText(Value - 0.000005) + " AND " + NumberText(Value + 0.000005);
}

}  // namespace tavo::MUsageRows
