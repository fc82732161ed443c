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
    std::string why;  // what the text says of it after the literal
};

/// What the text says of a value that is not of its column's type.
std::string NotOf(const std::string& type) {
    return ", which is not " + type + " as its column's type is, so it is not read as stored";
}

const std::vector<StoredValue> kValues = {
    {"Aggregate", "field 5", "9223372036854775807", NotOf("a 32-bit integer")},
    {"Aggregate", "field 5", "4294967297", NotOf("a 32-bit integer")},
    {"Aggregate", "field 5", "2147483648", NotOf("a 32-bit integer")},
    {"Aggregate", "field 5", "1.5", NotOf("a 32-bit integer")},
    {"Aggregate", "field 5", "'x7'", NotOf("a 32-bit integer")},
    {"ResourceUnits", "field 12", "'n/a'", NotOf("a floating-point number")},
    // SQLite's date functions keep an hour 24 or a day the month lacks as
    // they are written, unless told to compute; the driver reads neither.
    {"StartDate", "field 6", "'2005-01-01 24:00:00'", NotOf("a date and time to the second")},
    {"StartDate", "field 6", "'2005-02-29 10:00:00'", NotOf("a date and time to the second")},
    // The driver reads a text only up to a NUL character, and no date
    // before the year 100 at all.
    {"AuditCode", "field 9", "CAST(X'6162006364' AS TEXT)",
     ", a text that holds a NUL character, which is read only up to that character, so it is "
     "not read as stored"},
    {"StartDate", "field 6", "'0050-01-01 10:00:00'",
     ", a date before the year 100, where the program's dates begin, so it is not read as "
     "stored"},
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
        before = test::Rows(conn, "SELECT quote(" + column + ") FROM TAVODetail WHERE DetailUID=1")
                     .at(0);
        before.pop_back();  // the row's separator
        Store(column, literal);
        return list;
    }
    /// The value of the second row before AddLoadWith stored its own, as an SQL literal.
    std::string before;
    void Store(const std::string& column, const std::string& literal) {
        conn->Execute("UPDATE TAVODetail SET " + column + "=" + literal + " WHERE DetailUID=1");
    }
    /// The value of the second row as SQLite stores it: its type and its literal.
    std::string Stored(const std::string& column) {
        return test::Rows(conn, "SELECT typeof(" + column + "), quote(" + column +
                                    ") FROM TAVODetail WHERE DetailUID=1")
            .at(0);
    }
    /// The value of the second row as the driver reads it, as an SQL
    /// literal; where the driver cannot read it, the value before
    /// AddLoadWith stored its own.
    std::string AsRead(const std::string& column) {
        vb::Variant value;
        try {
            ado::Recordset rs;
            rs.Open("SELECT " + column + " FROM TAVODetail WHERE DetailUID=1", conn);
            value = rs.Fields().Item(0L).Value();
        } catch (const std::exception&) {
            return before;
        }
        if (value.Type() == vb::VarType::Date)
            return "'" + vb::ToIsoDateTime(vb::CDate(value)) + "'";
        if (value.Type() == vb::VarType::String) return "'" + vb::CStr(value) + "'";
        return value.IsNull() ? "NULL" : vb::CStr(value);
    }
    static std::string Refusal(const StoredValue& v) {
        return "Row 2, " + v.field + " (" + v.column + "): the database holds " + v.literal +
               v.why + ".";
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

// A text longer than its column's declared size, which SQLite keeps, is
// refused by a restore (counted in characters): such a load is neither
// archived nor purged, and the text names the load, the row, the field and
// the lengths. A text of the size archives, purges and comes back as it was.
class ArchiveTextLengths : public ArchiveStoredValues {
  protected:
    /// `count` characters, two bytes each in UTF-8: the limit is in characters.
    static std::string Text(std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += i % 2 == 0 ? "\xC3\xA9" : "a";
        return text;
    }
    /// Detail load `id` of three rows (month `month`), the second holding a
    /// text of `count` characters in AuditCode (VARCHAR(255)).
    CLoadArchiveEntry AddLoadWithAuditCode(int32_t id, int month, std::size_t count) {
        CLoadArchiveEntry e = AddLoad(id, "Detail", 3, month);
        conn->Execute(
            "UPDATE TAVODetail SET Aggregate=7, ResourceUnits=2.5 WHERE LoadTrackingUID=" +
            std::to_string(id));
        conn->Execute("UPDATE TAVODetail SET AuditCode='" + Text(count) +
                      "' WHERE DetailUID=1 AND LoadTrackingUID=" + std::to_string(id));
        return e;
    }
    /// Every row of load `id` as SQLite stores it.
    std::vector<std::string> Stored(int32_t id) {
        return test::Rows(conn,
                          "SELECT quote(DetailUID), typeof(AuditCode), quote(AuditCode), "
                          "length(AuditCode), quote(RateCode) FROM TAVODetail "
                          "WHERE LoadTrackingUID=" +
                              std::to_string(id) + " ORDER BY DetailUID");
    }
    /// The declared type of TAVODetail's AuditCode becomes `type`, as another
    /// program may change it; the connection reads the schema anew.
    void DeclareAuditCode(const std::string& from, const std::string& to) {
        const long version = Count("PRAGMA schema_version");
        conn->Execute("PRAGMA writable_schema=ON");
        conn->Execute("UPDATE sqlite_master SET sql=replace(sql, 'AuditCode           " + from +
                      "', 'AuditCode           " + to + "') WHERE name='TAVODetail'");
        conn->Execute("PRAGMA schema_version=" + std::to_string(version + 1));
        conn->Execute("PRAGMA writable_schema=OFF");
        ASSERT_EQ(Count("SELECT COUNT(*) FROM sqlite_master WHERE name='TAVODetail' AND sql "
                        "LIKE '%AuditCode%" +
                        to + "%'"),
                  1);
    }
    static std::string Refusal(long count) {
        return "Row 2, field 9 (AuditCode): the database holds a text of " + std::to_string(count) +
               " characters; the column holds 255, so a restore of it would be refused.";
    }
};

// Archived with the purge: the load one character over the size is not
// archived, so not purged either; the load at the size is archived, purged
// and restored as it was.
TEST_P(ArchiveTextLengths, ALoadHoldingATextLongerThanItsColumnIsNeitherArchivedNorPurged) {
    std::vector<CLoadArchiveEntry> over = {AddLoadWithAuditCode(2, 1, 256)};
    std::vector<CLoadArchiveEntry> at = {AddLoadWithAuditCode(3, 2, 255)};
    const std::vector<std::string> overRows = Stored(2), atRows = Stored(3);
    ASSERT_EQ(overRows.size(), 3u);

    EXPECT_FALSE(run.ArchiveLoadsByEntryList(over, /*purge=*/true));
    EXPECT_EQ(run.LastErrorMessage(), "Load #2: " + Refusal(256));
    EXPECT_EQ(Stored(2), overRows);
    EXPECT_EQ(Marked("DateArchived") + Marked("DateDeleted"), 0);
    EXPECT_TRUE(test::Names(archive.path()).empty());

    ASSERT_TRUE(run.ArchiveLoadsByEntryList(at, /*purge=*/true)) << run.LastErrorMessage();
    EXPECT_EQ(Rows(3), 0);
    ASSERT_TRUE(run.RestoreLoadsByEntryList(at)) << run.LastErrorMessage();
    EXPECT_EQ(Stored(3), atRows);
    EXPECT_EQ(Stored(2), overRows);
}

// An archive that holds the longer text (made while the column was declared
// wider, or by a run that did not count) is not purged by the Purge tab: a
// restore of it would be refused, and the database keeps every row.
TEST_P(ArchiveTextLengths, ThePurgeOfALoadHoldingATextLongerThanItsColumnIsRefused) {
    std::vector<CLoadArchiveEntry> over = {AddLoadWithAuditCode(2, 1, 256)};
    std::vector<CLoadArchiveEntry> at = {AddLoadWithAuditCode(3, 2, 255)};
    const std::vector<std::string> overRows = Stored(2), atRows = Stored(3);
    DeclareAuditCode("VARCHAR(255)", "VARCHAR(300)");
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(over, /*purge=*/false)) << run.LastErrorMessage();
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(at, /*purge=*/false)) << run.LastErrorMessage();
    DeclareAuditCode("VARCHAR(300)", "VARCHAR(255)");

    EXPECT_FALSE(run.PurgeLoadsByEntryList(over));
    EXPECT_EQ(run.LastErrorMessage(), "Load #2 was not purged: " + Refusal(256));
    EXPECT_EQ(Stored(2), overRows);
    EXPECT_EQ(Marked("DateDeleted"), 0);

    ASSERT_TRUE(run.PurgeLoadsByEntryList(at)) << run.LastErrorMessage();
    EXPECT_EQ(Rows(3), 0);
    ASSERT_TRUE(run.RestoreLoadsByEntryList(at)) << run.LastErrorMessage();
    EXPECT_EQ(Stored(3), atRows);
}

INSTANTIATE_TEST_SUITE_P(Db, ArchiveTextLengths, ::testing::Values(test::DbKind::SQLite),
                         ::tavo::test::DbKindParamName());

INSTANTIATE_TEST_SUITE_P(Db, ArchiveStoredValues, ::testing::Values(test::DbKind::SQLite),
                         ::tavo::test::DbKindParamName());

}  // namespace
}  // namespace tavo
