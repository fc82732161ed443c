/*
 * Tests the storing, duplicate check, date range, removal and archiving of detail rows. Rows can
 * be written by single statements or by a bulk load, and several tests run both ways and expect
 * the same outcome. AddLine picks the path and writes one row per resource; after a bulk run
 * FinishBulk has to come before the table is read or the transaction ends. Results are checked as
 * text rows, by counts in the database, or by reading an archive file back and loading it again.
 */
#include "usage/CTableDetail.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UsageFixture.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using test::Names;

// AddLine stores these two times with every line and Duplicate searches with the same two, so a
// check can differ only in its resources.
const vb::Date kStart = vb::MakeDate(2003, 6, 15, 8, 30, 0);
const vb::Date kEnd = vb::MakeDate(2003, 6, 15, 9, 45, 30);

class DetailRows : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        detail.SetAdoConnectionRef(conn);
        detail.SetConfigSettingsRef(settings.get());
    }
    /// Adds the resources of one detail line (codes A, B, C... with `units`).
    void AddLine(int32_t load, int32_t uid, int32_t line, const std::vector<double>& units,
                 bool bulk, vb::Date accountingStart = vb::Date::NoDate()) {
        // The choice stays set on the shared detail object after the call, so later direct calls
        // to AddDetail use the same path.
        detail.SetUseBulkLoad(bulk);
        for (std::size_t i = 0; i < units.size(); ++i) {
            // Codes wrap after 26 resources: index 26 is A again, so longer lines hold repeated
            // rate codes.
            const std::string code(1, static_cast<char>('A' + i % 26));
            // The apostrophes test quoting and the trailing spaces test trimming: the account
            // reads back as ACCT'01. A failed assertion leaves only this helper, not the test that
            // called it.
            ASSERT_TRUE(detail.AddDetail(load, uid, line, "ACCT'01   ", kStart, kEnd, "A ",
                                         "AUD'1   ", "SYSAB   ", 3, code + "       ", units[i],
                                         accountingStart, vb::MakeDate(2003, 6, 30)))
                << detail.LastErrorMessage();
        }
    }
    // A load number of -1 marks the end of the bulk load; the other arguments are fillers. The
    // bulk flag is still set afterwards.
    void FinishBulk() {
        detail.SetUseBulkLoad(true);
        ASSERT_TRUE(
            detail.AddDetail(-1, 0, 0, "", kStart, kEnd, "", "", "", 0, "", 0, kStart, kStart))
            << detail.LastErrorMessage();
    }
    // The load number is left out of the columns, so the rows of two loads can be compared
    // directly. The dates are joined as text with the same separator that follows each column, so
    // they read like four more columns.
    std::vector<std::string> Stored(int32_t load) {
        const std::string text =
            GetParam() == test::DbKind::SQLite
                ? "StartDate || '|' || EndDate || '|' || AccountingStartDate || '|' || "
                  "AccountingEndDate"
                : "CAST(StartDate AS VARCHAR) || '|' || CAST(EndDate AS VARCHAR) || '|' || "
                  "CAST(AccountingStartDate AS VARCHAR) || '|' || CAST(AccountingEndDate AS "
                  "VARCHAR)";
        return test::Rows(conn,
                          "SELECT DetailUID, DetailLine, AccountCode, ShiftCode, AuditCode, "
                          "SourceSystem, Aggregate, RateCode, ResourceUnits, " +
                              text +
                              " FROM TAVODetail WHERE LoadTrackingUID=" + std::to_string(load));
    }
    // Codes and units pair up by index, from A on as in AddLine but without wrapping, so pass at
    // most 26 units. False means either no duplicate or a failed check; only the error text tells
    // them apart.
    bool Duplicate(const std::vector<double>& units) {
        std::vector<std::string> codes;
        for (std::size_t i = 0; i < units.size(); ++i)
            codes.push_back(std::string(1, static_cast<char>('A' + i)));
        return detail.DuplicateRecordCheck("ACCT'01", codes, kStart, kEnd, units);
    }
    CTableDetail detail;
};

TEST_P(DetailRows, BothPathsStoreTheSameRows) {
    // Values that expose a loss of precision: 0.1 and a third have no exact binary form, and the
    // last two are very small and very long.
    const std::vector<double> units = {1.5, 0.1, 1.0 / 3.0, -2.5e-7, 123456789.123456789};
    AddLine(1, 42, 7, units, /*bulk=*/false);
    AddLine(2, 42, 7, units, /*bulk=*/true);
    FinishBulk();
    const auto statement = Stored(1);
    ASSERT_EQ(statement.size(), units.size());
    EXPECT_EQ(statement, Stored(2));
    // AddLine's default accounting start, NoDate, is stored as 1 January 1899 and not as null.
    EXPECT_EQ(statement[0],
              "42|7|ACCT'01|A|AUD'1|SYSAB|3|A|1.5|2003-06-15 08:30:00|2003-06-15 09:45:30|"
              "1899-01-01 00:00:00|2003-06-30 00:00:00|");
    // The same doubles on both paths, compared by the database itself.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail a JOIN TAVODetail b ON "
                    "a.RateCode = b.RateCode AND a.ResourceUnits = b.ResourceUnits "
                    "WHERE a.LoadTrackingUID = 1 AND b.LoadTrackingUID = 2"),
              static_cast<long>(units.size()));
}

TEST_P(DetailRows, DuplicatesAreFoundWhicheverPathWroteThem) {
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "bulk" : "statements");
        // Without this the second round could find the rows of the first and pass without testing
        // the bulk path.
        conn->Execute("DELETE FROM TAVODetail");
        AddLine(5, 42, 7, {1.5, 2.000004, 3.1234567}, bulk);
        AddLine(5, 43, 7, {1.5}, bulk);  // a line of another detail id, same line number
        if (bulk) FinishBulk();
        EXPECT_TRUE(Duplicate({1.5, 2.000004, 3.1234567}));
        // 3.12346 is about 0.0000033 from the stored value, under the half unit of 0.000005;
        // 2.00002 in the next check is 0.000016 away and no match.
        EXPECT_TRUE(Duplicate({1.5, 2.0000041, 3.12346})) << "within half a unit of 1e-5";
        EXPECT_FALSE(Duplicate({1.5, 2.00002, 3.1234567}));
        EXPECT_FALSE(Duplicate({1.5, 2.000004})) << "one resource fewer";
        EXPECT_FALSE(Duplicate({1.5, 2.000004, 3.1234567, 9})) << "one resource more";
        // Shows that the refusals above were real mismatches and not failed checks.
        EXPECT_EQ(detail.LastErrorMessage(), "");
        EXPECT_TRUE(Duplicate({1.5})) << "the one-resource line of detail id 43";
    }
}

TEST_P(DetailRows, ADuplicateCheckThatCannotRunIsAFailureWithItsText) {
    conn->Execute("DROP TABLE TAVODetail");
    EXPECT_FALSE(Duplicate({1.5}));
    EXPECT_EQ(detail.LastErrorMessage().rfind("Err#", 0), 0u) << detail.LastErrorMessage();
}

TEST_P(DetailRows, RollbackLeavesNoRowOfEitherPath) {
    for (const bool bulk : {false, true}) {
        // Both the rows and the end of the bulk load fall inside the transaction, so the rollback
        // must also undo the last batch.
        conn->BeginTrans();
        AddLine(8, 1, 1, std::vector<double>(700, 1.0), bulk);  // more than one bulk batch
        if (bulk) FinishBulk();
        conn->RollbackTrans();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 0) << (bulk ? "bulk" : "statements");
    }
}

TEST_P(DetailRows, RemoveDateRangeAndFinishWithoutALoader) {
    // Both lines belong to detail id 42 but to different loads, so the range has to span loads:
    // the earliest start comes from load 4.
    AddLine(3, 42, 1, {1, 2}, false, vb::MakeDate(2003, 6, 1));
    AddLine(4, 42, 2, {1}, false, vb::MakeDate(2003, 5, 1));
    vb::Date first = kStart, last = kStart;
    ASSERT_TRUE(detail.GetDetailDateRange(42, first, last));
    EXPECT_EQ(vb::ToIsoDate(first), "2003-05-01");
    EXPECT_EQ(vb::ToIsoDate(last), "2003-06-30");
    // An id without rows is a success that leaves both arguments as the caller set them.
    first = last = kStart;
    ASSERT_TRUE(detail.GetDetailDateRange(99, first, last));
    EXPECT_TRUE(first == kStart && last == kStart);

    ASSERT_TRUE(detail.RemoveDetailLoad(3)) << detail.LastErrorMessage();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 1);
    // Removing a load that has no rows also counts as success.
    EXPECT_TRUE(detail.RemoveDetailLoad(77));

    detail.SetUseBulkLoad(false);
    // No bulk load is open, so the end call returns false with an empty error text: here false
    // alone is no error.
    EXPECT_FALSE(
        detail.AddDetail(-1, 0, 0, "", kStart, kEnd, "", "", "", 0, "", 0, kStart, kStart));
    EXPECT_EQ(detail.LastErrorMessage(), "");
    CTableDetail bare;
    EXPECT_FALSE(bare.RemoveDetailLoad(1));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
}

TEST_P(DetailRows, ArchiveReadsBackAsTheSameRecords) {
    // Lines of 99, 100 and 150 resources, two detail ids sharing line 1.
    std::vector<double> units(150);
    // Runs from -40 to 146.25 in steps of 1.25, all exact in binary, so rows can be compared for
    // equality after the reload.
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<double>(i) * 1.25 - 40;
    const auto first = [&](std::size_t n) {
        return std::vector<double>(units.begin(), units.begin() + static_cast<long>(n));
    };
    // The sizes sit around the 99 resources one archive record holds: 99 fills one record, 100
    // becomes 99 and 1, and 150 becomes 99 and 51.
    AddLine(6, 10, 1, first(99), true);
    AddLine(6, 11, 1, first(100), true);
    AddLine(6, 11, 2, first(150), true);
    FinishBulk();
    // System and work ids: an older ident load and a newer one for line 10/1.
    conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName) VALUES (1, 'System_Id')");
    // The two names differ in letter case, and both must be found for the ids to reach the
    // archive.
    conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName) VALUES (2, 'WORK_ID')");
    conn->Execute("INSERT INTO TAVODetailIdent VALUES (20, 10, 1, 1, 'OLDSYS')");
    conn->Execute("INSERT INTO TAVODetailIdent VALUES (21, 10, 1, 1, 'NEWSYS')");
    conn->Execute("INSERT INTO TAVODetailIdent VALUES (21, 10, 1, 2, 'WORK9')");

    test::TempDir dir;
    const std::string name = (dir / "archive.txt").string();
    ASSERT_TRUE(detail.ArchiveDetailLoad(6, name)) << detail.LastErrorMessage();
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"archive.txt"}));

    CTavoCBSDetailFile file;
    ASSERT_TRUE(file.FileOpen(name)) << file.LastErrorMessage();
    std::vector<std::string> records;
    while (file.FileMoveNext()) {
        ICBSDetailRecord* r = file.FileRecord();
        ASSERT_NE(r, nullptr);
        records.push_back(std::to_string(r->DetailUID()) + "/" +
                          std::to_string(r->DetailLineNumber()) + ":" +
                          std::to_string(r->ResourceCount()) + ":" + vb::RTrim(r->SystemID()) +
                          ":" + vb::RTrim(r->WorkID()));
        // Reload it under another load: the rows come back the same.
        for (int32_t i = 1; i <= r->ResourceCount(); ++i)
            ASSERT_TRUE(detail.AddDetail(7, r->DetailUID(), r->DetailLineNumber(), r->AccountCode(),
                                         r->StartDateTime(), r->EndDateTime(), r->Shift(),
                                         r->AuditCode(), r->RecordID(), r->Aggregate(),
                                         r->ResourceRateCode(i), r->ResourceValue(i),
                                         r->AccountingStartDate(), r->AccountingEndDate()))
                << detail.LastErrorMessage();
    }
    // The bulk flag is still set from the lines added above, so the reloaded rows need this before
    // they are compared.
    FinishBulk();
    EXPECT_EQ(records, (std::vector<std::string>{"10/1:99:NEWSYS:WORK9", "11/1:99::", "11/1:1::",
                                                 "11/2:99::", "11/2:51::"}));
    EXPECT_EQ(Stored(6), Stored(7));
}

TEST_P(DetailRows, AFailedArchiveLeavesNoFile) {
    AddLine(6, 10, 1, {1}, false);
    test::TempDir dir;
    const std::string name = (dir / "archive.txt").string();
    // Dropped after the row was added, so the archive fails on its query and not for want of a
    // usable file name.
    conn->Execute("DROP TABLE TAVODetail");
    EXPECT_FALSE(detail.ArchiveDetailLoad(6, name));
    EXPECT_TRUE(Names(dir.path()).empty()) << "no file, and no temporary file, is left";
}

// A file name that is a symbolic link: the file it names is written, and the
// link stays.
TEST_P(DetailRows, AnArchiveWritesTheFileALinkNames) {
    AddLine(6, 10, 1, {1}, false);
    test::TempDir dir;
    std::filesystem::create_directories(dir / "kept");
    dir.Write("kept/archive.txt", "old\r\n");
    const std::string name = (dir / "archive.txt").string();
    // The target is relative, so it resolves from the link's own directory and not from the
    // working directory.
    std::filesystem::create_symlink("kept/archive.txt", name);
    ASSERT_TRUE(detail.ArchiveDetailLoad(6, name)) << detail.LastErrorMessage();
    EXPECT_TRUE(std::filesystem::is_symlink(name));
    CTavoCBSDetailFile file;
    ASSERT_TRUE(file.FileOpen((dir / "kept" / "archive.txt").string())) << file.LastErrorMessage();
    ASSERT_TRUE(file.FileMoveNext());
    EXPECT_EQ(file.FileRecord()->DetailUID(), 10);
    // Nothing but the archive may remain beside the real file either, so no temporary file is left
    // there.
    EXPECT_EQ(Names(dir / "kept"), (std::vector<std::string>{"archive.txt"}));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DetailRows);

}  // namespace
}  // namespace tavo
