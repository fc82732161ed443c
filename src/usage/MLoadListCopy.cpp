/*
 * Turns column headers and rows of cells into clipboard text, either tab-separated or as a report
 * with padded columns. Both report forms first measure each column over the headers and all rows,
 * then pad every cell to that width, so the whole table must be at hand before the first line is
 * built. The narrow form also wraps its lines, using the same widths for header and rows. Two
 * small functions convert the chosen format to a text and back.
 */
#include "usage/MLoadListCopy.h"

#include <algorithm>
#include <cstddef>

#include "vb/Cp1252.h"

namespace tavo {
namespace {

constexpr std::size_t kNarrowLineLength = 80;
constexpr const char* kLineEnd = "\r\n";

/// Per column, the largest character count among its header and the cells
/// of the rows.
std::vector<std::size_t> ColumnWidths(const std::vector<std::string>& headers,
                                      const std::vector<std::vector<std::string>>& rows) {
    // A row may have more cells than there are headers. The list then grows, so every cell of
    // every row has a width, which the padding relies on.
    std::vector<std::size_t> widths(headers.size(), 0);
    for (std::size_t c = 0; c < headers.size(); ++c) widths[c] = vb::Utf8Length(headers[c]);
    for (const auto& row : rows) {
        if (row.size() > widths.size()) widths.resize(row.size(), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], vb::Utf8Length(row[c]));
    }
    return widths;
}

/// The text followed by blanks to width + 1 characters.
void AppendPadded(std::string& out, const std::string& text, std::size_t width) {
    out += text;
    // The width must not be below the text's own length: the subtraction is unsigned and would
    // wrap to a huge count. Widths from ColumnWidths over the same data keep this rule.
    out.append(width - vb::Utf8Length(text) + 1, ' ');
}

// Dashes for the column's width plus one blank, the same space a padded cell takes, so rules and
// cells line up.
void AppendRule(std::string& out, std::size_t width) {
    out.append(width, '-');
    out += ' ';
}

std::string Spreadsheet(const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    // The last cell is followed by a TAB too, and a row with fewer cells simply gives a shorter
    // line.
    auto line = [&out](const std::vector<std::string>& cells) {
        for (const auto& cell : cells) {
            out += cell;
            out += '\t';
        }
        out += kLineEnd;
    };
    line(headers);
    for (const auto& row : rows) line(row);
    return out;
}

std::string ReportWide(const std::vector<std::string>& headers,
                       const std::vector<std::vector<std::string>>& rows) {
    const auto widths = ColumnWidths(headers, rows);
    std::string out;
    for (std::size_t c = 0; c < headers.size(); ++c) AppendPadded(out, headers[c], widths[c]);
    out += kLineEnd;
    for (std::size_t c = 0; c < headers.size(); ++c) AppendRule(out, widths[c]);
    out += kLineEnd;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) AppendPadded(out, row[c], widths[c]);
        out += kLineEnd;
    }
    return out;
}

/// Lines break before a column that would take the line past 80 characters;
/// a line always holds at least one column, so a column of 80 characters or
/// more stands alone on its line. Header and rows break at the same columns.
std::string ReportNarrow(const std::vector<std::string>& headers,
                         const std::vector<std::vector<std::string>>& rows) {
    const auto widths = ColumnWidths(headers, rows);
    // The blank after each column counts. Two columns of 39 fill exactly 80 and stay together; 39
    // and 40 make 81, so the second moves down. A used count of 0 prevents a break before the
    // first column of a line.
    auto breaksBefore = [&widths](std::size_t used, std::size_t c) {
        return used > 0 && used + widths[c] + 1 > kNarrowLineLength;
    };
    std::string out;
    std::size_t used = 0;
    std::size_t first = 0;  // first column of the header line being built
    // Ends a header line and puts the dashes for just its columns beneath it, then starts the next
    // one at column end. A wrapped header is therefore a series of header and rule pairs.
    auto endHeaderLine = [&](std::size_t end) {
        out += kLineEnd;
        for (std::size_t c = first; c < end; ++c) AppendRule(out, widths[c]);
        out += kLineEnd;
        first = end;
        used = 0;
    };
    for (std::size_t c = 0; c < headers.size(); ++c) {
        if (breaksBefore(used, c)) endHeaderLine(c);
        AppendPadded(out, headers[c], widths[c]);
        used += widths[c] + 1;
    }
    // The loop closes a line only when a further column does not fit, so the last one is closed
    // here.
    endHeaderLine(headers.size());
    for (const auto& row : rows) {
        // Each row starts counting afresh and meets the same widths in the same order as the
        // header, which is why its breaks fall at the same columns.
        used = 0;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (breaksBefore(used, c)) {
                out += kLineEnd;
                used = 0;
            }
            AppendPadded(out, row[c], widths[c]);
            used += widths[c] + 1;
        }
        out += kLineEnd;
    }
    return out;
}

}  // namespace

std::string LoadListCopyFormatText(ELoadListCopyFormat Format) {
    switch (Format) {
        case ELoadListCopyFormat::ReportWide: return "ReportWide";
        case ELoadListCopyFormat::ReportNarrow: return "ReportNarrow";
        case ELoadListCopyFormat::Spreadsheet: break;
    }
    // Placed after the switch so that a value outside the enumerators also gets a text.
    return "Spreadsheet";
}

// Matches exactly, including case, so these texts must stay equal to those LoadListCopyFormatText
// returns, or a remembered report format would come back as the spreadsheet.
ELoadListCopyFormat LoadListCopyFormatFromText(std::string_view Text) {
    if (Text == "ReportWide") return ELoadListCopyFormat::ReportWide;
    if (Text == "ReportNarrow") return ELoadListCopyFormat::ReportNarrow;
    return ELoadListCopyFormat::Spreadsheet;
}

std::string FormatLoadListCopy(const std::vector<std::string>& Headers,
                               const std::vector<std::vector<std::string>>& Rows,
                               ELoadListCopyFormat Format) {
    switch (Format) {
        case ELoadListCopyFormat::ReportWide: return ReportWide(Headers, Rows);
        case ELoadListCopyFormat::ReportNarrow: return ReportNarrow(Headers, Rows);
        case ELoadListCopyFormat::Spreadsheet: break;
    }
    return Spreadsheet(Headers, Rows);
}

}  // namespace tavo
