/*
 * Tests the text handling of connection strings: translating the library's form into an ODBC
 * string, parsing into pairs, and masking passwords for display. Translation and masking are
 * tables of input and expected text, each row a test of its own. The last test covers the Jet
 * provider, whose result also depends on two values in the machine hive, so it sets and removes
 * them itself.
 */
#include <gtest/gtest.h>

#include "ado/ConnectionString.h"
#include "win/Registry.h"

namespace tavo::ado {
namespace {

// The user and password members are the separate arguments of the call; an empty one leaves what
// the string says.
struct TranslateCase {
    const char* name;
    const char* library;
    const char* user;
    const char* password;
    const char* odbc;
};

class ToOdbcConnectionStringTest : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(ToOdbcConnectionStringTest, TranslatesLibraryForm) {
    const TranslateCase& c = GetParam();
    EXPECT_EQ(ToOdbcConnectionString(c.library, c.user, c.password), c.odbc);
}

// Provider and the TAVO pairs are dropped, User ID and Password become UID and PWD, and the first
// of a repeated key wins whatever its case. Data Source becomes DSN for MSDASQL but is dropped for
// Oracle, which has its own DSN pair. Values that could be misread are put in braces with a
// closing brace doubled, so the password a}b becomes {a}}b}, and x;DSN=Other stays one value
// instead of adding a pair.
INSTANTIATE_TEST_SUITE_P(
    Forms, ToOdbcConnectionStringTest,
    ::testing::Values(
        TranslateCase{"GenericOdbc", "DSN=Acct;UID=sa;PWD=secret;TAVODBObjectPrefix=dbo.", "", "",
                      "DSN=Acct;UID=sa;PWD=secret"},
        TranslateCase{"SqlServer",
                      "Provider=SQLOLEDB;Server=srv1;Database=Acct;UID=u;PWD=p;DSN=Acct;"
                      "TAVODBObjectPrefix=dbo.",
                      "", "", "Server=srv1;Database=Acct;UID=u;PWD=p;DSN=Acct"},
        TranslateCase{"SqlServerTrusted",
                      "Provider=SQLOLEDB;Server=srv1;Database=Acct;Trusted_Connection=Yes;DSN=Acct;"
                      "TAVODBObjectPrefix=",
                      "", "", "Server=srv1;Database=Acct;Trusted_Connection=Yes;DSN=Acct"},
        TranslateCase{
            "Db2WithRepeatedDsnAndEmptyPair",
            "Provider=IBMDADB2;DSN=Db2;UID=u;PWD=p;DSN=Db2;;TAVOPWD=p;TAVODBObjectPrefix=SCH.", "",
            "", "DSN=Db2;UID=u;PWD=p"},
        TranslateCase{
            "Oracle",
            "Provider=ORAOLEDB.ORACLE;Data Source=tns1;User ID=u;Password=p;TAVOPWD=p;DSN=Ora;"
            "TAVODBObjectPrefix=OWN.",
            "", "", "UID=u;PWD=p;DSN=Ora"},
        TranslateCase{"OdbcProviderDataSourceIsDsn",
                      "Provider=MSDASQL;Data Source=Acct;User ID=u;Password=p", "", "",
                      "DSN=Acct;UID=u;PWD=p"},
        TranslateCase{"ExtendedProperties",
                      "Provider=MSDASQL.1;Extended Properties=\"DSN=Acct;UID=u\"", "", "",
                      "DSN=Acct;UID=u"},
        TranslateCase{"DriverString", "Driver=SQLite3;Database=/tmp/a.db;TAVODBObjectPrefix=", "",
                      "", "Driver=SQLite3;Database=/tmp/a.db"},
        TranslateCase{"ArgumentsReplaceUser", "DSN=Acct;UID=old;PWD=old", "new", "pw",
                      "DSN=Acct;UID=new;PWD=pw"},
        TranslateCase{"ArgumentsAddUser", "DSN=Acct", "u", "", "DSN=Acct;UID=u"},
        TranslateCase{"BracedValueStaysBraced", "DSN=Acct;PWD={a;b}", "", "", "DSN=Acct;PWD={a;b}"},
        TranslateCase{"PasswordCannotAddPairs", "DSN=Acct", "u", "x;DSN=Other",
                      "DSN=Acct;UID=u;PWD={x;DSN=Other}"},
        TranslateCase{"ClosingBraceDoubled", "DSN=Acct", "", "a}b", "DSN=Acct;PWD={a}}b}"},
        TranslateCase{"EdgeBlanksKept", "DSN=Acct;PWD={ p }", "", "", "DSN=Acct;PWD={ p }"},
        TranslateCase{"EqualsSignQuoted", "DSN=Acct", "", "a=b", "DSN=Acct;PWD={a=b}"},
        TranslateCase{"FirstOfRepeatedKeyWins", "DSN=One;dsn=Two", "", "", "DSN=One"}),
    [](const ::testing::TestParamInfo<TranslateCase>& info) {
        // gtest accepts only letters, digits and underscores here, which is why the case names are
        // written without blanks.
        return std::string(info.param.name);
    });

TEST(ConnectionString, ParsesQuotedValues) {
    // Blanks around names and values are trimmed, a semicolon inside braces does not end the
    // value, and a doubled brace or quote stands for one. So {x;}}y} reads as x;}y. The empty
    // piece between two semicolons gives no pair, while D without an equals sign gives one with an
    // empty value.
    auto pairs = ParseConnectionString("A=1; B = {x;}}y} ;C=\"q\"\"r\";;D");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0], (ConnectionStringPair{"A", "1"}));
    EXPECT_EQ(pairs[1], (ConnectionStringPair{"B", "x;}y"}));
    EXPECT_EQ(pairs[2], (ConnectionStringPair{"C", "q\"r"}));
    EXPECT_EQ(pairs[3], (ConnectionStringPair{"D", ""}));
}

struct RedactCase {
    const char* name;
    const char* text;
    const char* redacted;
};

class RedactConnectionStringTest : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactConnectionStringTest, MasksSecrets) {
    EXPECT_EQ(RedactConnectionString(GetParam().text), GetParam().redacted);
}

// The mask has a fixed length, so it does not show how long the password was: one character and
// six both give eight asterisks. Keys match in any case and keep their spelling. In the braced
// case UID=x is part of the password and has to vanish with it, while the real UID after the brace
// stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedactConnectionStringTest,
    ::testing::Values(RedactCase{"Pwd", "DSN=A;UID=u;PWD=secret;TAVODBObjectPrefix=x.",
                                 "DSN=A;UID=u;PWD=********;TAVODBObjectPrefix=x."},
                      RedactCase{"PasswordAndTavoPwd", "User ID=u;Password=s1;TAVOPWD=s1;DSN=O",
                                 "User ID=u;Password=********;TAVOPWD=********;DSN=O"},
                      RedactCase{"AnyCase", "dsn=A;pwd=s", "dsn=A;pwd=********"},
                      RedactCase{"BracedSecretWithSemicolon", "DSN=A;PWD={s;UID=x};UID=u",
                                 "DSN=A;PWD=********;UID=u"},
                      RedactCase{"AtEnd", "DSN=A;PWD=s", "DSN=A;PWD=********"},
                      RedactCase{"NoSecret", "DSN=A;UID=u", "DSN=A;UID=u"}),
    [](const ::testing::TestParamInfo<RedactCase>& info) { return std::string(info.param.name); });

TEST(ConnectionString, TheJetProviderOpensTheDesktopDriverNamedByTheMachineSettings) {
    // The file name holds a semicolon, so its braces have to survive the translation.
    const std::string jet =
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source={/data/a;b.mdb};User ID=admin;Password=pw";
    // Both values are removed first, so that the check below sees the built-in defaults, MDBTools
    // and DBQ, whatever was stored before.
    win::Registry::DeleteValue(win::Hive::LocalMachine, kDesktopDriverKey, "DesktopOdbcDriver");
    win::Registry::DeleteValue(win::Hive::LocalMachine, kDesktopDriverKey, "DesktopOdbcFileKey");
    EXPECT_EQ(ToOdbcConnectionString(jet), "Driver=MDBTools;DBQ={/data/a;b.mdb};UID=admin;PWD=pw");
    // ASSERT rather than EXPECT, because the translation below means nothing if the setting was
    // not stored.
    ASSERT_EQ(win::Registry::SetValue(win::Hive::LocalMachine, kDesktopDriverKey,
                                      win::RegData::String("DesktopOdbcDriver", "SQLite3")),
              win::RegOk);
    ASSERT_EQ(win::Registry::SetValue(win::Hive::LocalMachine, kDesktopDriverKey,
                                      win::RegData::String("DesktopOdbcFileKey", "Database")),
              win::RegOk);
    // The new settings apply to the next call, so they are read at each translation. Without user
    // and password no UID or PWD pair appears.
    EXPECT_EQ(ToOdbcConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/x.mdb"),
              "Driver=SQLite3;Database=/d/x.mdb");
    // The machine hive is shared with other tests, which would otherwise get SQLite3 for a Jet
    // string.
    win::Registry::DeleteValue(win::Hive::LocalMachine, kDesktopDriverKey, "DesktopOdbcDriver");
    win::Registry::DeleteValue(win::Hive::LocalMachine, kDesktopDriverKey, "DesktopOdbcFileKey");
}

}  // namespace
}  // namespace tavo::ado
