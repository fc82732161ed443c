#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QStringList>

#include "utilities/forms/CKeyedList.h"

class QComboBox;

namespace tavo {
class CTableRate;
namespace vb {
class VariantArray;
}
}  // namespace tavo

/// The rows of the rate code lists (the list window and the picker), as
/// `CTableRate::GetRateCodeList` returns them.
namespace tavo::MRateCodeRows {

/// "Rate Table", "Rate Group", "Rate Code", "Index", "Value", "Description".
std::vector<CKeyedList::Column> Columns();

/// The cells of row `row` of a rate code list: its table, its group's long
/// title, code, index as "0000" formats it (7 as 0007, wider numbers whole),
/// value and description.
QStringList Texts(const vb::VariantArray& rows, long row);

/// Refills a rate-table combo: "All" first, then every rate table, with
/// `select` (compared exactly) or else "All" chosen, and the only table
/// chosen when there is just one. A failed read is shown as
/// `failurePrefix` + the reason (critical) and leaves "All" alone.
void FillRateTables(QComboBox& combo, CTableRate& rates, const std::string& select,
                    const std::string& failurePrefix);

/// Adds the rate codes of `rateTable` ("" for all) to a fill, each keyed
/// "R#" + table + code padded to 8 and keeping its exact table and code;
/// the rows `leaveOut` is true for are left out. A failed read is shown as
/// `failurePrefix` + the reason (critical) and adds nothing.
void AddRateCodes(
    CKeyedList::Fill& fill, CTableRate& rates, const std::string& rateTable,
    const std::string& failurePrefix,
    const std::function<bool(const std::string& table, const std::string& code)>& leaveOut = {});

}  // namespace tavo::MRateCodeRows
