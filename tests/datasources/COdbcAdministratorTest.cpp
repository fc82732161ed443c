/*
 * Runs COdbcAdministrator against real odbc.ini files and checks both what it reports and the
 * bytes it leaves on disk. The user file is the one ODBCINI names and the system file lies under
 * ODBCSYSINI, so the tests share their state through the environment and the fixture's odbc
 * helper. A typical test writes the user file, sends a request through the admin member, then
 * reads the file or the list of data sources back. Refused requests are judged twice: by the text
 * of LastErrorMessage and by files that still equal a copy taken before the call. The later tests
 * cover indented section lines, the mode of a new file and a process killed while saving.
 */
#include "datasources/COdbcAdministrator.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DataSourceFixture.h"
#include "testsupport/TempDir.h"
#include "utilities/CODBCDataSource.h"

namespace tavo {
namespace {

// Holds one administrator per test and turns its list into strings, so that a check on scope, name
// and driver is a single comparison.
class COdbcAdministratorTest : public test::DataSourceStoreTest {
  protected:
    // Flattens each source to scope, name and driver: a system source LiteDSN using SQLite3
    // becomes "S:LiteDSN=SQLite3", a user one would start with "U:".
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const TOdbcSource& s : admin.DataSources())
            names.push_back((s.system ? "S:" : "U:") + s.name + "=" + s.driver);
        return names;
    }
    // Asks the administrator for the list again at each call, so it sees the latest request. The
    // match is exact and covers the driver too: a source with the right name but another driver
    // counts as absent.
    bool Has(const std::string& entry) {
        const auto names = Names();
        return std::find(names.begin(), names.end(), entry) != names.end();
    }
    COdbcAdministrator admin;
};

TEST_F(COdbcAdministratorTest, AddsEditsAndRemovesUserAndSystemDataSources) {
    // An empty user file means that any "U:" entry seen below was put there by this test.
    odbc.WriteUser("");
    const auto drivers = admin.Drivers();
    ASSERT_NE(std::find(drivers.begin(), drivers.end(), "SQLite3"), drivers.end());
    // LiteDSN is supplied by the fixture in the system scope; nothing in this test adds it.
    EXPECT_TRUE(Has("S:LiteDSN=SQLite3"));

    ASSERT_TRUE(admin.AddDataSource(false, "Mine", "SQLite3")) << admin.LastErrorMessage();
    EXPECT_TRUE(Has("U:Mine=SQLite3"));
    ASSERT_TRUE(
        admin.SetAttributes(false, "Mine", {{"Driver", "SQLite3"}, {"Database", "/tmp/m.db"}}))
        << admin.LastErrorMessage();
    // Vectors compare in order, so this checks the sequence of the keys as well as their values,
    // and that no further key is present.
    EXPECT_EQ(admin.Attributes(false, "Mine"),
              (std::vector<std::pair<std::string, std::string>>{{"Driver", "SQLite3"},
                                                                {"Database", "/tmp/m.db"}}));
    // Looks the name up through a different class, which shows that the saved entry can be found
    // by a reader other than the administrator that wrote it.
    CODBCDataSource resolved;
    resolved.SetName("Mine");
    resolved.RefreshResolved();
    EXPECT_EQ(resolved.GetPropertyValue("Database"), "/tmp/m.db");

    // Names clash without regard to letter case: "mine" is refused because "Mine" exists, and the
    // message quotes the name as the caller spelled it.
    EXPECT_FALSE(admin.AddDataSource(false, "mine", "SQLite3"));
    EXPECT_EQ(admin.LastErrorMessage(), "The data source 'mine' already exists.");
    EXPECT_FALSE(admin.AddDataSource(false, "Other", "No Such Driver"));
    EXPECT_EQ(admin.LastErrorMessage(), "The ODBC driver 'No Such Driver' is not installed.");
    // A bracket in a name would end the section line "[a]b]" too early. Just the refusal is
    // checked here, not its text.
    EXPECT_FALSE(admin.AddDataSource(false, "a]b", "SQLite3"));

    ASSERT_TRUE(admin.RemoveDataSource(false, "Mine"));
    EXPECT_FALSE(Has("U:Mine=SQLite3"));
    // The same call with true as its first argument adds to the system scope, which Has confirms
    // through the "S:" mark.
    ASSERT_TRUE(admin.AddDataSource(true, "SysNew", "PostgreSQL ANSI")) << admin.LastErrorMessage();
    EXPECT_TRUE(Has("S:SysNew=PostgreSQL ANSI"));
}

TEST_F(COdbcAdministratorTest, TheConfigureRequestNeedsAnExistingSystemSource) {
    // The request holds nothing but the DSN key, so success here means that the source was found,
    // with no attribute to store.
    EXPECT_TRUE(
        admin.ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn, "SQLite3", "DSN=LiteDSN"));
    EXPECT_EQ(admin.Attributes(true, "LiteDSN").size(), 2u);  // nothing added or lost
    EXPECT_FALSE(
        admin.ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn, "SQLite3", "DSN=Nope"));
    EXPECT_EQ(admin.LastErrorMessage(), "The data source 'Nope' does not exist.");
    // With an empty attribute string the request names no data source at all, and it is refused as
    // well.
    EXPECT_FALSE(admin.ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn, "SQLite3", ""));
}

TEST_F(COdbcAdministratorTest, ARefusedWriteShowsTheInstallersTextAndChangesNothing) {
    // The user file's place is taken by a folder: no write can go there.
    const auto folder = test::TestRoot() / "refused-odbc.ini";
    // A folder at the file's path defeats the write even for a test run as root, whom permission
    // bits would not stop.
    std::filesystem::create_directories(folder);
    // The last argument makes setenv replace the value that is already there; with 0 the old path
    // would stay and the write would succeed.
    setenv("ODBCINI", folder.c_str(), 1);
    EXPECT_FALSE(admin.AddDataSource(false, "Mine", "SQLite3"));
    EXPECT_NE(admin.LastErrorMessage().find("Unable to write the user ODBC data sources"),
              std::string::npos)
        << admin.LastErrorMessage();
    // The failed save must not have left a file of its own inside the folder either.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    odbc.WriteUser("");  // puts ODBCINI back at a file
}

TEST_F(COdbcAdministratorTest, RefusesLineBreaksInNamesAndValuesAndChangesNothing) {
    odbc.WriteUser("[ODBC Data Sources]\nMine=SQLite3\n\n[Mine]\nDriver=SQLite3\n");
    // Copied into a string, since the pointer from getenv may become invalid when the environment
    // changes.
    const std::string user = std::getenv("ODBCINI");
    const std::string before = test::ReadFile(user);
    struct Case {
        const char* name;
        // Wrapping each request in a function delays it until the loop below, when both files have
        // been copied for comparison and the case's name is in the trace.
        std::function<bool()> call;
        const char* error;
    };
    // A line break inside a name or value would split one ini line into two. Each case puts the
    // break in a different part of a request, and the expected text tells which part was refused.
    const std::vector<Case> cases = {
        {"name", [&] { return admin.AddDataSource(false, "Evil\nName", "SQLite3"); },
         "A data source name may not hold a line feed or a carriage return."},
        {"value",
         [&] {
             // Written as it stands, this value would end the Database line after "/a.db" and add
             // a second line, "PWD=x", as a key nobody asked for.
             return admin.SetAttributes(false, "Mine", {{"Database", "/a.db\r\nPWD=x"}});
         },
         "The value of 'Database' may not hold a line feed or a carriage return."},
        {"attribute name",
         [&] {
             return admin.SetAttributes(false, "Mine", {{"Data\nbase", "/a.db"}});
         },
         "An attribute name may not hold a line feed or a carriage return."},
        {"configured value",
         [&] {
             // Here the text after the break looks like a section line, so writing it would open a
             // section "[Other]" in the middle of LiteDSN. The request aims at the system file,
             // which is why that file is compared too.
             return admin.ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn, "SQLite3",
                                              "DSN=LiteDSN;Database=/a.db\n[Other]");
         },
         "The value of 'Database' may not hold a line feed or a carriage return."},
    };
    // Taken after the table is built but before any of its functions has run, so it still holds
    // the untouched system file.
    const std::string system =
        test::ReadFile(std::filesystem::path(std::getenv("ODBCSYSINI")) / "odbc.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(admin.LastErrorMessage(), c.error);
        // Compared inside the loop, so that a failure is reported under the name of the case that
        // changed the file.
        EXPECT_EQ(test::ReadFile(user), before);
    }
    EXPECT_EQ(test::ReadFile(std::filesystem::path(std::getenv("ODBCSYSINI")) / "odbc.ini"),
              system);
}

TEST_F(COdbcAdministratorTest, RefusesWhatWouldNotReadBackAndChangesNothing) {
    // The section line of Next starts with a blank on purpose. The last check of this test reads
    // Next back, so it also shows that such a line is recognised as a section.
    odbc.WriteUser("[Mine]\nDriver=SQLite3\n [Next]\nDriver=SQLite3\nDatabase=/next.db\n");
    const std::string user = std::getenv("ODBCINI");
    const std::string before = test::ReadFile(user);
    // The whole message for the list's exact name. The next case spells its own text out because
    // the message repeats the letters the caller used.
    const std::string listText =
        "'ODBC Data Sources' is the list of the data sources; it cannot "
        "be a data source.";
    struct Case {
        const char* name;
        std::function<bool()> call;
        std::string error;  // the whole text, or its end after the file's name
    };
    // Names with a blank at either end are refused, not trimmed: neither " Lead" nor "Trail" with
    // a tab is quietly turned into another name.
    const std::vector<Case> cases = {
        {"the list's own name",
         [&] { return admin.AddDataSource(false, "ODBC Data Sources", "SQLite3"); }, listText},
        {"the list's name in other letters",
         [&] { return admin.AddDataSource(false, "odbc data sources", "SQLite3"); },
         "'odbc data sources' is the list of the data sources; it cannot be a data source."},
        {"a name with a leading blank",
         [&] { return admin.AddDataSource(false, " Lead", "SQLite3"); },
         "A data source name may not begin or end with a blank."},
        {"a name with a trailing blank",
         [&] { return admin.AddDataSource(false, "Trail\t", "SQLite3"); },
         "A data source name may not begin or end with a blank."},
        {"an attribute that is a comment",
         [&] {
             // The first pair is fine and the second is not. The file must still equal its earlier
             // copy, so one bad attribute stops the whole request and the good one is not stored
             // on its own.
             return admin.SetAttributes(false, "Mine",
                                        {{"Driver", "SQLite3"}, {"#Database", "/a.db"}});
         },
         "The attribute name '#Database' may not begin with \"#\": the ODBC driver manager reads "
         "such a line as a comment."},
        {"an attribute after a semicolon",
         [&] {
             return admin.SetAttributes(false, "Mine", {{";Database", "/a.db"}});
         },
         "An attribute name may not be empty or hold \"[\", \"]\", \"=\" or \";\"."},
        {"a password key with a blank",
         [&] {
             return admin.SetAttributes(false, "Mine", {{" PWD", "s3cret"}});
         },
         "The attribute name ' PWD' may not begin or end with a blank."},
        {"a configured comment",
         [&] {
             // Attributes that arrive in a configure string meet the same rule as those given to
             // SetAttributes, down to the same message.
             return admin.ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn, "SQLite3",
                                              "DSN=LiteDSN;#Database=/a.db");
         },
         "The attribute name '#Database' may not begin with \"#\": the ODBC driver manager reads "
         "such a line as a comment."},
    };
    const std::string system =
        test::ReadFile(std::filesystem::path(std::getenv("ODBCSYSINI")) / "odbc.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        const std::string& text = admin.LastErrorMessage();
        // Accepts the full text or a text that ends with it. The size test has to come first:
        // without it the unsigned subtraction would wrap for a shorter message, and compare would
        // throw for a position past the end.
        EXPECT_TRUE(text == c.error ||
                    (text.size() > c.error.size() &&
                     text.compare(text.size() - c.error.size(), c.error.size(), c.error) == 0))
            << text;
        EXPECT_EQ(test::ReadFile(user), before);
    }
    EXPECT_EQ(test::ReadFile(std::filesystem::path(std::getenv("ODBCSYSINI")) / "odbc.ini"),
              system);
    // After all the refusals the neighbour of Mine still has both its keys, although its section
    // line is indented.
    EXPECT_EQ(admin.Attributes(false, "Next"),
              (std::vector<std::pair<std::string, std::string>>{{"Driver", "SQLite3"},
                                                                {"Database", "/next.db"}}));
}

// "ODBC Data Sources" is the list of the data sources, in any letter case:
// no request takes it for a data source. Removing it would remove the whole
// list, and setting or changing it would rewrite the entries it lists.
TEST_F(COdbcAdministratorTest, NoRequestTakesTheListOfTheDataSourcesForADataSource) {
    odbc.WriteUser("[ODBC Data Sources]\nMine=SQLite3\n\n[Mine]\nDriver=SQLite3\n");
    const std::string user = std::getenv("ODBCINI");
    const std::filesystem::path system =
        std::filesystem::path(std::getenv("ODBCSYSINI")) / "odbc.ini";
    const std::string userBefore = test::ReadFile(user);
    const std::string systemBefore = test::ReadFile(system);
    // The spelling of the list's name is a parameter, so that the 8 requests below can each be run
    // with 3 spellings, 24 calls in all.
    struct Case {
        const char* name;
        std::function<bool(const std::string& list)> call;
    };
    // Three kinds of change, each aimed at lines of the list itself. The first would give Mine
    // another driver there, the next would add an entry, and the last names the pair
    // "Mine=SQLite3" exactly as the file holds it.
    TOdbcAttributeChanges changes;
    changes.set = {{"Mine", "PostgreSQL ANSI"}};
    TOdbcAttributeChanges additions;
    additions.added = {{"Other", "SQLite3"}};
    TOdbcAttributeChanges removals;
    removals.removed = {{"Mine", "SQLite3"}};
    const std::vector<Case> cases = {
        {"remove the user's", [&](const std::string& l) { return admin.RemoveDataSource(false, l); }},
        {"remove the system's",
         [&](const std::string& l) { return admin.RemoveDataSource(true, l); }},
        {"set",
         [&](const std::string& l) {
             return admin.SetAttributes(false, l, {{"Mine", "PostgreSQL ANSI"}});
         }},
        {"change a value",
         [&](const std::string& l) { return admin.ChangeAttributes(false, l, changes); }},
        {"add a value",
         [&](const std::string& l) { return admin.ChangeAttributes(false, l, additions); }},
        {"remove a value",
         [&](const std::string& l) { return admin.ChangeAttributes(false, l, removals); }},
        {"configure's remove",
         [&](const std::string& l) {
             // The driver argument is empty: this removal is identified by the DSN key alone.
             return admin.ConfigureDataSource(IOdbcAdministrator::RemoveSystemDsn, "",
                                              "DSN=" + l);
         }},
        {"configure's change",
         [&](const std::string& l) {
             // LiteDSN is passed as if it were an attribute, so a request taken at its word would
             // write a new driver beside that name in the system list.
             return admin.ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn, "SQLite3",
                                              "DSN=" + l + ";LiteDSN=PostgreSQL ANSI");
         }},
    };
    for (const std::string list : {"ODBC Data Sources", "odbc data sources", "ODBC DATA Sources"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + list);
            EXPECT_FALSE(c.call(list));
            EXPECT_EQ(admin.LastErrorMessage(),
                      "'" + list + "' is the list of the data sources; it cannot be a data source.");
            // Both files are compared after every call, because the table mixes requests for the
            // user scope with requests for the system scope.
            EXPECT_EQ(test::ReadFile(user), userBefore);
            EXPECT_EQ(test::ReadFile(system), systemBefore);
        }
    // The files are unchanged byte for byte; these two lines check that the administrator also
    // still reports the sources they hold.
    EXPECT_TRUE(Has("U:Mine=SQLite3"));
    EXPECT_TRUE(Has("S:LiteDSN=SQLite3"));
}

// A section line may start after blanks, except the file's first one: the
// driver manager reads no file whose first section line does not start in the
// first column. Removing or changing a data source beside such a line keeps the
// file readable and the other data source with its keys.
struct IndentedCase {
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits or underscores.
    const char* name;
    std::string before;
    // Receives the administrator as an argument because the table is built outside any test, where
    // no fixture object exists yet.
    std::function<bool(COdbcAdministrator&)> change;
    // The whole file expected, blanks and comments included, not just the section that was
    // changed.
    std::string after;
    std::vector<std::pair<std::string, std::string>> other;  // B's attributes after
};

// googletest finds this through the argument's namespace, so it has to stay in the same one as
// IndentedCase. With it a failure shows the case's name instead of a dump of the struct.
void PrintTo(const IndentedCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter through WithParamInterface because the fixture already derives from
// googletest's Test class; TestWithParam would bring in a second copy of that base.
class IndentedSectionTest : public COdbcAdministratorTest,
                            public ::testing::WithParamInterface<IndentedCase> {};

TEST_P(IndentedSectionTest, ChangesBesideAnIndentedSectionLineKeepTheFileReadable) {
    const IndentedCase& c = GetParam();
    odbc.WriteUser(c.before);
    // Stops here on failure, as comparing the file after a refused change would only add noise.
    ASSERT_TRUE(c.change(admin)) << admin.LastErrorMessage();
    EXPECT_EQ(test::ReadFile(std::getenv("ODBCINI")), c.after);
    EXPECT_EQ(admin.Attributes(false, "B"), c.other);
    EXPECT_TRUE(Has("U:B=SQLite3"));
}

// B's keys in file order, shared by the cases that leave B alone. The last case rewrites B and
// therefore carries its own list.
const std::vector<std::pair<std::string, std::string>> BKeys = {{"Driver", "SQLite3"},
                                                                 {"Database", "/b.db"}};

// What decides the indent is whether the line becomes the file's first section line. In the first
// case [A] goes, " [B]" moves to the top and loses its blank. In the second the list stays on top,
// so " [B]" keeps it. In the third a blank and a tab are dropped but the comment behind the name
// survives, and A also leaves the list further down.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndentedSectionTest,
    ::testing::Values(
        IndentedCase{"RemovingTheFirstWritesTheNextFromTheFirstColumn",
                     "[A]\nDriver=SQLite3\n [B]\nDriver=SQLite3\nDatabase=/b.db\n",
                     [](COdbcAdministrator& a) { return a.RemoveDataSource(false, "A"); },
                     "[B]\nDriver=SQLite3\nDatabase=/b.db\n", BKeys},
        IndentedCase{"RemovingOneAfterTheListKeepsTheIndentedLine",
                     "[ODBC Data Sources]\nA=SQLite3\nB=SQLite3\n"
                     "[A]\nDriver=SQLite3\n [B]\nDriver=SQLite3\nDatabase=/b.db\n",
                     [](COdbcAdministrator& a) { return a.RemoveDataSource(false, "A"); },
                     "[ODBC Data Sources]\nB=SQLite3\n"
                     " [B]\nDriver=SQLite3\nDatabase=/b.db\n",
                     BKeys},
        IndentedCase{"RemovingTheFirstBeforeATabAndAComment",
                     "[A]\nDriver=SQLite3\n \t[B] ; the second\nDriver=SQLite3\n"
                     "Database=/b.db\n [ODBC Data Sources]\nA=SQLite3\nB=SQLite3\n",
                     [](COdbcAdministrator& a) { return a.RemoveDataSource(false, "A"); },
                     "[B] ; the second\nDriver=SQLite3\nDatabase=/b.db\n"
                     " [ODBC Data Sources]\nB=SQLite3\n",
                     BKeys},
        IndentedCase{"SavingTheSectionBeforeIt",
                     "[A]\nDriver=SQLite3\n [B]\nDriver=SQLite3\nDatabase=/b.db\n",
                     [](COdbcAdministrator& a) {
                         // A stays in front of B, so B's blank may stay. The expected text also
                         // shows that saving adds no list section to a file that has none.
                         return a.SetAttributes(false, "A",
                                                {{"Driver", "SQLite3"}, {"Database", "/a.db"}});
                     },
                     "[A]\nDriver=SQLite3\nDatabase=/a.db\n"
                     " [B]\nDriver=SQLite3\nDatabase=/b.db\n",
                     BKeys},
        IndentedCase{"SavingTheIndentedSection",
                     "[A]\nDriver=SQLite3\n [B]\nDriver=SQLite3\nDatabase=/b.db\n",
                     [](COdbcAdministrator& a) {
                         // Rewriting the indented section itself changes its keys and keeps its
                         // own line as it was, blank included.
                         return a.SetAttributes(false, "B",
                                                {{"Driver", "SQLite3"}, {"Database", "/c.db"}});
                     },
                     "[A]\nDriver=SQLite3\n [B]\nDriver=SQLite3\nDatabase=/c.db\n",
                     {{"Driver", "SQLite3"}, {"Database", "/c.db"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(COdbcAdministratorTest, AUserFileWithAPasswordIsPrivate) {
    odbc.WriteUser("");
    const std::string user = std::getenv("ODBCINI");
    // Removing the file makes the administrator create it, so that the mode checked below is the
    // one it chose and not one left by the fixture.
    std::filesystem::remove(user);
    ASSERT_TRUE(admin.AddDataSource(false, "Mine", "PostgreSQL ANSI")) << admin.LastErrorMessage();
    ASSERT_TRUE(admin.SetAttributes(false, "Mine",
                                    {{"Driver", "PostgreSQL ANSI"}, {"UID", "u"}, {"PWD", "s"}}))
        << admin.LastErrorMessage();
    // The word struct is needed: a function has the same name and would otherwise hide the type.
    struct stat st {};
    ASSERT_EQ(::stat(user.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100600 for a
    // regular file becomes 0600. A file created with the common mode 0666 under a umask of 022
    // would give 0644 and fail.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(admin.Attributes(false, "Mine"),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Driver", "PostgreSQL ANSI"}, {"UID", "u"}, {"PWD", "s"}}));
}

TEST_F(COdbcAdministratorTest, AKilledSaveLeavesTheOldFileOrTheNewOne) {
    // Other data sources around the one saved, as in a real file.
    std::string text = "[ODBC Data Sources]\n";
    // Gives four sources, Src0 to Src3, each with a list entry and a section of its own. Src2, the
    // one saved, thus has text before and after it that a broken write could damage.
    for (int i = 0; i < 4; ++i) text += "Src" + std::to_string(i) + "=SQLite3\n";
    for (int i = 0; i < 4; ++i)
        text += "\n[Src" + std::to_string(i) + "]\nDriver=SQLite3\nDatabase=/data/" +
                std::to_string(i) + ".db\n";
    odbc.WriteUser(text);
    const std::string user = std::getenv("ODBCINI");
    // The two forms differ in the path and in the last key, so a file that mixes them equals
    // neither of the accepted texts.
    const std::vector<std::pair<std::string, std::string>> first = {
        {"Driver", "SQLite3"}, {"Database", "/data/first.db"}, {"Timeout", "100"}};
    const std::vector<std::pair<std::string, std::string>> second = {
        {"Driver", "SQLite3"}, {"Database", "/data/second.db"}, {"NoWCHAR", "1"}};
    ASSERT_TRUE(admin.SetAttributes(false, "Src2", first)) << admin.LastErrorMessage();
    // The accepted results are produced by the administrator itself, one uninterrupted save each,
    // so the test does not depend on details of the layout.
    const std::string firstText = test::ReadFile(user);
    ASSERT_TRUE(admin.SetAttributes(false, "Src2", second)) << admin.LastErrorMessage();
    const std::string secondText = test::ReadFile(user);

    std::mt19937 random(std::random_device{}());
    // With the fixed 2000 added below, each child runs for 2 to 22 milliseconds before it is
    // killed. The seed differs between runs, so the kill lands at different points of a save.
    std::uniform_int_distribution<int> delay(0, 20000);
    for (int run = 0; run < 20; ++run) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never returns to the test framework. It leaves through _exit, not exit, so
        // that handlers and buffers inherited from the parent are not run or flushed a second
        // time.
        if (child == 0) {
            // Saves one form and the other until killed.
            COdbcAdministrator saver;
            // Even passes write the first form and odd ones the second, so the file keeps
            // changing. A failed save ends the child with code 3, which the parent then sees as a
            // normal exit.
            for (int i = 0;; ++i)
                if (!saver.SetAttributes(false, "Src2", i % 2 == 0 ? first : second)) ::_exit(3);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + delay(random)));
        ::kill(child, SIGKILL);
        // Waiting for the child before reading matters twice: it leaves no zombie, and it
        // guarantees that the child can no longer write while the file is compared.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that ended by itself would mean that nothing was interrupted, and the comparison
        // below would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process failed on its own";
        const std::string now = test::ReadFile(user);
        ASSERT_TRUE(now == firstText || now == secondText)
            << "run " << run << " left " << now.size() << " bytes:\n"
            << now;
    }
    // The next save clears what the killed ones left.
    ASSERT_TRUE(admin.SetAttributes(false, "Src2", first)) << admin.LastErrorMessage();
    const std::filesystem::path folder = std::filesystem::path(user).parent_path();
    // Leftovers are searched for in the user file's own folder, by the beginning of their names;
    // the user file itself does not match.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".user-odbc.ini.tavo-"), std::string::npos)
            << entry.path();
}

}  // namespace
}  // namespace tavo
