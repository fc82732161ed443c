#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CLoadBulkWriter.h"

#include "vb/OleDate.h"

/// Stored forms shared by the usage-row classes, so the statement path, the
/// bulk path and the duplicate checks agree.
namespace tavo::MUsageRows {

/// A text of a fixed-width feed field as stored: trailing blanks removed.
std::string Stored(const std::string& Text);
/// The same as a view of `Text` (for bulk rows, without a copy).
std::string_view StoredView(std::string_view Text);
/// No date (year 100) as 1899-01-01, the stored form; other dates unchanged.
vb::Date StoredDate(vb::Date Value);
/// The shortest text that reads back as the same double ("." always).
std::string NumberText(double Value);
/// The bulk columns of the detail rows (`AccountingDates`) and of the
/// resource-utilisation rows, in the tables' column order.
const std::vector<BulkColumn>& UsageColumns(bool AccountingDates);
/// A usage row as bulk values in the tables' column order: the twelve columns
/// of the resource-utilisation rows, then the detail rows' two accounting
/// dates (NULL here; the detail rows set them). Texts are stored views of the
/// arguments, which must outlive the row.
std::array<TBulkValue, 14> BulkRow(int32_t LoadTrackingUID, int32_t DetailUID, int32_t DetailLine,
                                   const std::string& AccountCode, int32_t Aggregate,
                                   vb::Date StartDate, vb::Date EndDate,
                                   const std::string& ShiftCode, const std::string& AuditCode,
                                   const std::string& SourceSystem, const std::string& RateCode,
                                   double ResourceUnits);
/// "BETWEEN lo AND hi": within half a unit of the fifth decimal of `Value`.
std::string UnitsRange(double Value);

}  // namespace tavo::MUsageRows
