/*
 * Tests the helpers that turn an ODBC data source into an ADO connection string, read values back
 * out of such a string, choose the SQL dialect, open connections, and give nulls and errors their
 * value or text. The fixture writes a known set of data sources before each test, and the lookups
 * of drivers and servers read from it. Message boxes go to a scripted host that records them, so a
 * test can check both that a warning appears and that none does. Tests that open connections
 * mostly register a fake provider under a data source name and then compare the statements it
 * received.
 */
#include "platform/MAdoHelper.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeDatabase.h"
#include "OdbcIni.h"
#include "ado/AnswerWatch.h"
#include "ado/ComError.h"
#include "ado/Errors.h"
#include "ado/Field.h"
#include "host/Scripted.h"
#include "platform/CAdoErrors.h"
#include "platform/CDBInfoGeneric.h"
#include "platform/CDBInfoOracle.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using namespace MAdoHelper;

// The first section maps each data source to a driver description; the sections below it hold the
// values of single sources. "Bare" is listed without a section, which gives a known driver with no
// server or database. "LastUser" is there to show that it does not end up in a connection string.
// Names and values here are repeated in the expected texts below, so change both together.
constexpr const char* DataSources =
    "[ODBC Data Sources]\n"
    "Billing=SQL Server\n"
    "Bare=SQL Server\n"
    "Host=IBM DB2 ODBC DRIVER\n"
    "OraMs=Microsoft ODBC for Oracle\n"
    "OraNative=Oracle in OraClient11g\n"
    "Direct=DataDirect 7.1 SQL Server Wire Protocol\n"
    "Embedded=SQLite3\n"
    "Warehouse=PostgreSQL ANSI\n"
    "\n"
    "[Billing]\n"
    "Driver=/opt/ms/libmsodbcsql.so\n"
    "Server=db1\n"
    "Database=chargeback\n"
    "Trusted_Connection=Yes\n"
    "LastUser=admin\n"
    "\n"
    "[Host]\n"
    "Driver=/opt/ibm/libdb2.so\n"
    "\n"
    "[OraMs]\n"
    "Driver=/opt/ora/ms.so\n"
    "ServerName=ORCL\n"
    "\n"
    "[OraNative]\n"
    "Driver=/opt/ora/native.so\n"
    "ServerName=PROD\n"
    "\n"
    "[Direct]\n"
    "Driver=/opt/dd/ddsql.so\n"
    "\n"
    "[Embedded]\n"
    "Driver=SQLite3\n"
    "Database=/tmp/x.db\n"
    "\n"
    "[Warehouse]\n"
    "Driver=PostgreSQL ANSI\n"
    "Servername=localhost\n";

// Base of the tests that look up data sources. gtest creates a new fixture object for each test,
// so entries are written afresh every time, and a test may replace or add to them.
class ConnectionStrings : public testing::Test {
  protected:
    void SetUp() override { odbc.WriteSystem(DataSources); }
    test::OdbcIni odbc;
};

// The first five strings are the arguments of MakeConnectionString in their order, followed by the
// text it must return. params holds extra pairs or one of the special words that change the form.
struct ConnectionStringRow {
    std::string name, dsn, uid, pwd, params, prefix, expected;
};

// Uses WithParamInterface because ConnectionStrings already derives from testing::Test;
// TestWithParam would bring in a second Test base and make its members ambiguous.
class ConnectionStringForms : public ConnectionStrings,
                              public testing::WithParamInterface<ConnectionStringRow> {};

// The whole string is compared, so the order of the pairs counts too. The object prefix comes last
// in every row, even when it is empty, and blanks around user and password are trimmed in the SQL
// Server row " sa ", " pw ".
TEST_P(ConnectionStringForms, BuildsTheProductsForm) {
    const auto& r = GetParam();
    EXPECT_EQ(MakeConnectionString(r.dsn, r.uid, r.pwd, r.params, r.prefix), r.expected);
}

// Without a user, SQL Server takes Trusted_Connection from the data source; with one, UID and PWD
// replace it. " Billing " with blanks is not found, so it gets the generic form, though the name
// is written trimmed. "noOleDb" and "ODBC" select the generic form and are not copied into it.
// Text after "override:", in either case, replaces everything but the prefix, and a semicolon at
// its end is not doubled. With an empty DSN, user and password are dropped. DB2 braces "secret "
// to keep its trailing blank, while TAVOPWD holds it trimmed.
INSTANTIATE_TEST_SUITE_P(
    Forms, ConnectionStringForms,
    testing::Values(
        ConnectionStringRow{
            "SqlServerTrusted", "Billing", "", "", "", "dbo.",
            "Provider=SQLOLEDB;Server=db1;Database=chargeback;Trusted_Connection=Yes;DSN=Billing;"
            "TAVODBObjectPrefix=dbo."},
        ConnectionStringRow{
            "SqlServerWithUser", "Billing", " sa ", " pw ", "", "dbo.",
            "Provider=SQLOLEDB;Server=db1;Database=chargeback;UID=sa;PWD=pw;DSN=Billing;"
            "TAVODBObjectPrefix=dbo."},
        ConnectionStringRow{"DsnIsLookedUpAsGiven", " Billing ", "sa", "", "", "",
                            "DSN=Billing;UID=sa;TAVODBObjectPrefix="},
        ConnectionStringRow{"SqlServerUserWithoutPassword", "Billing", "sa", "", "", "dbo.",
                            "Provider=SQLOLEDB;Server=db1;Database=chargeback;UID=sa;DSN=Billing;"
                            "TAVODBObjectPrefix=dbo."},
        ConnectionStringRow{"SqlServerWithoutValues", "Bare", "sa", "pw", "", "dbo.",
                            "Provider=SQLOLEDB;TAVODBObjectPrefix=dbo."},
        ConnectionStringRow{
            "SqlServerParams", "Billing", "", "", "App=Tavo", "dbo.",
            "Provider=SQLOLEDB;Server=db1;Database=chargeback;Trusted_Connection=Yes;DSN=Billing;"
            "App=Tavo;TAVODBObjectPrefix=dbo."},
        ConnectionStringRow{"NoOleDbForcesGeneric", "Billing", "sa", "pw", "noOleDb please", "dbo.",
                            "DSN=Billing;UID=sa;PWD=pw;TAVODBObjectPrefix=dbo."},
        ConnectionStringRow{"OdbcForcesGeneric", "Billing", "", "", "ODBC", "dbo.",
                            "DSN=Billing;TAVODBObjectPrefix=dbo."},
        ConnectionStringRow{"DataDirectIsGeneric", "Direct", "u", "p", "", "",
                            "DSN=Direct;UID=u;PWD=p;TAVODBObjectPrefix="},
        ConnectionStringRow{"Override", "Billing", "sa", "pw", "override:Driver=X;Server=Y", "dbo.",
                            "Driver=X;Server=Y;TAVODBObjectPrefix=dbo."},
        ConnectionStringRow{"OverrideEndingInSemicolon", "Billing", "", "", "OVERRIDE:Driver=X;",
                            "p.", "Driver=X;TAVODBObjectPrefix=p."},
        ConnectionStringRow{"EmptyDsnWithParams", "", "u", "p", "Driver=SQLite3", "",
                            ";Driver=SQLite3;TAVODBObjectPrefix="},
        ConnectionStringRow{"EmptyDsnNoParams", "", "", "", "", "x.", "TAVODBObjectPrefix=x."},
        ConnectionStringRow{
            "Db2WithUser", "Host", "db2user", "secret ", "", "TAVO.",
            "Provider=IBMDADB2;DSN=Host;UID=db2user;PWD={secret };DSN=Host;;TAVOPWD=secret;"
            "TAVODBObjectPrefix=TAVO."},
        ConnectionStringRow{
            "Db2WithoutUser", "Host", "", "", "", "TAVO.",
            "Provider=IBMDADB2;DSN=Host;DSN=Host;;TAVOPWD=;TAVODBObjectPrefix=TAVO."},
        ConnectionStringRow{"OracleMicrosoft", "OraMs", "scott", "tiger", "", "",
                            "Provider=MSDAORA;Data Source=ORCL;User "
                            "ID=scott;Password=tiger;TAVOPWD=tiger;DSN=OraMs;"
                            "TAVODBObjectPrefix="},
        ConnectionStringRow{"OracleNative", "OraNative", "scott", "", "", "",
                            "Provider=ORAOLEDB.ORACLE;Data Source=PROD;User ID=scott;DSN=OraNative;"
                            "TAVODBObjectPrefix="},
        ConnectionStringRow{"SQLiteIsGeneric", "Embedded", "", "", "", "",
                            "DSN=Embedded;TAVODBObjectPrefix="},
        ConnectionStringRow{"PostgreSQLIsGeneric", "Warehouse", "tavo", "pw", "", "tavo.",
                            "DSN=Warehouse;UID=tavo;PWD=pw;TAVODBObjectPrefix=tavo."},
        ConnectionStringRow{"UnknownDsnIsGeneric", "Nowhere", "u", "", "", "",
                            "DSN=Nowhere;UID=u;TAVODBObjectPrefix="}),
    [](const testing::TestParamInfo<ConnectionStringRow>& info) { return info.param.name; });

// A semicolon would end the value and start a new pair, so such a value is put in braces. A
// closing brace inside is doubled, because a single one would end the value: p}w becomes {p}}w}.
TEST_F(ConnectionStrings, ValuesThatCouldAddPairsAreBraced) {
    const std::string text = MakeConnectionString("Billing", "x;Driver=evil.so", "p}w", "", "dbo.");
    EXPECT_EQ(text,
              "Provider=SQLOLEDB;Server=db1;Database=chargeback;UID={x;Driver=evil.so};PWD={p}}w};"
              "DSN=Billing;TAVODBObjectPrefix=dbo.");
    // "Driver=" does occur in the text, but inside the braces of UID, so the lookup must step over
    // braced values instead of searching the raw string.
    EXPECT_EQ(GetConnectionStringValue(text, "Driver"), "");
    EXPECT_EQ(GetConnectionStringValue(text, "UID"), "x;Driver=evil.so");
    // Reading undoes what writing did: the outer braces go and the doubled brace becomes one
    // again.
    EXPECT_EQ(GetConnectionStringValue(text, "PWD"), "p}w");
    EXPECT_EQ(GetConnectionStringValue(text, "DSN"), "Billing");

    // The user value contains "DSN=Other", yet the lookup must give the real DSN. The prefix "a=b"
    // shows that only the first equals sign separates key from value.
    const std::string sneaky = MakeConnectionString("Warehouse", "u;DSN=Other", "", "", "a=b");
    EXPECT_EQ(GetConnectionStringValue(sneaky, "dsn"), "Warehouse");
    EXPECT_EQ(GetConnectionStringValue(sneaky, "TAVODBObjectPrefix"), "a=b");
}

// Keys are matched without regard to case, and quotes around a value are removed, so User ID reads
// as scott.
TEST(GetConnectionStringValue, ReadsValuesAsTheLibraryWritesThem) {
    const std::string cs =
        "Provider=MSDAORA;Data Source=ORCL;User ID=\"scott\";Password=tiger;TAVOPWD=tiger2;"
        "DSN=OraMs;TAVODBObjectPrefix=";
    EXPECT_EQ(GetConnectionStringValue(cs, "user id"), "scott");
    EXPECT_EQ(GetConnectionStringValue(cs, "provider"), "MSDAORA");
    EXPECT_EQ(GetConnectionStringValue(cs, "TAVODBObjectPrefix"), "");
    EXPECT_EQ(GetConnectionStringValue(cs, "PWD"), "tiger2");  // found at the end of TAVOPWD
    // A missing key and a key with an empty value both give an empty string, so a caller cannot
    // tell them apart by the result.
    EXPECT_EQ(GetConnectionStringValue(cs, "Server"), "");
    EXPECT_EQ(GetConnectionStringValue("", "DSN"), "");
    EXPECT_EQ(GetConnectionStringValue(cs, ""), "");
    // The last pair needs no semicolon; its value runs to the end of the text.
    EXPECT_EQ(GetConnectionStringValue("DSN=last", "dsn"), "last");
}

// The owner is compared without regard to case and goes only together with the dot after it:
// "DBO.TAVOConfig" loses "DBO.", but "dbo" alone stays.
TEST(NameHelpers, RemoveOwnerPrefixAndTrailingDot) {
    EXPECT_EQ(RemoveOwnerPrefix("DBO.TAVOConfig", "dbo"), "TAVOConfig");
    EXPECT_EQ(RemoveOwnerPrefix("other.TAVOConfig", "dbo"), "other.TAVOConfig");
    EXPECT_EQ(RemoveOwnerPrefix("TAVOConfig", ""), "TAVOConfig");
    EXPECT_EQ(RemoveOwnerPrefix("dbo", "dbo"), "dbo");
    // Only one dot is removed, so "tavo.." keeps its first.
    EXPECT_EQ(RemoveTrailingDot("tavo.."), "tavo.");
    EXPECT_EQ(RemoveTrailingDot("tavo"), "tavo");
    EXPECT_EQ(RemoveTrailingDot(""), "");
}

// The result has no apostrophes around it; the caller adds those. Text that is already doubled is
// doubled again, two becoming four, so a value must go through this exactly once.
TEST(QuoteSqlString, DoublesEveryApostrophe) {
    EXPECT_EQ(QuoteSqlString("O'Brien's"), "O''Brien''s");
    EXPECT_EQ(QuoteSqlString("plain"), "plain");
    EXPECT_EQ(QuoteSqlString("''"), "''''");
    EXPECT_EQ(QuoteSqlString(""), "");
}

// ---- Field values ------------------------------------------------------------

struct NullFieldRow {
    std::string name;
    ado::DataTypeEnum type;
    // Both type and value matter: a null number must come back as a 16-bit zero, not as a zero of
    // another type.
    vb::Variant expected;
};

class NullFieldValues : public testing::TestWithParam<NullFieldRow> {};

// The type is compared on its own, so an equal value of a different type fails too. The second
// condition accepts a pair of Empty variants without relying on VariantEquals for them. No message
// may appear, since all types in the table are known ones.
TEST_P(NullFieldValues, GiveTheEmptyValueOfTheirType) {
    host::ScopedScriptedHost host;
    const auto& r = GetParam();
    vb::Variant v = GetFieldValue(ado::Field(ado::FieldInfo{"F", r.type}, vb::Variant::Null()));
    EXPECT_EQ(v.Type(), r.expected.Type());
    EXPECT_TRUE(vb::VariantEquals(v, r.expected) || (v.IsEmpty() && r.expected.IsEmpty()));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// Numeric and binary fields share the 16-bit zero with integers, so a null binary field gives a
// number, not an empty byte array. adEmpty gives an Empty variant, but silently, unlike an unknown
// type.
INSTANTIATE_TEST_SUITE_P(
    Types, NullFieldValues,
    testing::Values(NullFieldRow{"VarChar", ado::adVarChar, vb::Variant(std::string())},
                    NullFieldRow{"LongVarChar", ado::adLongVarChar, vb::Variant(std::string())},
                    NullFieldRow{"Integer", ado::adInteger, vb::Variant(int16_t{0})},
                    NullFieldRow{"Numeric", ado::adNumeric, vb::Variant(int16_t{0})},
                    NullFieldRow{"Binary", ado::adVarBinary, vb::Variant(int16_t{0})},
                    NullFieldRow{"TimeStamp", ado::adDBTimeStamp, vb::Variant(vb::Date::NoDate())},
                    NullFieldRow{"Boolean", ado::adBoolean, vb::Variant(false)},
                    NullFieldRow{"Empty", ado::adEmpty, vb::Variant()}),
    [](const testing::TestParamInfo<NullFieldRow>& info) { return info.param.name; });

// The declared type counts only when the value is null. Text in an integer field and a number in a
// character field come back unconverted.
TEST(GetFieldValue, ValueThatIsNotNullIsReturnedWhateverTheType) {
    EXPECT_EQ(vb::CStr(GetFieldValue(
                  ado::Field(ado::FieldInfo{"F", ado::adInteger}, vb::Variant("text")))),
              "text");
    EXPECT_EQ(vb::CLng(GetFieldValue(
                  ado::Field(ado::FieldInfo{"F", ado::adVarChar}, vb::Variant(int32_t{7})))),
              7);
}

// An unknown type does not throw: the user sees a message and the caller goes on with an Empty
// variant. Each call shows its own message, hence two for the two types.
TEST(GetFieldValue, UnknownTypeShowsInternalErrorAndGivesEmpty) {
    host::ScopedScriptedHost host;
    for (int type : {137, 140}) {
        vb::Variant v = NullToEmptyOfType(vb::Variant::Null(), type);
        EXPECT_TRUE(v.IsEmpty()) << type;
    }
    // ASSERT ends the test here if the count is wrong, before the first message is read by index.
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Internal Error: Unknown field type");
    EXPECT_EQ(host.msgBox->shown[0].title, host::AppTitle);
}

// ---- Error test and error text -------------------------------------------------

ado::Errors MakeErrors(std::initializer_list<ado::Error> list) {
    // Entries keep the order of the list, and the block numbers expected in the message tests
    // depend on it.
    ado::Errors errors;
    for (const auto& e : list) errors.Add(e);
    return errors;
}

// The first argument of ado::Error is the number that is judged; the last is the native code. An
// entry with number 0 is information even when its native code is 5701. Number 265946 depends on
// the dialect: Oracle ignores it, the generic dialect counts it as an error.
TEST(HasAdoErrors, JudgesEntriesByNumberAndProduct) {
    CDBInfoOracle oracle;
    CDBInfoGeneric generic;
    const auto none = MakeErrors({});
    const auto infoOnly = MakeErrors({ado::Error(0, "changed database", "drv", "01000", 5701)});
    const auto errorsOccurred = MakeErrors({ado::Error(265946, "some rows", "drv", "01000", 1)});
    // The real error stands second, after an informational entry, so looking at the first entry
    // alone would miss it.
    const auto failed =
        MakeErrors({ado::Error(0, "info", "drv", "01000", 1),
                    ado::Error(ado::DB_E_ERRORSINCOMMAND, "bad", "drv", "42000", 102)});
    // With no entries the answer is false even when no dialect is given.
    EXPECT_FALSE(HasAdoErrors(nullptr, none));
    EXPECT_FALSE(HasAdoErrors(&oracle, infoOnly));
    EXPECT_FALSE(HasAdoErrors(&generic, infoOnly));
    EXPECT_FALSE(HasAdoErrors(&oracle, errorsOccurred));
    EXPECT_TRUE(HasAdoErrors(&generic, errorsOccurred));
    EXPECT_TRUE(HasAdoErrors(&oracle, failed));
    EXPECT_TRUE(HasAdoErrors(&generic, failed));
}

// The number is written as a signed decimal, so HRESULT values appear negative. Error number 0
// means that nothing failed and gives an empty text, whatever its description says. An empty
// collection adds nothing, just like a null one.
TEST(BuildErrorMessage, RunTimeErrorAlone) {
    vb::RuntimeError err(91, "Object variable or With block variable not set");
    EXPECT_EQ(BuildErrorMessage(&err, nullptr),
              "Err#91: Object variable or With block variable not set");
    vb::RuntimeError negative(ado::DB_E_NOTABLE, "no such table: X");
    const auto empty = MakeErrors({});
    EXPECT_EQ(BuildErrorMessage(&negative, &empty), "Err#-2147217865: no such table: X");
    vb::RuntimeError zero(0, "not an error");
    EXPECT_EQ(BuildErrorMessage(&zero, nullptr), "");
    EXPECT_EQ(BuildErrorMessage(nullptr, &empty), "");
}

// An entry gets a block only if its native code is not 0; -1 counts. Blocks are numbered by what
// is listed, not by position in the collection: the first entry here is left out, so the second
// becomes #1 and the third #2.
TEST(BuildErrorMessage, ListsProviderErrorsWithANativeCodeInBlocks) {
    const auto errors =
        MakeErrors({ado::Error(0, "informational", "SQL Server (01000)", "01000", 0),
                    ado::Error(ado::DB_E_NOTABLE, "Invalid object name 'X'.", "SQL Server (42S02)",
                               "42S02", 208),
                    ado::Error(ado::DB_E_ERRORSINCOMMAND, "no code", "SQLite3 ODBC Driver (HY000)",
                               "HY000", -1)});
    vb::RuntimeError err(ado::DB_E_NOTABLE, "Invalid object name 'X'.");
    // The line of the run-time error comes first with no line break after it; each block brings
    // its own at the start.
    EXPECT_EQ(BuildErrorMessage(&err, &errors),
              "Err#-2147217865: Invalid object name 'X'."
              "\r\nDB Error #1:\r\n"
              "   ADO Error   #-2147217865\r\n"
              "   Description  Invalid object name 'X'.\r\n"
              "   Source       SQL Server (42S02)\r\n"
              "\r\nDB Error #2:\r\n"
              "   ADO Error   #-2147217900\r\n"
              "   Description  no code\r\n"
              "   Source       SQLite3 ODBC Driver (HY000)\r\n");

    // A formatter that was given no collection behaves like one with an empty collection.
    CAdoErrors formatter;
    EXPECT_EQ(formatter.Count(), 0);
    EXPECT_EQ(formatter.ErrorString(), "");
    formatter.SetErrors(&errors);
    // Count includes the informational entry that the text leaves out, so it can be larger than
    // the number of blocks.
    EXPECT_EQ(formatter.Count(), 3);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // beginning of the text.
    EXPECT_EQ(formatter.ErrorString().rfind("\r\nDB Error #1:\r\n", 0), 0u);
}

// A statement the server did not answer in time: the text is the sentence
// that says so, once, without the bare number in front of it and without
// the records of the failure (the driver's, such as "internal SAVEPOINT
// failed", follow from the connection the watch closed). Without the
// run-time error the record's sentence is the text all the same. A run-time
// error of another kind keeps the number, and the sentence's record its
// block.
TEST(BuildErrorMessage, SaysTheSentenceOfAnUnansweredStatementOnce) {
    // Taken from AnswerWatch rather than written out, so the test follows the wording the library
    // really uses.
    const std::string sentence = ado::AnswerWatch::UnansweredText(4, 4);
    const ado::Error unanswered(ado::E_FAIL, sentence, "psqlodbca.so (08S01)", "08S01", -1);
    const ado::Error driver(ado::DB_E_ERRORSINCOMMAND, "internal SAVEPOINT failed",
                            "psqlodbca.so (HY000)", "HY000", -1);
    // Carries the same sentence as the first record; the calls below cover it with both records,
    // with one, with none, and the records without it.
    const vb::RuntimeError raised(ado::E_FAIL, sentence);
    const auto both = MakeErrors({unanswered, driver});
    const auto alone = MakeErrors({unanswered});
    EXPECT_EQ(BuildErrorMessage(&raised, &both), sentence);
    EXPECT_EQ(BuildErrorMessage(&raised, &alone), sentence);
    EXPECT_EQ(BuildErrorMessage(&raised, nullptr), sentence);
    EXPECT_EQ(BuildErrorMessage(nullptr, &both), sentence);

    // Here the run-time error is not the sentence, so the usual form applies. Both records have
    // the native code -1, which is not 0, and so each gets a block, the sentence in #1 and the
    // driver's words in #2.
    const vb::RuntimeError other(ado::DB_E_ERRORSINCOMMAND, "internal SAVEPOINT failed");
    const std::string kept = BuildErrorMessage(&other, &both);
    EXPECT_EQ(kept.rfind("Err#-2147217900: internal SAVEPOINT failed\r\nDB Error #1:\r\n"
                         "   ADO Error   #-2147467259\r\n   Description  " +
                             sentence,
                         0),
              0u)
        << kept;
    EXPECT_NE(kept.find("DB Error #2:"), std::string::npos) << kept;
}

// An empty text does not mean that the collection is empty: its entries may all be informational.
TEST(BuildErrorMessage, CollectionOfOnlyNativeCodeZeroGivesNoBlocks) {
    const auto errors = MakeErrors({ado::Error(0, "info", "drv", "01000", 0)});
    EXPECT_EQ(BuildErrorMessage(nullptr, &errors), "");
}

// ---- Dialect factories ---------------------------------------------------------

struct DriverRow {
    // dsn names an entry of DataSources, and name becomes part of the test's name.
    std::string name, dsn;
    EDBType type;
};

class DialectOfDataSource : public ConnectionStrings,
                            public testing::WithParamInterface<DriverRow> {};

// The pointer starts out null, so the dialect must come from the call. Warnings are switched on to
// show that a known driver causes none.
TEST_P(DialectOfDataSource, FollowsTheDriverWithoutWarning) {
    host::ScopedScriptedHost host;
    std::shared_ptr<IDBInfo> dialect;
    GetDBInfoFromDataSourceName(GetParam().dsn, dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), GetParam().type);
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// The dialect is chosen separately from the form of the connection string: "Direct" gets the SQL
// Server dialect here, while its connection string takes the generic ODBC form. The same holds for
// SQLite and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(
    Drivers, DialectOfDataSource,
    testing::Values(DriverRow{"SqlServer", "Billing", EDBType_SQLServer},
                    DriverRow{"DataDirectSqlServer", "Direct", EDBType_SQLServer},
                    DriverRow{"Db2", "Host", EDBType_DB2},
                    DriverRow{"MicrosoftOracle", "OraMs", EDBType_Oracle},
                    DriverRow{"Oracle", "OraNative", EDBType_Oracle},
                    DriverRow{"SQLite", "Embedded", EDBType_SQLite},
                    DriverRow{"PostgreSQL", "Warehouse", EDBType_PostgreSQL}),
    [](const testing::TestParamInfo<DriverRow>& info) { return info.param.name; });

// Three calls give two messages, because the last one has warnings off. An unknown name and an
// empty name have different texts. The dialect is set in any case, so a caller gets a usable
// object and not a null pointer.
TEST_F(ConnectionStrings, UnknownDataSourceIsGenericWithTheDsnWarning) {
    host::ScopedScriptedHost host;
    std::shared_ptr<IDBInfo> dialect;
    GetDBInfoFromDataSourceName("Nowhere", dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), EDBType_Unknown);
    GetDBInfoFromDataSourceName("", dialect, /*ShowWarning=*/true);
    GetDBInfoFromDataSourceName("Nowhere", dialect, /*ShowWarning=*/false);
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Warning: GetDBInfoFromDataSourceName is using a Generic db interface.\r\n\r\n"
              "Data Source Name = 'Nowhere'\r\nDriver = ''");
    EXPECT_EQ(
        host.msgBox->shown[1].prompt,
        "Warning: GetDBInfoFromDataSourceName is using a Generic db interface, no DSN specified.");
    EXPECT_EQ(host.msgBox->shown[1].title, host::AppTitle);
}

TEST_F(ConnectionStrings, UserDataSourceIsResolvedBeforeTheSystemOne) {
    host::ScopedScriptedHost host;
    // "Billing" is a SQL Server system data source; the user's own entry of
    // that name is the one the driver manager connects to.
    odbc.WriteUser(
        "[Billing]\nDriver=SQLite3\nDatabase=/home/u/billing.db\n\n"
        "[Mine]\nDriver=SQLite3\nDatabase=/home/u/tavo.db\n");
    // Both names must resolve through the user's file. For "Billing", dialect and connection
    // string have to agree on SQLite; server db1 of the system entry must not show up in the
    // string.
    std::shared_ptr<IDBInfo> dialect;
    for (const char* dsn : {"Billing", "Mine"}) {
        GetDBInfoFromDataSourceName(dsn, dialect, /*ShowWarning=*/true);
        EXPECT_EQ(dialect->DBType(), EDBType_SQLite) << dsn;
        EXPECT_EQ(MakeConnectionString(dsn, "", "", "", ""),
                  "DSN=" + std::string(dsn) + ";TAVODBObjectPrefix=")
            << dsn;
    }
    // The user's file has no "Host" entry, so the lookup falls through to the system one.
    GetDBInfoFromDataSourceName("Host", dialect, /*ShowWarning=*/true);  // system only
    EXPECT_EQ(dialect->DBType(), EDBType_DB2);
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// The data source is asked first, and the provider decides only where the DSN is missing or
// unknown. The calls go through these cases in turn: a known DSN, a provider without DSN, an
// unknown DSN with a known provider, and neither known.
TEST_F(ConnectionStrings, ConnectionStringDialectByDsnThenProvider) {
    host::ScopedScriptedHost host;
    std::shared_ptr<IDBInfo> dialect;
    GetDBInfoFromConnectionString(MakeConnectionString("Host", "u", "p", "", "TAVO."), dialect);
    EXPECT_EQ(dialect->DBType(), EDBType_DB2);
    GetDBInfoFromConnectionString(
        "Provider=MSDAORA;Data Source=ORCL;User ID=scott;TAVODBObjectPrefix=", dialect);
    EXPECT_EQ(dialect->DBType(), EDBType_Oracle);
    // Checked before the unknown DSN is tried, so that the one message counted at the end must
    // come from the later calls.
    EXPECT_TRUE(host.msgBox->shown.empty());
    GetDBInfoFromConnectionString("Provider=SQLOLEDB;dsn=Nowhere;TAVODBObjectPrefix=dbo.", dialect);
    EXPECT_EQ(dialect->DBType(), EDBType_SQLServer);  // the DSN warned, the provider decided
    // Without a DSN, an unknown provider gives the generic dialect with no message, so the count
    // below stays at one.
    GetDBInfoFromConnectionString("Provider=Other;TAVODBObjectPrefix=", dialect);
    EXPECT_EQ(dialect->DBType(), EDBType_Unknown);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_NE(host.msgBox->shown[0].prompt.find("Data Source Name = 'Nowhere'"), std::string::npos);
}

// Provider names are matched without regard to case. A name that is not recognized leaves the
// dialect from the call before, Oracle here, and shows nothing even with warnings on.
TEST(GetDBInfoFromProvider, NamesTheProductOrKeepsWhatWasThere) {
    host::ScopedScriptedHost host;
    std::shared_ptr<IDBInfo> dialect;
    GetDBInfoFromProvider("ibmdadb2", dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), EDBType_DB2);
    GetDBInfoFromProvider("OraOLEDB.Oracle", dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), EDBType_Oracle);
    GetDBInfoFromProvider("Unknown", dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), EDBType_Oracle);
    EXPECT_TRUE(host.msgBox->shown.empty());
    // Cleared so that the dialect found next must come from the call with the empty provider and
    // is not left over from above.
    dialect.reset();
    GetDBInfoFromProvider("", dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), EDBType_Unknown);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(
        host.msgBox->shown[0].prompt,
        "Warning: GetDBInfoFromDataSourceName is using a Generic db interface, no DSN specified.");
}

struct ConnectionDialectRow {
    // provider is the name the fake reports for itself, dbmsName the name of the server behind it.
    // An empty warning means that no message may appear.
    std::string name, provider, dbmsName;
    EDBType type;
    std::string warning;
};

class DialectOfConnection : public testing::TestWithParam<ConnectionDialectRow> {};

// MSDASQL is the OLE DB provider for ODBC and says nothing about the product, so the server's name
// has to decide there. The other providers belong to one product and decide by their own name.
TEST_P(DialectOfConnection, FollowsTheProviderOrTheServerName) {
    const auto& row = GetParam();
    host::ScopedScriptedHost host;
    test::FakeDatabase server(row.dbmsName);
    server.fake->SetProviderName(row.provider);
    auto conn = std::make_shared<ado::Connection>();
    conn->OpenWithProvider(server.fake, "DSN=FakeDsn");
    std::shared_ptr<IDBInfo> dialect;
    GetDBInfoFromADOConnection(conn, dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), row.type);
    if (row.warning.empty()) {
        EXPECT_TRUE(host.msgBox->shown.empty());
    } else {
        // Stops the test when no message was shown, as the next line would then read past the end
        // of the list.
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        EXPECT_EQ(host.msgBox->shown[0].prompt, row.warning);
    }
}

// Provider names may carry a suffix such as ".1" or ".DB2COPY1", and the DB2 server name a
// platform after the slash. Rows for product-specific providers leave the server name empty to
// prove that it is not needed. The two warnings tell the ODBC case from the OLE DB one, and the
// provider appears in upper case in the second.
INSTANTIATE_TEST_SUITE_P(
    Providers, DialectOfConnection,
    testing::Values(ConnectionDialectRow{"OdbcSqlServer", "MSDASQL", "Microsoft SQL Server",
                                         EDBType_SQLServer, ""},
                    ConnectionDialectRow{"OdbcDb2", "MSDASQL.1", "DB2/LINUXX8664", EDBType_DB2, ""},
                    ConnectionDialectRow{"OdbcOracle", "MSDASQL", "Oracle", EDBType_Oracle, ""},
                    ConnectionDialectRow{"OdbcSQLite", "MSDASQL", "SQLite", EDBType_SQLite, ""},
                    ConnectionDialectRow{"OdbcPostgreSQL", "MSDASQL", "PostgreSQL",
                                         EDBType_PostgreSQL, ""},
                    ConnectionDialectRow{
                        "OdbcOther", "MSDASQL", "MySQL", EDBType_Unknown,
                        "Warning: GetDBInfoFromADOConnection is using the Generic ODBC interface; "
                        "provider='MSDASQL'"},
                    ConnectionDialectRow{"SqlOleDb", "SQLOLEDB.1", "", EDBType_SQLServer, ""},
                    ConnectionDialectRow{"OraOleDb", "OraOLEDB.Oracle.1", "", EDBType_Oracle, ""},
                    ConnectionDialectRow{"MsdaOra", "MSDAORA", "", EDBType_Oracle, ""},
                    ConnectionDialectRow{"Db2OleDb", "IBMDADB2.DB2COPY1", "", EDBType_DB2, ""},
                    ConnectionDialectRow{
                        "OtherOleDb", "Microsoft.Jet.OLEDB.4.0", "", EDBType_Unknown,
                        "Warning: GetDBInfoFromADOConnection is using the Generic OLEDB interface; "
                        "provider='MICROSOFT.JET.OLEDB.4.0'"}),
    [](const testing::TestParamInfo<ConnectionDialectRow>& info) { return info.param.name; });

// A null connection is accepted and gives the generic dialect. Unlike an empty data source name,
// it shows no message even though warnings are on.
TEST(GetDBInfoFromADOConnection, NoConnectionIsGenericWithoutWarning) {
    host::ScopedScriptedHost host;
    std::shared_ptr<IDBInfo> dialect;
    GetDBInfoFromADOConnection(nullptr, dialect, /*ShowWarning=*/true);
    EXPECT_EQ(dialect->DBType(), EDBType_Unknown);
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// ---- Opening connections ----------------------------------------------------------

class FixedTimeout : public ICommandTimeoutSource {
  public:
    // Returns true along with the value; the connection opened with this source must then report
    // 120 seconds.
    bool CommandTimeout(ado::Connection&, long& Seconds) override {
        Seconds = 120;
        return true;
    }
};

// Adds to the data sources a scripted host for the whole test and the removal of fake providers
// after it.
class OpeningConnections : public ConnectionStrings {
  protected:
    // Registrations belong to the class, not to a test, so they would outlive it. Two tests use
    // "OraNative", one with a fake that refuses to connect, and the other must not meet that one.
    void TearDown() override { ado::FakeProvider::UnregisterAll(); }
    host::ScopedScriptedHost host;
};

// Opening goes through the data source name, so the fake has to be registered under "Billing"
// beforehand. A SQL Server connection gets exactly one statement on opening, and the timeout
// source is asked as part of the same call.
TEST_F(OpeningConnections, SqlServerConnectionIsPreparedAndTakesTheTimeout) {
    auto fake = std::make_shared<ado::FakeProvider>("Microsoft SQL Server");
    ado::FakeProvider::Register("Billing", fake);
    std::shared_ptr<ado::Connection> conn;
    FixedTimeout timeout;
    OpenAdoConnectionFor("Billing", "sa", "pw", "", "dbo.", conn, &timeout);
    ASSERT_TRUE(IsConnectionOpen(conn));
    EXPECT_EQ(fake->Statements(), (std::vector<std::string>{"SET ARITHABORT ON"}));
    EXPECT_EQ(conn->CommandTimeout(), 120);

    // Credentials are read back from the open connection. Joining them with a bar lets one
    // comparison show all three and which part is wrong.
    std::string dsn, uid, pwd;
    EXPECT_TRUE(GetConnectionCredentials(*conn, dsn, uid, pwd));
    EXPECT_EQ(dsn + "|" + uid + "|" + pwd, "Billing|sa|pw");
}

// Both connections share one fake, so its list holds the statements of both. From " TAVO. " the
// blanks and the trailing dot are removed, which leaves the schema TAVO.
TEST_F(OpeningConnections, Db2ConnectionSetsTheSchemaOfAPlainPrefixOnly) {
    auto fake = std::make_shared<ado::FakeProvider>("DB2/NT");
    ado::FakeProvider::Register("Host", fake);
    std::shared_ptr<ado::Connection> conn;
    OpenAdoConnection(MakeConnectionString("Host", "db2", "pw", "", " TAVO. "), conn);
    ASSERT_TRUE(IsConnectionOpen(conn));
    // This prefix is not a plain name, so it must not be put into a statement. The connection
    // still opens, and the list below keeps its single entry from the first one.
    OpenAdoConnection(MakeConnectionString("Host", "db2", "pw", "", "TAVO;DROP TABLE X."), conn);
    ASSERT_TRUE(IsConnectionOpen(conn));
    EXPECT_EQ(fake->Statements(), (std::vector<std::string>{"SET CURRENT SCHEMA=TAVO"}));

    std::string dsn, uid, pwd;
    EXPECT_TRUE(GetConnectionCredentials(*conn, dsn, uid, pwd));
    EXPECT_EQ(dsn + "|" + uid + "|" + pwd, "Host|db2|pw");
}

// A failed open is reported only by the null pointer: no exception reaches the caller and no
// message is shown, so callers have to test the connection before using it.
TEST_F(OpeningConnections, FailedOpenGivesNoConnection) {
    auto fake = std::make_shared<ado::FakeProvider>("Oracle");
    fake->FailConnect(
        ado::Error(ado::E_FAIL, "ORA-12541: TNS:no listener", "Oracle", "08001", 12541));
    ado::FakeProvider::Register("OraNative", fake);
    // Starts with an object instead of null, so the null found afterwards proves that the call
    // cleared it.
    std::shared_ptr<ado::Connection> conn = std::make_shared<ado::Connection>();
    OpenAdoConnectionFor("OraNative", "scott", "tiger", "", "", conn);
    EXPECT_EQ(conn, nullptr);
    EXPECT_FALSE(IsConnectionOpen(conn));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// The Oracle string holds the password as Password and again as TAVOPWD, and the lookup of PWD
// finds the latter. The blanks around "tiger" are gone by then.
TEST_F(OpeningConnections, OracleCredentialsComeFromTheRepeatedPassword) {
    auto fake = std::make_shared<ado::FakeProvider>("Oracle");
    ado::FakeProvider::Register("OraNative", fake);
    std::shared_ptr<ado::Connection> conn;
    OpenAdoConnectionFor("OraNative", "scott", " tiger ", "", "", conn);
    ASSERT_TRUE(IsConnectionOpen(conn));
    // Oracle needs no setup statement on opening, unlike SQL Server and DB2.
    EXPECT_TRUE(fake->Statements().empty());
    std::string dsn, uid, pwd;
    EXPECT_TRUE(GetConnectionCredentials(*conn, dsn, uid, pwd));
    EXPECT_EQ(dsn + "|" + uid + "|" + pwd, "OraNative|scott|tiger");
}

// Goes through the real driver manager and SQLite driver instead of a fake, so the machine needs a
// driver registered as SQLite3.
TEST_F(OpeningConnections, RealSQLiteDataSourceOpens) {
    test::TempDir dir;
    // A name of its own: the driver manager keeps data-source values it has read for a while.
    odbc.WriteSystem(std::string(DataSources) + "\n[TavoLite1]\nDriver=SQLite3\nDatabase=" +
                     (dir / "tavo.db").string() + "\n");
    std::shared_ptr<ado::Connection> conn;
    OpenAdoConnectionFor("TavoLite1", "", "", "", "", conn);
    ASSERT_TRUE(IsConnectionOpen(conn));
    // Creating a table makes SQLite write to its file, so the check below shows that the Database
    // value of the data source was the one used.
    conn->Execute("CREATE TABLE T (A INTEGER)", nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    EXPECT_TRUE(std::filesystem::exists(dir / "tavo.db"));
    std::string dsn, uid, pwd;
    EXPECT_TRUE(GetConnectionCredentials(*conn, dsn, uid, pwd));
    EXPECT_EQ(dsn, "TavoLite1");
    // Closing must change the answer of IsConnectionOpen while the pointer itself stays set.
    conn->Close();
    EXPECT_FALSE(IsConnectionOpen(conn));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// Covers a null pointer and a connection object that was never opened; neither may throw.
TEST(IsConnectionOpen, OnlyAnOpenConnectionIsOpen) {
    EXPECT_FALSE(IsConnectionOpen(std::shared_ptr<ado::Connection>()));
    auto conn = std::make_shared<ado::Connection>();
    EXPECT_FALSE(IsConnectionOpen(conn));
    // Filled beforehand to show that a failed read clears all three strings rather than leaving
    // old credentials in them.
    std::string dsn = "x", uid = "y", pwd = "z";
    EXPECT_FALSE(GetConnectionCredentials(*conn, dsn, uid, pwd));
    EXPECT_EQ(dsn + uid + pwd, "");
}

// State is a set of flags. While the statement runs, the open flag is still set beside the
// executing one, so testing that flag alone would say open; the helper must say no until the
// connection can take another statement.
TEST(IsConnectionOpen, ConnectionRunningAnAsynchronousStatementIsNotOpen) {
    test::FakeDatabase server("Microsoft SQL Server");
    ASSERT_TRUE(IsConnectionOpen(server.conn));
    server.conn->Execute("UPDATE TAVOConfig SET Name = 'x'", nullptr,
                         ado::adCmdText | ado::adAsyncExecute);
    EXPECT_EQ(server.conn->State(), ado::adStateOpen | ado::adStateExecuting);
    EXPECT_FALSE(IsConnectionOpen(server.conn));
    // The body is empty on purpose: Poll itself moves the statement forward and returns true once
    // it has finished.
    while (!server.conn->Poll()) {
    }
    EXPECT_TRUE(IsConnectionOpen(server.conn));
}

}  // namespace
}  // namespace tavo
