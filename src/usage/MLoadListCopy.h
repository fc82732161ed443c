#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavo {

/// The three text forms in which the load tracking window copies its
/// selected rows to the clipboard.
enum class ELoadListCopyFormat {
    Spreadsheet,   ///< every field followed by a TAB
    ReportWide,    ///< padded columns, one line per row
    ReportNarrow,  ///< padded columns, wrapped before a column would pass 80 characters
};

/// The remembered text of a format: "Spreadsheet", "ReportWide" or "ReportNarrow".
std::string LoadListCopyFormatText(ELoadListCopyFormat Format);
/// The format a remembered text names; any other text (the empty one too) is
/// the spreadsheet format.
ELoadListCopyFormat LoadListCopyFormatFromText(std::string_view Text);

/// The copied text: the column headers, then each row in the order given.
/// A row holds its first-column text and then its further cells in column
/// order; it may hold fewer cells than there are headers (a separator row
/// holds the empty text alone). Widths count characters of UTF-8 texts; every
/// line, the last one too, ends with CR LF.
std::string FormatLoadListCopy(const std::vector<std::string>& Headers,
                               const std::vector<std::vector<std::string>>& Rows,
                               ELoadListCopyFormat Format);

}  // namespace tavo
