// The unload reads a table's rows as they are stored or not at all: a row
// the flag marks is read again with the exact tests, and one that cannot be
// (it has no key, or is not found again) stops the read with a sentence
// rather than passing unchecked; a date the driver cannot read is named by
// its row and field, not by the driver's text.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "platform/CBCPFormatFile.h"
#include "platform/CDBBulkUnloadMSSQLServer.h"
#include "platform/CDBInfoSQLite.h"
#include "testsupport/Database.h"

namespace tavo {
namespace {

/// SQLite read the way of a product whose driver reads a whole result in
/// pieces itself: one plain SELECT, no keys.
class SQLiteWithoutPages : public CDBInfoSQLite {
  public:
    using CDBInfoSQLite::FormatKeysetPage;
    std::string FormatKeysetPage(const std::string&, const std::string&, std::optional<int64_t>,
                                 long, const std::vector<std::string>&) const override {
        return {};
    }
};

class UnloadStoredValues : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        conn->Execute(
            "CREATE TABLE TAVOValues (Id INTEGER NOT NULL, Amount INTEGER, Stamp TIMESTAMP, "
            "Note VARCHAR(40))");
    }
    /// `rows` rows, Id from 1, each with a value of its column's type.
    void Fill(long rows) {
        conn->Execute(test::InsertSeries(GetParam(), "TAVOValues (Id, Amount, Stamp, Note)", 1,
                                         rows, "n, n, '2005-01-01 10:00:00', 'note'"));
    }
    /// Reads the table's rows with `dialect`; each row read is handed to
    /// `each` (its number, from 1). False with the unloader's text.
    bool Read(const IDBInfo& dialect, const std::function<void(long)>& each = {}) {
        const CBCPFormatFile format = CBCPFormatFile::ForColumns({"Id", "Amount", "Stamp", "Note"});
        long read = 0;
        const CDBBulkUnloadMSSQLServer::RowReader reader =
            [&](const std::vector<CBCPDataFile::FieldText>&, std::string&) {
                if (each) each(++read);
                return true;
            };
        long rows = 0;
        const bool ok =
            unloader.ReadFromTable(conn, dialect, "TAVOValues", "1=1", format, reader, rows);
        text = unloader.LastErrorMessage();
        return ok;
    }

    CDBBulkUnloadMSSQLServer unloader;
    CDBInfoSQLite dialect;
    std::string text;
};

// A product whose rows have no key to be read again by: a flagged row (a
// text in an INTEGER column, which the driver reads as 0) stops the read.
TEST_P(UnloadStoredValues, AFlaggedRowWithoutAKeyStopsTheRead) {
    Fill(3);
    conn->Execute("UPDATE TAVOValues SET Amount='x7' WHERE Id=2");
    EXPECT_FALSE(Read(SQLiteWithoutPages()));
    EXPECT_EQ(text,
              "Row 2 may hold a value that is not read as stored; it has no key by which it can "
              "be read again to be tested, so it was not taken.");
    // Without the flagged value the rows are read.
    conn->Execute("UPDATE TAVOValues SET Amount=2 WHERE Id=2");
    EXPECT_TRUE(Read(SQLiteWithoutPages())) << text;
}

// A flagged row that is gone when it is read again (removed, here by the
// reader of the first row, after the rows were fetched) stops the read.
TEST_P(UnloadStoredValues, AFlaggedRowNotFoundAgainStopsTheRead) {
    Fill(3);
    conn->Execute("UPDATE TAVOValues SET Amount='x7' WHERE Id=3");
    EXPECT_FALSE(Read(dialect, [&](long row) {
        if (row == 1) conn->Execute("DELETE FROM TAVOValues WHERE Id=3");
    }));
    EXPECT_EQ(text,
              "Row 3 may hold a value that is not read as stored; it was not found again when it "
              "was read to be tested, so it was not taken.");
}

// A date before the year 100, which the driver cannot read at all, fails
// the fetch of its block of rows: the read names its row and field, also in
// a later block of a later page.
TEST_P(UnloadStoredValues, ADateBeforeTheYear100IsNamedByItsRowAndField) {
    Fill(2500);
    conn->Execute("UPDATE TAVOValues SET Stamp='0050-01-01 10:00:00' WHERE Id=1700");
    unloader.PageRows(1200);
    long read = 0;
    EXPECT_FALSE(Read(dialect, [&](long row) { read = row; }));
    EXPECT_EQ(text,
              "Row 1700, field 3 (Stamp): the database holds '0050-01-01 10:00:00', a date before "
              "the year 100, where the program's dates begin, so it is not read as stored.");
    EXPECT_LT(read, 1700);
}

INSTANTIATE_TEST_SUITE_P(Db, UnloadStoredValues, ::testing::Values(test::DbKind::SQLite),
                         ::tavo::test::DbKindParamName());

}  // namespace
}  // namespace tavo
