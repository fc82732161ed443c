// SQLite keeps any value in any column. A value another program stores that
// is not of its column's type (a 64-bit integer or a fraction or a text in an
// INTEGER column, a text in a FLOAT column) is read by the driver converted,
// so an archive of it would give back another value: such a load is neither
// archived nor purged, and the text names the load, the row, the column and
// the value; the database keeps every row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ado/Recordset.h"

namespace tavo {
namespace {

struct StoredValue {
    std::string column;  // of TAVODetail
    std::string field;   // its field in the detail format file
    std::string literal;
    std::string type;  // what its column holds, as the text names it
};

const std::vector<StoredValue> kValues = {
    {"Aggregate", "field 5", "9223372036854775807", "a 32-bit integer"},
    {"Aggregate", "field 5", "4294967297", "a 32-bit integer"},
    {"Aggregate", "field 5", "2147483648", "a 32-bit integer"},
    {"Aggregate", "field 5", "1.5", "a 32-bit integer"},
    {"Aggregate", "field 5", "'x7'", "a 32-bit integer"},
    {"ResourceUnits", "field 12", "'n/a'", "a floating-point number"},
};

class ArchiveStoredValues : public test::ArchiveRunTest {
  protected:
    /// Detail load 1 with three rows, the second (DetailUID 1) holding
    /// `literal` in `column`.
    std::vector<CLoadArchiveEntry> AddLoadWith(const std::string& column,
                                               const std::string& literal) {
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        for (const auto& file : std::filesystem::directory_iterator(archive.path()))
            std::filesystem::remove(file.path());
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 1)};
        conn->Execute("UPDATE TAVODetail SET Aggregate=7, ResourceUnits=2.5");
        Store(column, literal);
        return list;
    }
    void Store(const std::string& column, const std::string& literal) {
        conn->Execute("UPDATE TAVODetail SET " + column + "=" + literal + " WHERE DetailUID=1");
    }
    /// The value of the second row as SQLite stores it: its type and its literal.
    std::string Stored(const std::string& column) {
        return test::Rows(conn, "SELECT typeof(" + column + "), quote(" + column +
                                    ") FROM TAVODetail WHERE DetailUID=1")
            .at(0);
    }
    /// The value of the second row as the driver reads it, as an SQL literal.
    std::string AsRead(const std::string& column) {
        ado::Recordset rs;
        rs.Open("SELECT " + column + " FROM TAVODetail WHERE DetailUID=1", conn);
        const vb::Variant value = rs.Fields().Item(0L).Value();
        return value.IsNull() ? "NULL" : vb::CStr(value);
    }
    static std::string Refusal(const StoredValue& v) {
        return "Row 2, " + v.field + " (" + v.column + "): the database holds " + v.literal +
               ", which is not " + v.type +
               " as its column's type is, so it is not read as stored.";
    }
};

// Archived with the purge: the load is not archived, so not purged either.
TEST_P(ArchiveStoredValues, ALoadHoldingAValueOfAnotherTypeIsNeitherArchivedNorPurged) {
    for (const StoredValue& v : kValues) {
        SCOPED_TRACE(v.column + "=" + v.literal);
        std::vector<CLoadArchiveEntry> list = AddLoadWith(v.column, v.literal);
        const std::string stored = Stored(v.column);

        EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, /*purge=*/true));
        EXPECT_EQ(run.LastErrorMessage(), "Load #1: " + Refusal(v));
        EXPECT_EQ(Rows(1), 3);
        EXPECT_EQ(Stored(v.column), stored);
        EXPECT_EQ(Marked("DateArchived") + Marked("DateDeleted"), 0);
        EXPECT_TRUE(test::Names(archive.path()).empty());
    }
}

// An archive that holds the value the driver reads (archived before the
// other program's change, or by a run that read it converted) is not taken
// for the load: the Purge tab refuses it and the database keeps every row.
TEST_P(ArchiveStoredValues, ThePurgeOfALoadHoldingAValueOfAnotherTypeIsRefused) {
    for (const StoredValue& v : kValues) {
        SCOPED_TRACE(v.column + "=" + v.literal);
        std::vector<CLoadArchiveEntry> list = AddLoadWith(v.column, v.literal);
        const std::string stored = Stored(v.column);
        // The archive holds what the driver reads of the value.
        Store(v.column, AsRead(v.column));
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, /*purge=*/false)) << run.LastErrorMessage();
        Store(v.column, v.literal);
        ASSERT_EQ(Stored(v.column), stored);

        EXPECT_FALSE(run.PurgeLoadsByEntryList(list));
        EXPECT_EQ(run.LastErrorMessage(), "Load #1 was not purged: " + Refusal(v));
        EXPECT_EQ(Rows(1), 3);
        EXPECT_EQ(Stored(v.column), stored);
        EXPECT_EQ(Marked("DateDeleted"), 0);
    }
}

// Values of the column's type at its ends keep today's archive: archived,
// purged and restored as they were.
TEST_P(ArchiveStoredValues, ValuesOfTheColumnsTypeAtItsEndsArchiveAndComeBack) {
    for (const std::string literal : {"2147483647", "-2147483648", "NULL"}) {
        SCOPED_TRACE(literal);
        std::vector<CLoadArchiveEntry> list = AddLoadWith("Aggregate", literal);
        const std::string stored = Stored("Aggregate");
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, /*purge=*/true)) << run.LastErrorMessage();
        EXPECT_EQ(Rows(1), 0);
        ASSERT_TRUE(run.RestoreLoadsByEntryList(list)) << run.LastErrorMessage();
        EXPECT_EQ(Rows(1), 3);
        EXPECT_EQ(Stored("Aggregate"), stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Db, ArchiveStoredValues, ::testing::Values(test::DbKind::SQLite),
                         ::tavo::test::DbKindParamName());

}  // namespace
}  // namespace tavo
