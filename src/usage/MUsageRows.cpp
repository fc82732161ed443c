#include "usage/MUsageRows.h"

#include <charconv>

#include "vb/Strings.h"

namespace tavo::MUsageRows {

std::string Stored(const std::string& Text) {
    return vb::RTrim(Text);
}

vb::Date StoredDate(vb::Date Value) {
    return Value.IsNoDate() ? vb::Date{-363.0} : Value;
}

std::string NumberText(double Value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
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
    static const std::vector<BulkColumn> detail = [] {
        std::vector<BulkColumn> columns = resourceUtil;
        columns.push_back({"AccountingStartDate", ado::adDBTimeStamp, -1});
        columns.push_back({"AccountingEndDate", ado::adDBTimeStamp, -1});
        return columns;
    }();
    return AccountingDates ? detail : resourceUtil;
}

std::string UnitsRange(double Value) {
    return "BETWEEN " + NumberText(Value - 0.000005) + " AND " + NumberText(Value + 0.000005);
}

}  // namespace tavo::MUsageRows
