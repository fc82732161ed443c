/*
 * Tests the resource file class, which reads and writes lines of the 200106 layout through getters
 * and setters on the file object itself, with no separate record. One test writes records,
 * compares the raw text and reads it back; the others cover lines that are no records, bad times
 * and the setters' own rules. In write mode the fields are set first and FileWriteNext then
 * formats them. In read mode FileMoveNext replaces them, also when it returns false for a line
 * that is no record.
 */
#include "feedfiles/CTavoCBSResourceUtilFile.h"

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

class ResourceUtilFile : public ::testing::Test {
  protected:
    std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Sets the fields in an order that matters twice. Setting the start time derives the day of
    // week, so the day is set afterwards; 15 June 2003 is a Sunday and would otherwise leave "0"
    // instead of "2". The count comes before the resources because a resource beyond the count is
    // ignored.
    void Fill(CTavoCBSResourceUtilFile& f, const std::vector<double>& values) {
        f.SetField_RecordID("SYSTEMAB");
        f.SetField_DetailUID(42);
        f.SetField_DetailLineNumber(7);
        f.SetField_Aggregate(3);
        f.SetField_SortID(5);
        f.SetField_SystemID("SYS-ID");
        f.SetField_WorkID("WORK-ID");
        f.SetField_StartDateTime(vb::MakeDate(2003, 6, 15, 8, 30, 0));
        f.SetField_EndDateTime(vb::MakeDate(2003, 6, 15, 9, 0, 0));
        f.SetField_Shift("A");
        f.SetField_DayOfWeek("2");
        f.SetField_AccountCode("ACCT.01");
        f.SetField_AuditCode("AUD1");
        f.SetField_ResourceCount(static_cast<int32_t>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            f.SetField_ResourceRateCode(static_cast<int32_t>(i + 1), "R" + std::to_string(i + 1));
            f.SetField_ResourceValue(static_cast<int32_t>(i + 1), values[i]);
        }
    }
    test::TempDir dir;
};

TEST_F(ResourceUtilFile, WritesThe200106ColumnsAndReadsThemBack) {
    const std::string name = (dir / "ru.txt").string();
    const std::vector<double> values = {12.5, 0, -7.75, 1e-9, 4.2e200};
    {
        // The writer lives in its own block, so it is destroyed and its output complete before the
        // file is read below.
        CTavoCBSResourceUtilFile out;
        ASSERT_TRUE(out.FileOpen(name, false)) << out.LastErrorMessage();
        Fill(out, values);
        ASSERT_TRUE(out.FileWriteNext()) << out.LastErrorMessage();
        Fill(out, {});
        ASSERT_TRUE(out.FileWriteNext());
        EXPECT_EQ(out.FileLineText().size(), 363u) << "count 0 ends at column 363";
    }
    const std::string expected =
        DetailLine("200106", "20030615", "20030615", "08:30:00", "09:00:00", "05") +
        Resource("R1", "12.5") + Resource("R2", "0                   -") +
        Resource("R3", "7.75                -") + Resource("R4", "1E-09") +
        Resource("R5", "4.2E+200");
    // The header is 26 characters plus CR LF, so the first record starts at offset 28.
    const std::string text = Read(name);
    ASSERT_EQ(text.substr(0, 28), "#TAVOServer Resource File#\r\n");
    EXPECT_EQ(text.substr(28, expected.size()), expected);

    CTavoCBSResourceUtilFile in;
    ASSERT_TRUE(in.FileOpen(name)) << in.LastErrorMessage();
    EXPECT_EQ(in.FileLineNumber(), 1);
    ASSERT_TRUE(in.FileMoveNext());
    EXPECT_EQ(in.FileLineNumber(), 2);
    EXPECT_EQ(in.Field_DetailUID(), 42);
    EXPECT_EQ(in.Field_SortID(), 5);
    EXPECT_EQ(in.Field_DayOfWeek(), "2");
    EXPECT_EQ(vb::ToIsoDateTime(in.Field_StartDateTime()), "2003-06-15 08:30:00");
    ASSERT_EQ(in.Field_ResourceCount(), 5);
    // The tolerance scales with the value, since the numbers run from 1e-9 to 4.2e200; for the
    // value 0 it is 0 and the match must be exact.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(in.Field_ResourceValue(i + 1), values[static_cast<std::size_t>(i)],
                    std::abs(values[static_cast<std::size_t>(i)]) * 1e-13);
    ASSERT_TRUE(in.FileMoveNext());
    EXPECT_EQ(in.Field_ResourceCount(), 0);
    EXPECT_EQ(in.Field_ResourceRateCode(1), "") << "beyond the count";
    EXPECT_EQ(in.Field_ResourceValue(1), 0);
    EXPECT_FALSE(in.FileMoveNext());
    EXPECT_TRUE(in.FileEOF());
}

TEST_F(ResourceUtilFile, OtherLinesAreNoRecordsAndResetTheRecord) {
    const std::string record =
        DetailLine("200106", "20030115", "20030115", "24:00:00", "        ", "01") +
        Resource("CPU", "3");
    std::string noBlank = record;
    // Offset 19 has to be blank in a record line. With a comma there, the line is refused although
    // the rest of it is unchanged.
    noBlank[19] = ',';
    const std::string name = dir.Write(
        "ru.txt", " #TAVOServer Resource File# \r\n" + record + "\r\n\r\n" + noBlank + "\r\n" +
                      DetailLine("200306", "20030115", "20030115", "", "", "00") + "\r\n" + record);
    CTavoCBSResourceUtilFile in;
    ASSERT_TRUE(in.FileOpen(name)) << in.LastErrorMessage();
    ASSERT_TRUE(in.FileMoveNext());
    // An invalid start does not fail the move: the record is delivered with this fixed substitute
    // date, and the two counters below tell that it happened and on which line.
    EXPECT_EQ(vb::ToIsoDateTime(in.Field_StartDateTime()), "1980-01-01 00:00:01")
        << "24:00:00 is no valid start";
    EXPECT_EQ(vb::ToIsoDateTime(in.Field_EndDateTime()), "2003-01-15 00:00:00")
        << "a blank end time is midnight";
    EXPECT_EQ(in.InvalidDateTimeRecords(), 1);
    EXPECT_EQ(in.FirstInvalidDateTimeLine(), 2);
    for (int line = 3; line <= 5; ++line) {
        EXPECT_FALSE(in.FileMoveNext()) << line;
        EXPECT_EQ(in.FileLineNumber(), line);
        EXPECT_EQ(vb::ToIsoDateTime(in.Field_StartDateTime()), "1965-08-24 01:23:45");
        EXPECT_EQ(in.Field_DetailUID(), 0);
    }
    ASSERT_TRUE(in.FileMoveNext());
    EXPECT_EQ(in.FileLineNumber(), 6) << "the last line, without a line end";
    EXPECT_EQ(in.InvalidDateTimeRecords(), 2);
    EXPECT_EQ(in.FirstInvalidDateTimeLine(), 2);
}

TEST_F(ResourceUtilFile, OpenFailuresModesAndLets) {
    CTavoCBSResourceUtilFile f;
    EXPECT_TRUE(f.FileEOF());
    EXPECT_EQ(f.FilePercentRead(), 0);
    // An unset date has the serial value 0, which is 30 December 1899.
    EXPECT_EQ(vb::ToIsoDateTime(f.Field_StartDateTime()), "1899-12-30 00:00:00");
    EXPECT_FALSE(f.FileWriteNext());
    EXPECT_EQ(f.LastErrorMessage(), "Wrong IO Mode");
    EXPECT_FALSE(f.FileOpen(dir.Write("r.txt", "991,record first\r\n").string()));
    EXPECT_EQ(f.LastErrorMessage(), "File is not a valid TAVO Server Resource File.");
    EXPECT_TRUE(f.FileEOF()) << "closed again";

    CTavoCBSResourceUtilFile w;
    ASSERT_TRUE(w.FileOpen((dir / "w.txt").string(), false));
    w.SetField_AccountCode(std::string(20, 'x'));
    // The second, shorter code replaces the whole 128-column field: 10 characters and 118 blanks,
    // with none of the earlier x left.
    w.SetField_AccountCode(std::string(10, 'y'));
    EXPECT_EQ(w.Field_AccountCode(), std::string(10, 'y') + std::string(118, ' '));
    w.SetField_Shift("");
    EXPECT_EQ(w.Field_Shift(), " ");
    // 4 January 2026 is a Sunday, so days are counted from "0" for Sunday.
    w.SetField_StartDateTime(vb::MakeDate(2026, 1, 4));
    EXPECT_EQ(w.Field_DayOfWeek(), "0");
    w.SetField_ResourceRateCode(1, "IGNORED");
    EXPECT_EQ(w.Field_ResourceRateCode(1), "") << "beyond the count";
    // The setter takes 100 without complaint; the limit is enforced when the line is written.
    w.SetField_ResourceCount(100);
    EXPECT_FALSE(w.FileWriteNext());
    EXPECT_NE(w.LastErrorMessage().find("at most 99 resources"), std::string::npos);
}

}  // namespace
}  // namespace tavo
