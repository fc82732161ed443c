/*
 * Compares the complete text FormatLoadListCopy makes from headers and selected rows in each of
 * its three formats, then the names under which a format is remembered. The spreadsheet form ends
 * every cell with a tab. The two report forms pad cells to the column's width, add one blank and
 * draw a rule of dashes under the headers; the narrow one also spreads the columns over several
 * lines. Whole strings are compared, so one blank too many fails a test.
 */
#include "usage/MLoadListCopy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavo {
namespace {

const std::vector<std::string> kHeaders = {"Load ID", "Type",   "Source", "Period", "Year",
                                           "Loaded",  "Rows",   "From",   "To",     "User",
                                           "Deleted"};

// Only the id and the source vary. The empty last cell matters: it must still get its tab.
std::vector<std::string> Load(std::string id, std::string source) {
    return {std::move(id), "CSR", std::move(source), "3", "2024", "2024-03-05", "120",
            "2024-03-01", "2024-03-31", "ANNA", ""};
}

TEST(LoadListCopy, SpreadsheetTerminatesEveryFieldWithATab) {
    const std::string text = FormatLoadListCopy(kHeaders, {Load("17", "/feeds/a.csv")},
                                                ELoadListCopyFormat::Spreadsheet);
    // Eleven cells give eleven tabs, so the row ends in two of them, one after ANNA and one after
    // the empty Deleted cell.
    EXPECT_EQ(text,
              "Load ID\tType\tSource\tPeriod\tYear\tLoaded\tRows\tFrom\tTo\tUser\tDeleted\t\r\n"
              "17\tCSR\t/feeds/a.csv\t3\t2024\t2024-03-05\t120\t2024-03-01\t2024-03-31\tANNA\t\t\r\n");
}

TEST(LoadListCopy, WithoutSelectionOnlyTheHeaderPartIsCopied) {
    // Without rows the headers alone set the widths, 1 for "A" and 3 for "Bee", and the rule is
    // drawn to match.
    EXPECT_EQ(FormatLoadListCopy({"A", "Bee"}, {}, ELoadListCopyFormat::Spreadsheet),
              "A\tBee\t\r\n");
    EXPECT_EQ(FormatLoadListCopy({"A", "Bee"}, {}, ELoadListCopyFormat::ReportWide),
              "A Bee \r\n- --- \r\n");
    EXPECT_EQ(FormatLoadListCopy({"A", "Bee"}, {}, ELoadListCopyFormat::ReportNarrow),
              "A Bee \r\n- --- \r\n");
}

TEST(LoadListCopy, WideWidensAColumnToItsLongestSelectedCell) {
    const std::vector<std::string> headers = {"ID", "Source", "N"};
    // The second row has one cell for three columns: it is padded to the width of "ID" plus a
    // blank, and the missing cells add nothing. "ü" takes two bytes in UTF-8 but counts as one
    // character.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "/feeds/very-long.csv", "5"}, {"", }, {"22", "b", "ü"}};
    EXPECT_EQ(FormatLoadListCopy(headers, rows, ELoadListCopyFormat::ReportWide),
              "ID Source               N \r\n"
              "-- -------------------- - \r\n"
              "1  /feeds/very-long.csv 5 \r\n"
              "   \r\n"
              "22 b                    ü \r\n")
        << "the separator row keeps its empty first cell only; widths count characters";
    // Only the rows passed in count. Without the 20-character path, Source shrinks to the 6
    // characters of its header.
    EXPECT_EQ(FormatLoadListCopy(headers, {rows[2]}, ELoadListCopyFormat::ReportWide),
              "ID Source N \r\n-- ------ - \r\n22 b      ü \r\n");
}

TEST(LoadListCopy, NarrowBreaksHeaderRuleAndRowsAtTheSameColumns) {
    // The widths are 2, 40, 80 and 1. ID and Name take 3 + 41 = 44 characters, and Long would add
    // 81, so it starts a new line. With its blank it exceeds 80, yet it is not split, and Z has to
    // follow on a third line.
    const std::string wide(80, 'w');
    const std::vector<std::string> headers = {"ID", "Name", "Long", "Z"};
    const std::vector<std::vector<std::string>> rows = {{"1", std::string(40, 'n'), wide, "z"},
                                                        {"2", "m", "x", "y"}};
    const std::string text = FormatLoadListCopy(headers, rows, ELoadListCopyFormat::ReportNarrow);
    const std::string n40(40, 'n');
    const std::string pad40 = "Name" + std::string(37, ' ');
    // Each group of columns prints its header and at once its own rule before the next group
    // begins; the rows then break at the same columns.
    EXPECT_EQ(text,
              "ID " + pad40 + "\r\n" +
              "-- " + std::string(40, '-') + " \r\n" +
              "Long" + std::string(77, ' ') + "\r\n" +
              std::string(80, '-') + " \r\n" +
              "Z \r\n- \r\n" +
              "1  " + n40 + " \r\n" + wide + " \r\nz \r\n" +
              "2  m" + std::string(40, ' ') + "\r\n" + "x" + std::string(80, ' ') + "\r\ny \r\n");
}

TEST(LoadListCopy, NarrowKeepsColumnsOnOneLineUpTo80Characters) {
    // 39 + 1 + 39 + 1 = 80 characters fit; one more column breaks.
    const std::vector<std::string> headers = {std::string(39, 'a'), std::string(39, 'b'), "c"};
    const std::string text = FormatLoadListCopy(headers, {}, ELoadListCopyFormat::ReportNarrow);
    // "c" and its blank would bring the line to 82 characters, so it moves to a line of its own.
    EXPECT_EQ(text, headers[0] + " " + headers[1] + " \r\n" + std::string(39, '-') + " " +
                        std::string(39, '-') + " \r\nc \r\n- \r\n");
}

TEST(LoadListCopy, RememberedFormatTexts) {
    for (auto format : {ELoadListCopyFormat::Spreadsheet, ELoadListCopyFormat::ReportWide,
                        ELoadListCopyFormat::ReportNarrow})
        EXPECT_EQ(LoadListCopyFormatFromText(LoadListCopyFormatText(format)), format);
    EXPECT_EQ(LoadListCopyFormatText(ELoadListCopyFormat::ReportNarrow), "ReportNarrow");
    // Empty or unknown text falls back to Spreadsheet. The names are case-sensitive, so
    // "reportwide" counts as unknown.
    EXPECT_EQ(LoadListCopyFormatFromText(""), ELoadListCopyFormat::Spreadsheet);
    EXPECT_EQ(LoadListCopyFormatFromText("reportwide"), ELoadListCopyFormat::Spreadsheet);
}

}  // namespace
}  // namespace tavo
