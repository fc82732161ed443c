/*
 * Decides which parameter rows of the grid are to be written, with the request id choosing between
 * override and default mode. `RowsToWrite` trims and filters the grid, and `ChangedRowsToWrite`
 * then drops what equals the rows read earlier.
 */
#include "reports/forms/CParmGridRules.h"

#include <algorithm>

#include "vb/Strings.h"

namespace tavo {

std::string CParmGridRules::FrameCaption(int32_t RequestID, const std::string& ReportFile) {
    if (OverrideMode(RequestID)) return "Set optional override parameters for user or user group";
    return "Set default parameters for all users of report " + ReportFile;
}

std::vector<CParmGridRules::Row> CParmGridRules::RowsToWrite(int32_t RequestID,
                                                             const std::vector<Row>& grid) {
    std::vector<Row> rows;
    for (const Row& row : grid) {
        Row trimmed{vb::Trim(row.name), vb::Trim(row.value)};
        // A blank override is left out, while a blank default is kept as a row.
        if (OverrideMode(RequestID) && trimmed.value.empty()) continue;
        rows.push_back(std::move(trimmed));
    }
    return rows;
}

std::vector<CParmGridRules::Row> CParmGridRules::ChangedRowsToWrite(int32_t RequestID,
                                                                    const std::vector<Row>& read,
                                                                    const std::vector<Row>& grid) {
    std::vector<Row> rows;
    for (Row& row : RowsToWrite(RequestID, grid)) {
        const auto was = std::find_if(read.begin(), read.end(),
                                      [&](const Row& r) { return vb::Trim(r.name) == row.name; });
        // Both sides are compared trimmed, so "2020 " read and " 2020" in the grid count as
        // unchanged. A name that was not read is kept.
        if (was != read.end() && vb::Trim(was->value) == row.value) continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tavo
