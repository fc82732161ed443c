/*
 * Checks CConfigSettings from stored rows to memory and back: how options are converted on load,
 * how setters normalise and save at once, how failed saves keep or drop their marks, and how id
 * counters stay unique across objects, threads and processes. The tests on the ConfigSettings
 * fixture use a real database of the kind GetParam names and look at saved rows through the
 * fixture's own connection, not through the object under test. Time comes from the scripted host's
 * clock, so a held value ages only when a test advances it. Outside the fixture, IdTaker is the
 * child process of the two-process test, one test records the statements Save issues through a
 * fake provider, and the last reads defaults without a reachable database.
 */
#include "platform/CConfigSettings.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "host/Scripted.h"
#include "platform/CTableConfigOptions.h"
#include "platform/MAdoHelper.h"
#include "schema/CTableManager.h"
#include "testsupport/Database.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TestChild.h"
#include "usage/CTableCalendar.h"
#include "utilities/CTavoEventLog.h"
#include "win/Registry.h"

namespace tavo {
namespace {

using test::QueryCount;
using test::QueryText;

/// The configuration tables on a fresh database, the shipped defaults file
/// and a settings object on the database's connection string.
class ConfigSettings : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be asked for
        // here before conn and db are used.
        if (IsSkipped()) return;
        test::CreateConfigTables(*conn);
        settings.SetConnectionString(db->ConnectionString());
        // As the main window does: the calendar follows a saved close date.
        calendar->SetConfigSettingsRef(&settings);
        // The link is needed in both directions: without a calendar the settings object still
        // saves a close date but reports that no calendar was updated, as
        // WithoutACalendarTheCloseDateIsSavedAndTheCalendarLeftAlone shows.
        settings.SetCalendarRef(calendar);
    }

    // Reads the row itself, so a test sees what was saved rather than what the object holds in
    // memory. A missing row comes back as "", so it looks the same as an option stored empty.
    std::string Option(const std::string& name) {
        return QueryText(
            *conn, "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName='" + name + "'");
    }
    // The insert names no columns, so the values must follow the table's order: name, value,
    // description (here the name again), type and sequence.
    void AddOption(const std::string& name, const std::string& value, int type = 1) {
        conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('" + name + "', '" + value + "', '" +
                      name + "', " + std::to_string(type) + ", 0)");
    }
    /// Lets the next getter reload from the database.
    void Later() { host.clock->Advance(200); }

    /// Every entry of the event log, oldest first.
    static std::vector<WinEventLogRecord> EventLog() {
        CTavoEventLog log;
        std::vector<WinEventLogRecord> list;
        long count = 0;
        EXPECT_TRUE(log.ReadAllEvents(-1, false, vb::Date::NoDate(), list, count));
        return list;
    }

    /// Four threads with a settings object each take ten ids with `take`;
    /// every id taken, and how many takes failed.
    using Take = std::function<bool(CConfigSettings&, int32_t&)>;
    // Ids are merged into a set, so an id handed out twice makes the result smaller: 4 threads of
    // 10 takes must give 40 ids when nothing failed. The callers compare the size for that reason.
    std::set<int32_t> TakeConcurrently(const Take& take, int& failed) {
        constexpr int Threads = 4, PerThread = 10;
        // Sized before the threads start, and each thread appends only to its own inner list, so
        // the lists need no lock. The failure count is shared and therefore atomic.
        std::vector<std::vector<int32_t>> taken(Threads);
        std::atomic<int> failures{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < Threads; ++t)
            workers.emplace_back([&, t] {
                // The settings object belongs to one thread alone; what the threads compete for is
                // the counter in the database.
                CConfigSettings own;
                own.SetConnectionString(db->ConnectionString());
                for (int i = 0; i < PerThread; ++i) {
                    int32_t id = 0;
                    if (take(own, id))
                        taken[t].push_back(id);
                    else
                        ++failures;
                }
            });
        // All threads must have ended before their lists and the failure count are read.
        for (auto& w : workers) w.join();
        std::set<int32_t> all;
        for (const auto& list : taken) all.insert(list.begin(), list.end());
        failed = failures.load();
        return all;
    }

    // Members are built in this order and destroyed in reverse, so the hives, the host with its
    // clock and the admin folder exist before the settings object and outlive it.
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    CConfigSettings settings;
    std::shared_ptr<CTableCalendar> calendar = std::make_shared<CTableCalendar>();
};

// Stores values that are wrong or oddly written and checks what each getter makes of them. The
// rules differ by setting: a lowercase "y" turns InvoiceNumberAutomation on, while TAVOAuditRate
// counts only "Y". A level of "abc" becomes 9, and an empty LastLoadGroupUID becomes 0.
TEST_P(ConfigSettings, LoadReadsEachSettingByItsRule) {
    AddOption("ArchiveCompressionLevel", "abc");
    AddOption("InvoiceNumberAutomation", "y");
    AddOption("TAVOAuditClient", "Y");
    AddOption("TAVOAuditRate", "y");
    AddOption("WebPortNumber", "8080", 2);
    AddOption("LastLoadGroupUID", "");
    AddOption("CrystalRelease", "95");
    // These two live in columns of TAVOConfig, not in option rows. Use13Periods is off for a
    // lowercase 'y', while an empty ReportAccessSecurity counts as on.
    conn->Execute("UPDATE TAVOConfig SET Use13Periods='y', ReportAccessSecurity=''");
    settings.Load();
    EXPECT_EQ(settings.LastErrorMessage(), "");
    EXPECT_EQ(settings.ArchiveCompressionLevel(), 9);
    EXPECT_TRUE(settings.InvoiceNumberAutomation());
    EXPECT_TRUE(settings.AuditClient());
    EXPECT_FALSE(settings.AuditRate());
    EXPECT_FALSE(settings.Use13Periods());
    EXPECT_TRUE(settings.UseReportAccessSecurity());
    EXPECT_EQ(settings.WebPortNumber(), 8080);
    EXPECT_EQ(settings.LastLoadGroupUID(), 0);
    EXPECT_EQ(settings.WebCrystalRelease(), "95") << "loaded as stored, without the Let's rule";
    EXPECT_EQ(settings.ProcessCurrentCloseDate(), "0");
    EXPECT_EQ(settings.InvoiceNumber(), 1);
    EXPECT_EQ(settings.CurrencySymbol(), "") << "a missing option is empty, not its default";
    EXPECT_EQ(settings.OrgName(), "Vid Avu Vive Didiriv");
    EXPECT_EQ(settings.AddressLine(2), "100 Main Street");
    EXPECT_EQ(settings.AddressLine(5), "");
    EXPECT_EQ(settings.CurrentDatabaseVersion(), "004.100");
    EXPECT_EQ(vb::ToIsoDate(settings.LastReportingDate()), "2199-12-31");
    // The archive folder's parent exists before the getter runs here; the next test covers the
    // case where it has to be made as well.
    std::filesystem::create_directories(admin.Path() / "Archive");
    EXPECT_EQ(settings.ArchivePath(), settings.ArchivePathExpected());
    EXPECT_TRUE(std::filesystem::is_directory(settings.ArchivePath()));
    const std::string parent = admin.Path().parent_path().string();
    EXPECT_EQ(settings.ProcessDefinitionPath(), parent + "/Sample Processes/");
    // No definitions path was stored, so Load worked one out from the admin folder's parent and
    // marked it for saving. The missing currency symbol was just left empty and carries no mark.
    // Once the path is stored, a load leaves it unmarked, as
    // ResetThenSaveStoresEverySettingAndLoadReadsItBack checks.
    EXPECT_TRUE(settings.IsChanged(CConfigSettings::Setting_ProcessDefinitionPath));
    EXPECT_FALSE(settings.IsChanged(CConfigSettings::Setting_CurrencySymbol));
}

TEST_P(ConfigSettings, TheDefaultArchiveFolderIsMadeWithItsParentsForItsOwnerOnly) {
    namespace fs = std::filesystem;
    settings.Load();
    // Load by itself makes no folder; it is the ArchivePath getter below that creates it.
    ASSERT_FALSE(fs::exists(admin.Path() / "Archive"));
    const fs::path folder = settings.ArchivePath();
    EXPECT_EQ(folder.string(), settings.ArchivePathExpected());
    // "Archive", with the data source's name below it where it has one.
    ASSERT_TRUE(folder == admin.Path() / "Archive" ||
                folder.parent_path() == admin.Path() / "Archive")
        << folder;
    // Climbs from the folder to the admin folder, which is not checked itself, so that parents
    // made on the way are covered too. The assertion above guarantees that the climb meets
    // admin.Path(); for a path elsewhere it would reach the root, whose parent is the root again,
    // and not end.
    for (fs::path made = folder; made != admin.Path(); made = made.parent_path()) {
        ASSERT_TRUE(fs::is_directory(made)) << made;
        // owner_all is mode 0700: after masking, no group or other permission may remain.
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
    }

    // A folder the user chose is made only below a folder that exists.
    const fs::path chosen = admin.Path() / "Elsewhere" / "Archives";
    settings.SetArchivePath(chosen.string());
    // The getter returns the chosen path although "Elsewhere" is missing and nothing could be
    // made, so a returned path does not prove that the folder exists.
    EXPECT_EQ(settings.ArchivePath(), chosen.string());
    EXPECT_FALSE(fs::exists(chosen.parent_path()));
    fs::create_directory(chosen.parent_path());
    // The same call now makes the folder, because its parent exists. Creation is tried when the
    // path is read, not only when it is set.
    EXPECT_EQ(settings.ArchivePath(), chosen.string());
    EXPECT_TRUE(fs::is_directory(chosen));
    EXPECT_EQ(fs::status(chosen).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_P(ConfigSettings, GettersReloadWhenTheLastLoadIsOlderThan100Milliseconds) {
    AddOption("CurrencySymbol", "$");
    EXPECT_EQ(settings.CurrencySymbol(), "$");
    // A second connection changes the row behind the object's back, so only a reload can bring the
    // new value in.
    auto other = db->Open();
    other->Execute("UPDATE TAVOConfigOptions SET PropertyValue='EUR'");
    host.clock->Advance(50);
    EXPECT_EQ(settings.CurrencySymbol(), "$");
    // The load is now 50 + 60 = 110 ms old, which is over the limit. This also shows that the read
    // at 50 ms did not renew the load time, for then the age would be 60 ms and "$" would still be
    // returned.
    host.clock->Advance(60);
    EXPECT_EQ(settings.CurrencySymbol(), "EUR");
}

// Runs each setter and compares what its getter gives after a reload, so a case covers the rule,
// the save and the reading back together.
TEST_P(ConfigSettings, LetRulesNormaliseOrIgnoreAndChangesAreSavedAtOnce) {
    settings.Load();
    // Holds the admin folder, below which the default archive folder lies; it is not the process's
    // working directory.
    const std::string cwd = admin.Path().string();
    // Setter and getter are wrapped as functions and the result is compared as text, so settings
    // of different types share one table.
    struct Case {
        const char* what;
        std::function<void()> let;
        std::function<std::string()> get;
        std::string expected;
    };
    auto text = [](auto v) { return std::to_string(v); };
    // The cases share one object and run in order, so an ignored value shows what an earlier case
    // left: "04.1000" has the right length but its dot in third place, and "004.200" stays. Other
    // setters fall back instead: day "32" after "15" gives "0", and compression type "zip" after
    // DEFLATE64 gives DEFLATE. Close dates must be real days: 20240229 is kept because 2024 is a
    // leap year, 20230229 becomes "0". Limits are tried on both sides: port 65535 is taken, 65536
    // is not.
    const std::vector<Case> cases = {
        {"level 0", [&] { settings.SetArchiveCompressionLevel(0); },
         [&] { return text(settings.ArchiveCompressionLevel()); }, "1"},
        {"level 12", [&] { settings.SetArchiveCompressionLevel(12); },
         [&] { return text(settings.ArchiveCompressionLevel()); }, "9"},
        {"deflate64", [&] { settings.SetArchiveCompressionType("deflate64"); },
         [&] { return settings.ArchiveCompressionType(); }, "DEFLATE64"},
        {"zip", [&] { settings.SetArchiveCompressionType("zip"); },
         [&] { return settings.ArchiveCompressionType(); }, "DEFLATE"},
        {"archive empty", [&] { settings.SetArchivePath(""); },
         [&] { return settings.ArchivePath(); }, cwd + "/Archive"},
        {"archive slash", [&] { settings.SetArchivePath(cwd + "/Store/"); },
         [&] { return settings.ArchivePath(); }, cwd + "/Store"},
        {"close 15", [&] { settings.SetProcessCurrentCloseDate("15"); },
         [&] { return settings.ProcessCurrentCloseDate(); }, "15"},
        {"close 32", [&] { settings.SetProcessCurrentCloseDate("32"); },
         [&] { return settings.ProcessCurrentCloseDate(); }, "0"},
        {"close date", [&] { settings.SetProcessCurrentCloseDate("20240229"); },
         [&] { return settings.ProcessCurrentCloseDate(); }, "20240229"},
        {"close -1", [&] { settings.SetProcessCurrentCloseDate("-1"); },
         [&] { return settings.ProcessCurrentCloseDate(); }, "0"},
        {"close bad day", [&] { settings.SetProcessCurrentCloseDate("20230229"); },
         [&] { return settings.ProcessCurrentCloseDate(); }, "0"},
        {"close 9 chars", [&] { settings.SetProcessCurrentCloseDate("202402291"); },
         [&] { return settings.ProcessCurrentCloseDate(); }, "0"},
        {"version ok", [&] { settings.SetCurrentDatabaseVersion("004.200"); },
         [&] { return settings.CurrentDatabaseVersion(); }, "004.200"},
        {"version dot third", [&] { settings.SetCurrentDatabaseVersion("04.1000"); },
         [&] { return settings.CurrentDatabaseVersion(); }, "004.200"},
        {"crystal 95", [&] { settings.SetWebCrystalRelease("95"); },
         [&] { return settings.WebCrystalRelease(); }, "90"},
        {"script 599", [&] { settings.SetWebReportScriptTimeout(599); },
         [&] { return text(settings.WebReportScriptTimeout()); }, "600"},
        {"script 2700", [&] { settings.SetWebReportScriptTimeout(2700); },
         [&] { return text(settings.WebReportScriptTimeout()); }, "2700"},
        {"port 65536", [&] { settings.SetWebPortNumber(65536); },
         [&] { return text(settings.WebPortNumber()); }, "80"},
        {"port 65535", [&] { settings.SetWebPortNumber(65535); },
         [&] { return text(settings.WebPortNumber()); }, "65535"},
        {"session 0", [&] { settings.SetSessionTimeoutMinutes(0); },
         [&] { return text(settings.SessionTimeoutMinutes()); }, "60"},
        {"invoice -1", [&] { settings.SetInvoiceNumber(-1); },
         [&] { return text(settings.InvoiceNumber()); }, "1"},
        {"invoice 0", [&] { settings.SetInvoiceNumber(0); },
         [&] { return text(settings.InvoiceNumber()); }, "0"},
        {"site c", [&] { settings.SetWebCustomSite("c"); },
         [&] { return settings.WebCustomSite(); }, "D"},
        {"priority idle", [&] { settings.SetProcessPriorityClassLoad("idle"); },
         [&] { return settings.ProcessPriorityClassLoad(); }, "Idle"},
        {"priority realtime", [&] { settings.SetProcessPriorityClassLoad("Realtime"); },
         [&] { return settings.ProcessPriorityClassLoad(); }, "BelowNormal"},
        {"definitions", [&] { settings.SetProcessDefinitionPath("/p/defs"); },
         [&] { return settings.ProcessDefinitionPath(); }, "/p/defs/"},
        {"address 5", [&] { settings.SetAddressLine(5, "x"); },
         [&] { return settings.AddressLine(5); }, ""},
        {"address 4", [&] { settings.SetAddressLine(4, "Canada"); },
         [&] { return settings.AddressLine(4); }, "Canada"},
        {"audit", [&] { settings.SetAuditClient(true); },
         [&] { return std::string(settings.AuditClient() ? "Y" : "N"); }, "Y"},
    };
    // The shipped defaults of the settings that are only ignored, never reset.
    settings.SetWebCrystalRelease("90");
    // The cases rely on these starting values: a refused timeout of 599 leaves 600, port 65536
    // leaves 80 and invoice number -1 leaves 1. Changing a number here means changing the expected
    // text in the table.
    settings.SetWebReportScriptTimeout(600);
    settings.SetWebPortNumber(80);
    settings.SetInvoiceNumber(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.let();
        EXPECT_EQ(settings.LastErrorMessage(), "");
        Later();  // the getter reads back what was saved
        EXPECT_EQ(c.get(), c.expected);
    }
    // The getter in the table only shows a boolean; this pins the stored form, which is the letter
    // "Y" under the option's own name.
    EXPECT_EQ(Option("TAVOAuditClient"), "Y");
    // Address lines are saved in a column of TAVOConfig, so Option() would not find them.
    EXPECT_EQ(QueryText(*conn, "SELECT AddressLine4 FROM TAVOConfig"), "Canada");
}

TEST_P(ConfigSettings, AnEmptiedDefinitionsPathIsTheDefaultFolderNowAndAfterARestart) {
    settings.Load();
    ASSERT_EQ(settings.LastErrorMessage(), "");
    const std::string sample = admin.Path().parent_path().string() + "/Sample Processes/";
    const std::string machine = (admin.Path() / "Machine Definitions").string();
    struct Case {
        const char* what;
        std::string registry;  // the machine's value, "" for none
        std::string typed;
        std::string expected;
    };
    // A typed path of blanks counts as empty. It is then replaced by the machine's registry value,
    // or by the sample folder if that value is missing or blank too. A closing slash is added to
    // the result, except that "/" stays a single slash.
    const std::vector<Case> cases = {
        {"emptied", "", "", sample},
        {"blanks", "", " \t ", sample},
        {"emptied, with a machine value", machine, "", machine + "/"},
        {"emptied, with a machine value of blanks", " \t ", "", sample},
        {"the root stays what was typed", "", "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hive is kept between cases, so a case without a machine value has to remove the one
        // an earlier case set.
        if (c.registry.empty())
            win::Registry::DeleteValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                                       "ProcessDefinitionPath");
        else
            win::Registry::SetValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                                    win::RegData::String("ProcessDefinitionPath", c.registry));
        // Setters save only a value that differs from the held one. Moving away first makes each
        // case a real change, even where the case before already ended on the same default folder.
        settings.SetProcessDefinitionPath("/somewhere/else");
        settings.SetProcessDefinitionPath(c.typed);
        EXPECT_EQ(settings.LastErrorMessage(), "");
        EXPECT_EQ(settings.ProcessDefinitionPath(), c.expected);
        // The folder worked out is what gets stored, not the empty text, so a new object reads it
        // back without applying the rule again.
        EXPECT_EQ(Option("ProcessDefinitionPath"), c.expected);
        // A new object with nothing in memory stands for the restarted program; it knows only what
        // the database and registry hold.
        CConfigSettings restarted;
        restarted.SetConnectionString(db->ConnectionString());
        restarted.Load();
        EXPECT_EQ(restarted.ProcessDefinitionPath(), c.expected);
    }
}

TEST_P(ConfigSettings, LoadThatCannotReadTheDatabaseMarksNothingAndSaveRefuses) {
    // Only TAVOConfig goes; the options table stays, so the row count at the end can show whether
    // anything was written to it. Losing one of the two tables is enough to fail the whole load.
    conn->Execute("DROP TABLE TAVOConfig");
    settings.Load();
    EXPECT_NE(settings.LastErrorMessage(), "");
    // This differs from a load that succeeds without finding the option, which leaves the symbol
    // empty.
    EXPECT_EQ(settings.CurrencySymbol(), "$") << "the defaults stay in memory";
    // A default marked as changed after a failed load would be written by the next save, over
    // values that were merely unreadable for a while.
    for (int id = 0; id < CConfigSettings::Setting_Count; ++id)
        EXPECT_FALSE(settings.IsChanged(static_cast<CConfigSettings::ESetting>(id)))
            << CConfigSettings::StoredName(static_cast<CConfigSettings::ESetting>(id));
    EXPECT_FALSE(settings.Save());
    EXPECT_NE(settings.LastErrorMessage().find("not loaded"), std::string::npos);
    // A setter saves at once, so it is a second way into Save and has to be refused in the same
    // manner.
    settings.SetCurrencySymbol("EUR");
    EXPECT_EQ(QueryCount(*conn, "SELECT COUNT(*) FROM TAVOConfigOptions"), 0)
        << "no default was written over the stored configuration";
}

TEST_P(ConfigSettings, SaveThatCannotConnectFailsAndARetryHoldKeepsTheMarks) {
    // This load matters for the text checked below: the advice on a lost connection is expected
    // because the settings had been read once. It also lets the later saves get past the "not
    // loaded" refusal and reach the connection.
    settings.Load();
    test::TempDir nowhere;
    // SQLite creates a missing database file but not a missing folder, so this path cannot be
    // opened.
    settings.SetConnectionString("Driver=SQLite3;Database=" +
                                 (nowhere / "missing" / "x.db").string());
    // Why, as the driver said, and (the settings were read before) how to
    // connect anew.
    const auto expectCannotConnect = [&] {
        const std::string text = settings.LastErrorMessage();
        // rfind with position 0 looks only at the start of the text, so this means "begins with".
        EXPECT_EQ(text.rfind("Unable to connect to the database to save the settings: ", 0), 0u)
            << text;
        EXPECT_NE(text.find("connect failed"), std::string::npos) << text;
        const std::string end = "\n\n" + MAdoHelper::LostConnectionText();
        // The size is compared first because the subtraction is unsigned and would wrap round for
        // a text shorter than the expected ending.
        EXPECT_TRUE(text.size() > end.size() && text.substr(text.size() - end.size()) == end)
            << text;
    };
    {
        // While the hold lives, a change whose save failed keeps its mark and value so that Save
        // can be tried again. The braces set its lifetime, and the checks after them depend on its
        // having ended.
        const CConfigSettings::RetryHold retry(settings);
        settings.SetCurrencySymbol("EUR");
        EXPECT_TRUE(settings.IsChanged(CConfigSettings::Setting_CurrencySymbol));
        EXPECT_FALSE(settings.Save());
        expectCannotConnect();
        EXPECT_TRUE(settings.IsChanged(CConfigSettings::Setting_CurrencySymbol));
    }
    EXPECT_FALSE(settings.HasUnsavedChanges()) << "dropped once the hold ends";
    settings.SetCurrencySymbol("GBP");
    expectCannotConnect();
    EXPECT_FALSE(settings.HasUnsavedChanges()) << "dropped at once without a hold";
}

TEST_P(ConfigSettings, FailingWriteKeepsItsMarkForARetryHoldAndReloadKeepsTheUnsavedValue) {
    // The getter makes the first load, so the settings count as read before the options table
    // disappears.
    EXPECT_EQ(settings.OrgName(), "Vid Avu Vive Didiriv");
    conn->Execute("DROP TABLE TAVOConfigOptions");
    {
        const CConfigSettings::RetryHold retry(settings);
        settings.SetCurrencySymbol("EUR");
        EXPECT_TRUE(settings.IsChanged(CConfigSettings::Setting_CurrencySymbol));
        // This setting is stored in TAVOConfig, which still exists, so its write succeeds and its
        // mark is cleared while the currency symbol is still waiting. One failing write does not
        // hold back the others.
        settings.SetUse13Periods(true);
        EXPECT_FALSE(settings.IsChanged(CConfigSettings::Setting_Use13Periods));
        EXPECT_EQ(QueryText(*conn, "SELECT Use13Periods FROM TAVOConfig"), "Y");
        EXPECT_FALSE(settings.Save());
        EXPECT_NE(settings.LastErrorMessage().find("Err#"), std::string::npos)
            << settings.LastErrorMessage();
        // Forces a reload, which fails for lack of the options table. The reload must not replace
        // the unsaved "EUR" with an older value, or the retry would have nothing to save.
        Later();
        EXPECT_EQ(settings.CurrencySymbol(), "EUR");
        EXPECT_TRUE(settings.IsChanged(CConfigSettings::Setting_CurrencySymbol));
    }
    // The reload could not read the settings; the change goes back to the
    // value last read all the same, and no save writes while they are not
    // read.
    EXPECT_FALSE(settings.IsChanged(CConfigSettings::Setting_CurrencySymbol));
    EXPECT_FALSE(settings.Save());
}

TEST_P(ConfigSettings, IdCountersAreTakenInOneGuardedUpdate) {
    settings.Load();
    CConfigSettings second;
    second.SetConnectionString(db->ConnectionString());
    int32_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(settings.TakeNextLoadTrackingUID(a)) << settings.LastErrorMessage();
    ASSERT_TRUE(second.TakeNextLoadTrackingUID(b)) << second.LastErrorMessage();
    // The first object took 1 and the second took 2, so getting 3 here shows that the id comes
    // from the row in the database and not from the number this object last saw.
    ASSERT_TRUE(settings.TakeNextLoadTrackingUID(c));
    EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({1, 2, 3}));
    // This counter holds the next id to hand out: after 1, 2 and 3 the row says 4.
    EXPECT_EQ(Option("NextLoadTrackingUID"), "4");
    // The take has already written the row. A mark left behind would let a later Save write this
    // object's number over ids that others have taken since.
    EXPECT_FALSE(settings.IsChanged(CConfigSettings::Setting_NextLoadTrackingUID));

    // The group counter works the other way round and holds the last id used: a stored 7 gives 8,
    // and 8 is what the row then says.
    AddOption("LastLoadGroupUID", "7", 2);
    ASSERT_TRUE(second.TakeNextLoadGroupUID(a));
    EXPECT_EQ(a, 8);
    EXPECT_EQ(Option("LastLoadGroupUID"), "8");
    // The second object took that id, so this one has to reload before it can see it.
    Later();
    EXPECT_EQ(settings.LastLoadGroupUID(), 8);
}

// A load id taken and never used goes back to the counter only while nobody
// took another since; a value that moved on, or was never this id's, stays.
TEST_P(ConfigSettings, ALoadIdGoesBackOnlyWhileNobodyTookAnother) {
    AddOption("NextLoadTrackingUID", "20", 2);
    CConfigSettings second;
    second.SetConnectionString(db->ConnectionString());
    int32_t mine = 0, theirs = 0;
    ASSERT_TRUE(settings.TakeNextLoadTrackingUID(mine)) << settings.LastErrorMessage();
    ASSERT_EQ(mine, 20);
    ASSERT_TRUE(settings.GiveBackLoadTrackingUID(mine)) << settings.LastErrorMessage();
    // Taking 20 moved the row to 21. Since 21 is 20 + 1, nobody took another id and the row may go
    // back to 20.
    EXPECT_EQ(Option("NextLoadTrackingUID"), "20");
    // The value in memory has to follow the row without being marked, or a later save could
    // disturb the counter.
    EXPECT_EQ(settings.NextLoadTrackingUID(), 20);
    EXPECT_FALSE(settings.IsChanged(CConfigSettings::Setting_NextLoadTrackingUID));

    ASSERT_TRUE(settings.TakeNextLoadTrackingUID(mine));
    ASSERT_TRUE(second.TakeNextLoadTrackingUID(theirs));
    EXPECT_EQ(std::vector<int32_t>({mine, theirs}), std::vector<int32_t>({20, 21}));
    // The row says 22 by now, not 21, so 20 cannot return without 21 being handed out twice. The
    // call still succeeds, since leaving the counter alone is a normal outcome.
    ASSERT_TRUE(settings.GiveBackLoadTrackingUID(mine)) << settings.LastErrorMessage();
    EXPECT_EQ(Option("NextLoadTrackingUID"), "22") << "21 was handed out after 20";
    ASSERT_TRUE(second.GiveBackLoadTrackingUID(theirs)) << second.LastErrorMessage();
    // Id 21 was the last one out, so the row goes from 22 to 21. The unused 20 remains a gap, as
    // only the newest id can be given back.
    EXPECT_EQ(Option("NextLoadTrackingUID"), "21");
    ASSERT_TRUE(second.GiveBackLoadTrackingUID(5));
    EXPECT_EQ(Option("NextLoadTrackingUID"), "21") << "5 was not the last id handed out";
}

// Ids of rows numbered by a counter come from one guarded update over the
// counter and the rows' largest id: a removed id that was kept taken never
// comes again, a row another program stored with a higher id is passed, and
// another settings object on the database never gets the same id.
TEST_P(ConfigSettings, IdCountersNeverHandOutARemovedIdAgain) {
    conn->Execute("CREATE TABLE Items (ItemID INTEGER NOT NULL PRIMARY KEY)");
    // On an empty table MAX gives NULL, which has to count as no rows: the first id taken is then
    // 1.
    const std::string largest = "SELECT MAX(ItemID) FROM Items";
    // The first field is the option's name; the second is the description stored when the
    // counter's row is first made.
    const MIdCounters::IdCounter counter{"LastItemID", "Last item id handed out or removed"};
    CConfigSettings second;
    second.SetConnectionString(db->ConnectionString());
    // Takes an id and stores its row, so later takes see it in MAX. ItemID is the primary key, so
    // a repeated id would also be refused by the table.
    const auto take = [&](CConfigSettings& from) {
        int32_t id = 0;
        EXPECT_TRUE(from.TakeNextId(counter, largest, id)) << from.LastErrorMessage();
        conn->Execute("INSERT INTO Items VALUES (" + std::to_string(id) + ")");
        return id;
    };
    EXPECT_EQ(take(settings), 1);
    EXPECT_EQ(take(second), 2);
    EXPECT_EQ(take(settings), 3);
    EXPECT_EQ(Option("LastItemID"), "3");
    EXPECT_EQ(QueryText(*conn,
                        "SELECT PropertyDescription FROM TAVOConfigOptions WHERE "
                        "PropertyName='LastItemID'"),
              "Last item id handed out or removed");

    // Removed: 3 is the largest row no more, yet stays taken.
    conn->Execute("DELETE FROM Items WHERE ItemID=3");
    // The largest row is 2 again, but the counter still says 3, so the next id is 4. Numbering by
    // the rows alone would hand out 3 a second time.
    EXPECT_EQ(take(second), 4);
    // Kept taken before its row goes: a row stored past the counter.
    conn->Execute("INSERT INTO Items VALUES (9)");
    // KeepIdTaken has to come before the delete. Once row 9 is gone, neither the rows nor the
    // counter at 4 would show that 9 was ever used.
    ASSERT_TRUE(settings.KeepIdTaken(counter, 9)) << settings.LastErrorMessage();
    conn->Execute("DELETE FROM Items WHERE ItemID=9");
    EXPECT_EQ(Option("LastItemID"), "9");
    ASSERT_TRUE(second.KeepIdTaken(counter, 2)) << second.LastErrorMessage();
    EXPECT_EQ(Option("LastItemID"), "9") << "a lower id leaves the counter as it is";
    // The counter's 9 beats the largest remaining row, which is 4.
    EXPECT_EQ(take(settings), 10);
    // Rows another program stored past the counter are passed.
    conn->Execute("INSERT INTO Items VALUES (20)");
    EXPECT_EQ(take(second), 21);

    // A counter option another hand left empty or made unreadable counts as
    // none: the rows give the id, which the counter then holds.
    conn->Execute("UPDATE TAVOConfigOptions SET PropertyValue='' WHERE PropertyName='LastItemID'");
    // With the counter empty, the largest row, 21, gives 22.
    EXPECT_EQ(take(settings), 22);
    conn->Execute(
        "UPDATE TAVOConfigOptions SET PropertyValue='many' WHERE PropertyName='LastItemID'");
    EXPECT_EQ(take(settings), 23);
    EXPECT_EQ(Option("LastItemID"), "23");

    // A database without the options table numbers by its rows alone.
    conn->Execute("DROP TABLE TAVOConfigOptions");
    int32_t id = -1;
    ASSERT_TRUE(settings.TakeNextId(counter, largest, id)) << settings.LastErrorMessage();
    // The largest row is 23, from the last take, so the rows give 24. The id is not inserted, and
    // no counter exists to remember it.
    EXPECT_EQ(id, 24);
    // There is nowhere to store the 40, yet the call succeeds, so code that removes rows also
    // works on a database without the options table.
    EXPECT_TRUE(settings.KeepIdTaken(counter, 40)) << settings.LastErrorMessage();
    // A query that cannot run is no such database.
    EXPECT_FALSE(settings.TakeNextId(counter, "SELECT MAX(ItemID) FROM Nowhere", id));
    EXPECT_NE(settings.LastErrorMessage(), "");
}

// One stored counter text with the outcome of two separate calls on it. The text is put back
// between them, so `kept` does not build on `taken`.
struct DamagedCounterCase {
    const char* label;
    const char* stored;  ///< the counter's text
    int32_t taken;       ///< the id TakeNextId hands out over the rows 1 to 7
    int32_t kept;        ///< the counter after KeepIdTaken of 5 on that text
};

// A counter's text that is no whole number of the id range (another hand
// wrote it), or the range's last id, after which no id can follow, counts as
// no counter: the next id comes from the rows, and the counter is written
// right, so the additions go on. A readable text counts.
TEST_P(ConfigSettings, ADamagedIdCounterCountsAsNoneAndIsWrittenRight) {
    conn->Execute("CREATE TABLE Items (ItemID INTEGER NOT NULL PRIMARY KEY)");
    conn->Execute(test::InsertSeries(GetParam(), "Items", 1, 7, "n"));
    const MIdCounters::IdCounter counter{"LastItemID", "Last item id handed out or removed"};
    // The larger of counter and rows decides. "12" over rows up to 7 gives 13, while "3" is
    // readable but below the rows and gives 7 + 1 = 8. KeepIdTaken(5) stores the larger of counter
    // and 5: "12" stays 12 and "3" becomes 5. 2147483647 cannot be followed and counts as none,
    // whereas 2147483646 still allows one more id, the last of the range. "12abc" is not read as
    // 12.
    const DamagedCounterCase cases[] = {
        {"Text", "bad", 8, 5},
        {"Fraction", "12.5", 8, 5},
        {"Huge", "99999999999", 8, 5},
        {"HugeBelowZero", "-99999999999", 8, 5},
        {"LastIdOfTheRange", "2147483647", 8, 5},
        {"NumberThenText", "12abc", 8, 5},
        {"Readable", "12", 13, 12},
        {"ReadableBelowTheRows", "3", 8, 5},
        {"ReadableBeforeTheLastId", "2147483646", 2147483647, 2147483646},
    };
    for (const DamagedCounterCase& c : cases) {
        SCOPED_TRACE(c.label);
        conn->Execute("DELETE FROM TAVOConfigOptions WHERE PropertyName='LastItemID'");
        AddOption("LastItemID", c.stored);
        int32_t id = -1;
        ASSERT_TRUE(settings.TakeNextId(counter, "SELECT MAX(ItemID) FROM Items", id))
            << settings.LastErrorMessage();
        EXPECT_EQ(id, c.taken);
        EXPECT_EQ(Option("LastItemID"), std::to_string(c.taken));
        // TakeNextId has just written a good number, so the damaged text is restored for
        // KeepIdTaken to meet it too.
        conn->Execute("UPDATE TAVOConfigOptions SET PropertyValue='" + std::string(c.stored) +
                      "' WHERE PropertyName='LastItemID'");
        ASSERT_TRUE(settings.KeepIdTaken(counter, 5)) << settings.LastErrorMessage();
        EXPECT_EQ(Option("LastItemID"), std::to_string(c.kept));
    }

    // The load ids have no rows to come from: a damaged counter of them, or
    // one at the range's last id (no id can follow it), is refused with its
    // text, and stays as it is.
    AddOption("NextLoadTrackingUID", "", 2);
    AddOption("LastLoadGroupUID", "", 3);
    struct Refused {
        const char* counter;
        const char* stored;
        const char* text;
    };
    const Refused refusals[] = {
        {"NextLoadTrackingUID", "many", "is not a number."},
        {"NextLoadTrackingUID", "99999999999",
         "is not a whole number from -2147483648 to 2147483647."},
        {"NextLoadTrackingUID", "2147483647", "is the last id of its range: no id can follow it."},
        {"LastLoadGroupUID", "2147483647", "is the last id of its range: no id can follow it."},
    };
    for (const Refused& r : refusals) {
        SCOPED_TRACE(std::string(r.counter) + " " + r.stored);
        conn->Execute("UPDATE TAVOConfigOptions SET PropertyValue='" + std::string(r.stored) +
                      "' WHERE PropertyName='" + r.counter + "'");
        int32_t uid = -1;
        // The case names its counter as text, and each of the two counters has its own method, so
        // the name chooses the call.
        EXPECT_FALSE(std::string(r.counter) == "LastLoadGroupUID"
                         ? settings.TakeNextLoadGroupUID(uid)
                         : settings.TakeNextLoadTrackingUID(uid));
        EXPECT_EQ(settings.LastErrorMessage(),
                  "The stored " + std::string(r.counter) + " '" + r.stored + "' " + r.text);
        // The text stays as it was found. Starting again from a guessed number could hand out load
        // ids already in use.
        EXPECT_EQ(Option(r.counter), r.stored);
    }
}

// An options table that refuses the counter's write (a read-only table)
// fails the taking with a text that says what to check, not the driver's
// block, whether the counter is made or changed; the driver's text is in the
// event log, and the counter stays as it was.
TEST_P(ConfigSettings, AnIdCounterTheOptionsTableRefusesSaysWhatToCheck) {
    conn->Execute("CREATE TABLE Items (ItemID INTEGER NOT NULL PRIMARY KEY)");
    conn->Execute("INSERT INTO Items VALUES (7)");
    // Stored before the table is made to refuse inserts, so that the second part has an existing
    // counter to change.
    AddOption("LastItemID", "9");
    // Tries both counter calls on one name and checks the message, the log and the row. `before`
    // is the value the row must still have, "" where no row exists.
    const auto refused = [&](const std::string& name, const char* before) {
        SCOPED_TRACE(name);
        const std::string text =
            "The id counter " + name +
            " cannot be stored in the table TAVOConfigOptions, so no new id was taken: check "
            "that the table exists and that the data source's user may change its rows, and "
            "that the database is not read-only. The database's own message is in the event "
            "log.";
        const MIdCounters::IdCounter counter{name.c_str(), "an id counter"};
        // The log grows from one call of this lambda to the next, so only entries past this count
        // belong to the calls below.
        const std::size_t entries = EventLog().size();
        int32_t id = -1;
        EXPECT_FALSE(settings.TakeNextId(counter, "SELECT MAX(ItemID) FROM Items", id));
        // A failed take sets the id to 0, so the caller's earlier value, here -1, cannot be
        // mistaken for a result.
        EXPECT_EQ(id, 0);
        EXPECT_EQ(settings.LastErrorMessage(), text);
        // 20 lies above the stored 9 and the largest row 7, so the counter has to be written. An
        // id of 9 or less would need no write and would not test the refusal.
        EXPECT_FALSE(settings.KeepIdTaken(counter, 20));
        EXPECT_EQ(settings.LastErrorMessage(), text);
        EXPECT_EQ(Option(name), before);
        const std::vector<WinEventLogRecord> log = EventLog();
        // Two failed calls must leave exactly two entries. The size is asserted before the loop,
        // which reads the entries by index.
        ASSERT_EQ(log.size(), entries + 2);
        for (std::size_t i = entries; i < log.size(); ++i) {
            ASSERT_FALSE(log[i].StringList.empty());
            const std::string& lines = log[i].StringList[0];
            // The log entry carries both the text shown to the user and the database's own words,
            // so the cause can still be found there.
            EXPECT_NE(lines.find(text), std::string::npos) << lines;
            EXPECT_NE(lines.find("refused by the test"), std::string::npos) << lines;
        }
    };
    // A counter without its row is made: the table refuses the new row.
    test::RefuseStatements(GetParam(), *conn, "TAVOConfigOptions", "INSERT");
    refused("LastNewID", "");
    // A stored counter is changed: the table refuses the change.
    test::RefuseStatements(GetParam(), *conn, "TAVOConfigOptions", "UPDATE");
    refused("LastItemID", "9");
}

TEST_P(ConfigSettings, IdCountersHandOutEachIdOnceUnderConcurrentTakers) {
    if (GetParam() != test::DbKind::PostgreSQL)
        GTEST_SKIP() << "one process shares one SQLite session; threads need separate sessions";
    conn->Execute("CREATE TABLE Items (ItemID INTEGER NOT NULL PRIMARY KEY)");
    conn->Execute("INSERT INTO Items VALUES (50)");
    const MIdCounters::IdCounter counter{"LastItemID", "Last item id"};
    int failed = -1;
    const std::set<int32_t> all = TakeConcurrently(
        [&](CConfigSettings& own, int32_t& id) {
            return own.TakeNextId(counter, "SELECT MAX(ItemID) FROM Items", id);
        },
        failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(all.size(), 40u);
    // The largest row is 50, so 40 takes run from 51 to 90. Together with the size of 40 and the
    // stored 90, this leaves room for neither a repeat nor a gap.
    EXPECT_EQ(*all.begin(), 51);
    EXPECT_EQ(Option("LastItemID"), "90");
}

/// Takes ids of the counter of `TwoProcessesNeverTakeOneId` in a process of
/// its own when the environment asks for it: TAVO_ID_TAKER holds the
/// connection string, TAVO_ID_TAKER_OUT the file of the ids taken.
TEST(IdTaker, TakesIdsWhenAsked) {
    // In an ordinary test run the variable is not set and the test skips itself;
    // TwoProcessesNeverTakeOneId sets it for the children it starts.
    const char* connection = std::getenv("TAVO_ID_TAKER");
    if (!connection) GTEST_SKIP() << "runs only as a taker of the two-process test";
    host::ScopedScriptedHost host;
    CConfigSettings own;
    own.SetConnectionString(connection);
    // The name must match the one the parent test reads back, since both children compete for that
    // one row.
    const MIdCounters::IdCounter counter{"LastItemID", "Last item id"};
    std::ofstream out(std::getenv("TAVO_ID_TAKER_OUT"));
    for (int i = 0; i < 100; ++i) {
        int32_t id = 0;
        // A failed take ends the test as failed, which the parent sees in the exit status.
        ASSERT_TRUE(own.TakeNextId(counter, "SELECT MAX(ItemID) FROM Items", id))
            << own.LastErrorMessage();
        out << id << "\n";
    }
}

// Two programs taking ids of one counter at once, on SQLite as on
// PostgreSQL, each on connections of its own: no id is handed out twice.
TEST_P(ConfigSettings, TwoProcessesNeverTakeOneId) {
    conn->Execute("CREATE TABLE Items (ItemID INTEGER NOT NULL PRIMARY KEY)");
    conn->Execute("INSERT INTO Items VALUES (50)");
    test::TempDir dir;
    std::vector<pid_t> takers;
    std::vector<std::filesystem::path> outputs;
    // Both children are started before either is waited for; waiting inside this loop would run
    // them one after the other and test no competition.
    for (int t = 0; t < 2; ++t) {
        outputs.push_back(dir / ("ids-" + std::to_string(t)));
        takers.push_back(test::StartTestChild("IdTaker.TakesIdsWhenAsked",
                                              {"TAVO_ID_TAKER=" + db->ConnectionString(),
                                               "TAVO_ID_TAKER_OUT=" + outputs.back().string()}));
        ASSERT_GT(takers.back(), 0);
    }
    for (pid_t pid : takers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Expected rather than asserted, so that after one child has failed the loop still waits
        // for the other.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a taker failed";
    }
    std::set<int32_t> ids;
    // Lines and distinct ids are counted separately: fewer than 200 lines means ids are missing
    // from the files, and fewer distinct ids than lines means an id was handed out twice.
    std::size_t lines = 0;
    for (const auto& file : outputs) {
        std::ifstream in(file);
        for (int32_t id; in >> id; ++lines) ids.insert(id);
    }
    EXPECT_EQ(lines, 200u);
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(*ids.begin(), 51);
    // The rows end at 50 and are not added to, so 2 x 100 takes leave the counter at 250.
    EXPECT_EQ(Option("LastItemID"), "250");
}

TEST_P(ConfigSettings, ResetToDefaultsCanKeepTheIdCounters) {
    AddOption("NextLoadTrackingUID", "57", 2);
    AddOption("LastLoadGroupUID", "12", 2);
    settings.Load();
    // The counters keep their values and stay unmarked, so the save below does not write them.
    // Going back to the built-in values would hand out ids that are already in use.
    settings.ResetToDefaults(/*KeepIdCounters=*/true);
    EXPECT_FALSE(settings.IsChanged(CConfigSettings::Setting_NextLoadTrackingUID));
    EXPECT_FALSE(settings.IsChanged(CConfigSettings::Setting_LastLoadGroupUID));
    EXPECT_TRUE(settings.IsChanged(CConfigSettings::Setting_CurrencySymbol));
    ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    EXPECT_EQ(Option("NextLoadTrackingUID"), "57");
    EXPECT_EQ(Option("LastLoadGroupUID"), "12");
    EXPECT_EQ(Option("CurrencySymbol"), "$");

    // Without the argument the counters go back to their built-in values as before.
    settings.ResetToDefaults();
    ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    EXPECT_NE(Option("NextLoadTrackingUID"), "57");
    EXPECT_NE(Option("LastLoadGroupUID"), "12");
}

TEST_P(ConfigSettings, IdCountersNeverRepeatUnderConcurrentTakers) {
    if (GetParam() != test::DbKind::PostgreSQL)
        GTEST_SKIP() << "one process shares one SQLite session; threads need separate sessions";
    AddOption("NextLoadTrackingUID", "100", 2);
    int failed = -1;
    const std::set<int32_t> all = TakeConcurrently(
        [](CConfigSettings& own, int32_t& uid) { return own.TakeNextLoadTrackingUID(uid); },
        failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(all.size(), 40u);
    // This counter holds the next id, so 40 takes from 100 use 100 to 139 and leave 140.
    EXPECT_EQ(Option("NextLoadTrackingUID"), "140");
}

TEST_P(ConfigSettings, SavingTheCloseDateRedatesTheRecentPeriods) {
    // Today is 15 January 2026: periods ending after 15 December 2025 are recent.
    for (const char* row :
         {"(2025, 11, '2025-11-30 00:00:00', '2025-12-05 00:00:00')",
          "(2025, 12, '2025-12-31 00:00:00', NULL)", "(2026, 1, '2026-01-31 00:00:00', NULL)"})
        conn->Execute(std::string("INSERT INTO TAVOCalendar (Year, Period, PeriodEndDate, "
                                  "CloseDate) VALUES ") +
                      row);
    // Cuts the stored timestamp to its ten characters of date; a close date that is NULL comes
    // back as "".
    auto closeDate = [&](int year, int period) {
        return QueryText(*conn, "SELECT CloseDate FROM TAVOCalendar WHERE Year=" +
                                    std::to_string(year) + " AND Period=" + std::to_string(period))
            .substr(0, 10);
    };
    settings.Load();
    // A day number means that day in the month after the period ends: the period ending 2025-12-31
    // closes on 2026-01-15, and the one ending 2026-01-31 on 2026-02-15. The November period ended
    // before 15 December, so its own date stays.
    settings.SetProcessCurrentCloseDate("15");
    EXPECT_EQ(settings.LastErrorMessage(), "");
    EXPECT_EQ(closeDate(2025, 12), "2026-01-15");
    EXPECT_EQ(closeDate(2026, 1), "2026-02-15");
    EXPECT_EQ(closeDate(2025, 11), "2025-12-05");
    settings.SetProcessCurrentCloseDate("20260120");
    EXPECT_EQ(Option("CurrentCloseDate"), "20260120");
    EXPECT_EQ(closeDate(2025, 12), "2026-01-15") << "a full date leaves the calendar alone";
    // "0" stands for no close day and clears the dates of the recent periods, while the older
    // November period again keeps its date.
    settings.SetProcessCurrentCloseDate("0");
    EXPECT_EQ(closeDate(2025, 12), "");
    EXPECT_EQ(closeDate(2026, 1), "");
    EXPECT_EQ(closeDate(2025, 11), "2025-12-05");
}

TEST_P(ConfigSettings, WithoutACalendarTheCloseDateIsSavedAndTheCalendarLeftAlone) {
    conn->Execute(
        "INSERT INTO TAVOCalendar (Year, Period, PeriodEndDate, CloseDate) VALUES "
        "(2026, 1, '2026-01-31 00:00:00', NULL)");
    CConfigSettings alone;
    alone.SetConnectionString(db->ConnectionString());
    alone.Load();
    alone.SetProcessCurrentCloseDate("15");
    EXPECT_EQ(Option("CurrentCloseDate"), "15");
    // The save itself worked, so the mark is gone even though a message is set. The message here
    // reports the calendar that was not updated, not a lost value.
    EXPECT_FALSE(alone.IsChanged(CConfigSettings::Setting_ProcessCurrentCloseDate));
    EXPECT_NE(alone.LastErrorMessage().find("no calendar was updated"), std::string::npos)
        << alone.LastErrorMessage();
    EXPECT_EQ(QueryText(*conn, "SELECT CloseDate FROM TAVOCalendar WHERE Year=2026"), "");
    alone.SetProcessCurrentCloseDate("20260120");
    EXPECT_EQ(alone.LastErrorMessage(), "") << "a full date updates no calendar";
}

TEST_P(ConfigSettings, DialectOfAnUnreachableDatabaseIsNotKept) {
    test::TempDir dir;
    const std::filesystem::path folder = dir / "later";
    CConfigSettings other;
    // The folder does not exist yet, so the connection fails and the type is unknown.
    other.SetConnectionString("Driver=SQLite3;Database=" + (folder / "x.db").string());
    EXPECT_EQ(other.DBInfo()->DBType(), EDBType_Unknown);
    std::filesystem::create_directories(folder);
    // Had the unknown type been remembered, the object would still report it now that the database
    // can be opened. Only a type that was really found may be kept.
    EXPECT_EQ(other.DBInfo()->DBType(), EDBType_SQLite);
    EXPECT_EQ(other.DataSourceName(), "");
    EXPECT_EQ(other.DatabaseObjectPrefix(), "");
    EXPECT_EQ(settings.DBInfo()->DBType(),
              GetParam() == test::DbKind::SQLite ? EDBType_SQLite : EDBType_PostgreSQL);
}

TEST_P(ConfigSettings, ResetThenSaveStoresEverySettingAndLoadReadsItBack) {
    settings.Load();
    settings.ResetToDefaults();
    ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    // The settings held in columns of TAVOConfig do not count here, so a setting moved between the
    // two tables changes this number.
    EXPECT_EQ(QueryCount(*conn, "SELECT COUNT(*) FROM TAVOConfigOptions"), 38);
    EXPECT_EQ(Option("TAVOAuditClient"), "N");
    EXPECT_EQ(Option("InvoiceNumber"), "1");
    // The version still has the value the tables were created with; the order test further down
    // shows that Save does not write it.
    EXPECT_EQ(QueryText(*conn, "SELECT DatabaseVersion FROM TAVOConfig"), "004.100");

    // A new object shares no memory with the one that saved, and its first getter loads by itself,
    // so these values can only come from the database.
    CConfigSettings reader;
    reader.SetConnectionString(db->ConnectionString());
    const std::string parent = admin.Path().parent_path().string();
    EXPECT_EQ(reader.WebPortNumber(), 80);
    EXPECT_EQ(reader.WebSecurePort(), 443);
    EXPECT_EQ(reader.WebReportScriptTimeout(), 600);
    EXPECT_FALSE(reader.AuditClient());
    EXPECT_TRUE(reader.WebAllowPasswordChange());
    EXPECT_EQ(reader.ArchiveCompressionType(), "DEFLATE");
    EXPECT_EQ(reader.ArchiveCompressionLevel(), 9);
    EXPECT_EQ(reader.CurrencySymbol(), "$");
    EXPECT_EQ(reader.ProcessCurrentCloseDate(), "0");
    EXPECT_EQ(reader.ProcessPriorityClassLoad(), "BelowNormal");
    EXPECT_EQ(reader.NextLoadTrackingUID(), 1);
    EXPECT_EQ(reader.LastLoadGroupUID(), 0);
    EXPECT_EQ(reader.WebCrystalRelease(), "90");
    EXPECT_EQ(reader.WebLCID(), "1033");
    EXPECT_EQ(reader.SessionTimeoutMinutes(), 60);
    EXPECT_EQ(reader.CustomSpreadsheetGroupID(), 10);
    EXPECT_TRUE(reader.UseReportAccessSecurity());
    EXPECT_EQ(vb::ToIsoDate(reader.LastReportingDate()), "2199-12-31");
    EXPECT_EQ(reader.ReportStandardPath(), parent + "/Server/Reports/Standard/");
    EXPECT_EQ(reader.ProcessDefinitionPath(), parent + "/Sample Processes/");
    // The path is now stored, so loading has no default to work out and leaves no mark, unlike the
    // load in the first test.
    EXPECT_FALSE(reader.IsChanged(CConfigSettings::Setting_ProcessDefinitionPath));
}

TEST_P(ConfigSettings, TableManagerAsksTheSettingsDialectWhetherATableExists) {
    auto shared = std::make_shared<CConfigSettings>();
    shared->SetConnectionString(db->ConnectionString());
    CTableManager tables;
    tables.SetAdoConnectionRef(conn);
    // The connection is there, but without a settings object the table manager has no dialect to
    // ask with. It answers false with a message, so false alone does not prove that the table is
    // missing.
    EXPECT_FALSE(tables.TableExists("TAVOConfig"));
    EXPECT_NE(tables.LastErrorMessage().find("Table Manager - TableExists - Exit"),
              std::string::npos);
    tables.SetConfigSettingsRef(shared);
    EXPECT_TRUE(tables.TableExists(tables.GetTableName(EAdminTable_ConfigOptions)));
    EXPECT_FALSE(tables.TableExists("TAVONoSuchTable"));
}

TEST_P(ConfigSettings, LetComparesWithTheValueLastLoadedWithoutReloading) {
    AddOption("CurrencySymbol", "$");
    EXPECT_EQ(settings.CurrencySymbol(), "$");
    auto other = db->Open();
    other->Execute("UPDATE TAVOConfigOptions SET PropertyValue='EUR'");
    Later();
    // The row says "EUR", but the setter compares with the held "$" and does not reload first. It
    // sees no change and leaves the other program's value alone.
    settings.SetCurrencySymbol("$");
    EXPECT_EQ(Option("CurrencySymbol"), "EUR") << "unchanged against the held value: no save";
    // This differs from the held value, so it is saved over the "EUR" that this object has not
    // read.
    settings.SetCurrencySymbol("GBP");
    EXPECT_EQ(Option("CurrencySymbol"), "GBP");
    EXPECT_FALSE(settings.IsChanged(CConfigSettings::Setting_CurrencySymbol));
}

TEST_P(ConfigSettings, AccountCodeListSwitchIsSavedEvenWhenUnchanged) {
    AddOption("WebAccountCodeListNoName", "N");
    settings.Load();
    // With all rows gone, a single write shows up as a new row, even one that stores the value
    // already held.
    conn->Execute("DELETE FROM TAVOConfigOptions");
    // The control case: an ordinary setter given the value it already holds writes nothing.
    settings.SetCurrencySymbol(settings.CurrencySymbol());
    EXPECT_EQ(QueryCount(*conn, "SELECT COUNT(*) FROM TAVOConfigOptions"), 0);
    settings.SetWebAccountCodeListNoName(false);
    EXPECT_EQ(Option("WebAccountCodeListNoName"), "N");
}

TEST_P(ConfigSettings, NewConnectionsTakeTheConfiguredCommandTimeout) {
    conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=45");
    // Passed to OpenAdoConnection, it supplies the timeout for the new connection. The value comes
    // from the DBConnectionTimeout column but ends up as the command timeout.
    CTableConfigOptions::CommandTimeoutSource timeouts;
    std::shared_ptr<ado::Connection> opened;
    MAdoHelper::OpenAdoConnection(db->ConnectionString(), opened, &timeouts);
    ASSERT_TRUE(MAdoHelper::IsConnectionOpen(opened));
    EXPECT_EQ(opened->CommandTimeout(), 45);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ConfigSettings);

// ---- Orders of Save, through the recording provider ---------------------------------------

TEST(ConfigSettingsOrder, ResetThenSaveWritesEverySettingButTheVersionInOrder) {
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    auto fake = test::RegisterFakeConfig("FakeConfig");

    CConfigSettings settings;
    // The DSN is the name under which the fake provider was registered, so the connection opens
    // the recorder instead of a database.
    settings.SetConnectionString("DSN=FakeConfig");
    settings.Load();
    ASSERT_EQ(settings.LastErrorMessage(), "");
    settings.ResetToDefaults();
    // The statements made while loading are dropped here, so the list below holds only what Save
    // does.
    fake->ClearCalls();
    ASSERT_TRUE(settings.Save()) << settings.LastErrorMessage();
    // The order is part of the check, so a new or moved setting has to be entered at the place
    // where Save writes it.
    const std::vector<std::string> expected = {"OrgName",
                                               "AddressLine1",
                                               "AddressLine2",
                                               "AddressLine3",
                                               "AddressLine4",
                                               "Use13Periods",
                                               "UseCalendar",
                                               "ProcessDefinitionPath",
                                               "ProcessPriorityClassLoad",
                                               "CurrentCloseDate",
                                               "CustomReportGroupID",
                                               "CustomSpreadsheetGroupID",
                                               "InvoiceNumber",
                                               "LastReportingDate",
                                               "LocationStandardReports",
                                               "LocationCustomReports",
                                               "LocationSavedReports",
                                               "WebDrillDownReport",
                                               "CurrencySymbol",
                                               "CurrencyDescription",
                                               "InvoiceNumberAutomation",
                                               "ReportAccessSecurity",
                                               "SessionTimeoutMinutes",
                                               "AccountParameterSelectionLevel",
                                               "DefaultCrystalViewer",
                                               "WebCustomSite",
                                               "WebBGColor",
                                               "WebCSSLocation",
                                               "WebImageLocation",
                                               "WebMenuVertStartPos",
                                               "CrystalRelease",
                                               "WebDrilldownRateGroupReport",
                                               "WebPortNumber",
                                               "WebLogFileLocation",
                                               "WebLogIPAddressToSkip",
                                               "WebReportScriptTimeout",
                                               "WebSecurePort",
                                               "WebLCID",
                                               "WebMinimumLicenseUsage",
                                               "IntranetAutoLogin",
                                               "WebAccountCodeListNoName",
                                               "ClientDropdownExactLen",
                                               "WebSecureLogin",
                                               "WebAllowPasswordChange",
                                               "WebTrackCompanyName",
                                               "DBConnectionTimeout",
                                               "NextLoadTrackingUID",
                                               "LastLoadGroupUID",
                                               "TAVOAuditClient",
                                               "TAVOAuditClientContact",
                                               "TAVOAuditClientContactNumber",
                                               "TAVOAuditRate",
                                               "TAVOAuditTransaction",
                                               "ArchiveCompressionLevel",
                                               "ArchiveCompressionType",
                                               "ArchivePath"};
    EXPECT_EQ(test::WrittenSettingNames(fake->Statements()), expected);

    // The first save cleared the marks, so nothing is left to write but OrgName, which Save writes
    // even when it is unchanged.
    fake->ClearCalls();
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(test::WrittenSettingNames(fake->Statements()), std::vector<std::string>({"OrgName"}));
    ado::FakeProvider::Register("FakeConfig", nullptr);
}

TEST(ConfigSettingsDefaults, DefaultThatDoesNotConvertIsEmptyAndTheRestStillLoad) {
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    // A short defaults file takes the place of the shipped one. Its first setting cannot be
    // converted, and the good ones follow it, so a reader that stopped at the first bad value
    // would be noticed. Two of its names, AuditClient and AuditRate, lack the TAVO prefix that the
    // stored options carry.
    test::AdminFolder admin{
        "PropertyName,PropertyValue,PropertyDescription,PropertyType,Sequence\r\n"
        "InvoiceNumber,many,x,2,0\r\nAuditClient,Y,x,1,0\r\nAuditRate,y,x,1,0\r\n"
        "WebPortNumber,8080,x,2,0\r\n"};
    CConfigSettings settings;
    // No database can be opened at this path, so the values checked below can only come from the
    // defaults file.
    settings.SetConnectionString("Driver=SQLite3;Database=/nonexistent/folder/x.db");
    settings.ResetToDefaults();
    // "many" is no number and becomes 0 rather than the built-in 1, and the last line confirms
    // that no error is reported for it.
    EXPECT_EQ(settings.InvoiceNumber(), 0);
    EXPECT_TRUE(settings.AuditClient());
    EXPECT_FALSE(settings.AuditRate());
    EXPECT_EQ(settings.WebPortNumber(), 8080);
    EXPECT_EQ(settings.LastErrorMessage(), "");
}

}  // namespace
}  // namespace tavo
