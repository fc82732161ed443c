// User ids and passwords that the connection-string syntax treats specially,
// through MakeConnectionString, both readers, the redaction and a real login
// on the PostgreSQL test server.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "OdbcIni.h"
#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "platform/MAdoHelper.h"
#include "testsupport/TempDir.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

struct AwkwardLogin {
    const char* name;
    const char* userId;
    const char* password;
    /// False: psqlODBC cannot be given this user id; the open is refused.
    bool logsIn = true;
};

void PrintTo(const AwkwardLogin& login, std::ostream* out) { *out << login.name; }

std::string Identifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Literal(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

class AwkwardLoginTest : public ::testing::TestWithParam<AwkwardLogin> {
  protected:
    static std::string Dsn() {
        const char* dsn = std::getenv("TAVO_TEST_PG_DSN");
        return dsn ? dsn : "";
    }
};

TEST_P(AwkwardLoginTest, SurvivesMakeParseRedactAndLogin) {
    const std::string uid = GetParam().userId;
    const std::string pwd = GetParam().password;
    const std::string dsn = Dsn().empty() ? "TavoTestPG" : Dsn();
    const std::string text = MAdoHelper::MakeConnectionString(dsn, uid, pwd, "", "");

    // Both readers find the values as given and nothing else.
    std::string parsedUid, parsedPwd, parsedDsn;
    for (const auto& [key, value] : ado::ParseConnectionString(text)) {
        if (ado::EqualsNoCase(key, "UID")) parsedUid = value;
        if (ado::EqualsNoCase(key, "PWD")) parsedPwd = value;
        if (ado::EqualsNoCase(key, "DSN")) parsedDsn = value;
    }
    EXPECT_EQ(parsedUid, uid) << text;
    EXPECT_EQ(parsedPwd, pwd) << text;
    EXPECT_EQ(parsedDsn, dsn) << text;
    EXPECT_EQ(MAdoHelper::GetConnectionStringValue(text, "UID"), uid) << text;
    EXPECT_EQ(MAdoHelper::GetConnectionStringValue(text, "PWD"), pwd) << text;

    // The shown form holds no part of the password.
    const std::string shown = ado::RedactConnectionString(text);
    EXPECT_EQ(shown.find(pwd), std::string::npos) << shown;
    EXPECT_NE(shown.find("PWD=********"), std::string::npos) << shown;
    const std::string odbc = ado::ToOdbcConnectionString(text);
    EXPECT_EQ(ado::RedactConnectionString(odbc).find(pwd), std::string::npos);

    if (Dsn().empty()) GTEST_SKIP() << "the PostgreSQL test server is not available";
    ado::Connection admin;
    admin.Open("DSN=" + dsn);
    admin.Execute("DROP ROLE IF EXISTS " + Identifier(uid));
    admin.Execute("CREATE ROLE " + Identifier(uid) + " LOGIN PASSWORD " + Literal(pwd) +
                  " IN ROLE tavo_password_login");

    ado::Connection login;
    if (!GetParam().logsIn) {
        try {
            login.Open(text);
            ADD_FAILURE() << "opened as " << uid;
        } catch (const ado::ComError& e) {
            EXPECT_NE(e.Description.find("user id"), std::string::npos) << e.Description;
            EXPECT_EQ(e.Description.find(pwd), std::string::npos);
        }
        admin.Execute("DROP ROLE " + Identifier(uid));
        return;
    }
    ASSERT_NO_THROW(login.Open(text)) << shown;
    EXPECT_EQ(vb::CStr(login.Execute("SELECT current_user")->Fields(0L).Value()), uid);
    login.Close();

    // The server checks the password: a wrong one is refused.
    ado::Connection wrong;
    EXPECT_THROW(wrong.Open(MAdoHelper::MakeConnectionString(dsn, uid, pwd + "x", "", "")),
                 ado::ComError);
    admin.Execute("DROP ROLE " + Identifier(uid));
}

INSTANTIATE_TEST_SUITE_P(
    Values, AwkwardLoginTest,
    ::testing::Values(AwkwardLogin{"UserIdBeginsWithQuote", "\"admin", "s3cret"},
                      AwkwardLogin{"PasswordBeginsWithQuote", "tavo_quote_pw", "\"pw;x"},
                      AwkwardLogin{"BothQuotedWhole", "\"tavo q\"", "\"secret\""},
                      AwkwardLogin{"QuoteInside", "ta\"vo", "p\"w"},
                      AwkwardLogin{"EqualsSigns", "tavo=u=1", "p;PWD=w"},
                      AwkwardLogin{"SemicolonInTheUserId", "tavo;u=1", "pw", false},
                      AwkwardLogin{"Braces", "{tavo}", "}p{w}}"},
                      AwkwardLogin{"Apostrophes", "O'Brien", "it's"},
                      AwkwardLogin{"InnerBlanks", "tavo user", "pass word"}),
    [](const ::testing::TestParamInfo<AwkwardLogin>& info) {
        return std::string(info.param.name);
    });

// Why a connection did not open: the first line stays the caller's, the
// reason names the data source and the driver manager's message.
struct FailedOpen {
    const char* name;
    const char* dsn;
    const char* userEntry;  // the user odbc.ini ("" leaves ODBCINI pointing nowhere)
    std::vector<const char*> expected;
};

void PrintTo(const FailedOpen& c, std::ostream* out) { *out << c.name; }

class FailedOpenTest : public ::testing::TestWithParam<FailedOpen> {
  protected:
    test::OdbcIni odbc;
    test::TempDir dir;
};

TEST_P(FailedOpenTest, NamesTheDataSourceAndTheReasonButNotThePassword) {
    const FailedOpen& c = GetParam();
    std::string entry = c.userEntry;
    const std::string folder = (dir.path() / "missing").string();
    for (std::size_t at; (at = entry.find("%MISSING%")) != std::string::npos;)
        entry.replace(at, 9, folder);
    if (*c.userEntry != '\0') {
        odbc.WriteUser(entry);
    } else {
        odbc.WriteUser("");
        setenv("ODBCINI", (dir.path() / "no-such-folder" / "odbc.ini").c_str(), 1);
    }
    std::shared_ptr<ado::Connection> conn;
    std::string reason;
    MAdoHelper::OpenAdoConnectionFor(c.dsn, "tavo", "Sup3rSecret!", "", "", conn, nullptr,
                                     &reason);
    EXPECT_EQ(conn, nullptr);
    EXPECT_EQ(reason.find("Sup3rSecret!"), std::string::npos) << reason;
    EXPECT_NE(reason.find(std::string("Data source \"") + c.dsn + "\""), std::string::npos)
        << reason;
    for (const char* part : c.expected) {
        std::string wanted = part;
        if (wanted == "%MISSING%") wanted = folder;
        if (wanted == "%ODBCINI%") wanted = std::getenv("ODBCINI");
        EXPECT_NE(reason.find(wanted), std::string::npos) << "no \"" << wanted << "\" in\n"
                                                          << reason;
    }
}

/// What `odbcinst -j` prints after `label` ("USER DATA SOURCES", ...).
std::string OdbcinstNames(const std::string& label) {
    FILE* out = ::popen("odbcinst -j", "r");
    if (out == nullptr) return {};
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
    ::pclose(out);
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return {};
    const std::size_t colon = text.find(": ", at);
    const std::size_t end = text.find('\n', colon);
    return colon == std::string::npos ? std::string() : text.substr(colon + 2, end - colon - 2);
}

// Without ODBCINI the driver manager reads .odbc.ini in the account's home
// folder as the password database gives it, whatever HOME says: the reason
// names the files that `odbcinst -j` names.
TEST_F(FailedOpenTest, NamesTheFilesTheDriverManagerReads) {
    odbc.WriteUser("");  // ODBCINI comes back when the test ends
    unsetenv("ODBCINI");
    const char* home = std::getenv("HOME");
    const std::string homeBefore = home != nullptr ? home : "";
    setenv("HOME", dir.path().c_str(), 1);
    const std::string user = OdbcinstNames("USER DATA SOURCES");
    const std::string system = OdbcinstNames("SYSTEM DATA SOURCES");

    std::shared_ptr<ado::Connection> conn;
    std::string reason;
    MAdoHelper::OpenAdoConnectionFor("TavoDefinedNowhere", "", "", "", "", conn, nullptr, &reason);
    homeBefore.empty() ? unsetenv("HOME") : setenv("HOME", homeBefore.c_str(), 1);

    ASSERT_FALSE(user.empty()) << "odbcinst -j names no user file";
    ASSERT_NE(user, (dir.path() / ".odbc.ini").string());
    EXPECT_NE(reason.find("user's data sources (" + user + ")"), std::string::npos) << reason;
    EXPECT_NE(reason.find("system's (" + system + ")"), std::string::npos) << reason;
    EXPECT_EQ(reason.find(dir.path().string()), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedOpenTest,
    ::testing::Values(
        FailedOpen{"MissingDatabaseFolder", "TavoNoFolder",
                   "[TavoNoFolder]\nDriver=SQLite3\nDatabase=%MISSING%/tavo.db\n",
                   {"The folder of its database does not exist: ", "%MISSING%", "[SQLite]"}},
        FailedOpen{"MissingDriver", "TavoNoDriver",
                   "[TavoNoDriver]\nDriver=/nonexistent/libtavonodriver.so\n",
                   {"user data source", "Can't open lib", "libtavonodriver.so"}},
        FailedOpen{"MissingDataSource", "TavoNoSuchDsn", "[Other]\nDriver=SQLite3\n",
                   {"not defined among the user's data sources", "%ODBCINI%",
                    "Data source name not found"}},
        FailedOpen{"BadOdbcIni", "TavoOnlyInAMissingFile", "",
                   {"not defined among the user's data sources", "%ODBCINI%",
                    "Data source name not found"}}),
    [](const ::testing::TestParamInfo<FailedOpen>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavo
