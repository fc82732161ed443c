#pragma once

#include <string>
#include <vector>

#include "platform/CLoadBulkWriter.h"

#include "vb/OleDate.h"

/// Stored forms shared by the usage-row classes, so the statement path, the
/// bulk path and the duplicate checks agree.
namespace tavo::MUsageRows {

/// A text of a fixed-width feed field as stored: trailing blanks removed.
std::string Stored(const std::string& Text);
/// No date (year 100) as 1899-01-01, the stored form; other dates unchanged.
vb::Date StoredDate(vb::Date Value);
/// The shortest text that reads back as the same double ("." always).
std::string NumberText(double Value);
/// The bulk columns of the detail rows (`AccountingDates`) and of the
/// resource-utilisation rows, in the tables' column order.
const std::vector<BulkColumn>& UsageColumns(bool AccountingDates);
/// "BETWEEN lo AND hi": within half a unit of the fifth decimal of `Value`.
std::string UnitsRange(double Value);

}  // namespace tavo::MUsageRows
