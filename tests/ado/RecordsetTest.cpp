/*
 * Checks a Recordset both as a table built in memory and as the result of a query, read whole or
 * streamed in blocks. The in-memory tests append fields, open and add rows without a connection,
 * while the database tests fill a table T through the fixture's conn and read it back. Misuse is
 * checked by error number, taken from the thrown ComError. The two longer tests compare each row
 * with values worked out from its position, so a value or Null carried over from a neighbouring
 * row shows up.
 */
#include <gtest/gtest.h>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "testsupport/Database.h"

namespace tavo::ado {
namespace {

// Gives 0 when the action throws nothing, so a comparison with an expected error number also fails
// if the misuse was accepted. Exceptions other than ComError pass through and fail the test.
long ErrorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ComError& e) {
        return e.Number;
    }
    return 0;
}

// Fields are appended before Open because an open recordset refuses new ones with adErrObjectOpen.
// Callers move to the first row themselves before they read.
Recordset& BuildClients(Recordset& rs) {
    rs.Fields().Append("Code", adVarChar, 10);
    rs.Fields().Append("Amount", adDouble);
    rs.Open();
    rs.AddNew();
    rs.Fields("Code").Value(vb::Variant("C1"));
    rs.Fields("Amount").Value(vb::Variant(1.5));
    rs.Update();
    rs.AddNew();
    // Appended as "Code": field names are found whatever their case.
    rs.Fields("code").Value(vb::Variant("C2"));
    rs.Update();
    return rs;
}

TEST(Recordset, BuiltInMemory) {
    Recordset rs;
    BuildClients(rs);
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.MoveFirst();
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(vb::CStr(rs.Fields("CODE").Value()), "C1");
    rs.MoveNext();
    // The second client was added without an amount, and a field left unset reads as Null, not as
    // 0.
    EXPECT_TRUE(rs.Fields("Amount").Value().IsNull());
    EXPECT_EQ(rs.Fields(1L).Type(), adDouble);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.ActiveConnection(), nullptr);
}

TEST(Recordset, GetRowsGivesFieldByRowArrayFromTheCurrentRow) {
    Recordset rs;
    BuildClients(rs);
    rs.MoveFirst();
    vb::Variant rows = rs.GetRows();
    const vb::VariantArray& a = rows.Array();
    EXPECT_EQ(a.UBound(1), 1);  // fields
    EXPECT_EQ(a.UBound(2), 1);  // rows
    // Indexes are (field, row), both counted from 0: At(0, 1) is the Code of the second row and
    // At(1, 0) the Amount of the first.
    EXPECT_EQ(vb::CStr(a.At(0, 1)), "C2");
    EXPECT_EQ(vb::CDbl(a.At(1, 0)), 1.5);
    EXPECT_TRUE(rs.Eof());
    // The first call left the recordset at its end, so this one finds no rows: an upper bound of
    // -1 means none, and no error is raised.
    EXPECT_EQ(rs.GetRows().Array().UBound(2), -1);
}

TEST(Recordset, MisuseRaisesTheAdoErrors) {
    Recordset closed;
    EXPECT_EQ(ErrorNumberOf([&] { closed.MoveNext(); }), adErrObjectClosed);

    Recordset empty;
    empty.Fields().Append("A", adInteger);
    empty.Open();
    EXPECT_TRUE(empty.Eof());
    EXPECT_TRUE(empty.Bof());
    EXPECT_EQ(ErrorNumberOf([&] { empty.Fields("A").Value(); }), adErrNoCurrentRecord);
    EXPECT_EQ(ErrorNumberOf([&] { empty.MoveNext(); }), adErrNoCurrentRecord);
    EXPECT_EQ(ErrorNumberOf([&] { empty.Fields("B"); }), adErrItemNotFound);
    // Ordinals count from 0, so 1 is already past the only field.
    EXPECT_EQ(ErrorNumberOf([&] { empty.Fields(1L); }), adErrItemNotFound);
    EXPECT_EQ(ErrorNumberOf([&] { empty.Fields().Append("C", adInteger); }), adErrObjectOpen);
}

class RecordsetDbTest : public test::DatabaseTest {};

TEST_P(RecordsetDbTest, RowsReadFromTheDatabaseAreReadOnly) {
    conn->Execute("CREATE TABLE T (A INTEGER)");
    conn->Execute("INSERT INTO T VALUES (1)");
    auto rs = conn->Execute("SELECT A FROM T");
    EXPECT_EQ(ErrorNumberOf([&] { rs->Fields("A").Value(vb::Variant(int32_t{2})); }),
              adErrInvalidArgument);
    EXPECT_EQ(ErrorNumberOf([&] { rs->AddNew(); }), adErrInvalidArgument);
    EXPECT_EQ(rs->ActiveConnection(), conn);
}

TEST_P(RecordsetDbTest, EmptyResultIsBofAndEof) {
    conn->Execute("CREATE TABLE T (A INTEGER)");
    auto rs = conn->Execute("SELECT A FROM T");
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->RecordCount(), 0);
    // The columns are known even when the query gives no rows.
    EXPECT_EQ(rs->Fields().Count(), 1);
}

TEST_P(RecordsetDbTest, StreamingKeepsTextAndNullApartAcrossBlocks) {
    conn->Execute("CREATE TABLE T (Id INTEGER, Name VARCHAR(300))");
    // An empty string here stands for a Null. Blocks of two rows split the list as a, Null / ccc,
    // dd / Null, 250 x's / e, Null / ff, so a Null falls in either place of a block, a long text
    // follows short ones and the last block is half full.
    const std::vector<std::string> names = {"a", "", "ccc", "dd", "", std::string(250, 'x'),
                                            "e", "", "ff"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string value = names[i].empty() ? "NULL" : "'" + names[i] + "'";
        conn->Execute("INSERT INTO T VALUES (" + std::to_string(i) + ", " + value + ")");
    }
    Recordset rs;
    rs.Open("SELECT Name FROM T ORDER BY Id", conn, FetchMode::Streaming, 2);
    for (const std::string& expected : names) {
        ASSERT_FALSE(rs.Eof());
        const vb::Variant& v = rs.Fields(0L).Value();
        if (expected.empty()) {
            EXPECT_TRUE(v.IsNull());
        } else {
            EXPECT_EQ(vb::CStr(v), expected);
        }
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.Eof());
}

TEST_P(RecordsetDbTest, NullsAndValuesOfEveryRowKeptInBothModes) {
    // Numbers and dates are read through bound columns, text between them
    // with SQLGetData: each row must get its own values and Nulls.
    conn->Execute("CREATE TABLE T (Id INTEGER, I INTEGER, T VARCHAR(20), F REAL, D DATE)");
    const int rows = 10;
    // The columns are Null in different rhythms: row 1 is Null, 'row 1', Null, 2026-02-01 and row
    // 4 is 400, 'row 4', 4.5, Null. The date literal has room for one digit of the day, so the row
    // count must not go past 10.
    for (int i = 0; i < rows; ++i) {
        conn->Execute("INSERT INTO T VALUES (" + std::to_string(i) + ", " +
                      (i % 2 ? "NULL" : std::to_string(i * 100)) + ", " +
                      (i % 3 == 0 ? "NULL" : "'row " + std::to_string(i) + "'") + ", " +
                      (i % 4 == 1 ? "NULL" : std::to_string(i) + ".5") + ", " +
                      (i % 2 ? "'2026-02-0" + std::to_string(i) + "'" : "NULL") + ")");
    }
    for (FetchMode mode : {FetchMode::All, FetchMode::Streaming}) {
        Recordset rs;
        // When streaming, the ten rows come in blocks of 3, 3, 3 and 1.
        rs.Open("SELECT I, T, F, D FROM T ORDER BY Id", conn, mode, 3);
        // Taken once per recordset: the same Fields object gives the values of whichever row is
        // current after each MoveNext.
        Fields& f = rs.Fields();
        for (int i = 0; i < rows; ++i, rs.MoveNext()) {
            SCOPED_TRACE("row " + std::to_string(i) +
                         (mode == FetchMode::All ? " (all rows)" : " (streaming)"));
            ASSERT_FALSE(rs.Eof());
            if (i % 2) {
                EXPECT_TRUE(f[0L].Value().IsNull());
                EXPECT_EQ(vb::CDate(f[3L].Value()), vb::MakeDate(2026, 2, i));
            } else {
                EXPECT_EQ(vb::CLng(f[0L].Value()), i * 100);
                EXPECT_TRUE(f[3L].Value().IsNull());
            }
            if (i % 3 == 0) {
                EXPECT_TRUE(f[1L].Value().IsNull());
            } else {
                EXPECT_EQ(vb::CStr(f[1L].Value()), "row " + std::to_string(i));
            }
            if (i % 4 == 1) {
                EXPECT_TRUE(f[2L].Value().IsNull());
            } else {
                // Halves are exact in binary, so the REAL column can be compared without a
                // tolerance.
                EXPECT_EQ(vb::CDbl(f[2L].Value()), i + 0.5);
            }
        }
        EXPECT_TRUE(rs.Eof());
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RecordsetDbTest);

}  // namespace
}  // namespace tavo::ado
