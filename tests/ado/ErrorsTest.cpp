/*
 * Checks how a failed statement is reported: as a thrown ComError and as records in the
 * connection's Errors(), which must agree. Failure() runs a statement and hands back what it
 * threw, while the records stay on `conn` until the next call clears them, so they have to be read
 * before another statement runs. The duplicate-key classifier is tested both on records from live
 * databases and on hand-built ones for products that are not run here.
 */
#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "ado/DuplicateKey.h"
#include "testsupport/Database.h"

namespace tavo::ado {
namespace {

using test::DbKind;

class ErrorsTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the code
        // below would go on to use a connection that may not exist.
        if (IsSkipped()) return;
        conn->Execute(
            "CREATE TABLE Client (Code VARCHAR(10) NOT NULL PRIMARY KEY, Name VARCHAR(20))");
        conn->Execute("INSERT INTO Client VALUES ('C1', 'First')");
    }

    /// Runs `sql`, expects it to fail, and returns the error it raised.
    ComError Failure(const std::string& sql) {
        try {
            conn->Execute(sql);
        } catch (const ComError& e) {
            return e;
        }
        // FAIL() cannot be used in a function that returns a value. The failure is recorded here,
        // and the zero error returned next matches none of the expected numbers.
        ADD_FAILURE() << "did not fail: " << sql;
        return ComError(0, "");
    }
};

struct FailureCase {
    const char* name;
    const char* sql;
    long number;
    const char* textPart;  // "" when the text is the driver's own business
};

TEST_P(ErrorsTest, FailuresCarryNumberNativeErrorAndSource) {
    const FailureCase cases[] = {
        {"missing table", "SELECT * FROM NoSuchTable", DB_E_NOTABLE, ""},
        {"drop of a missing table", "DROP TABLE NoSuchTable", DB_E_NOTABLE, ""},
        {"syntax error", "SELEC Code FROM Client", DB_E_ERRORSINCOMMAND, ""},
        {"duplicate key", "INSERT INTO Client VALUES ('C1', 'Again')", DB_E_ERRORSINCOMMAND, ""},
        {"not null", "INSERT INTO Client (Code, Name) VALUES (NULL, 'x')", DB_E_ERRORSINCOMMAND,
         ""},
        {"already exists", "CREATE TABLE Client (X INTEGER)", DB_E_ERRORSINCOMMAND, "already"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComError e = Failure(c.sql);
        EXPECT_EQ(e.Number, c.number);
        // Stops the test before record 0 is read from an empty collection.
        ASSERT_GE(conn->Errors().Count(), 1);
        const Error& first = conn->Errors()[0];
        EXPECT_EQ(first.Number(), c.number);
        EXPECT_NE(first.NativeError(), 0);
        EXPECT_EQ(first.SQLState().size(), 5u);
        // The source text embeds the five-character SQLSTATE.
        EXPECT_NE(first.Source().find(first.SQLState()), std::string::npos) << first.Source();
        EXPECT_EQ(e.Description, first.Description());
        EXPECT_NE(first.Description().find(c.textPart), std::string::npos) << first.Description();
    }
    // This is DB_E_NOTABLE in decimal: hexadecimal 80040E37 read as a signed 32-bit number.
    // Conversion to a runtime error must keep it.
    EXPECT_EQ(vb::RuntimeError(Failure("SELECT * FROM NoSuchTable")).Number, -2147217865);
}

TEST_P(ErrorsTest, OnlyARefusedKeyIsADuplicateKey) {
    // The failing inserts into Link each break one rule. ('L2', 2, 'T1') repeats only the Tag, and
    // ('L3', 0, 'T3') violates only the check on Seq.
    conn->Execute(
        "CREATE TABLE Link (Code VARCHAR(10) NOT NULL, Seq INTEGER NOT NULL, "
        "Tag VARCHAR(10), UNIQUE (Tag), CHECK (Seq > 0))");
    conn->Execute("INSERT INTO Link VALUES ('L1', 1, 'T1')");
    const struct {
        const char* name;
        const char* sql;
        bool duplicate;
    } cases[] = {
        {"primary key", "INSERT INTO Client VALUES ('C1', 'Again')", true},
        {"unique index", "INSERT INTO Link VALUES ('L2', 2, 'T1')", true},
        {"not null", "INSERT INTO Link (Code, Seq) VALUES (NULL, 1)", false},
        {"check", "INSERT INTO Link VALUES ('L3', 0, 'T3')", false},
        {"missing table", "INSERT INTO NoSuchTable VALUES (1)", false},
        {"syntax", "INSERT INTO Client VALUE ('C9', 'x')", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Failure(c.sql);
        bool duplicate = false;
        // One failure can leave several records, so the whole collection is searched rather than
        // its first entry.
        for (const Error& e : conn->Errors()) duplicate = duplicate || IsDuplicateKey(e);
        EXPECT_EQ(duplicate, c.duplicate);
    }
}

TEST(IsDuplicateKey, TheProductsCodes) {
    // No single field decides for every product. SQLSTATE 23505 is enough for PostgreSQL and DB2;
    // under 23000 the native code separates Oracle's 1 from 1400; SQLite gives HY000 and 19 for
    // both of its cases, leaving the text to tell them apart. The informational case repeats the
    // PostgreSQL one with number 0, and that alone makes it false.
    const struct {
        const char* name;
        Error error;
        bool duplicate;
    } cases[] = {
        {"PostgreSQL", Error(-1, "duplicate key value", "psql", "23505", 1), true},
        {"SQL Server", Error(-1, "Violation of PRIMARY KEY", "mssql", "23000", 2627), true},
        {"SQL Server index", Error(-1, "Cannot insert duplicate key", "mssql", "23000", 2601),
         true},
        {"DB2", Error(-1, "SQL0803N", "db2", "23505", -803), true},
        {"Oracle", Error(-1, "ORA-00001: unique constraint violated", "ora", "23000", 1), true},
        {"Oracle not null", Error(-1, "ORA-01400: cannot insert NULL", "ora", "23000", 1400),
         false},
        {"foreign key", Error(-1, "violates foreign key constraint", "psql", "23503", 1), false},
        {"SQLite unique", Error(-1, "UNIQUE constraint failed: T.C", "sqlite", "HY000", 19), true},
        {"SQLite not null", Error(-1, "NOT NULL constraint failed: T.C", "sqlite", "HY000", 19),
         false},
        {"informational", Error(0, "duplicate key value", "psql", "23505", 1), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDuplicateKey(c.error), c.duplicate) << c.name;
}

TEST_P(ErrorsTest, ErrorsAreClearedWhenTheNextCallStarts) {
    Failure("SELECT * FROM NoSuchTable");
    ASSERT_GE(conn->Errors().Count(), 1);
    // A successful call clears the collection too, so an old error cannot be taken for a new one.
    conn->Execute("SELECT Code FROM Client");
    EXPECT_EQ(conn->Errors().Count(), 0);
}

TEST_P(ErrorsTest, InformationalRecordsKeepSuccess) {
    if (GetParam() != DbKind::PostgreSQL)
        GTEST_SKIP() << "the SQLite driver reports no informational records";
    // PostgreSQL answers this with a notice instead of an error. It is recorded with number 0,
    // which HasFailure() does not count.
    conn->Execute("DROP TABLE IF EXISTS NoSuchTable");
    ASSERT_GE(conn->Errors().Count(), 1);
    EXPECT_EQ(conn->Errors()[0].Number(), 0);
    EXPECT_FALSE(conn->Errors().HasFailure());
    EXPECT_NE(conn->Errors()[0].Description().find("does not exist"), std::string::npos);
}

TEST_P(ErrorsTest, FailedStatementLeavesTheConnectionUsable) {
    Failure("INSERT INTO Client VALUES ('C1', 'Again')");
    conn->Execute("INSERT INTO Client VALUES ('C2', 'Second')");
    // The two rows are C1 from SetUp and C2; the refused insert left nothing. Inside an open
    // transaction PostgreSQL would reject statements after a failure until a rollback, so this
    // also shows that none was left open.
    EXPECT_EQ(vb::CLng(conn->Execute("SELECT COUNT(*) AS N FROM Client")->Fields("N").Value()), 2);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ErrorsTest);

}  // namespace
}  // namespace tavo::ado
