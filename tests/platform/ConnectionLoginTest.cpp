// User ids and passwords that the connection-string syntax treats specially,
// through MakeConnectionString, both readers, the redaction and a real login
// on the PostgreSQL test server.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "OdbcIni.h"
#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "platform/MAdoHelper.h"
#include "testsupport/TempDir.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

struct AwkwardLogin {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* userId;
    const char* password;
    /// False: psqlODBC cannot be given this user id; the open is refused.
    bool logsIn = true;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter, in place of a dump of the struct's bytes.
void PrintTo(const AwkwardLogin& login, std::ostream* out) { *out << login.name; }

// Quotes a name for SQL by doubling the quotation marks inside it: ta"vo becomes "ta""vo". Quoting
// also keeps letter case, blanks and semicolons, so the role is created under exactly the user id
// that the login will send.
std::string Identifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Quotes a text for SQL by doubling apostrophes: it's becomes 'it''s'. Other characters,
// backslashes included, pass through unchanged.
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
    // A stand-by data source name lets the text checks run without a server; only the login part
    // further down needs the real one.
    const std::string dsn = Dsn().empty() ? "TavoTestPG" : Dsn();
    const std::string text = MAdoHelper::MakeConnectionString(dsn, uid, pwd, "", "");

    // Both readers find the values as given and nothing else.
    std::string parsedUid, parsedPwd, parsedDsn;
    // A later pair overwrites an earlier one with the same key, so a value that breaks apart shows
    // up. If the password p;PWD=w were split at its semicolon, parsedPwd would end as w and the
    // comparison would fail.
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
    // The search respects letter case, so the password pw does not match the key PWD, which stays
    // visible in the redacted text.
    EXPECT_EQ(shown.find(pwd), std::string::npos) << shown;
    EXPECT_NE(shown.find("PWD=********"), std::string::npos) << shown;
    // The ODBC form is a second text that carries the password, so its redaction is checked
    // separately.
    const std::string odbc = ado::ToOdbcConnectionString(text);
    EXPECT_EQ(ado::RedactConnectionString(odbc).find(pwd), std::string::npos);

    // The macro returns from the test, so it has to stay below the checks that need no server.
    if (Dsn().empty()) GTEST_SKIP() << "the PostgreSQL test server is not available";
    ado::Connection admin;
    admin.Open("DSN=" + dsn);
    // Roles belong to the whole PostgreSQL server and outlive a run that stopped early, so a
    // leftover is removed before the role is created.
    admin.Execute("DROP ROLE IF EXISTS " + Identifier(uid));
    // CREATE ROLE fails unless the group role tavo_password_login already exists on the server.
    admin.Execute("CREATE ROLE " + Identifier(uid) + " LOGIN PASSWORD " + Literal(pwd) +
                  " IN ROLE tavo_password_login");

    ado::Connection login;
    if (!GetParam().logsIn) {
        try {
            login.Open(text);
            // ADD_FAILURE records the failure and goes on, so the role is still dropped below.
            ADD_FAILURE() << "opened as " << uid;
        } catch (const ado::ComError& e) {
            EXPECT_NE(e.Description.find("user id"), std::string::npos) << e.Description;
            EXPECT_EQ(e.Description.find(pwd), std::string::npos);
        }
        admin.Execute("DROP ROLE " + Identifier(uid));
        return;
    }
    // A failed assertion returns at once and leaves the role behind; the DROP ROLE IF EXISTS of
    // the next run removes it.
    ASSERT_NO_THROW(login.Open(text)) << shown;
    // Asking the server for its user shows that the whole user id arrived; a successful open alone
    // would not show under which name.
    EXPECT_EQ(vb::CStr(login.Execute("SELECT current_user")->Fields(0L).Value()), uid);
    login.Close();

    // The server checks the password: a wrong one is refused.
    ado::Connection wrong;
    // If the server let this login in without checking passwords, the successful open above would
    // say nothing about how the password was quoted. One added character has to be enough for a
    // refusal.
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
    // May hold %MISSING%, which the test replaces with the path of a folder that does not exist.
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
    // Each pass replaces one placeholder of 9 characters, so "Database=%MISSING%/tavo.db" becomes
    // a path below the folder "missing", which the test does not create. The loop ends because the
    // inserted path does not contain the placeholder itself.
    for (std::size_t at; (at = entry.find("%MISSING%")) != std::string::npos;)
        entry.replace(at, 9, folder);
    if (*c.userEntry != '\0') {
        odbc.WriteUser(entry);
    } else {
        odbc.WriteUser("");
        // Set after WriteUser so that this value is the one in force. The parent folder is missing
        // too, so opening the path cannot create the file.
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
    // A placeholder here has to be the entire expected text, unlike in the odbc.ini entry, where
    // it may stand inside a line. %ODBCINI% takes the variable's current value, so the reason must
    // name the very file that the test set up.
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
    // The command inherits this process's environment, so ODBCINI and HOME must have their
    // intended values before the call.
    FILE* out = ::popen("odbcinst -j", "r");
    if (out == nullptr) return {};
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
    ::pclose(out);
    // From a line such as "USER DATA SOURCES..: /root/.odbc.ini" the result is /root/.odbc.ini:
    // the text after the first ": " that follows the label, up to the end of the line. A missing
    // label gives "".
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return {};
    const std::size_t colon = text.find(": ", at);
    const std::size_t end = text.find('\n', colon);
    return colon == std::string::npos ? std::string() : text.substr(colon + 2, end - colon - 2);
}

/// Runs `body` in a child process that sees `home` in place of the account's
/// home folder (as the password database gives it): a mount namespace of its
/// own, with `home` bound over that folder, so nothing the body or the driver
/// manager writes there reaches the real one. Returns the body's report ("" when
/// its checks held), or sets `unavailable` when the child could not have such a
/// namespace.
std::string WithAccountHomeFolder(const std::string& home, const std::function<std::string()>& body,
                                  std::string& unavailable) {
    int report[2];
    if (::pipe(report) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0) return std::string("fork: ") + std::strerror(errno);
    if (child == 0) {
        ::close(report[0]);
        // Sends one message and ends the child. The first character tells the parent its kind: '='
        // for the body's report, '!' for a missing namespace. So even an empty report is one byte
        // long and differs from a child that died silently.
        auto say = [&](char kind, const std::string& text) {
            const std::string message = kind + text;
            [[maybe_unused]] const ssize_t n = ::write(report[1], message.data(), message.size());
            // _Exit runs no exit handlers or static destructors and flushes no stdio buffers, so
            // the child does not repeat output or cleanup that belongs to the parent test process.
            std::_Exit(0);
        };
        // Both ids are read before unshare: in a new user namespace without a mapping, getuid and
        // getgid return the overflow id instead of the account's own.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (uid != 0) {
            // An ordinary user may create a mount namespace only together with a user namespace,
            // which grants the needed capability inside it. The kernel refuses CLONE_NEWUSER to a
            // process with several threads; the forked child has just one.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                say('!', std::string("unshare: ") + std::strerror(errno));
            auto write = [](const char* file, const std::string& text) {
                std::ofstream out(file);
                // The kernel accepts or refuses a mapping at the write itself, so the text is
                // flushed and the stream's state tested here, where the result can still be
                // returned.
                out << text;
                return static_cast<bool>(out.flush());
            };
            // The order is fixed: without privileges, gid_map can be written only after setgroups
            // is denied. A line such as "1000 1000 1" maps one id to itself, so getuid still gives
            // the account's number and the password database finds the same entry.
            if (!write("/proc/self/setgroups", "deny") ||
                !write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                !write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
                say('!', "cannot map the account into a user namespace");
        } else if (::unshare(CLONE_NEWNS) != 0) {
            say('!', std::string("unshare: ") + std::strerror(errno));
        }
        const struct passwd* account = ::getpwuid(uid);
        if (account == nullptr) say('!', "the account has no entry in the password database");
        // The mounts are made private first. In a namespace that still shares propagation with its
        // parent, the bind mount over the home folder could appear outside the child as well.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(home.c_str(), account->pw_dir, nullptr, MS_BIND, nullptr) != 0)
            say('!', std::string("mount: ") + std::strerror(errno));
        // GoogleTest failures recorded in the child would be lost with its memory, so the body
        // returns its findings as text.
        say('=', body());
    }
    ::close(report[1]);
    std::string text;
    char buffer[512];
    // Reading reaches its end only when the write ends are all closed, which is why the parent
    // closed its own above. The pipe is emptied before waitpid because a report larger than the
    // pipe's buffer would keep the child blocked in write.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        text.empty())
        return "the child process ended without a report (status " + std::to_string(status) + ")";
    if (text[0] == '!') unavailable = text.substr(1);
    return text[0] == '!' ? std::string() : text.substr(1);
}

// Without ODBCINI the driver manager reads .odbc.ini in the account's home
// folder as the password database gives it, whatever HOME says: the reason
// names the files that `odbcinst -j` names. The driver manager makes that file
// when it is missing, so the test runs where the account's home folder is a
// folder of its own.
TEST_F(FailedOpenTest, NamesTheFilesTheDriverManagerReads) {
    // This test shares the fixture but is no TEST_P, so it has no parameter and must not call
    // GetParam.
    odbc.WriteUser("");
    const fs::path home = dir.path() / "account-home";
    fs::create_directories(home);
    const std::string otherHome = (dir.path() / "HOME").string();
    const struct passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // The path is copied out at once, as getpwuid returns storage that a later call may overwrite.
    const fs::path realUserFile = fs::path(account->pw_dir) / ".odbc.ini";
    std::error_code ec;
    const bool realUserFileBefore = fs::exists(realUserFile, ec);
    std::string unavailable;
    const std::string failures = WithAccountHomeFolder(
        home.string(),
        [&otherHome] {
            // Environment changes made in here stay in the child, so nothing has to be restored.
            unsetenv("ODBCINI");
            // HOME points away from the account's folder on purpose: a reason that mentions this
            // path would show that HOME was consulted.
            setenv("HOME", otherHome.c_str(), 1);
            const std::string user = OdbcinstNames("USER DATA SOURCES");
            const std::string system = OdbcinstNames("SYSTEM DATA SOURCES");
            std::shared_ptr<ado::Connection> conn;
            std::string reason;
            MAdoHelper::OpenAdoConnectionFor("TavoDefinedNowhere", "", "", "", "", conn, nullptr,
                                             &reason);
            const struct passwd* account = ::getpwuid(::getuid());
            std::string failures;
            // The bind mount changes what the folder holds, not its path, so the expected name is
            // still the one from the password database.
            if (user != (fs::path(account->pw_dir) / ".odbc.ini").string())
                failures += "odbcinst -j names the user file \"" + user + "\"\n";
            if (reason.find("user's data sources (" + user + ")") == std::string::npos ||
                reason.find("system's (" + system + ")") == std::string::npos ||
                reason.find(otherHome) != std::string::npos)
                failures += "the reason does not name \"" + user + "\" and \"" + system +
                            "\" alone:\n" + reason + "\n";
            return failures;
        },
        unavailable);
    // Checked before the skip, so it also holds the child to account when the namespace could not
    // be set up.
    EXPECT_EQ(fs::exists(realUserFile, ec), realUserFileBefore) << realUserFile;
    if (!unavailable.empty()) GTEST_SKIP() << "no mount namespace of the test's own: " << unavailable;
    EXPECT_EQ(failures, "");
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
