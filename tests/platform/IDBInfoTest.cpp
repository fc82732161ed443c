/*
 * Pins the exact texts that six SQL dialect classes write: type names, function names, date
 * literals, prefixes and quoted words. One table with a row for each dialect drives the
 * parameterized tests, and each test builds its own dialect object through the row's factory, so a
 * prefix set in one test cannot reach another. The tests after the table cover rules that set one
 * dialect apart from the rest, such as the earliest year, the empty string and the administrator
 * test. No test here opens a connection, so a dialect must be able to answer these calls without
 * one.
 */
#include "platform/IDBInfo.h"

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/CDBInfoDB2.h"
#include "platform/CDBInfoGeneric.h"
#include "platform/CDBInfoMSSQLServer.h"
#include "platform/CDBInfoOracle.h"
#include "platform/CDBInfoPostgreSQL.h"
#include "platform/CDBInfoSQLite.h"

namespace tavo {
namespace {

/// The fixed texts of one dialect.
struct DialectRow {
    std::string name;
    // A factory, not an object: gtest copies the parameter rows, and a row holding a unique_ptr
    // could not be copied.
    std::function<std::unique_ptr<IDBInfo>()> make;
    EDBType type;
    EDBPlatform platform;
    // The prefix expected before any call of SetObjectPrefix; only the SQL Server row starts with
    // one.
    std::string identifier, description, initialPrefix;
    std::string typeDateTime, typeDecimal10_2, typeMoney;
    // Names of SQL functions, without parentheses; concat is an operator, "+" or "||".
    std::string length, substr, concat;
    std::string date, dateTime;  // of 5 March 2007 14:05:09
    // The answer for "Year". Quoting makes a name case-sensitive, so the DB2 row expects upper
    // case and the PostgreSQL row lower case, the way each server folds unquoted names.
    std::string reservedYear;
};

template <class T>
std::function<std::unique_ptr<IDBInfo>()> Make() {
    return [] { return std::make_unique<T>(); };
}

class DialectTexts : public testing::TestWithParam<DialectRow> {};

// In the sample date, month 3, day 5, minute 5 and second 9 need a leading zero, and hour 14 needs
// a 24-hour clock. Month and day differ, so swapping them would give 0503 instead of 0305 and
// fail.
TEST_P(DialectTexts, GivesTheProductsTexts) {
    const auto& row = GetParam();
    auto db = row.make();
    EXPECT_EQ(db->DBType(), row.type);
    EXPECT_EQ(db->DBPlatform(), row.platform);
    EXPECT_EQ(db->DBTypeIdentifier(), row.identifier);
    EXPECT_EQ(db->Description(), row.description);
    EXPECT_EQ(db->DateDelimiter(), "'");
    EXPECT_EQ(db->ObjectPrefix(), row.initialPrefix);
    EXPECT_EQ(db->TypeDateTime(), row.typeDateTime);
    EXPECT_EQ(db->TypeDecimal(10, 2), row.typeDecimal10_2);
    EXPECT_EQ(db->TypeMoney(), row.typeMoney);
    EXPECT_EQ(db->FunctionLength(), row.length);
    EXPECT_EQ(db->FunctionSubstr(), row.substr);
    EXPECT_EQ(db->FunctionConcat(), row.concat);
    const vb::Date when = vb::MakeDate(2007, 3, 5, 14, 5, 9);
    EXPECT_EQ(db->FormatDateUS(when), row.date);
    EXPECT_EQ(db->FormatDateTimeUS(when), row.dateTime);
    EXPECT_EQ(db->FormatReservedWord("Year"), row.reservedYear);
}

// Without a connection the answer must be a plain false for every object type in the list, Unknown
// and All included; an exception would fail the test as well.
TEST_P(DialectTexts, CatalogLookupsWithoutConnectionFindNothing) {
    auto db = GetParam().make();
    for (auto type : {EDBObjectTypes_Index, EDBObjectTypes_StoredProcedure, EDBObjectTypes_Table,
                      EDBObjectTypes_View, EDBObjectTypes_Trigger, EDBObjectTypes_Unknown,
                      EDBObjectTypes_DBUpgrade, EDBObjectTypes_All})
        EXPECT_FALSE(db->ObjectExists("TAVOConfig", type)) << type;
}

// Rows are filled by position, and most fields are strings, so the compiler does not notice two
// swapped texts. The first string becomes part of the test's name, which is why it holds only
// letters and digits and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Dialects, DialectTexts,
    testing::Values(DialectRow{"Generic", Make<CDBInfoGeneric>(), EDBType_Unknown,
                               EDBPlatform_Unknown, "UNKNOWN", "Generic", "", "", "", "", "LEN",
                               "SUBSTRING", "+", "", "", "Year"},
                    DialectRow{"SQLServer", Make<CDBInfoMSSQLServer>(), EDBType_SQLServer,
                               EDBPlatform_Windows, "MSSQLSERVER", "Microsoft SQL Server", "dbo.",
                               "DateTime", "DECIMAL(10,2)", "DECIMAL(19,4)", "LEN", "SUBSTRING",
                               "+", "'20070305'", "'20070305 14:05:09'", "[Year]"},
                    DialectRow{"Oracle", Make<CDBInfoOracle>(), EDBType_Oracle, EDBPlatform_Windows,
                               "ORACLE", "Oracle", "", "DATE", "NUMBER(10,2)", "NUMBER(19,4)",
                               "LENGTH", "SUBSTR", "||", "to_date('2007-03-05', 'YYYY-MM-DD')",
                               "to_date('2007-03-05 14:05:09', 'YYYY-MM-DD HH24:MI:SS')", "Year"},
                    DialectRow{"DB2", Make<CDBInfoDB2>(), EDBType_DB2, EDBPlatform_Windows,
                               "DB2LUW", "DB2 for Windows/Linux", "", "TimeStamp", "DECIMAL(10,2)",
                               "DECIMAL(19,4)", "LENGTH", "SUBSTR", "||", "'2007-03-05-00.00.00'",
                               "'2007-03-05-14.05.09'", "\"YEAR\""},
                    DialectRow{"SQLite", Make<CDBInfoSQLite>(), EDBType_SQLite, EDBPlatform_Unix,
                               "SQLITE", "SQLite", "", "TIMESTAMP", "DECIMAL(10,2)",
                               "DECIMAL(19,4)", "LENGTH", "SUBSTR", "||", "'2007-03-05 00:00:00'",
                               "'2007-03-05 14:05:09'", "\"Year\""},
                    DialectRow{"PostgreSQL", Make<CDBInfoPostgreSQL>(), EDBType_PostgreSQL,
                               EDBPlatform_Unix, "POSTGRESQL", "PostgreSQL", "", "TIMESTAMP",
                               "NUMERIC(10,2)", "NUMERIC(19,4)", "LENGTH", "SUBSTR", "||",
                               "DATE '2007-03-05'", "TIMESTAMP '2007-03-05 14:05:09'", "\"year\""}),
    [](const testing::TestParamInfo<DialectRow>& info) { return info.param.name; });

// The year decides. For 1898-06-01 23:59:59 both date and time are replaced, giving 18990101
// 00:00:00, while 1899-01-01 10:00:00 is kept with its time.
TEST(CDBInfoMSSQLServer, WritesYearsBefore1899AsTheFirstDayOf1899) {
    CDBInfoMSSQLServer db;
    EXPECT_EQ(db.FormatDateUS(vb::MakeDate(1898, 12, 31)), "'18990101'");
    EXPECT_EQ(db.FormatDateUS(vb::Date::NoDate()), "'18990101'");
    EXPECT_EQ(db.FormatDateTimeUS(vb::Date::NoDate()), "'18990101 00:00:00'");
    EXPECT_EQ(db.FormatDateTimeUS(vb::MakeDate(1898, 6, 1, 23, 59, 59)), "'18990101 00:00:00'");
    EXPECT_EQ(db.FormatDateTimeUS(vb::MakeDate(1899, 1, 1, 10, 0, 0)), "'18990101 10:00:00'");
    // Precision and scale are written as passed, with no range check, so -1 appears in the text.
    EXPECT_EQ(db.TypeDecimal(19, 4), db.TypeMoney());
    EXPECT_EQ(db.TypeDecimal(-1, 0), "DECIMAL(-1,0)");
}

// 1850 lies below the SQL Server limit and must come through unchanged here. DB2's date literal
// does have a time part, but it is zeroed: 08:30 becomes 00.00.00. NoDate is written as year 100,
// padded to four digits.
TEST(IDBInfo, OtherDialectsKeepEarlyYearsAndWriteNoTimeInTheDateLiteral) {
    const vb::Date early = vb::MakeDate(1850, 7, 4, 8, 30, 0);
    EXPECT_EQ(CDBInfoOracle().FormatDateUS(early), "to_date('1850-07-04', 'YYYY-MM-DD')");
    EXPECT_EQ(CDBInfoDB2().FormatDateTimeUS(early), "'1850-07-04-08.30.00'");
    EXPECT_EQ(CDBInfoDB2().FormatDateUS(early), "'1850-07-04-00.00.00'");
    EXPECT_EQ(CDBInfoSQLite().FormatDateTimeUS(vb::Date::NoDate()), "'0100-01-01 00:00:00'");
    EXPECT_EQ(CDBInfoPostgreSQL().FormatDateUS(early), "DATE '1850-07-04'");
}

// Oracle treats an empty string as NULL, so a blank takes its place. A text that already is one
// blank must not grow, and other text stays as it is.
TEST(IDBInfo, OnlyOracleStoresAnEmptyStringAsOneBlank) {
    CDBInfoOracle oracle;
    EXPECT_EQ(oracle.FormatEmptyString(""), " ");
    EXPECT_EQ(oracle.FormatEmptyString(" "), " ");
    EXPECT_EQ(oracle.FormatEmptyString("x"), "x");
    for (const auto& make : {Make<CDBInfoGeneric>(), Make<CDBInfoMSSQLServer>(), Make<CDBInfoDB2>(),
                             Make<CDBInfoSQLite>(), Make<CDBInfoPostgreSQL>()})
        EXPECT_EQ(make()->FormatEmptyString(""), "") << make()->Description();
}

// The prefix is kept with its blanks; a caller that needs a trimmed one must trim it.
TEST(IDBInfo, PrefixIsStoredAsSetExceptByTheGenericDialect) {
    CDBInfoGeneric generic;
    generic.SetObjectPrefix("dbo.");
    EXPECT_EQ(generic.ObjectPrefix(), "");
    CDBInfoOracle oracle;
    oracle.SetObjectPrefix(" tavo. ");
    EXPECT_EQ(oracle.ObjectPrefix(), " tavo. ");
}

// The same variable passes through all three calls, so a change made by any of them shows in the
// final comparison.
TEST(IDBInfo, AdministratorTestOfDialectsWithoutCatalogIsTrueAndLeavesTheUser) {
    std::string user = "as passed";
    EXPECT_TRUE(CDBInfoGeneric().IsSysAdmin(user));
    EXPECT_TRUE(CDBInfoDB2().IsSysAdmin(user));
    EXPECT_TRUE(CDBInfoSQLite().IsSysAdmin(user));
    EXPECT_EQ(user, "as passed");
}

}  // namespace
}  // namespace tavo
