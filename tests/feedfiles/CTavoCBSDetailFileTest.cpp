/*
 * Checks the detail feed file in both directions: records are filled and written to a temporary
 * file, then compared character by character with expected lines or read back through a second
 * file object. The record belongs to the file object. In write mode a test fills what FileRecord
 * returns and then calls FileWriteNext; in read mode FileMoveNext has to succeed before FileRecord
 * can hold a line's values. The remaining tests cover lines that are no records, failed opens and
 * calls made in the wrong mode.
 */
#include "feedfiles/CTavoCBSDetailFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "FeedLines.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using test::DetailLine;
using test::Resource;

/// Fills the record of a file opened for writing with one line's values.
void Fill(ICBSDetailRecord& r, int32_t uid, int32_t line, const std::vector<double>& values) {
    // Clearing first keeps values of a previous line out of the new one, since callers may pass
    // the same record again.
    r.Clear();
    r.SetRecordID("SYSTEMAB");
    r.SetDetailUID(uid);
    r.SetDetailLineNumber(line);
    r.SetAggregate(3);
    r.SetSortID(5);
    r.SetSystemID("SYS-ID");
    r.SetWorkID("WORK-ID");
    r.SetStartDateTime(vb::MakeDate(2003, 6, 15, 8, 30, 0));
    r.SetEndDateTime(vb::MakeDate(2003, 6, 15, 23, 59, 59));
    r.SetAccountingStartDate(vb::MakeDate(2003, 6, 1));
    r.SetAccountingEndDate(vb::MakeDate(2003, 6, 30));
    r.SetShift("A");
    r.SetDayOfWeek("2");
    r.SetAccountCode("ACCT.01");
    r.SetAuditCode("AUD1");
    r.SetResourceCount(static_cast<int32_t>(values.size()));
    // Resource slots are numbered from 1, so values[0] goes to slot 1 under the code R1.
    for (std::size_t i = 0; i < values.size(); ++i) {
        r.SetResourceRateCode(static_cast<int32_t>(i + 1), "R" + std::to_string(i + 1));
        r.SetResourceValue(static_cast<int32_t>(i + 1), values[i]);
    }
}

class DetailFile : public ::testing::Test {
  protected:
    // Writes one detail line per inner vector, with UID 42 and line numbers counting up from 7,
    // and returns the path. The file is closed before returning, so a reader that opens the name
    // finds the complete text.
    std::string Write(const std::vector<std::vector<double>>& records) {
        const std::string name = (dir / "out.txt").string();
        CTavoCBSDetailFile file;
        EXPECT_TRUE(file.FileOpen(name, false)) << file.LastErrorMessage();
        int32_t line = 7;
        for (const auto& values : records) {
            Fill(*file.FileRecord(), 42, line++, values);
            EXPECT_TRUE(file.FileWriteNext()) << file.LastErrorMessage();
        }
        file.FileClose();
        return name;
    }
    // Binary mode hands the CR LF line ends to the comparison unchanged, even on platforms that
    // translate them in text mode.
    std::string Lines(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    test::TempDir dir;
};

TEST_F(DetailFile, WritesThe200306LayoutColumnForColumn) {
    // The sign stands behind the 20-column number: -3.25 is stored as 3.25, padding, then a minus.
    // Zero carries the minus as well, while a positive value has a blank there.
    const std::string name = Write({{12.5, 0, -3.25}});
    const std::string expected =
        DetailLine("200306", "20030615", "20030615", "08:30:00", "23:59:59", "03") +
        Resource("R1", "12.5") + Resource("R2", "0                   -") +
        Resource("R3", "3.25                -");
    EXPECT_EQ(Lines(name), std::string("#TAVOServer Detail File#\r\n") + expected + "\r\n");
    // The line takes 381 columns up to the count, and a resource takes 31 (comma, 8 for the code,
    // comma, 20 for the number, 1 for the sign): 381 + 3 * 31 = 474.
    EXPECT_EQ(expected.size(), 474u);
    EXPECT_EQ(expected.substr(381, 31), ",R1      ,12.5                 ")
        << "12.5, 16 blanks, blank sign";
}

TEST_F(DetailFile, SortIdAndCountColumns) {
    CTavoCBSDetailFile file;
    ASSERT_TRUE(file.FileOpen((dir / "s.txt").string(), false));
    Fill(*file.FileRecord(), 42, 1, {});
    // The sort ID has a single column at offset 54, so 12 is cut to its first digit. A sort ID of
    // 0, set further down, leaves that column blank.
    file.FileRecord()->SetSortID(12);
    ASSERT_TRUE(file.FileWriteNext());
    EXPECT_EQ(file.FileLineText().substr(54, 1), "1");
    EXPECT_EQ(file.FileLineText().substr(21, 10), "0000000042");
    EXPECT_EQ(file.FileLineText().size(), 381u) << "count 0: nothing after the count";
    file.FileRecord()->SetSortID(0);
    ASSERT_TRUE(file.FileWriteNext());
    EXPECT_EQ(file.FileLineText().substr(54, 1), " ");
    file.FileRecord()->SetResourceCount(100);
    EXPECT_FALSE(file.FileWriteNext()) << "a count of 100 does not fit the layout";
    EXPECT_NE(file.LastErrorMessage().find("at most 99 resources"), std::string::npos);
}

TEST_F(DetailFile, WhatIsWrittenReadsBackTheSame) {
    const std::vector<double> values = {-1.5, 1e300,       -2.5e-12,  123456789012345.0,
                                        0.1,  -98765.4321, 1.0 / 3.0, 5e-324};
    const std::string name = Write({values, {7}});
    CTavoCBSDetailFile file;
    ASSERT_TRUE(file.FileOpen(name)) << file.LastErrorMessage();
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.FileLineNumber(), 2);
    ICBSDetailRecord* r = file.FileRecord();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->ResourceCount(), static_cast<int32_t>(values.size()));
    // The tolerance is relative because the 20-column text cannot hold each digit of a double. For
    // 5e-324 the product underflows to 0, so that value has to come back exactly.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(r->ResourceValue(static_cast<int32_t>(i + 1)), values[i],
                    std::abs(values[i]) * 1e-13)
            << i;
    // Codes are returned with the padding of their eight columns; a caller comparing them with
    // "R1" has to trim first.
    EXPECT_EQ(r->ResourceRateCode(1), "R1      ");
    EXPECT_EQ(vb::ToIsoDateTime(r->AccountingEndDate()), "2003-06-30 00:00:00");
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.FileRecord()->DetailLineNumber(), 8);
    EXPECT_FALSE(file.FileMoveNext());
    EXPECT_TRUE(file.FileEOF());
}

TEST_F(DetailFile, SkipsOtherLinesAndReportsTrueLineNumbers) {
    const std::string record =
        DetailLine("200106", "20030615", "20030615", "08:30:00", "09:00:00", "01") +
        Resource("CPU", "2");
    const std::string name =
        dir.Write("d.txt", "  #TAVOServer Detail File#  \r\n\r\n990,other\n" + record + "\r\n\r\n" +
                               "991,X,200411 ,1\r\n" + record + "\nX");
    CTavoCBSDetailFile file;
    ASSERT_TRUE(file.FileOpen(name)) << file.LastErrorMessage();
    EXPECT_EQ(file.FileLineText(), "#TAVOServer Detail File#");
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.FileLineNumber(), 4);
    EXPECT_EQ(file.FileLineText(), record);
    ASSERT_NE(file.FileRecord(), nullptr);
    EXPECT_EQ(file.FileRecord()->ResourceValue(1), 2);
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.FileLineNumber(), 6);
    // A successful move does not promise a record, so callers have to test the pointer before
    // using it.
    EXPECT_EQ(file.FileRecord(), nullptr) << "'200411 ' is no version";
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.FileLineNumber(), 7);
    EXPECT_FALSE(file.FileMoveNext());
    EXPECT_EQ(file.FileLineText(), "X") << "a last line of one character without a line end";
    EXPECT_EQ(file.FileLineNumber(), 8);
}

TEST_F(DetailFile, OpenFailuresAndModes) {
    CTavoCBSDetailFile file;
    EXPECT_TRUE(file.FileEOF());
    EXPECT_EQ(file.FilePercentRead(), 100);
    EXPECT_EQ(file.FileRecord(), nullptr);
    EXPECT_FALSE(file.FileOpen(""));
    EXPECT_FALSE(file.FileOpen((dir / "missing.txt").string()));
    // Neither failed open leaves a message, so callers have to go by the return value.
    EXPECT_EQ(file.LastErrorMessage(), "");
    CTavoCBSDetailFile fresh;
    EXPECT_FALSE(fresh.FileMoveNext());
    EXPECT_EQ(fresh.LastErrorMessage(), "Wrong IO Mode");
    // An empty file and a header in lower case are refused alike: the header must be present, and
    // its match is case-sensitive.
    for (const std::string& content :
         {std::string(""), std::string("#tavoserver detail file#\r\n")}) {
        CTavoCBSDetailFile bad;
        EXPECT_FALSE(bad.FileOpen(dir.Write("bad.txt", content).string()));
        EXPECT_EQ(bad.LastErrorMessage(), "File is not a valid TAVO detail file.");
    }
    CTavoCBSDetailFile only;
    ASSERT_TRUE(only.FileOpen(dir.Write("h.txt", "#TAVOServer Detail File#").string()));
    EXPECT_FALSE(only.FileMoveNext());
    EXPECT_FALSE(only.FileWriteNext());
    EXPECT_EQ(only.LastErrorMessage(), "Wrong IO Mode");
    CTavoCBSDetailFile writer;
    ASSERT_TRUE(writer.FileOpen((dir / "w.txt").string(), false));
    EXPECT_FALSE(writer.FileMoveNext());
    EXPECT_EQ(writer.LastErrorMessage(), "Wrong IO Mode");
}

}  // namespace
}  // namespace tavo
