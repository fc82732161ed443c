/*
 * Exercises CTableManager on real databases: creating and dropping the product's tables, writing
 * them to text files and loading such files back. Most checks are round trips, where rows are read
 * as sorted text, unloaded, loaded and read again. The rest cover refusals and failures half way,
 * in which the database or the files in the folder must stay as they were. The manager reorders
 * the id list it is given, ascending for creating and loading and descending for unloading and
 * dropping, and many expectations rest on that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>

#include <sys/resource.h>
#include <sys/stat.h>

#include "SchemaTestSupport.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/IDBInfoSource.h"
#include "platform/MAdoHelper.h"
#include "schema/CTableManager.h"
#include "schema/ICalendarYears.h"
#include "schema/MTableDataFile.h"
#include "testsupport/Database.h"
#include "testsupport/SharedFolder.h"
#include "testsupport/TempDir.h"
#include "vb/Cp1252.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

using test::Names;

// The root comes from a macro set by the build, so the path does not depend on where the test
// program is started.
fs::path AdminFolder() {
    return fs::path(TAVO_SOURCE_DIR) / "product/Admin";
}

// Counts through the whole id range with both ends included, in ascending order.
std::vector<long> AllIds() {
    std::vector<long> ids;
    for (long id = EAdminTable_First; id <= EAdminTable_Last; ++id) ids.push_back(id);
    return ids;
}

// While it lives, no file of this process grows past `bytes`: a write beyond
// fails with "File too large", as one fails on a full disk.
class FileSizeLimit {
  public:
    // The signal is ignored before the limit takes effect, because SIGXFSZ by default ends the
    // process; ignored, the write returns an error instead. Only the soft limit is lowered, so the
    // destructor may raise it again without special rights. The limit holds for each file
    // separately, not for their sum.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse: the limit goes first, so there is no moment in which it applies
    // while the signal can again end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }
    // A copy would restore the limit and the signal a second time, possibly in the middle of
    // another object's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit before_{};
    void (*signal_)(int) = nullptr;
};

// Connects a table manager to the test's database and collects its status lines. Tables are not
// created here; each test makes the ones it needs.
class TableOperationsTest : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        if (IsSkipped()) return;
        manager.SetAdoConnectionRef(conn);
        manager.SetConfigSettingsRef(test::DialectOf(conn));
        manager.OnStatusMessage([this](const std::string& m) { status.push_back(m); });
    }

    void CreateAll() {
        // CreateTables takes the list by reference and sorts it, so it needs a named vector. The
        // assertion leaves only this helper when it fails; the calling test carries on.
        std::vector<long> ids = AllIds();
        ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    }

    // Every row of a table as text, sorted (the database gives no order).
    std::vector<std::string> Rows(const std::string& table, const std::string& columns = "*") {
        // Both arguments are pasted into the SELECT, so a caller may append a WHERE clause to the
        // table name. Each value ends with a bar and NULL has its own mark: a NULL followed by an
        // empty text gives "<NULL>||", while two empty texts give "||".
        ado::Recordset rs;
        rs.Open("SELECT " + columns + " FROM " + table, conn);
        std::vector<std::string> rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string row;
            for (long f = 0; f < rs.Fields().Count(); ++f) {
                const vb::Variant v = rs.Fields().Item(f).Value();
                row += (v.IsNull() ? std::string("<NULL>") : vb::CStr(v)) + "|";
            }
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Reads every table under its physical name. The two report ids share one name, so that table
    // is read twice into the same entry.
    std::map<std::string, std::vector<std::string>> Snapshot() {
        std::map<std::string, std::vector<std::string>> all;
        for (long id : AllIds())
            all[CTableManager::PhysicalName(id)] = Rows(CTableManager::PhysicalName(id));
        return all;
    }

    // The manager is given no folder of its own, so whatever it looks up by a relative path is
    // found from the product's admin folder.
    test::CurrentFolder folder{AdminFolder()};
    CTableManager manager;
    std::vector<std::string> status;
};

TEST_P(TableOperationsTest, DefaultDataSurvivesUnloadAndLoad) {
    CreateAll();
    // Ids 29 and 30 hold two variants of the same table's rows; load the first.
    std::vector<long> defaults;
    // Picks the tables that have a default file. The expected count of 21 below has to change
    // whenever a default file is added or removed.
    for (long id : AllIds())
        if (id != EAdminTable_ReportReportingServices &&
            fs::exists(AdminFolder() / "Defaults" / (manager.GetInputFileName(id) + ".txt")))
            defaults.push_back(id);
    ASSERT_EQ(defaults.size(), 21u);
    ASSERT_TRUE(manager.LoadTables(defaults, (AdminFolder() / "Defaults").string()))
        << manager.LastErrorMessage();
    // A NULL text is written as an empty value (the one such value of the defaults).
    conn->Execute("UPDATE TAVOConfig SET InvoiceNumberType = '' WHERE InvoiceNumberType IS NULL");
    const auto before = Snapshot();
    // Guards against a comparison of empty tables, which would succeed without proving anything.
    EXPECT_FALSE(before.at("TAVORate").empty());

    test::TempDir out;
    std::vector<long> ids = AllIds();
    ASSERT_TRUE(manager.UnloadTables(ids, out.path().string())) << manager.LastErrorMessage();
    // Unloading sorts the caller's list in descending order, so the highest id now stands first.
    EXPECT_EQ(ids.front(), EAdminTable_Last);
    EXPECT_EQ(status.back(), "Table unloading complete.");
    EXPECT_TRUE(fs::exists(out / "TAVOClient.txt"));
    EXPECT_FALSE(fs::exists(out / "TAVOClient.txt.tmp"));

    std::vector<long> reload;
    // One of the two ids that share the report table is left out again, so its rows are loaded
    // from one file only.
    for (long id : AllIds())
        if (id != EAdminTable_ReportReportingServices) reload.push_back(id);
    // The folder is passed with a trailing slash here and without one elsewhere; both forms must
    // work.
    ASSERT_TRUE(manager.LoadTables(reload, out.path().string() + "/"))
        << manager.LastErrorMessage();
    EXPECT_EQ(Snapshot(), before);
}

// Collects values that a text format easily damages: quotes, commas, line breaks, a backslash
// followed by n, leading and trailing blanks, a missing date, very small numbers and four
// decimals. Loading empties the tables first, so equal rows afterwards must have come from the
// files.
TEST_P(TableOperationsTest, AwkwardValuesComeBackUnchanged) {
    std::vector<long> ids{EAdminTable_LoadTracking, EAdminTable_ClientBudget, EAdminTable_Rate};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    conn->Execute(
        "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
        "DateLoaded, StartDate, SourceSystem, SourceFeed, TotalRecsLoaded, ArchiveLocation, "
        "ArchiveDatabaseIdentity) VALUES "
        "(1, 2, 'say \"hi\"', 'C:\\data\\feed, one.txt', '2026-03-05 14:05:09', NULL, "
        "'two\r\nlines', '', -7, '\"', '00c0ffee')");
    conn->Execute(
        "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
        "DateLoaded, SourceSystem, SourceFeed, TotalRecsLoaded, ArchiveLocation, "
        "ArchiveDatabaseIdentity) VALUES "
        "(2, 3, ' lead', 'trail ', '1999-12-31 23:59:59', '\\n', ',', 0, '\"a b\", c', '')");
    conn->Execute(
        "INSERT INTO TAVOClientBudget (LoadTrackingUID, AccountCode, RateCode, Year, Period, "
        "BudgetAmt, BudgetUnits, ActualAmt, ActualUnits) VALUES "
        "(0, 'O''Neil', 'R1', 2026, 1, 1234567.8912, -0.5, 0, 0.0001)");
    conn->Execute(
        "INSERT INTO TAVORate (RateTable, RateCode, RateIndex, RateValue, Discount) VALUES "
        "('STD', 'A B', 1, 0.125, 1E-5)");
    // Names just the columns that were given values. The others start as NULL and come back as 0
    // or an empty text, so a comparison of whole rows would fail; the last check looks at two of
    // them.
    const std::string rateColumns = "RateTable, RateCode, RateIndex, RateValue, Discount";
    const auto tracking = Rows("TAVOLoadTracking");
    const auto budget = Rows("TAVOClientBudget");
    const auto rate = Rows("TAVORate", rateColumns);

    test::TempDir out;
    ASSERT_TRUE(manager.UnloadTables(ids, out.path().string())) << manager.LastErrorMessage();
    ASSERT_TRUE(manager.LoadTables(ids, out.path().string())) << manager.LastErrorMessage();
    EXPECT_EQ(Rows("TAVOLoadTracking"), tracking);
    EXPECT_EQ(Rows("TAVOClientBudget"), budget);
    EXPECT_EQ(Rows("TAVORate", rateColumns), rate);
    // NULLs of numbers and texts are written as the empty value of their type.
    EXPECT_EQ(Rows("TAVORate", "ResourceValue, Description"), (std::vector<std::string>{"0||"}));
}

TEST_P(TableOperationsTest, FixedWidthTextsAreWrittenWithoutTheirPadding) {
    std::vector<long> ids{EAdminTable_Rate};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    // RateTable and RateCode are CHAR(8), Description and Comments VARCHAR.
    conn->Execute(
        "INSERT INTO TAVORate (RateTable, RateCode, RateIndex, Description, Comments) VALUES "
        "('STD', 'ZZ  ', 1, 'Zed  ', ' ')");
    // From here on the file itself is examined, since a round trip alone would not show whether
    // the padding had been written.
    test::TempDir out;
    ASSERT_TRUE(manager.UnloadTables(ids, out.path().string())) << manager.LastErrorMessage();
    const std::string text = test::ReadFile(out / "TAVORate.txt");
    const auto header = MTableDataFile::DecodeRecord(text.substr(0, text.find("\r\n")));
    const auto row = MTableDataFile::DecodeRecord(text.substr(text.find("\r\n") + 2));
    std::map<std::string, std::string> value;
    // Column names are put in upper case because PostgreSQL reports them in lower case. A row with
    // fewer fields than the header counts as having empty ones, which also keeps the index within
    // the row.
    for (std::size_t i = 0; i < header.size(); ++i)
        value[vb::UCase(header[i])] = i < row.size() ? row[i] : std::string();
    EXPECT_EQ(value["RATETABLE"], "STD");
    EXPECT_EQ(value["RATECODE"], "ZZ");
    EXPECT_EQ(value["DESCRIPTION"], "Zed  ");
    EXPECT_EQ(value["COMMENTS"], " ");

    ASSERT_TRUE(manager.LoadTables(ids, out.path().string())) << manager.LastErrorMessage();
    EXPECT_EQ(Rows("TAVORate", "Description, Comments"), (std::vector<std::string>{"Zed  | |"}));
    // Finds the row by the codes without blanks, which shows that stripping the padding does not
    // change the key.
    EXPECT_EQ(Rows("TAVORate WHERE RateTable = 'STD' AND RateCode = 'ZZ'", "RateIndex"),
              (std::vector<std::string>{"1|"}));
}

TEST_P(TableOperationsTest, LoadOrderStatusTextsAndRollback) {
    std::vector<long> ids{EAdminTable_ClientBudget, EAdminTable_Client};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    // The list went in as 8, 7 and comes back sorted, with the client table as 7 and its budget as
    // 8.
    EXPECT_EQ(ids, (std::vector<long>{7, 8}));
    test::TempDir in;
    // Packs several tolerated oddities into one file: a column name in another case, a column the
    // table does not have, a blank line between rows and a comma inside quotes. Two rows must
    // result.
    in.Write("TAVOClient.txt",
             "accountcode,AccountName,NotAColumn\r\nA1,First,x\r\n\r\nA2,\"Second, Ltd\",y\r\n");
    // The amount is not a number; the load accepts it and stores 0.
    in.Write("TAVOClientBudget.txt",
             "AccountCode,RateCode,Year,Period,BudgetAmt\r\nA1,R,2026,1,abc\r\n");
    status.clear();
    ids = {8, 7};
    ASSERT_TRUE(manager.LoadTables(ids, in.path().string())) << manager.LastErrorMessage();
    EXPECT_EQ(ids, (std::vector<long>{7, 8}));
    const std::string folder = in.path().string() + "/";
    // Rows are removed in descending order of id and loaded in ascending order, so the budget is
    // emptied before the client table and filled after it.
    EXPECT_EQ(status,
              (std::vector<std::string>{
                  "Removing all data in table 'TAVOClientBudget'",
                  "Removing all data in table 'TAVOClient'",
                  "Loading table 'TAVOClient' from '" + folder + "TAVOClient.txt'",
                  "Loading table 'TAVOClientBudget' from '" + folder + "TAVOClientBudget.txt'",
                  "Table loading complete."}));
    EXPECT_EQ(Rows("TAVOClient").size(), 2u);
    ado::Recordset rs;
    rs.Open("SELECT BudgetAmt FROM TAVOClientBudget", conn);
    EXPECT_EQ(vb::CDbl(rs.Fields("BudgetAmt").Value()), 0.0);
    rs.Close();

    // A failure in the second table undoes the removals and inserts of the whole call.
    in.Write("TAVOClientBudget.txt", "Nothing,Here\r\n1,2\r\n");
    // By the time the budget's header is found useless, both tables have been emptied and the
    // client rows loaded again. The old budget row can be there afterwards only if the removals
    // were rolled back.
    EXPECT_FALSE(manager.LoadTables(ids, in.path().string()));
    EXPECT_NE(manager.LastErrorMessage().find("names no column of table 'TAVOClientBudget'"),
              std::string::npos)
        << manager.LastErrorMessage();
    EXPECT_EQ(Rows("TAVOClient").size(), 2u);
    EXPECT_EQ(Rows("TAVOClientBudget").size(), 1u);

    // A file that is missing altogether fails the load with a message that names its path.
    fs::remove(in / "TAVOClientBudget.txt");
    EXPECT_FALSE(manager.LoadTables(ids, in.path().string()));
    EXPECT_NE(
        manager.LastErrorMessage().find("Unable to open file '" + folder + "TAVOClientBudget.txt'"),
        std::string::npos);
}

TEST_P(TableOperationsTest, AnOverlongNumberIsRefusedNamingItsLineAndColumn) {
    std::vector<long> ids{EAdminTable_ClientBudget};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    test::TempDir in;
    in.Write("TAVOClientBudget.txt",
             "AccountCode,RateCode,Year,Period,BudgetAmt\r\n"
             "A1,R,2026,1,12.5\r\n"
             "A2,R,2026,1," +
                 std::string(30000, '9') + "\r\n");
    EXPECT_FALSE(manager.LoadTables(ids, in.path().string()));
    const std::string text = manager.LastErrorMessage();
    // Compares the first line alone, as more text follows it, and in upper case because the column
    // name's case differs between the databases.
    EXPECT_EQ(vb::UCase(text.substr(0, text.find('\r'))),
              vb::UCase("Line 3 of '" + in.path().string() +
                        "/TAVOClientBudget.txt': the number in column 'BudgetAmt' is longer than "
                        "100 characters."));
    EXPECT_TRUE(Rows("TAVOClientBudget").empty());
}

// A file has one encoding for all its rows. The row that Windows-1252 cannot hold comes second, so
// the unload has to turn a file it has already begun into UTF-8, with the earlier "é" included.
TEST_P(TableOperationsTest, TextsBeyondWindows1252TravelInUtf8) {
    std::vector<long> ids{EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_Rate};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    // "Café" comes before the row that Windows-1252 cannot hold.
    conn->Execute("INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('A1', 'Caf\xC3\xA9')");
    conn->Execute(
        "INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('A2', 'Tokyo \xE6\x9D\xB1')");
    conn->Execute(
        "INSERT INTO TAVORate (RateTable, RateCode, RateIndex, Description) VALUES "
        "('STD', 'JP', 1, '\xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC')");
    // The literal is split after the escape because a hex escape takes in as many hex digits as
    // follow; the letter e would otherwise become part of the number.
    conn->Execute(
        "INSERT INTO TAVOClientBudget (AccountCode, RateCode, Year, Period) VALUES "
        "('Stra\xC3\x9F"
        "e', 'R1', 2026, 1)");
    const std::string clientColumns = "AccountCode, AccountName";
    const std::string rateColumns = "RateTable, RateCode, RateIndex, Description";
    const std::string budgetColumns = "AccountCode, RateCode, Year, Period";
    const auto clients = Rows("TAVOClient", clientColumns);
    const auto rates = Rows("TAVORate", rateColumns);
    const auto budgets = Rows("TAVOClientBudget", budgetColumns);

    test::TempDir out;
    ASSERT_TRUE(manager.UnloadTables(ids, out.path().string())) << manager.LastErrorMessage();
    const std::string mark(MTableDataFile::kUtf8Mark);
    for (const char* file : {"TAVOClient.txt", "TAVORate.txt"}) {
        const std::string bytes = test::ReadFile(out / file);
        EXPECT_EQ(bytes.substr(0, 3), mark) << file;
        EXPECT_TRUE(vb::IsUtf8(bytes)) << file;
    }
    // Looks for "é" as two UTF-8 bytes. Had the early row kept its Windows-1252 form, it would be
    // the single byte E9.
    EXPECT_NE(test::ReadFile(out / "TAVOClient.txt").find(",Caf\xC3\xA9,"), std::string::npos);
    // A table whose values all fit stays in Windows-1252.
    const std::string budgetBytes = test::ReadFile(out / "TAVOClientBudget.txt");
    // The budget's only special letter exists in Windows-1252, so it is stored as one byte, DF,
    // and the file has no mark. The encoding is chosen for each table, not for the whole export.
    EXPECT_NE(budgetBytes.substr(0, 3), mark);
    EXPECT_NE(budgetBytes.find(",Stra\xDF"
                               "e,"),
              std::string::npos);

    // Empties the tables so that the rows compared below can come from nowhere but the files.
    conn->Execute("DELETE FROM TAVOClient");
    conn->Execute("DELETE FROM TAVORate");
    conn->Execute("DELETE FROM TAVOClientBudget");
    ASSERT_TRUE(manager.LoadTables(ids, out.path().string())) << manager.LastErrorMessage();
    EXPECT_EQ(Rows("TAVOClient", clientColumns), clients);
    EXPECT_EQ(Rows("TAVORate", rateColumns), rates);
    EXPECT_EQ(Rows("TAVOClientBudget", budgetColumns), budgets);
}

// What an export writes, a load reads back exactly: a file whose Windows-1252
// bytes would read as UTF-8 is written in UTF-8 behind the mark instead.
TEST_P(TableOperationsTest, WhatAnExportWritesALoadReadsBackExactly) {
    std::vector<long> ids{EAdminTable_Headline};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    struct Case {
        const char* name;
        std::vector<std::string> headlines;
        bool marked;  // whether the file is UTF-8 behind the mark
    };
    // A file without a mark is taken for UTF-8 when all its bytes happen to be valid UTF-8. One
    // text that breaks this settles it for the whole file, so the same pasted text needs the mark
    // in one case and not in another. Plain ASCII reads the same either way and needs none.
    const Case cases[] = {
        // Windows-1252 C9 99 reads as UTF-8 "ə".
        {"CafeTrademark", {"New CAF\xC3\x89\xE2\x84\xA2 menu", "Plain"}, true},
        // Windows-1252 C3 A9 reads as UTF-8 "é".
        {"PastedMojibake", {"Names imported as \xC3\x83\xC2\xA9 ...", "Plain"}, true},
        {"PastedName", {"M\xC3\x83\xC2\xBCller"}, true},
        // "Café" in Windows-1252 is no UTF-8: the file stays in it.
        {"WithAWindows1252Text",
         {"Names imported as \xC3\x83\xC2\xA9 ...", "Caf\xC3\xA9", "M\xC3\x83\xC2\xBCller"},
         false},
        {"Ascii", {"Plain", "Also plain"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->Execute("DELETE FROM TAVOHeadline");
        int uid = 0;
        // Headlines are pasted into the SQL between quotes, so a case must not contain an
        // apostrophe.
        for (const std::string& headline : c.headlines)
            conn->Execute("INSERT INTO TAVOHeadline (HeadlineUID, Headline) VALUES (" +
                          std::to_string(++uid) + ", '" + headline + "')");
        const auto before = Rows("TAVOHeadline", "HeadlineUID, Headline");
        test::TempDir out;
        ASSERT_TRUE(manager.UnloadTables(ids, out.path().string())) << manager.LastErrorMessage();
        EXPECT_EQ(test::ReadFile(out / "TAVOHeadline.txt").starts_with(MTableDataFile::kUtf8Mark),
                  c.marked);
        conn->Execute("DELETE FROM TAVOHeadline");
        ASSERT_TRUE(manager.LoadTables(ids, out.path().string())) << manager.LastErrorMessage();
        EXPECT_EQ(Rows("TAVOHeadline", "HeadlineUID, Headline"), before);
    }
}

// Loads three files, each with "Café" in a different form: UTF-8 with the mark, UTF-8 without it,
// and Windows-1252. The database must end up with the same text from all three.
TEST_P(TableOperationsTest, AFileIsUtf8WithTheMarkOrWhenItsBytesAreUtf8ElseWindows1252) {
    std::vector<long> ids{EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_Rate};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    test::TempDir in;
    in.Write("TAVOClient.txt",
             std::string(MTableDataFile::kUtf8Mark) +
                 "AccountCode,AccountName\r\nA1,\"Caf\xC3\xA9 \xE6\x97\xA5\"\r\n");
    // Saved by an editor that writes UTF-8 without the mark.
    in.Write("TAVOClientBudget.txt",
             "AccountCode,RateCode,Year,Period\r\nCaf\xC3\xA9,R1,2026,1\r\n");
    // The byte E9 followed by a line end is not valid UTF-8, so this file falls through to
    // Windows-1252, where E9 is "é".
    in.Write("TAVORate.txt", "RateTable,RateCode,RateIndex,Description\r\nSTD,R1,1,Caf\xE9\r\n");
    ASSERT_TRUE(manager.LoadTables(ids, in.path().string())) << manager.LastErrorMessage();
    EXPECT_EQ(Rows("TAVOClient", "AccountCode, AccountName"),
              (std::vector<std::string>{"A1|Caf\xC3\xA9 \xE6\x97\xA5|"}));
    EXPECT_EQ(Rows("TAVOClientBudget", "AccountCode, Year"),
              (std::vector<std::string>{"Caf\xC3\xA9|2026|"}));
    EXPECT_EQ(Rows("TAVORate", "RateIndex, Description"),
              (std::vector<std::string>{"1|Caf\xC3\xA9|"}));
}

TEST_P(TableOperationsTest, ARowThatCannotBeWrittenNamesTheUnloadStep) {
    std::vector<long> ids{EAdminTable_Client};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    // Far more rows than a write buffer holds.
    conn->Execute(test::InsertSeries(db->Kind(), "TAVOClient (AccountCode, AccountName)", 1, 2000,
                                     "'A' || n, 'Client number ' || n"));
    test::TempDir out;
    bool unloaded = true;
    {
        // 2000 rows need at least 17 bytes each for code and name, about 34000 in all, which is
        // well above the limit of 16384. The inner block lifts the limit before anything else,
        // such as the test's own report, has to be written.
        const FileSizeLimit full(16 * 1024);
        unloaded = manager.UnloadTables(ids, out.path().string());
    }
    EXPECT_FALSE(unloaded);
    const std::string text = manager.LastErrorMessage();
    // Tests the start of the text without the row number, since the row at which a write fails
    // depends on how the output is buffered.
    EXPECT_EQ(text.rfind("Unable to write row ", 0), 0u) << text;
    EXPECT_NE(text.find(" of '" + out.path().string() + "/TAVOClient.txt': File too large."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Last Function: Table Manager - Unload Tables - TAVOClient\r\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(fs::is_empty(out.path())) << "no file, and no temporary file, is left";
}

// Every target is checked before the first file is written: a read-only one
// among them refuses the export, and every file of the folder stays as it was.
TEST_P(TableOperationsTest, AReadOnlyTargetRefusesTheExportBeforeAnyFileIsWritten) {
    // The client table has the lowest id and is therefore unloaded last. Making its file the
    // read-only one shows that the check runs over all targets first and not table by table.
    std::vector<long> ids{EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_Rate};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    conn->Execute("INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('A1', 'One')");
    test::TempDir out;
    // The client table's file is the last one an export writes.
    const fs::path kept = out.Write("TAVOClient.txt", "kept\r\n");
    out.Write("TAVOClientBudget.txt", "old budget\r\n");
    out.Write("TAVORate.txt", "old rate\r\n");
    fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    status.clear();
    EXPECT_FALSE(manager.UnloadTables(ids, out.path().string()));
    EXPECT_EQ(manager.LastErrorMessage().rfind("File '" + kept.string() + "' is read-only.", 0), 0u)
        << manager.LastErrorMessage();
    // No table was even announced, so the refusal came before the first one was started.
    EXPECT_EQ(std::count_if(status.begin(), status.end(),
                            [](const std::string& s) { return s.starts_with("Unloading table"); }),
              0);
    EXPECT_EQ(test::ReadFile(kept), "kept\r\n");
    EXPECT_EQ(test::ReadFile(out / "TAVOClientBudget.txt"), "old budget\r\n");
    EXPECT_EQ(test::ReadFile(out / "TAVORate.txt"), "old rate\r\n");
    EXPECT_EQ(Names(out.path()),
              (std::vector<std::string>{"TAVOClient.txt", "TAVOClientBudget.txt", "TAVORate.txt"}));

    // A query unload adds ".txt" to the name it is given, so it hits the same read-only file and
    // must refuse with the same text.
    EXPECT_FALSE(manager.UnloadFromQuery("SELECT AccountCode FROM TAVOClient", "TAVOClient",
                                         out.path().string()));
    EXPECT_EQ(manager.LastErrorMessage().rfind("File '" + kept.string() + "' is read-only.", 0), 0u)
        << manager.LastErrorMessage();
    EXPECT_EQ(test::ReadFile(kept), "kept\r\n");

    // A folder that cannot take the files refuses the export as well.
    const fs::path missing = out / "missing";
    // The missing folder is not created. The message names the rate file because targets are
    // checked in the order of unloading, highest id first.
    EXPECT_FALSE(manager.UnloadTables(ids, missing.string()));
    EXPECT_EQ(manager.LastErrorMessage().rfind("Unable to write file '" +
                                                   (missing / "TAVORate.txt").string() +
                                                   "': No such file or directory.",
                                               0),
              0u)
        << manager.LastErrorMessage();
}

// A table that fails half way (a file that cannot grow, a value that cannot be
// written) leaves every file of the export as it was: the tables are written
// to temporary files, and the files are replaced only once all were written.
TEST_P(TableOperationsTest, ATableThatFailsHalfWayLeavesEveryFileAsItWas) {
    // In descending order the small rate and budget files are finished before the client table
    // hits the limit. Both must still be thrown away, which would not happen if each file were put
    // in place as soon as it was complete.
    std::vector<long> ids{EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_Rate};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    conn->Execute("INSERT INTO TAVORate (RateTable, RateCode, RateIndex) VALUES ('STD', 'R1', 1)");
    conn->Execute(
        "INSERT INTO TAVOClientBudget (AccountCode, RateCode, Year, Period) VALUES "
        "('A1', 'R1', 2026, 1)");
    // The client table's file, the last one written, is far larger than the others.
    conn->Execute(test::InsertSeries(db->Kind(), "TAVOClient (AccountCode, AccountName)", 1, 2000,
                                     "'A' || n, 'Client number ' || n"));
    test::TempDir out;
    out.Write("TAVOClient.txt", "old clients\r\n");
    out.Write("TAVOClientBudget.txt", "old budget\r\n");
    out.Write("TAVORate.txt", "old rate\r\n");
    bool unloaded = true;
    {
        const FileSizeLimit full(16 * 1024);
        unloaded = manager.UnloadTables(ids, out.path().string());
    }
    EXPECT_FALSE(unloaded);
    EXPECT_NE(manager.LastErrorMessage().find("File too large.\r\nNo file was written."),
              std::string::npos)
        << manager.LastErrorMessage();
    // All three old texts are still there, and the listing below shows that no temporary file was
    // left beside them.
    EXPECT_EQ(test::ReadFile(out / "TAVOClient.txt"), "old clients\r\n");
    EXPECT_EQ(test::ReadFile(out / "TAVOClientBudget.txt"), "old budget\r\n");
    EXPECT_EQ(test::ReadFile(out / "TAVORate.txt"), "old rate\r\n");
    EXPECT_EQ(Names(out.path()),
              (std::vector<std::string>{"TAVOClient.txt", "TAVOClientBudget.txt", "TAVORate.txt"}));

    // Without the limit all three are written.
    ASSERT_TRUE(manager.UnloadTables(ids, out.path().string())) << manager.LastErrorMessage();
    EXPECT_NE(test::ReadFile(out / "TAVORate.txt").find("STD,R1,"), std::string::npos);
    EXPECT_NE(test::ReadFile(out / "TAVOClient.txt").find(",A2000,"), std::string::npos);
    EXPECT_EQ(Names(out.path()),
              (std::vector<std::string>{"TAVOClient.txt", "TAVOClientBudget.txt", "TAVORate.txt"}));
}

// SQLite keeps any value in any column, and its driver reads a value that is
// not of its column's type converted (4294967297 in an INTEGER column as 1).
// An export of a table holding such a value is refused with a text that
// names the row, the column and the value; no file is written. A value of
// the type at its end is written whole.
TEST_P(TableOperationsTest, AnExportOfAValueOfAnotherTypeThanItsColumnsIsRefused) {
    if (db->Kind() != test::DbKind::SQLite) GTEST_SKIP() << "a column holds values of its type";
    std::vector<long> ids{EAdminTable_ClientBudget};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    struct Case {
        std::string column, literal, why;  // `why`: what the text says of it after the literal
    };
    // Builds the reason for a value that does not fit its column's type; the caller supplies the
    // type's wording with its article.
    const auto notOf = [](const std::string& type) {
        return ", which is not " + type + " as its column's type is, so it is not read as stored";
    };
    // The driver reads a text only up to a NUL character it holds.
    const std::string nul =
        ", a text that holds a NUL character, which is read only up to that character, so it is "
        "not read as stored";
    // 4294967297 is one more than 32 bits can count, so a conversion would quietly give 1. In the
    // two CAST cases a 00 byte inside or at the end of the text is the NUL character.
    for (const Case& c : {Case{"Year", "4294967297", notOf("a 32-bit integer")},
                          Case{"Year", "9223372036854775807", notOf("a 32-bit integer")},
                          Case{"Year", "1.5", notOf("a 32-bit integer")},
                          Case{"Year", "'x7'", notOf("a 32-bit integer")},
                          Case{"BudgetAmt", "'n/a'", notOf("a number")},
                          Case{"AccountCode", "CAST(X'4132004233' AS TEXT)", nul},
                          Case{"RateCode", "CAST(X'5231000000' AS TEXT)", nul}}) {
        SCOPED_TRACE(c.column + "=" + c.literal);
        conn->Execute("DELETE FROM TAVOClientBudget");
        conn->Execute(
            "INSERT INTO TAVOClientBudget (AccountCode, RateCode, Year, Period, BudgetAmt) "
            "VALUES ('A1', 'R1', 2026, 1, 10), ('A2', 'R1', 2026, 1, 10)");
        // The literal is used twice, once as SQL here and once in the expected message, so it must
        // be spelled exactly as the message prints it.
        conn->Execute("UPDATE TAVOClientBudget SET " + c.column + "=" + c.literal +
                      " WHERE AccountCode='A2'");
        test::TempDir out;
        EXPECT_FALSE(manager.UnloadTables(ids, out.path().string()));
        // Rows are counted without the header, so the damaged row for A2, inserted second, is row
        // 2.
        const std::string refusal =
            "Unable to write row 2 of '" + (out / "TAVOClientBudget.txt").string() + "': column '" +
            c.column + "' holds " + c.literal + c.why + ".\r\nNo file was written.";
        EXPECT_EQ(manager.LastErrorMessage().rfind(refusal, 0), 0u) << manager.LastErrorMessage();
        EXPECT_TRUE(Names(out.path()).empty());
    }

    // Repairs the rate code that the last case left damaged, then sets the year to 2147483647, the
    // greatest 32-bit integer, to prove that the check does not refuse the limit itself.
    conn->Execute(
        "UPDATE TAVOClientBudget SET RateCode='R1', Year=2147483647, BudgetAmt=-2.5 WHERE "
        "AccountCode='A2'");
    test::TempDir out;
    ASSERT_TRUE(manager.UnloadTables(ids, out.path().string())) << manager.LastErrorMessage();
    EXPECT_NE(test::ReadFile(out / "TAVOClientBudget.txt").find("A2,R1,2147483647,1,-2.5"),
              std::string::npos)
        << test::ReadFile(out / "TAVOClientBudget.txt");
}

// A date before the year 100, which SQLite keeps and its driver cannot read
// at all, fails the export with a text that names its row, its column and
// the date, also far into the table; no file is written.
TEST_P(TableOperationsTest, AnExportOfADateBeforeTheYear100NamesItsRow) {
    if (db->Kind() != test::DbKind::SQLite) GTEST_SKIP() << "a column holds values of its type";
    std::vector<long> ids{EAdminTable_Calendar};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    // The years run from 1 to 2500 in the order of insertion, so the row for year 1700 is also row
    // 1700 of the file, and the expected message can name it.
    conn->Execute(test::InsertSeries(db->Kind(), "TAVOCalendar (Year, Period, PeriodBeginDate)", 1,
                                     2500, "n, 1, '2005-01-01 00:00:00'"));
    conn->Execute("UPDATE TAVOCalendar SET PeriodBeginDate='0050-01-01 10:00:00' WHERE Year=1700");
    test::TempDir out;
    EXPECT_FALSE(manager.UnloadTables(ids, out.path().string()));
    const std::string refusal = "Unable to write row 1700 of '" +
                                (out / "TAVOCalendar.txt").string() +
                                "': column 'PeriodBeginDate' holds '0050-01-01 10:00:00', a date "
                                "before the year 100, where the program's dates begin, so it is "
                                "not read as stored.\r\nNo file was written.";
    EXPECT_EQ(manager.LastErrorMessage().rfind(refusal, 0), 0u) << manager.LastErrorMessage();
    EXPECT_TRUE(Names(out.path()).empty());
}

// An export into a folder where a table's file is a symbolic link writes the
// file the link names, with that file's mode; the link stays.
TEST_P(TableOperationsTest, AnExportWritesTheFileASymbolicLinkNames) {
    std::vector<long> ids{EAdminTable_Client};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    conn->Execute("INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('A1', 'One')");
    test::TempDir out;
    fs::create_directories(out / "kept");
    const fs::path target = out.Write("kept/clients.txt", "old\r\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // The link's target is relative and so is resolved from the folder that holds the link, not
    // from the current one.
    fs::create_symlink("kept/clients.txt", out / "TAVOClient.txt");
    ASSERT_TRUE(manager.UnloadTables(ids, out.path().string())) << manager.LastErrorMessage();
    EXPECT_TRUE(fs::is_symlink(out / "TAVOClient.txt"));
    // Reads the target directly: the rows must be in the linked file, while the link itself is
    // still a link.
    EXPECT_NE(test::ReadFile(target).find(",A1,One,"), std::string::npos) << test::ReadFile(target);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The target's folder holds nothing else, so no temporary file was left there either.
    EXPECT_EQ(Names(out / "kept"), (std::vector<std::string>{"clients.txt"}));
}

// In the shared temporary folder another user makes a table's file a link to
// a file of the user: the export is refused by the link's name before any file
// is written, and so is a query unload to it, before its query runs.
TEST_P(TableOperationsTest, AnExportRefusesALinkAnotherUserPlantedInASharedFolder) {
    // Giving a file to another user needs rights that an ordinary run may lack; the helper's text
    // then becomes the reason for skipping.
    if (std::string reason = test::CannotGiveFilesAway(); !reason.empty()) GTEST_SKIP() << reason;
    std::vector<long> ids{EAdminTable_Client, EAdminTable_ClientBudget};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    conn->Execute("INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('A1', 'One')");
    test::TempDir out;
    fs::create_directories(out / "home");
    const fs::path profile = out.Write("home/.profile", "settings\n");
    const fs::path shared = out / "shared";
    test::MakeShared(shared, ::geteuid());
    const fs::path link = shared / "TAVOClient.txt";
    test::PlantLink(profile, link, test::kOtherUser);
    const std::string refused = "File '" + link.string() +
                                "' cannot be replaced: the symbolic link '" + link.string() +
                                "' belongs to another user, in a folder every user may write "
                                "to; it is not followed.";

    // The manager's text goes on with the function it was in.
    EXPECT_FALSE(manager.UnloadTables(ids, shared.string()));
    EXPECT_TRUE(manager.LastErrorMessage().starts_with(refused + "\r\n"))
        << manager.LastErrorMessage();
    // Passes an UPDATE as the query so that running it would leave a trace. The name read below is
    // still "One", so the target was refused before the query ran.
    EXPECT_FALSE(manager.UnloadFromQuery("UPDATE TAVOClient SET AccountName = 'Changed'",
                                         "TAVOClient", shared.string()));
    EXPECT_TRUE(manager.LastErrorMessage().starts_with(refused + "\r\n"))
        << manager.LastErrorMessage();
    EXPECT_EQ(Rows("TAVOClient", "AccountName"), std::vector<std::string>{"One|"});
    EXPECT_EQ(test::ReadFile(profile), "settings\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Names(shared), std::vector<std::string>{"TAVOClient.txt"});
}

// The temporary files of an export have the bits of the files they replace
// from the moment they are made: a table's rows written for a file only its
// owner reads are never readable by others, also when the file turns into
// UTF-8 half way.
TEST_P(TableOperationsTest, TheTemporaryFilesOfAnExportHaveTheirFilesBitsFromTheStart) {
    std::vector<long> ids{EAdminTable_Client, EAdminTable_ClientBudget};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    conn->Execute("INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('A1', 'One')");
    // "ə" is beyond Windows-1252: the budget's file turns into UTF-8.
    conn->Execute(
        "INSERT INTO TAVOClientBudget (AccountCode, RateCode, Year, Period) VALUES "
        "('A\xc9\x99', 'R1', 2026, 1)");
    test::TempDir out;
    // All targets exist beforehand and are open to their owner alone, the query's file included,
    // so each temporary file has a mode to take over.
    for (const char* name : {"TAVOClient.txt", "TAVOClientBudget.txt", "q.txt"}) {
        out.Write(name, "old\r\n");
        fs::permissions(out / name, fs::perms::owner_read | fs::perms::owner_write);
    }
    // Each status line comes while the temporary files written so far exist:
    // the budget's (written first) when the client table is announced, the
    // query's once its rows are announced.
    std::map<std::string, mode_t> temporaries;
    const test::ScopedUmask mask(022);  // a file made without its bits gets 0644
    // Uses the status callback to look into the folder during the export, since the temporary
    // files are gone when the call returns. Names are kept in a map, so a file seen at several
    // status lines counts once.
    manager.OnStatusMessage([&](const std::string&) {
        for (const std::string& name : Names(out.path()))
            if (name.starts_with(".tavo-")) temporaries[name] = test::ModeOf(out / name);
    });
    ASSERT_TRUE(manager.UnloadTables(ids, out.path().string())) << manager.LastErrorMessage();
    ASSERT_TRUE(manager.UnloadFromQuery("SELECT AccountCode FROM TAVOClient", "q",
                                        out.path().string()))
        << manager.LastErrorMessage();
    // Exactly two files are expected: the budget's and the query's. With fewer, the modes below
    // would be checked on too little, and the test could succeed without having looked.
    ASSERT_EQ(temporaries.size(), 2u);
    for (const auto& [name, mode] : temporaries) EXPECT_EQ(mode, 0600u) << name;
    EXPECT_EQ(test::ReadFile(out / "TAVOClientBudget.txt").substr(0, 3), "\xef\xbb\xbf");
    for (const char* name : {"TAVOClient.txt", "TAVOClientBudget.txt", "q.txt"})
        EXPECT_EQ(test::ModeOf(out / name), 0600u) << name;
    EXPECT_EQ(Names(out.path()),
              (std::vector<std::string>{"TAVOClient.txt", "TAVOClientBudget.txt", "q.txt"}));
}

// Both report ids stand for the same physical table. It is therefore announced twice when created
// and twice when dropped, and the second drop, which finds no table, must not fail.
TEST_P(TableOperationsTest, DropTablesInDescendingOrderAndSkipsMissingOnes) {
    std::vector<long> ids{EAdminTable_Report, EAdminTable_ReportReportingServices,
                          EAdminTable_Client};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    EXPECT_EQ(std::count(status.begin(), status.end(), "Creating table 'TAVOReport'"), 2);
    status.clear();
    ASSERT_TRUE(manager.DropTables(ids)) << manager.LastErrorMessage();
    // Dropping sorts the list in descending order, the reverse of creating.
    EXPECT_EQ(ids, (std::vector<long>{30, 29, 7}));
    EXPECT_EQ(status, (std::vector<std::string>{
                          "Dropping table 'TAVOReport'", "Dropping table 'TAVOReport'",
                          "Dropping table 'TAVOClient'", "Table dropping complete."}));
    EXPECT_THROW(conn->Execute("SELECT * FROM TAVOClient"), vb::RuntimeError);
}

TEST_P(TableOperationsTest, ScriptEntryPointsTakeIdListsAndTheClientByName) {
    std::vector<long> ids{EAdminTable_Client, EAdminTable_ClientBudget};
    ASSERT_TRUE(manager.CreateTables(ids));
    conn->Execute("INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('A1', 'One')");
    test::TempDir out;
    // Entries that are not numbers, and the 0, are skipped, which leaves the client table and its
    // budget.
    ASSERT_TRUE(manager.UnLoadTablesFromScript("7,x,0,8", out.path().string()))
        << manager.LastErrorMessage();
    EXPECT_TRUE(fs::exists(out / "TAVOClientBudget.txt"));
    conn->Execute("DELETE FROM TAVOClient");
    // The name is given without the table prefix and in lower case, and still finds the client
    // table.
    ASSERT_TRUE(manager.LoadTableByName("client", out.path().string()))
        << manager.LastErrorMessage();
    EXPECT_EQ(Rows("TAVOClient", "AccountCode, AccountName"),
              (std::vector<std::string>{"A1|One|"}));
    conn->Execute("DELETE FROM TAVOClient");
    ASSERT_TRUE(manager.LoadTablesFromScript("7", out.path().string()))
        << manager.LastErrorMessage();
    EXPECT_EQ(Rows("TAVOClient").size(), 1u);
}

TEST_P(TableOperationsTest, ThePrefixedTableIsUsedThroughout) {
    // SQLite's main database and PostgreSQL's test schema name the tables' owner.
    const std::string prefix = db->Kind() == test::DbKind::SQLite ? "main." : db->Schema() + ".";
    auto config = test::DialectOf(conn);
    // The prefix is set in a configuration of this test's own and handed to the manager again
    // before any table is made, so creating, loading and unloading all use it.
    config->DBInfo()->SetObjectPrefix(prefix);
    manager.SetConfigSettingsRef(config);
    std::vector<long> ids{EAdminTable_Client};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    test::TempDir dir;
    dir.Write("TAVOClient.txt", "AccountCode,AccountName\r\nA1,One\r\n");
    ASSERT_TRUE(manager.LoadTables(ids, dir.path().string())) << manager.LastErrorMessage();
    // Removes the input file, so the file read next can only be the one written by the unload.
    EXPECT_TRUE(fs::remove(dir / "TAVOClient.txt"));
    ASSERT_TRUE(manager.UnloadTables(ids, dir.path().string())) << manager.LastErrorMessage();
    // The first 16 characters are exactly the first column's name and its comma; the header
    // carries no trace of the prefix.
    EXPECT_EQ(vb::UCase(test::ReadFile(dir / "TAVOClient.txt")).substr(0, 16), "LOADTRACKINGUID,");
    EXPECT_EQ(Rows(prefix + "TAVOClient", "AccountCode").size(), 1u);
}

TEST_P(TableOperationsTest, AQueryWithoutRowsLeavesNoFile) {
    std::vector<long> ids{EAdminTable_Client};
    ASSERT_TRUE(manager.CreateTables(ids));
    test::TempDir out;
    // A DELETE returns no result set, so there is nothing to write. The call fails with a message
    // and does not leave an empty file behind.
    EXPECT_FALSE(manager.UnloadFromQuery("DELETE FROM TAVOClient", "q", out.path().string()));
    EXPECT_NE(manager.LastErrorMessage(), "");
    EXPECT_TRUE(fs::is_empty(out.path()));
}

TEST_P(TableOperationsTest, UnloadFromQueryWritesTheRows) {
    std::vector<long> ids{EAdminTable_Client};
    ASSERT_TRUE(manager.CreateTables(ids));
    conn->Execute("INSERT INTO TAVOClient (AccountCode, AccountName) VALUES ('A1', 'x y')");
    test::TempDir out;
    ASSERT_TRUE(manager.UnloadFromQuery("SELECT AccountCode, AccountName FROM TAVOClient", "q",
                                        out.path().string()))
        << manager.LastErrorMessage();
    // PostgreSQL names the result's columns in lower case.
    EXPECT_EQ(vb::UCase(test::ReadFile(out / "q.txt")),
              "ACCOUNTCODE,ACCOUNTNAME\r\nA1,\"X Y\"\r\n");
    EXPECT_EQ(status.back(), "Query unloading complete.");
}

// The calendar lent to the table manager: records the years asked for and
// refuses those after `last`.
class YearsAsked : public ICalendarYears {
  public:
    explicit YearsAsked(long last) : last_(last) {}
    bool AddYear(long NewYear) override {
        // Records the year before deciding on it, so after a refusal the refused year is the last
        // in the list.
        years.push_back(NewYear);
        if (NewYear <= last_) return true;
        error_ = "The year '" + std::to_string(NewYear) + "' is refused.";
        return false;
    }
    const std::string& LastErrorMessage() const override { return error_; }
    std::vector<long> years;

  private:
    long last_;
    std::string error_;
};

TEST_P(TableOperationsTest, ANewCalendarTableGetsElevenYearsAroundToday) {
    host::ScopedScriptedHost host;
    // Fixes today's date, because the years are counted from the host's clock: five before 2026
    // and five after it, from 2021 to 2031.
    host.clock->SetNow(vb::MakeDate(2026, 6, 1));
    auto calendar = std::make_shared<YearsAsked>(2099);
    manager.SetCalendarRef(calendar);
    std::vector<long> ids{EAdminTable_Calendar};
    ASSERT_TRUE(manager.CreateTables(ids)) << manager.LastErrorMessage();
    EXPECT_EQ(calendar->years, (std::vector<long>{2021, 2022, 2023, 2024, 2025, 2026, 2027, 2028,
                                                  2029, 2030, 2031}));
    // An existing table gets no years.
    ASSERT_TRUE(manager.CreateTables(ids));
    EXPECT_EQ(calendar->years.size(), 11u);

    std::vector<long> drop{EAdminTable_Calendar};
    ASSERT_TRUE(manager.DropTables(drop));
    // Years are asked for in ascending order, so 2021 to 2027 are accepted and 2028 is refused.
    // That ends the whole call: no later year is asked for, and the calendar's own error text
    // becomes the manager's.
    auto refusing = std::make_shared<YearsAsked>(2027);
    manager.SetCalendarRef(refusing);
    ids = {EAdminTable_Client, EAdminTable_Calendar};
    EXPECT_FALSE(manager.CreateTables(ids));
    EXPECT_EQ(refusing->years.back(), 2028);
    EXPECT_EQ(manager.LastErrorMessage().rfind("The year '2028' is refused.", 0), 0u);
    // Ids go in ascending order: the client table (7) comes after the failing calendar (6).
    EXPECT_THROW(conn->Execute("SELECT * FROM TAVOClient"), vb::RuntimeError);
}

// Runs the tests of the fixture once for SQLite and once for PostgreSQL; the test below needs no
// database and stays outside.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TableOperationsTest);

TEST(CTableManagerScript, ParsesIdLists) {
    EXPECT_EQ(CTableManager::ParseTableIdList("7, word,0,8"), (std::vector<long>{7, 8}));
    // Fractions are rounded with halves going to the even neighbour, so 2.5 gives 2 while 3.5
    // gives 4.
    EXPECT_EQ(CTableManager::ParseTableIdList("2.5,3.5"), (std::vector<long>{2, 4}));
    // A list with no usable id yields a single 0 instead of an empty list.
    EXPECT_EQ(CTableManager::ParseTableIdList("0,word"), (std::vector<long>{0}));
    CTableManager manager;
    // Such a list makes the load return false without setting a message, so a caller cannot rely
    // on the text alone to notice the failure.
    EXPECT_FALSE(manager.LoadTablesFromScript("0,x", "/nowhere"));
    EXPECT_EQ(manager.LastErrorMessage(), "");
    // Unlike "client" above, the name of another table is refused, and the message repeats the
    // name as it was given.
    EXPECT_FALSE(manager.LoadTableByName("Rate", "/nowhere"));
    EXPECT_EQ(manager.LastErrorMessage().rfind("Unknown table name: Rate", 0), 0u);
}

}  // namespace
}  // namespace tavo
