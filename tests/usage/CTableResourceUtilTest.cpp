/*
 * Runs CTableResourceUtil against the fixture's database, storing resource rows both one at a time
 * and through a bulk loader, and expects the same contents from either path. The tests share one
 * `rows` object per case, and the bulk mode that AddLine sets stays in force for later calls. Rows
 * added in bulk mode are followed by Flush before a test counts, compares or archives them. The
 * last test sends a load through an archive file and back into the table under a second load
 * number, so that the two loads can be compared.
 */
#include "usage/CTableResourceUtil.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UsageFixture.h"
#include "feedfiles/CTavoCBSResourceUtilFile.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

const vb::Date kStart = vb::MakeDate(2003, 6, 15, 8, 30, 0);
const vb::Date kEnd = vb::MakeDate(2003, 6, 15, 9, 45, 30);

class ResourceUtilRows : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so this one has to stop
        // by itself before it uses the connection and settings.
        if (IsSkipped()) return;
        rows.SetAdoConnectionRef(conn);
        rows.SetConfigSettingsRef(settings.get());
    }
    // Stores one row per unit. Rate codes cycle with i % 7, so unit 0 and unit 7 both get R0. A
    // failed ASSERT leaves only this helper, not the calling test.
    void AddLine(int32_t load, int32_t uid, int32_t line, const std::vector<double>& units,
                 bool bulk) {
        rows.SetUseBulkLoad(bulk);
        for (std::size_t i = 0; i < units.size(); ++i)
            ASSERT_TRUE(rows.AddResourceUtil(load, uid, line, "ACCT'01 ", kStart, kEnd, "B",
                                             "AUD'2", "SYSAB   ", vb::Variant(4),
                                             "R" + std::to_string(i % 7) + "     ", units[i]))
                << rows.LastErrorMessage();
    }
    // A load number of -1 marks the end of a bulk load; the other arguments are fillers. The
    // result is false when no loader is open, with no error text.
    bool Flush() {
        return rows.AddResourceUtil(-1, 0, 0, "", kStart, kEnd, "", "", "", vb::Variant(0), "", 0);
    }
    // LoadTrackingUID is only in the WHERE clause, not in the selected columns, so the lists of
    // two different loads can be equal. The dates are cast outside SQLite because they are joined
    // with '|' as text.
    std::vector<std::string> Stored(int32_t load) {
        const std::string dates =
            GetParam() == test::DbKind::SQLite
                ? "StartDate || '|' || EndDate"
                : "CAST(StartDate AS VARCHAR) || '|' || CAST(EndDate AS VARCHAR)";
        return test::Rows(conn,
                          "SELECT DetailUID, DetailLine, AccountCode, Aggregate, ShiftCode, "
                          "AuditCode, SourceSystem, RateCode, ResourceUnits, " +
                              dates + " FROM TAVOResourceUtilization WHERE LoadTrackingUID=" +
                              std::to_string(load));
    }
    CTableResourceUtil rows;
};

TEST_P(ResourceUtilRows, BothPathsStoreTheSameRows) {
    // 0.1 and 1/3 have no exact double, and -7e-9 is both negative and tiny, so a path that lost
    // digits, sign or exponent would give a different list.
    const std::vector<double> units = {1.5, 0.1, 1.0 / 3.0, -7e-9};
    AddLine(1, 42, 7, units, false);
    AddLine(2, 42, 7, units, true);
    ASSERT_TRUE(Flush()) << rows.LastErrorMessage();
    ASSERT_EQ(Stored(1).size(), units.size());
    EXPECT_EQ(Stored(1), Stored(2));
    // The apostrophes survive, while the trailing blanks passed in by AddLine ("ACCT'01 ", "SYSAB
    // ", "R0     ") do not appear in the result.
    EXPECT_EQ(Stored(1)[0],
              "42|7|ACCT'01|4|B|AUD'2|SYSAB|R0|1.5|2003-06-15 08:30:00|2003-06-15 09:45:30|");
    EXPECT_FALSE(Flush()) << "no loader open any more";
    EXPECT_EQ(rows.LastErrorMessage(), "");
}

TEST_P(ResourceUtilRows, TheFlushIgnoresUseBulkLoadAndAggregatesMustBeWhole) {
    AddLine(3, 1, 1, {1, 2}, true);
    rows.SetUseBulkLoad(false);
    ASSERT_TRUE(Flush()) << "the open loader is finished whatever UseBulkLoad says";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOResourceUtilization WHERE LoadTrackingUID=3"), 2);
    // Each value fails for its own reason: digits followed by other text, a fraction, a number
    // above the 32-bit limit of 2147483647, and an empty Variant.
    for (const vb::Variant& bad :
         {vb::Variant("12; DROP TABLE x"), vb::Variant(2.5), vb::Variant(5e9), vb::Variant()}) {
        EXPECT_FALSE(rows.AddResourceUtil(4, 1, 1, "A", kStart, kEnd, "", "", "", bad, "R", 1));
        EXPECT_NE(rows.LastErrorMessage().find("is not a whole number"), std::string::npos);
    }
    // Text is accepted as long as all of it is a whole number.
    EXPECT_TRUE(
        rows.AddResourceUtil(4, 1, 1, "A", kStart, kEnd, "", "", "", vb::Variant("17"), "R", 1))
        << rows.LastErrorMessage();
}

TEST_P(ResourceUtilRows, RollbackLeavesNoRowOfEitherPath) {
    for (const bool bulk : {false, true}) {
        conn->BeginTrans();
        AddLine(8, 1, 1, std::vector<double>(600, 2.0), bulk);
        // The loader is finished inside the transaction, so the rollback has to undo rows that
        // were already handed over.
        if (bulk) {
            ASSERT_TRUE(Flush());
        }
        conn->RollbackTrans();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOResourceUtilization"), 0);
    }
}

TEST_P(ResourceUtilRows, ArchiveReadsBackAndRemoveTakesTheLoad) {
    std::vector<double> units(120);
    // Units run from -60.5 to 59.5, so each of the 120 rows has its own value and a lost or
    // swapped one shows up in the comparison.
    for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<double>(i) - 60.5;
    AddLine(6, 11, 2, units, true);
    AddLine(6, 10, 2, {3, 1}, true);
    ASSERT_TRUE(Flush());
    conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName) VALUES (1, 'system_id')");
    // The values 10 and 2 match one detail and line of the load, so only that record comes back
    // with SYSX; detail 11 has no identifier and its field is blank.
    conn->Execute("INSERT INTO TAVODetailIdent VALUES (21, 10, 2, 1, 'SYSX')");
    test::TempDir dir;
    const std::string name = (dir / "ru.txt").string();
    ASSERT_TRUE(rows.ArchiveResourceUtilLoad(6, name)) << rows.LastErrorMessage();

    CTavoCBSResourceUtilFile file;
    ASSERT_TRUE(file.FileOpen(name)) << file.LastErrorMessage();
    std::vector<std::string> records;
    while (!file.FileEOF()) {
        if (!file.FileMoveNext()) continue;
        records.push_back(std::to_string(file.Field_DetailUID()) + "/" +
                          std::to_string(file.Field_DetailLineNumber()) + ":" +
                          std::to_string(file.Field_ResourceCount()) + ":" +
                          vb::RTrim(file.Field_SystemID()));
        // Resources are numbered from 1 within a record. Bulk mode is still on from AddLine, which
        // is why a Flush follows the loop.
        for (int32_t i = 1; i <= file.Field_ResourceCount(); ++i)
            ASSERT_TRUE(rows.AddResourceUtil(
                7, file.Field_DetailUID(), file.Field_DetailLineNumber(), file.Field_AccountCode(),
                file.Field_StartDateTime(), file.Field_EndDateTime(), file.Field_Shift(),
                file.Field_AuditCode(), file.Field_RecordID(), vb::Variant(file.Field_Aggregate()),
                file.Field_ResourceRateCode(i), file.Field_ResourceValue(i)));
    }
    ASSERT_TRUE(Flush());
    // Detail 10 comes first although it was added last. The 120 resources of detail 11 are split
    // into records of 99 and 21.
    EXPECT_EQ(records, (std::vector<std::string>{"10/2:2:SYSX", "11/2:99:", "11/2:21:"}));
    EXPECT_EQ(Stored(6), Stored(7));

    ASSERT_TRUE(rows.RemoveResourceUtilLoad(6)) << rows.LastErrorMessage();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOResourceUtilization WHERE LoadTrackingUID=6"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOResourceUtilization WHERE LoadTrackingUID=7"), 122);
    conn->Execute("DROP TABLE TAVOResourceUtilization");
    EXPECT_TRUE(rows.RemoveResourceUtilLoad(6)) << "no table: nothing to remove";
    CTableResourceUtil bare;
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.ArchiveResourceUtilLoad(6, name));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ResourceUtilRows);

}  // namespace
}  // namespace tavo
