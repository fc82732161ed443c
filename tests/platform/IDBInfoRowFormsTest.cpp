#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ado/Field.h"

#include "platform/CDBInfoDB2.h"
#include "platform/CDBInfoGeneric.h"
#include "platform/CDBInfoMSSQLServer.h"
#include "platform/CDBInfoOracle.h"
#include "platform/CDBInfoPostgreSQL.h"
#include "platform/CDBInfoSQLite.h"

namespace tavo {
namespace {

const std::string kParameterInsert = "INSERT INTO p.T (A,B) VALUES (?,?),(?,?)";

struct RowFormsRow {
    std::string name;
    std::function<std::unique_ptr<IDBInfo>()> make;
    std::string firstRows, insertIfAbsent;
    std::string arrayInsert = {};
    std::string firstPage = {}, nextPage = {};
    std::string preparedInsert = kParameterInsert;
    std::string openCursor = {};
};

template <class T>
std::function<std::unique_ptr<IDBInfo>()> Make() {
    return [] { return std::make_unique<T>(); };
}

class DialectRowForms : public testing::TestWithParam<RowFormsRow> {};

TEST_P(DialectRowForms, LimitsRowsAndInsertsWhenAbsentInTheProductsForm) {
    const auto& row = GetParam();
    const auto db = row.make();
    EXPECT_EQ(db->FormatFirstRows("SELECT A FROM T ORDER BY A", 8), row.firstRows);
    EXPECT_EQ(db->FormatInsertIfAbsent("p.T", "K1, K2", "'a',1", "K1, K2"), row.insertIfAbsent);
    EXPECT_EQ(db->FormatArrayInsert("p.T", {{"I", ado::adInteger},
                                            {"D", ado::adDouble},
                                            {"S", ado::adDBTimeStamp},
                                            {"C", ado::adChar},
                                            {"V", ado::adVarChar}}),
              row.arrayInsert);
    // Keyset pages where the driver would hold a whole result: the first
    // page, and one after a key beyond 32 bits.
    EXPECT_EQ(db->FormatKeysetPage("p.T", "L=2 OR L=3", std::nullopt, 500), row.firstPage);
    EXPECT_EQ(db->FormatKeysetPage("p.T", "L=2 OR L=3", int64_t{5000000000}, 500), row.nextPage);
    EXPECT_EQ(db->FormatPreparedInsert(kParameterInsert), row.preparedInsert);
    // A cursor over one query, its quote tags absent from the query (which
    // holds the first of each kind).
    EXPECT_EQ(db->FormatOpenCursor("c1", "SELECT '$q1$', '$b1$' FROM T -- end"), row.openCursor);
    // A type outside the five has no array form anywhere.
    EXPECT_EQ(db->FormatArrayInsert("p.T", {{"I", ado::adInteger}, {"B", ado::adBoolean}}), "");
}

// A transaction that reads the rows of one moment: PostgreSQL asks for it
// first; SQLite's transaction holds the whole database already.
TEST(DialectOneSnapshot, AsksForOneSnapshotOnlyWhereTheTransactionDoesNotHoldWritersBack) {
    EXPECT_EQ(CDBInfoPostgreSQL().FormatOneSnapshot(),
              "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
    EXPECT_EQ(CDBInfoSQLite().FormatOneSnapshot(), "");
    EXPECT_EQ(CDBInfoGeneric().FormatOneSnapshot(), "");
}

// Floating-point values read exactly where the driver rounds them: SQLite
// reads them as texts of SQLite's own wide conversion, beside the columns of
// a keyset page; the others read them as they are.
TEST(DialectExactRealText, ReadsDoublesAsTextsOnlyWhereTheDriverRoundsThem) {
    EXPECT_EQ(CDBInfoSQLite().FormatExactRealText("\"R\""),
              "CASE WHEN typeof(\"R\")='real' THEN printf('%!.20e',\"R\") END");
    EXPECT_EQ(CDBInfoSQLite().FormatKeysetPage("p.T", "L=2", int64_t{7}, 500, {"m1", "m2"}),
              "SELECT CAST(rowid AS TEXT), *, m1, m2 FROM p.T WHERE (L=2) AND rowid>7 ORDER BY "
              "rowid LIMIT 500");
    // The key and the expressions alone, so that no value of the table is fetched.
    EXPECT_EQ(CDBInfoSQLite().FormatKeysetColumns("p.T", "L=2", int64_t{7}, 1, {"m1", "m2"}),
              "SELECT CAST(rowid AS TEXT), m1, m2 FROM p.T WHERE (L=2) AND rowid>7 ORDER BY "
              "rowid LIMIT 1");
    EXPECT_EQ(CDBInfoPostgreSQL().FormatKeysetColumns("p.T", "L=2", std::nullopt, 1, {"m1"}), "");
    EXPECT_EQ(CDBInfoPostgreSQL().FormatExactRealText("\"r\""), "");
    EXPECT_EQ(CDBInfoGeneric().FormatExactRealText("R"), "");
}

const std::string kPlainInsert = "INSERT INTO p.T (K1, K2) VALUES ('a',1)";
const std::string kFetchFirst = "SELECT A FROM T ORDER BY A FETCH FIRST 8 ROWS ONLY";
const std::string kLimit = "SELECT A FROM T ORDER BY A LIMIT 8";
const std::string kOnConflict = kPlainInsert + " ON CONFLICT (K1, K2) DO NOTHING";

INSTANTIATE_TEST_SUITE_P(
    Dialects, DialectRowForms,
    testing::Values(
        RowFormsRow{"Generic", Make<CDBInfoGeneric>(), kFetchFirst, kPlainInsert},
        RowFormsRow{"SQLServer", Make<CDBInfoMSSQLServer>(), "SELECT TOP 8 A FROM T ORDER BY A",
                    kPlainInsert},
        RowFormsRow{"Oracle", Make<CDBInfoOracle>(), kFetchFirst, kPlainInsert},
        RowFormsRow{"DB2", Make<CDBInfoDB2>(), kFetchFirst, kPlainInsert},
        RowFormsRow{"SQLite", Make<CDBInfoSQLite>(), kLimit, kOnConflict, "",
                    "SELECT CAST(rowid AS TEXT), * FROM p.T WHERE (L=2 OR L=3) ORDER BY rowid "
                    "LIMIT 500",
                    "SELECT CAST(rowid AS TEXT), * FROM p.T WHERE (L=2 OR L=3) AND "
                    "rowid>5000000000 ORDER BY rowid LIMIT 500",
                    "WITH tavo_kept AS (SELECT 1) " + kParameterInsert},
        RowFormsRow{"PostgreSQL", Make<CDBInfoPostgreSQL>(), kLimit, kOnConflict,
                    "INSERT INTO p.T (I,D,S,C,V) SELECT unnest(?::int4[]),unnest(?::float8[]),"
                    "unnest(?::timestamp[]),unnest(?::text[]),unnest(?::text[])",
                    "", "", kParameterInsert,
                    "DO $b2$ DECLARE c refcursor := 'c1'; BEGIN OPEN c NO SCROLL FOR EXECUTE "
                    "$q2$SELECT '$q1$', '$b1$' FROM T -- end\n$q2$; END $b2$"}),
    [](const testing::TestParamInfo<RowFormsRow>& info) { return info.param.name; });

}  // namespace
}  // namespace tavo
