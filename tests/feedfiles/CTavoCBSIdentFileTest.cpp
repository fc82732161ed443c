/*
 * Exercises a CSV reader whose file has two sections: detail identifiers first, then, after a
 * marker line, rate codes with their identifier names. FileMoveNext steps from record to record
 * across both sections, and Field_RecordType tells which group of Field_ getters the current line
 * has filled. The tests feed small texts through a temporary file and check the switch between
 * sections, the treatment of short and odd lines, and the state after a reopen or a failed open.
 */
#include "feedfiles/CTavoCBSIdentFile.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/TempDir.h"

namespace tavo {
namespace {

class IdentFile : public ::testing::Test {
  protected:
    std::string Write(const std::string& text) { return dir.Write("ident.csv", text).string(); }
    test::TempDir dir;
};

TEST_F(IdentFile, ReadsBothSectionsSplitByTheMarker) {
    CTavoCBSIdentFile file;
    ASSERT_TRUE(file.FileOpen(Write("12,3,USER,alice\r\n"
                                    "\r\n"
                                    "x,4, JOB ,\"a,b\",ignored\r\n"
                                    "12,3,USER\r\n"
                                    "  # TAVOServer Rate Identifiers #  \r\n"
                                    "CPU,job,Job,user\r\n"
                                    "DISK\r\n"
                                    "# TAVOServer Rate Identifiers #\r\n"
                                    "# tavoserver rate identifiers #\r\n"
                                    "\r\n")))
        << file.LastErrorMessage();
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_RecordType(), IdentFileRecordType_Identifier);
    EXPECT_EQ(file.Field_DetailUID(), 12);
    EXPECT_EQ(file.Field_DetailLine(), 3);
    EXPECT_EQ(file.Field_IdentName(), "USER");
    EXPECT_EQ(file.Field_IdentValue(), "alice");

    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.FileLineNumber(), 3) << "blank lines are counted";
    EXPECT_EQ(file.Field_DetailUID(), 0) << "not a number";
    EXPECT_EQ(file.Field_DetailLine(), 4);
    EXPECT_EQ(file.Field_IdentName(), " JOB ") << "unquoted fields keep their blanks";
    // The quotes protect the comma inside the value, and the fifth field of the line is dropped.
    EXPECT_EQ(file.Field_IdentValue(), "a,b");

    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_IdentName(), "USER");
    EXPECT_EQ(file.Field_IdentValue(), "") << "a short line";

    ASSERT_TRUE(file.FileMoveNext()) << "the marker, with blanks around it, is no record";
    EXPECT_EQ(file.Field_RecordType(), IdentFileRecordType_RateIdentifier);
    EXPECT_EQ(file.Field_RateIdentifierRateCode(), "CPU");
    ASSERT_EQ(file.Field_RateIdentifierCount(), 3);
    // Names are put in upper case and duplicates are kept, so job and Job fill positions 1 and 2.
    // Positions start at 1, and one outside 1 to the count gives empty text.
    EXPECT_EQ(file.Field_RateIdentifier(1), "JOB");
    EXPECT_EQ(file.Field_RateIdentifier(2), "JOB");
    EXPECT_EQ(file.Field_RateIdentifier(3), "USER");
    EXPECT_EQ(file.Field_RateIdentifier(0), "");
    EXPECT_EQ(file.Field_RateIdentifier(4), "");
    EXPECT_EQ(file.Field_IdentName(), "USER") << "the other section keeps its last line";

    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_RateIdentifierRateCode(), "DISK");
    EXPECT_EQ(file.Field_RateIdentifierCount(), 0);

    ASSERT_TRUE(file.FileMoveNext()) << "a second marker is passed over; other case is a record";
    EXPECT_EQ(file.Field_RateIdentifierRateCode(), "# tavoserver rate identifiers #");
    EXPECT_FALSE(file.FileMoveNext()) << "trailing blank lines";
    // The failed move also clears the rate identifiers, so no names of the last record linger
    // after the end.
    EXPECT_EQ(file.Field_RateIdentifierCount(), 0);
    EXPECT_TRUE(file.FileEOF());

    // A new open starts again in the identifier section.
    ASSERT_TRUE(file.FileOpen(Write("1,2,A,B\n")));
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_RecordType(), IdentFileRecordType_Identifier);
}

TEST_F(IdentFile, ALineOfManyIdentifierNamesKeepsThemAll) {
    std::string line = "CPU";
    for (int i = 1; i <= 300; ++i) line += ",id" + std::to_string(i);
    std::string shorter = "DISK,a,b";
    CTavoCBSIdentFile file;
    // The marker may be the first line, which leaves the identifier section empty. The rate code
    // itself is not counted, so 301 fields give 300 names.
    ASSERT_TRUE(file.FileOpen(
        Write("# TAVOServer Rate Identifiers #\n" + line + "\n" + shorter + "\n")));
    ASSERT_TRUE(file.FileMoveNext());
    ASSERT_EQ(file.Field_RateIdentifierCount(), 300);
    EXPECT_EQ(file.Field_RateIdentifier(1), "ID1");
    EXPECT_EQ(file.Field_RateIdentifier(300), "ID300");
    EXPECT_EQ(file.Field_RateIdentifier(301), "");
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.Field_RateIdentifierCount(), 2);
    EXPECT_EQ(file.Field_RateIdentifier(3), "") << "names of the longer line are gone";
}

TEST_F(IdentFile, TheMarkerAsTheLastLineEndsTheFile) {
    CTavoCBSIdentFile file;
    ASSERT_TRUE(file.FileOpen(Write("1,2,A,B\n# TAVOServer Rate Identifiers #\n")));
    ASSERT_TRUE(file.FileMoveNext());
    // The move has to look past the marker for a record and report the end when none follows,
    // instead of returning the marker.
    EXPECT_FALSE(file.FileMoveNext());
}

// The open error text is kept for an empty name; after the missing file, the object reports end of
// file and refuses to move.
TEST(IdentFileOpen, FailuresCarryTheCsvFilesReason) {
    CTavoCBSIdentFile file;
    EXPECT_FALSE(file.FileOpen(""));
    EXPECT_EQ(file.LastErrorMessage(), "Filename not specified.");
    EXPECT_FALSE(file.FileOpen("/nonexistent/ident.csv"));
    EXPECT_TRUE(file.FileEOF());
    EXPECT_FALSE(file.FileMoveNext());
}

}  // namespace
}  // namespace tavo
