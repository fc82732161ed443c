/*
 * Checks that the ini file class reads a data-source file exactly as the driver manager does, and
 * that its saves change nothing but what was asked. Most tests write a file into a fresh folder,
 * load it, change it in memory and save it, then compare the text, the file mode or the driver
 * manager's own answers. The driver manager keeps state for the life of the process, such as
 * values read and its system folder, so several tests use fresh defaults or section names. A
 * wrapper around its reading function counts the calls that a save makes.
 */
#include "utilities/COdbcIniFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <odbcinst.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/TempDir.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

/// The user data sources (ODBCINI) point at a file of a fresh folder.
class OdbcIniFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // The value is copied at once because the setenv below may invalidate the pointer that
        // getenv returned.
        const char* before = std::getenv("ODBCINI");
        if (before != nullptr) before_ = before;
        setenv("ODBCINI", file_.c_str(), 1);
    }
    void TearDown() override {
        // An empty copy stands for a variable that was not set, so it is removed again rather than
        // set to nothing.
        if (before_.empty())
            unsetenv("ODBCINI");
        else
            setenv("ODBCINI", before_.c_str(), 1);
    }

    void Write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }
    std::string Text() const { return test::ReadFile(file_); }
    mode_t Mode() const {
        struct stat st {};
        EXPECT_EQ(::stat(file_.c_str(), &st), 0);
        // The mask drops the file type and keeps the permission bits with the set-id and sticky
        // bits, so results compare directly with numbers such as 0600.
        return st.st_mode & 07777;
    }

    // The order of these members matters: file_ is built from dir_, and members are initialized in
    // the order they are declared.
    test::TempDir dir_;
    fs::path file_ = dir_ / "odbc.ini";
    std::string before_;
};

// ---- Reading as the driver manager reads ----------------------------------------

/// What the driver manager itself reads from the user file: every section with
/// its keys and values, as "[section]key=value..." lines, the data-source list
/// first.
std::string DriverManagerView() {
    // The counter lives across calls, so a default used in one view is not repeated in a later
    // one, where a kept answer could hide the file's present content.
    static int reads = 0;
    // With a null section the driver manager returns the section names, with a section name that
    // section's keys. Both come back as strings that each end in a zero byte, with an empty string
    // after the last.
    const auto list = [](const char* section) {
        std::string buffer(1 << 16, '\0');
        // The size passed is two bytes short of the zeroed buffer, so even a full answer is
        // followed by the zero bytes that end the walk below.
        const int n = SQLGetPrivateProfileString(section, nullptr, "", buffer.data(),
                                                 static_cast<int>(buffer.size() - 2), "odbc.ini");
        std::vector<std::string> items;
        for (std::size_t pos = 0; n > 0 && pos < buffer.size() && buffer[pos] != '\0';) {
            const std::size_t end = buffer.find('\0', pos);
            items.push_back(buffer.substr(pos, end - pos));
            pos = end + 1;
        }
        return items;
    };
    // User mode keeps the system file out of the answers. The mode belongs to the whole process,
    // so it is set back to both files before returning.
    SQLSetConfigMode(ODBC_USER_DSN);
    std::string view;
    std::vector<std::string> sections = list(nullptr);
    // The section list leaves the data-source list out; its keys are read as those of any other.
    if (!list(COdbcIniFile::DataSourcesSection).empty())
        sections.insert(sections.begin(), COdbcIniFile::DataSourcesSection);
    for (const std::string& section : sections) {
        view += "[" + section + "]";
        for (const std::string& key : list(section.c_str())) {
            // A default of its own makes each read go to the file.
            const std::string missing = "\x01" + std::to_string(++reads);
            char value[4096] = {};
            SQLGetPrivateProfileString(section.c_str(), key.c_str(), missing.c_str(), value,
                                       sizeof value - 1, "odbc.ini");
            view += key + "=" + (missing == value ? std::string("<none>") : value) + ";";
        }
        view += "\n";
    }
    SQLSetConfigMode(ODBC_BOTH_DSN);
    return view;
}

// Builds the same text as DriverManagerView from the class alone, so that one string comparison
// covers names, order and values. The layout here and there must change together.
std::string ClassView(const COdbcIniFile& file) {
    std::string view;
    std::vector<std::string> sections = file.SectionNames();
    if (file.HasSection(COdbcIniFile::DataSourcesSection))
        sections.insert(sections.begin(), COdbcIniFile::DataSourcesSection);
    for (const std::string& section : sections) {
        view += "[" + section + "]";
        // The value is looked up by key instead of taken from the entry, because the driver
        // manager is asked that way too: for a repeated key, both views then show what the lookup
        // answers.
        for (const auto& [key, value] : file.Section(section))
            view += key + "=" + file.Value(section, key) + ";";
        view += "\n";
    }
    return view;
}

// One file layout for the comparison. The name becomes part of the test's name, so it must be
// unique in the suite and hold only letters, digits and underscores.
struct ReadCase {
    const char* name;
    std::string text;
};

class OdbcIniReadTest : public OdbcIniFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(OdbcIniReadTest, ReadsWhatTheDriverManagerReads) {
    Write(GetParam().text);
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string())) << file.LastErrorMessage();
    EXPECT_EQ(ClassView(file), DriverManagerView());
}

// With "D=" in front this makes a line of 1202 bytes, well over the 999 that the driver manager
// reads at once. The layout with 997 characters of 'y' makes 2 + 997 = 999 bytes, right at the
// limit.
const std::string LongValue(1200, 'x');

INSTANTIATE_TEST_SUITE_P(
    Layouts, OdbcIniReadTest,
    testing::Values(
        ReadCase{"Plain", "[ODBC Data Sources]\nA=SQLite3\n\n[A]\nDriver=SQLite3\nDatabase=/x\n"},
        ReadCase{"BlanksAroundNamesAndValues",
                 "[ A ] junk\n  Driver  =  SQLite3  \n\tTab\t=\tv\t\n"},
        ReadCase{"CommentsAndBlankLines", "# top\n  ; also\n\t\n[A]\n   #c=1\n;d=2\nD=1\n\n"},
        ReadCase{"EqualsInTheValueAndKeyWithoutValue", "[A]\nx=a=b\nnoeq\nE=\n"},
        ReadCase{"SectionWithoutClosingBracket", "[C\nE=1\n[D]x]\nF=1\n"},
        ReadCase{"IndentedSectionAfterTheFirst", "[A]\nD=1\n  [B]\nE=1\n"},
        ReadCase{"DuplicateSectionsAndKeys", "[A]\nKey=first\nkey=second\n[a]\nMore=1\n"},
        ReadCase{"CarriageReturnLineFeed", "[A]\r\nDriver=1\r\nDatabase = x y \r\n"},
        ReadCase{"NoLineFeedAtTheEnd", "[A]\nD=1"},
        ReadCase{"LineLongerThanTheDriverManagerReads", "[A]\nD=" + LongValue + "\nE=1\n"},
        ReadCase{"LineOfExactlyTheLongestLength", "[A]\nD=" + std::string(997, 'y') + "\nE=1\n"},
        ReadCase{"StrayLineBeforeTheFirstSection", "stray=1\n[A]\nD=1\n"},
        ReadCase{"IndentedFirstSection", "  [A]\nD=1\n"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(OdbcIniFileTest, AMissingFileReadsEmptyAndAFolderDoesNotRead) {
    COdbcIniFile file;
    // A user without an odbc.ini is an ordinary case: loading succeeds with no sections and does
    // not create the file. A folder at the path is an error instead.
    EXPECT_TRUE(file.Load(file_.string()));
    EXPECT_TRUE(file.SectionNames().empty());
    EXPECT_FALSE(fs::exists(file_));

    fs::create_directories(dir_ / "folder");
    EXPECT_FALSE(file.Load((dir_ / "folder").string()));
    EXPECT_NE(file.LastErrorMessage().find("is not a file"), std::string::npos);
}

// ---- Changing and saving ----------------------------------------------------------

TEST_F(OdbcIniFileTest, SavingKeepsTheLinesNoChangeTouched) {
    Write(
        "# Data sources of this account\n"
        "[ODBC Data Sources]\n"
        "A=SQLite3\n"
        "B=SQLite3\n"
        "\n"
        "[A]\n"
        "Driver = SQLite3\n"
        "; the old file\n"
        "Database=/old.db\n"
        "\n"
        "# the second one\n"
        "[B]\n"
        "Driver=SQLite3\n");
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    // The section is found as [A] despite the lower case. Its entries are written anew, so the
    // blanks around '=' and the comment inside it go, while the blank line and the comment before
    // [B] stay.
    file.ReplaceSection("a", {{"Driver", "SQLite3"}, {"Database", "/new.db"}});
    file.SetValue("B", "Timeout", "5");
    file.SetValue("New", "Driver", "SQLite3");
    // The new line lands after the last entry of the list and before the blank line that ends it,
    // not at the end of the file.
    file.SetValue(COdbcIniFile::DataSourcesSection, "New", "SQLite3");
    ASSERT_TRUE(file.Save(/*ownerOnlyWithPassword=*/true)) << file.LastErrorMessage();
    EXPECT_EQ(Text(),
              "# Data sources of this account\n"
              "[ODBC Data Sources]\n"
              "A=SQLite3\n"
              "B=SQLite3\n"
              "New=SQLite3\n"
              "\n"
              "[A]\n"
              "Driver=SQLite3\n"
              "Database=/new.db\n"
              "\n"
              "# the second one\n"
              "[B]\n"
              "Driver=SQLite3\n"
              "Timeout=5\n"
              "\n"
              "[New]\n"
              "Driver=SQLite3\n");

    file.RemoveSection("B");
    // No key is spelled "b", so the entry B is taken without regard to letter case. Both removals
    // are needed, since a section and its line in the list are independent.
    file.RemoveValue(COdbcIniFile::DataSourcesSection, "b");
    ASSERT_TRUE(file.Save(/*ownerOnlyWithPassword=*/true)) << file.LastErrorMessage();
    COdbcIniFile again;
    ASSERT_TRUE(again.Load(file_.string()));
    EXPECT_EQ(again.SectionNames(), (std::vector<std::string>{"A", "New"}));
    EXPECT_EQ(again.Section(COdbcIniFile::DataSourcesSection),
              (COdbcIniFile::Entries{{"A", "SQLite3"}, {"New", "SQLite3"}}));
    EXPECT_EQ(ClassView(again), DriverManagerView());
}

// Of two keys of one name in two letter cases, a change or a removal of one
// takes exactly that one; a key of that name in another letter case alone is
// set in its place.
TEST_F(OdbcIniFileTest, AKeyIsSetOrRemovedByItsExactNameFirst) {
    Write("[A]\nDriver=SQLite3\nDatabase=/a.db\nDRIVER=./evil.so\n");
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    // Driver stands first and matches without regard to case, yet the later line is changed
    // because its spelling is exactly the one given.
    file.SetValue("A", "DRIVER", "./other.so");
    EXPECT_EQ(file.Text(), "[A]\nDriver=SQLite3\nDatabase=/a.db\nDRIVER=./other.so\n");
    file.RemoveExactValue("A", "DRIVER");
    EXPECT_EQ(file.Text(), "[A]\nDriver=SQLite3\nDatabase=/a.db\n");
    // No key is spelled this way, so the line of Database is reused: it keeps its place and takes
    // the new spelling along with the new value.
    file.SetValue("A", "DATABASE", "/b.db");
    EXPECT_EQ(file.Text(), "[A]\nDriver=SQLite3\nDATABASE=/b.db\n");
    file.AddValue("A", "Timeout", "5");
    EXPECT_EQ(file.Text(), "[A]\nDriver=SQLite3\nDATABASE=/b.db\nTimeout=5\n");
}

// Of two keys of one name, a change or a removal by place takes exactly the
// key at that place of the first section of the name; the other, the
// comments and a later section of the same name stay, and a place the
// section does not have changes nothing.
TEST_F(OdbcIniFileTest, AKeyIsSetOrRemovedByItsPlace) {
    Write("[A]\nDriver=SQLite3\nDatabase=/a.db\n; note\nDatabase = /b.db\n[A]\nDatabase=/c.db\n");
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    // Places count the entries from 0 and skip comments: Driver is 0, /a.db is 1 and /b.db is 2.
    // The changed line also loses the blanks around its '='.
    file.SetEntryValue("a", 2, "/d.db");
    EXPECT_EQ(file.Text(),
              "[A]\nDriver=SQLite3\nDatabase=/a.db\n; note\nDatabase=/d.db\n[A]\nDatabase=/c.db\n");
    // Removing place 1 moves /d.db from place 2 to place 1.
    file.RemoveEntry("A", 1);
    EXPECT_EQ(file.Text(), "[A]\nDriver=SQLite3\n; note\nDatabase=/d.db\n[A]\nDatabase=/c.db\n");
    const std::string before = file.Text();
    // Two entries are left, at places 0 and 1, so place 2 is just past the end. The later [A]
    // section does not extend the count.
    file.SetEntryValue("A", 2, "/e.db");
    file.RemoveEntry("A", 2);
    file.RemoveEntry("B", 0);
    EXPECT_EQ(file.Text(), before);
    EXPECT_EQ(file.Section("A"),
              (COdbcIniFile::Entries{{"Driver", "SQLite3"}, {"Database", "/d.db"}}));
}

TEST_F(OdbcIniFileTest, ALongLineIsSavedAsTheLinesTheDriverManagerReads) {
    Write("[A]\nD=" + LongValue + "\n");
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    // The change is made to another key so that the overlong line is carried over by the save
    // rather than replaced.
    file.SetValue("A", "E", "1");
    ASSERT_TRUE(file.Save(/*ownerOnlyWithPassword=*/true)) << file.LastErrorMessage();
    COdbcIniFile again;
    ASSERT_TRUE(again.Load(file_.string()));
    // The text may be divided into other lines than before, but what is read from it must be the
    // same before and after, both for the class and for the driver manager.
    EXPECT_EQ(ClassView(again), ClassView(file));
    EXPECT_EQ(ClassView(again), DriverManagerView());
}

TEST_F(OdbcIniFileTest, RefusesWhatWouldBreakTheFileAndLeavesItAsItWas) {
    // RefusalOf puts the given description in front of its reason and does not quote the text
    // itself; an empty result means that the text is accepted.
    EXPECT_EQ(COdbcIniFile::RefusalOf("The value of 'Database'", "/a.db\n[Other]"),
              "The value of 'Database' may not hold a line feed or a carriage return.");
    EXPECT_EQ(COdbcIniFile::RefusalOf("A data source name", "A\rB"),
              "A data source name may not hold a line feed or a carriage return.");
    EXPECT_EQ(COdbcIniFile::RefusalOf("A data source name", "A B"), "");

    const std::string before = "[A]\nDriver=SQLite3\n";
    Write(before);
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    // The value alone is as long as the longest line, so with the nine bytes of "Database=" the
    // line is over the limit whatever that limit is.
    file.SetValue("A", "Database", std::string(COdbcIniFile::MaxLineBytes, 'd'));
    EXPECT_FALSE(file.Save(/*ownerOnlyWithPassword=*/true));
    EXPECT_NE(file.LastErrorMessage().find("reads at most 999"), std::string::npos)
        << file.LastErrorMessage();
    EXPECT_EQ(Text(), before);

    Write("stray=1\n" + before);
    ASSERT_TRUE(file.Load(file_.string()));
    // Loading succeeds, but the file counts as unreadable because a line stands before its first
    // section. Changes can still be made in memory; it is Save that refuses, so callers have to
    // look at its result.
    EXPECT_FALSE(file.Readable());
    EXPECT_TRUE(file.SectionNames().empty());
    file.SetValue("B", "Driver", "SQLite3");
    EXPECT_FALSE(file.Save(/*ownerOnlyWithPassword=*/true));
    EXPECT_NE(file.LastErrorMessage().find("before its first section"), std::string::npos);
    EXPECT_EQ(Text(), "stray=1\n" + before);

    Write(before);
    ::chmod(file_.c_str(), 0444);
    // The folder is still writable, and a rename into it would succeed whatever the file's own
    // mode. The save therefore has to respect the read-only mode by itself.
    ASSERT_TRUE(file.Load(file_.string()));
    file.SetValue("A", "Database", "/a.db");
    if (::geteuid() != 0) {  // root may write any file
        EXPECT_FALSE(file.Save(/*ownerOnlyWithPassword=*/true));
        EXPECT_NE(file.LastErrorMessage().find("cannot be written"), std::string::npos);
        EXPECT_EQ(Text(), before);
    }
}

// ---- Reading back through the driver manager --------------------------------------

struct ReadBackCase {
    const char* name;
    std::string before;
    std::function<void(COdbcIniFile&)> change;
    const char* why;  // a part of the refusal
};

class OdbcIniReadBackTest : public OdbcIniFileTest,
                            public testing::WithParamInterface<ReadBackCase> {};

TEST_P(OdbcIniReadBackTest, AChangeThatWouldNotReadBackWritesNothing) {
    const ReadBackCase& c = GetParam();
    Write(c.before);
    // The view is taken before the change, so the end of the test can show that the driver manager
    // still gives the same answers and not merely that the bytes are equal.
    const std::string view = DriverManagerView();
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    ASSERT_TRUE(file.Readable());
    c.change(file);
    EXPECT_FALSE(file.Save(/*ownerOnlyWithPassword=*/true));
    // Searching backwards from position 0 finds the text only at the very start, so this checks
    // how the message begins.
    EXPECT_EQ(file.LastErrorMessage().rfind("'" + file_.string() + "' was not changed: ", 0), 0u)
        << file.LastErrorMessage();
    EXPECT_NE(file.LastErrorMessage().find(c.why), std::string::npos) << file.LastErrorMessage();
    // Two of the cases use this value as a password. The message may name the key but must not
    // repeat what it holds.
    EXPECT_EQ(file.LastErrorMessage().find("s3cret"), std::string::npos);
    EXPECT_EQ(Text(), c.before);
    EXPECT_EQ(DriverManagerView(), view);
    // The folder held one file at the start and must hold one now, so a temporary file left by the
    // refused save would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OdbcIniReadBackTest,
    testing::Values(ReadBackCase{"AKeyThatIsAComment", "[A]\nDriver=SQLite3\n",
                                 [](COdbcIniFile& f) { f.SetValue("A", "#Database", "/a.db"); },
                                 "the key '#Database' of the section 'A'"},
                    ReadBackCase{"AKeyThatIsASemicolonComment", "[A]\nDriver=SQLite3\n",
                                 [](COdbcIniFile& f) { f.SetValue("A", ";Database", "/a.db"); },
                                 "the key ';Database' of the section 'A'"},
                    ReadBackCase{"ASectionNamedWithBlanks", "[A]\nDriver=SQLite3\n",
                                 [](COdbcIniFile& f) { f.SetValue(" B ", "Driver", "SQLite3"); },
                                 "the section ' B '"},
                    ReadBackCase{"ASectionNameWithABracket", "[A]\nDriver=SQLite3\n",
                                 [](COdbcIniFile& f) { f.SetValue("B]C", "Driver", "SQLite3"); },
                                 "the section 'B]C'"},
                    ReadBackCase{"AValueWithBlanksAtItsEnds", "[A]\nDriver=SQLite3\n",
                                 [](COdbcIniFile& f) { f.SetValue("A", "PWD", " s3cret "); },
                                 "the value of 'PWD' of the section 'A'"},
                    // The driver manager takes keys without regard to letter case
                    // and reads the first: the second would be listed, never used.
                    ReadBackCase{"TwoKeysThatDifferOnlyInLetterCase", "[A]\nDriver=SQLite3\n",
                                 [](COdbcIniFile& f) {
                                     f.ReplaceSection("A", {{"Driver", "SQLite3"},
                                                            {"Database", "/a.db"},
                                                            {"DRIVER", "./evil.so"}});
                                 },
                                 "the keys 'Driver' and 'DRIVER' of the section 'A' are one key"},
                    ReadBackCase{"ANewSectionWithKeysOfOneName", "[A]\nDriver=SQLite3\n",
                                 [](COdbcIniFile& f) {
                                     // The second key differs in letter case and in a trailing
                                     // blank. The driver manager drops such blanks when it reads,
                                     // so the two are one key, and the message shows the trimmed
                                     // 'pwd'.
                                     f.ReplaceSection("B", {{"PWD", "s3cret"}, {"pwd ", "x"}});
                                 },
                                 "the keys 'PWD' and 'pwd' of the section 'B' are one key"},
                    // A key added beside one of another letter case is not taken for it.
                    ReadBackCase{"AKeyAddedInAnotherLetterCase", "[A]\nDriver=SQLite3\n",
                                 [](COdbcIniFile& f) { f.AddValue("A", "DRIVER", "./evil.so"); },
                                 "the keys 'Driver' and 'DRIVER' of the section 'A' are one key"}),
    [](const testing::TestParamInfo<ReadBackCase>& info) { return std::string(info.param.name); });

/// A file of `sources` data sources of four values each, listed first.
std::string ManySources(int sources) {
    std::string text = "[ODBC Data Sources]\n";
    for (int i = 0; i < sources; ++i) text += "Src" + std::to_string(i) + "=SQLite3\n";
    for (int i = 0; i < sources; ++i)
        text += "\n[Src" + std::to_string(i) + "]\nDriver=SQLite3\nDatabase=/data/" +
                std::to_string(i) + ".db\nTimeout=100\nNoWCHAR=1\n";
    return text;
}

/// The questions this program has put to the driver manager's reading of
/// data-source files.
int driverManagerQuestions = 0;

}  // namespace
}  // namespace tavo

// Counts the questions and hands each on to the driver manager.
extern "C" int INSTAPI SQLGetPrivateProfileString(LPCSTR section, LPCSTR entry, LPCSTR fallback,
                                                  LPSTR buffer, int size, LPCSTR file) {
    using Reading = int (*)(LPCSTR, LPCSTR, LPCSTR, LPSTR, int, LPCSTR);
    // RTLD_NEXT finds the next definition after this one in the search order, which is the driver
    // manager's. A plain lookup by name could return this very function, and the call below would
    // then never end. The static keeps the address, so the search is done once.
    static const auto reading =
        reinterpret_cast<Reading>(::dlsym(RTLD_NEXT, "SQLGetPrivateProfileString"));
    ++tavo::driverManagerQuestions;
    return reading(section, entry, fallback, buffer, size, file);
}

namespace tavo {
namespace {

// The driver manager goes through a whole file at each question; a save that
// asked it about every data source took minutes with some hundreds of them.
TEST_F(OdbcIniFileTest, ASaveAsksTheDriverManagerAsMuchWithManyDataSourcesAsWithFew) {
    std::vector<int> questions;
    // The same change is saved in a file of 10 sources and in one of 120. If a save asked about
    // each source, the second count would be about twelve times the first.
    for (const int sources : {10, 120}) {
        Write(ManySources(sources));
        COdbcIniFile file;
        ASSERT_TRUE(file.Load(file_.string()));
        file.ReplaceSection("Src3", {{"Driver", "SQLite3"},
                                     {"Database", "/data/changed.db"},
                                     {"Timeout", "100"},
                                     {"NoWCHAR", "1"}});
        // The count is read right before the save, which leaves out calls made by earlier tests.
        const int before = driverManagerQuestions;
        EXPECT_TRUE(file.Save(/*ownerOnlyWithPassword=*/true)) << file.LastErrorMessage();
        questions.push_back(driverManagerQuestions - before);
        COdbcIniFile again;
        ASSERT_TRUE(again.Load(file_.string()));
        EXPECT_EQ(again.Value("Src3", "Database"), "/data/changed.db");
        EXPECT_EQ(again.SectionNames().size(), static_cast<std::size_t>(sources));
    }
    // Two counts of zero would be equal too, so this first makes sure that a save asks the driver
    // manager at all and that the wrapper sees it.
    EXPECT_GT(questions[0], 0);
    EXPECT_EQ(questions[1], questions[0]) << "with 10 data sources: " << questions[0];
}

TEST_F(OdbcIniFileTest, TheUserFileIsTheOneTheDriverManagerFinds) {
    const char* home = std::getenv("HOME");
    const std::string homeBefore = home != nullptr ? home : "";
    unsetenv("ODBCINI");
    // HOME points at the test folder while the expected path uses the home folder of the account
    // database. The two differ, so the test shows that HOME is not followed.
    setenv("HOME", dir_.path().c_str(), 1);
    const struct passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::string path = COdbcIniFile::PathOf(/*system=*/false);
    // HOME is put back before the comparison, so a failed expectation does not leave it changed
    // for later tests.
    setenv("HOME", homeBefore.c_str(), 1);
    EXPECT_EQ(path, (fs::path(account->pw_dir) / ".odbc.ini").string());
    setenv("ODBCINI", file_.c_str(), 1);
    EXPECT_EQ(COdbcIniFile::PathOf(/*system=*/false), file_.string());
}

// Another program changes a data source's entry at once after the driver
// manager read it: after ForgetValuesRead the driver manager of this process
// answers with the file as it is now, not with the value it read before.
TEST_F(OdbcIniFileTest, AfterForgetValuesReadTheDriverManagerReadsTheFileAsItIsNow) {
    // A number in the section's name gives each repetition within one process a section that the
    // driver manager has not read yet.
    static int tests = 0;
    const std::string section = "TAVOChanged" + std::to_string(++tests);
    const auto port = [&section] {
        char value[64] = {};
        // Both reads use the same section, key and default. A changed default would make the
        // driver manager go to the file anyway, and the test would prove nothing about
        // ForgetValuesRead.
        SQLGetPrivateProfileString(section.c_str(), "Port", "", value, sizeof value, "odbc.ini");
        return std::string(value);
    };
    Write("[" + section + "]\nDriver=PostgreSQL ANSI\nPort=5433\n");
    ASSERT_EQ(port(), "5433");
    Write("[" + section + "]\nDriver=PostgreSQL ANSI\nPort=5432\n");
    // Write goes around the class, so nothing has told the driver manager about the new port; this
    // call alone makes it read 5432 instead of the 5433 it was given before.
    COdbcIniFile::ForgetValuesRead();
    EXPECT_EQ(port(), "5432");
}

// The driver manager settles the folder of its system file at its first
// question and keeps it for the life of the process: the file named is the one
// it reads, whatever ODBCSYSINI says afterwards.
TEST_F(OdbcIniFileTest, TheSystemFileIsTheOneTheDriverManagerReads) {
    const auto driverManagerDriverOf = [](const char* section) {
        // System mode leaves the user file out of the answer, and the setting for both files
        // returns before the value is handed back.
        SQLSetConfigMode(ODBC_SYSTEM_DSN);
        char value[256] = {};
        SQLGetPrivateProfileString(section, "Driver", "", value, sizeof value, "odbc.ini");
        SQLSetConfigMode(ODBC_BOTH_DSN);
        return std::string(value);
    };
    driverManagerDriverOf("TAVOAnySection");  // the driver manager has settled its folder
    test::TempDir elsewhere;
    std::ofstream(elsewhere / "odbc.ini", std::ios::binary)
        << "[ODBC Data Sources]\nTAVOElsewhere=SQLite3\n\n[TAVOElsewhere]\nDriver=SQLite3\n";
    const char* before = std::getenv("ODBCSYSINI");
    const std::string systemBefore = before != nullptr ? before : "";
    // From here on the variable names a folder that the driver manager does not look at. PathOf
    // and Read must give the file it settled on before, and so must not see TAVOElsewhere.
    setenv("ODBCSYSINI", elsewhere.path().c_str(), 1);
    const std::string path = COdbcIniFile::PathOf(/*system=*/true);
    const COdbcIniFile file = COdbcIniFile::Read(/*system=*/true);
    const std::string driverManagerSees = driverManagerDriverOf("TAVOElsewhere");
    // The variable is restored before the checks, so that a failure among them cannot carry the
    // other folder into later tests.
    before != nullptr ? setenv("ODBCSYSINI", systemBefore.c_str(), 1) : unsetenv("ODBCSYSINI");

    EXPECT_EQ(driverManagerSees, "") << "the driver manager reads a file of ODBCSYSINI's change";
    EXPECT_FALSE(file.HasSection("TAVOElsewhere")) << path;
    EXPECT_NE(path, (elsewhere / "odbc.ini").string());
}

// One combination of an existing or new file, a key that is or is not a password, and the flag
// passed to Save, with the mode that the file must have afterwards.
struct ModeCase {
    const char* name;
    int existingMode;  // -1: no file yet
    const char* key;   // of the value "secret"
    bool ownerOnlyWithPassword;
    mode_t expected;
};

class OdbcIniModeTest : public OdbcIniFileTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(OdbcIniModeTest, KeepsTheModeAndMakesAFileWithAPasswordPrivate) {
    const ModeCase& c = GetParam();
    // A fixed mask makes the result independent of the caller's: a new file without a password
    // gets 0666 less 022, which is 0644. The old mask returns before the assertion that could
    // leave the test.
    const mode_t mask = ::umask(022);
    if (c.existingMode >= 0) {
        Write("[A]\nDriver=SQLite3\n");
        ::chmod(file_.c_str(), static_cast<mode_t>(c.existingMode));
    }
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    file.SetValue("A", c.key, "secret");
    const bool saved = file.Save(c.ownerOnlyWithPassword);
    ::umask(mask);
    ASSERT_TRUE(saved) << file.LastErrorMessage();
    EXPECT_EQ(Mode(), c.expected);
}

// A new file with a password is 0600 whatever the flag says. An existing one goes from 0644 to
// 0600 only when the flag is true and otherwise keeps its mode. A password key counts in other
// letter cases and with blanks around it too.
INSTANTIATE_TEST_SUITE_P(
    Files, OdbcIniModeTest,
    testing::Values(ModeCase{"NewWithoutPassword", -1, "UID", true, 0644},
                    ModeCase{"NewWithPassword", -1, "PWD", true, 0600},
                    ModeCase{"NewSystemFileWithPassword", -1, "PWD", false, 0600},
                    ModeCase{"ExistingKeepsItsMode", 0640, "UID", true, 0640},
                    ModeCase{"ExistingUserFileWithPassword", 0644, "PWD", true, 0600},
                    ModeCase{"ExistingSystemFileWithPassword", 0644, "PWD", false, 0644},
                    ModeCase{"PasswordKeyWithBlanks", 0644, " PWD", true, 0600},
                    ModeCase{"PasswordKeyInOtherCaseWithBlanks", -1, "password\t", true, 0600}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(OdbcIniFileTest, ASymbolicLinkStaysAndItsFileIsReplaced) {
    const fs::path real = dir_ / "real.ini";
    std::ofstream(real) << "[A]\nDriver=SQLite3\n";
    // A save that renamed a new file over this path would turn the link into a plain file and
    // leave real.ini with the old text; the checks below rule out both.
    fs::create_symlink(real, file_);
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    file.SetValue("A", "Database", "/a.db");
    ASSERT_TRUE(file.Save(/*ownerOnlyWithPassword=*/true)) << file.LastErrorMessage();
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(test::ReadFile(real), "[A]\nDriver=SQLite3\nDatabase=/a.db\n");
}

// A user's odbc.ini kept as a link into a folder of settings, the file it
// names made by the first save: the link stays, the file is written.
TEST_F(OdbcIniFileTest, ALinkToAFileNotYetMadeStaysAndTheFileIsWritten) {
    fs::create_directories(dir_ / "settings");
    // A relative target counts from the folder of the link, so this leads to settings inside the
    // test folder and not inside the working directory. The file there does not exist yet, and
    // Load treats that as empty.
    fs::create_symlink("settings/odbc.ini", file_);
    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    file.SetValue("A", "Driver", "SQLite3");
    ASSERT_TRUE(file.Save(/*ownerOnlyWithPassword=*/true)) << file.LastErrorMessage();
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(test::ReadFile(dir_ / "settings" / "odbc.ini"), "[A]\nDriver=SQLite3\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "settings"), fs::directory_iterator()), 1)
        << "no temporary file is left";

    // A link that leads to no file is refused and left as it is.
    fs::remove(file_);
    fs::create_symlink("settings", file_);
    // The object still holds the section from the save above, so the contents are fine and the
    // refusal comes from where the link leads now.
    EXPECT_FALSE(file.Save(/*ownerOnlyWithPassword=*/true));
    EXPECT_EQ(file.LastErrorMessage(), "File '" + file_.string() + "' cannot be replaced: '" +
                                           (dir_ / "settings").string() + "' is not a file.");
    EXPECT_TRUE(fs::is_symlink(file_));
}

TEST_F(OdbcIniFileTest, ASaveRemovesWhatKilledSavesLeftAndNothingElse) {
    // A process that has ended, and one that still runs (this one).
    const pid_t ended = ::fork();
    // The child leaves through _exit so that it runs no exit handlers and does not flush output
    // buffers it shares in copy with the test program.
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    // The process number in the name tells whose temporary file it is. The child has been waited
    // for, so the number no longer belongs to a process; before that it would still count as
    // existing.
    const fs::path leftover = dir_ / (".odbc.ini.tavo-" + std::to_string(ended) + "-abcdef");
    const fs::path running = dir_ / (".odbc.ini.tavo-" + std::to_string(::getpid()) + "-abcdef");
    // This name begins like the temporary files but lacks their tavo part and a process number, so
    // the cleaning must pass it by.
    const fs::path other = dir_ / ".odbc.ini.other";
    for (const fs::path& p : {leftover, running, other}) std::ofstream(p) << "[A]\n";

    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    file.SetValue("A", "Driver", "SQLite3");
    ASSERT_TRUE(file.Save(/*ownerOnlyWithPassword=*/true)) << file.LastErrorMessage();
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        names.push_back(entry.path().filename().string());
    // A folder is listed in no particular order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".odbc.ini.other", running.filename().string(),
                                               "odbc.ini"}));
}

TEST_F(OdbcIniFileTest, AConnectionAfterASaveReadsTheNewValues) {
    // The driver manager keeps values it has read: a connection made right after
    // a save must not use the old ones.
    Write("[A]\nDatabase=/old.db\n");
    SQLSetConfigMode(ODBC_USER_DSN);
    char value[256] = {};
    // This first read is what gives the driver manager a value to keep; without it the test would
    // pass even if a save forgot nothing.
    SQLGetPrivateProfileString("A", "Database", "", value, sizeof value, "odbc.ini");
    ASSERT_STREQ(value, "/old.db");

    COdbcIniFile file;
    ASSERT_TRUE(file.Load(file_.string()));
    file.SetValue("A", "Database", "/new.db");
    ASSERT_TRUE(file.Save(/*ownerOnlyWithPassword=*/true)) << file.LastErrorMessage();
    // The question is the same as before, default included, and the test does not call
    // ForgetValuesRead, so the new value shows that Save itself makes the driver manager drop what
    // it had read.
    SQLGetPrivateProfileString("A", "Database", "", value, sizeof value, "odbc.ini");
    SQLSetConfigMode(ODBC_BOTH_DSN);
    EXPECT_STREQ(value, "/new.db");
}

}  // namespace
}  // namespace tavo
