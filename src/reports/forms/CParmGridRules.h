#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

/// The rules of the distribution request parameter grid: request 0 edits the
/// defaults for all users of a report, any other request its own overrides.
class CParmGridRules {
  public:
    struct Row {
        std::string name;
        std::string value;
    };

    /// True for the overrides of one request (any request id but 0).
    static bool OverrideMode(int32_t RequestID) { return RequestID != 0; }
    /// The frame caption that tells the mode.
    static std::string FrameCaption(int32_t RequestID, const std::string& ReportFile);
    /// The rows OK writes, name and value trimmed, in grid order: every row
    /// for the defaults (a blank value as empty text); for overrides only the
    /// rows with a value, so a blank row keeps an earlier override.
    static std::vector<Row> RowsToWrite(int32_t RequestID, const std::vector<Row>& grid);
    /// The rows of `RowsToWrite` that `read` (the values stored when the grid
    /// was filled, found by name) does not hold with the same value: OK
    /// writes only those, so a value another administrator stored meanwhile
    /// for another parameter stays, while a parameter not stored yet is
    /// written as before.
    static std::vector<Row> ChangedRowsToWrite(int32_t RequestID, const std::vector<Row>& read,
                                               const std::vector<Row>& grid);
};

}  // namespace tavo
