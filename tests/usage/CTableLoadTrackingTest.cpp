/*
 * Follows a load through the registry: taking an id, registering, completing, marking as deleted
 * or archived, and removing what was abandoned. Two pieces of stored state work together, the
 * NextLoadTrackingUID counter and the rows of TAVOLoadTracking; tests set either one directly and
 * then check both after a call. A registry object also marks the loads it registers as running for
 * as long as it lives, which is what the clean-up tests rely on. Connection and settings must be
 * lent before an id can be taken. The last test starts this same program twice to let separate
 * processes compete for ids.
 */
#include "usage/CTableLoadTracking.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UsageFixture.h"
#include "testsupport/SqliteWriter.h"
#include "usage/MLoadTrackingHelper.h"
#include "vb/OleDate.h"

// POSIX leaves the declaration of this variable to the program. It is needed to pass the
// environment on to the worker processes.
extern char** environ;

namespace tavo {
namespace {

// Spaces around the name are trimmed but tabs are not, so "\tDetail" is Unknown. Case is ignored
// in the match. Blank text and "all" give an empty result, which is distinct from Unknown.
TEST(NormalizeFileType, GivesTheCanonicalTypes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" summary ", "Summary"},
        {"resutil", "ResUtil"},
        {"Detail", "Detail"},
        {"IDENT", "Ident"},
        {"client", "Client"},
        {"Rate", "Rate"},
        {"all", ""},
        {"ALL", ""},
        {"", ""},
        {"   ", ""},
        {"\tDetail", "Unknown"},
        {"Detail\t", "Unknown"},
        {"TAVOBILL Detail", "Unknown"},
        {"Summaries", "Unknown"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MLoadTrackingHelper::NormalizeFileType(in), out) << "'" << in << "'";
}

// Offers two ways to create a row: Register goes through the registry, while AddRow writes
// straight to the table.
class LoadRegistry : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        // Leaves here too when the base fixture skipped, before its connection and settings are
        // used.
        if (IsSkipped()) return;
        registry.SetAdoConnectionRef(conn);
        registry.SetConfigSettingsRef(settings.get());
    }
    // Neither moves the counter nor marks the load as running. To the registry such a row is an id
    // taken without its knowledge, or a registration left behind.
    void AddRow(int32_t id) {
        conn->Execute("INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID) VALUES (" +
                      std::to_string(id) + ", 0)");
    }
    int32_t Register() {
        // Starts from a value that is no valid id, so a call that does not set it is noticed by
        // the caller's comparison.
        int32_t id = -5;
        EXPECT_TRUE(registry.AddLoad(id)) << registry.LastErrorMessage();
        return id;
    }
    CTableLoadTracking registry;
};

// The counter holds the next id to give out. A positive value is used as it stands; otherwise the
// id is the largest one in the table plus one, or 1 for an empty table. In each case the counter
// ends one past the id taken.
TEST_P(LoadRegistry, IdsComeFromTheCounterOrTheTable) {
    // Counter empty, table empty: 1, and the counter moves to 2.
    EXPECT_EQ(Register(), 1);
    EXPECT_EQ(Option("NextLoadTrackingUID"), "2");
    // Rows ends every cell with a separator and writes NULL as <NULL>. A fresh registration has
    // group 0 and no file type yet.
    EXPECT_EQ(
        test::Rows(conn, "SELECT LoadTrackingUID, LoadGroupUID, FileType FROM TAVOLoadTracking"),
        std::vector<std::string>{"1|0|<NULL>|"});

    // Counter 0 and a largest id of 41: 42, the counter moves past it.
    conn->Execute("DELETE FROM TAVOLoadTracking");
    AddRow(41);
    SetOption("NextLoadTrackingUID", "0");
    EXPECT_EQ(Register(), 42);
    EXPECT_EQ(Option("NextLoadTrackingUID"), "43");

    // Counter -3 and an empty table: 1.
    conn->Execute("DELETE FROM TAVOLoadTracking");
    SetOption("NextLoadTrackingUID", "-3");
    EXPECT_EQ(Register(), 1);
    EXPECT_EQ(Option("NextLoadTrackingUID"), "2");

    // Counter 57 while the table's largest id is 12: 57, the table is not consulted.
    AddRow(12);
    SetOption("NextLoadTrackingUID", "57");
    EXPECT_EQ(Register(), 57);
    EXPECT_EQ(Option("NextLoadTrackingUID"), "58");
}

TEST_P(LoadRegistry, TakenIdsAreSkipped) {
    SetOption("NextLoadTrackingUID", "57");
    // Thirteen rows hold 57 to 69. Each refused insert moves on to the next id, so the fourteenth
    // try succeeds with 70.
    for (int32_t id = 57; id < 70; ++id) AddRow(id);
    int32_t id = 0;
    ASSERT_TRUE(registry.AddLoadUsingGroup(id, 9)) << registry.LastErrorMessage();
    EXPECT_EQ(id, 70);
    EXPECT_EQ(Option("NextLoadTrackingUID"), "71");
    // Count returns the number a query yields, which here is the group itself and not a number of
    // rows.
    EXPECT_EQ(Count("SELECT LoadGroupUID FROM TAVOLoadTracking WHERE LoadTrackingUID=70"), 9);
}

// Every id tried is held by a row already (rows made by hand behind the
// counter's back): 256 tries, then the registry gives up.
TEST_P(LoadRegistry, GivesUpAfter256RefusedInserts) {
    SetOption("NextLoadTrackingUID", "5");
    // One transaction spares a commit for each of the 300 inserts. It is closed before the
    // registration, which then meets committed rows.
    conn->BeginTrans();
    // Ids 5 to 304 are held, more than the 256 tries can get through: the tries cover 5 to 260 and
    // none finds a gap.
    for (int32_t held = 5; held < 5 + 300; ++held) AddRow(held);
    conn->CommitTrans();
    int32_t id = 0;
    EXPECT_FALSE(registry.AddLoad(id));
    EXPECT_EQ(registry.LastErrorMessage(), "No free load id after 256 attempts.");
    // The output is set even though the call fails. After the last try at 260 it has to be beyond
    // that id.
    EXPECT_GT(id, 5 + 255) << "the id that would have come next";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 300);
}

// A refusal that is not an id held by another row (here a trigger) would
// meet every id alike: the registration ends at the first try with the
// refusal's own text, and the id it took goes back to the counter, so the
// next registration gets it. With the id taken from the table there is no
// counter value to give back.
TEST_P(LoadRegistry, ARefusalOtherThanATakenIdEndsTheRegistrationAtOnce) {
    // Counter 5 supplies the id itself; counter 0 makes the registry take it from the table, where
    // the largest id is 3.
    for (const char* counter : {"5", "0"}) {
        SCOPED_TRACE(std::string("counter ") + counter);
        conn->Execute("DELETE FROM TAVOLoadTracking");
        // Has to come before the trigger is made, which would refuse this insert as well.
        AddRow(3);
        SetOption("NextLoadTrackingUID", counter);
        test::RefuseStatements(GetParam(), *conn, "TAVOLoadTracking", "INSERT");
        int32_t id = 0;
        EXPECT_FALSE(registry.AddLoad(id));
        const std::string error = registry.LastErrorMessage();
        EXPECT_EQ(error.rfind("Err#", 0), 0u) << error;
        EXPECT_NE(error.find("refused by the test"), std::string::npos) << error;
        // For 5 this shows that the id was given back, for 0 that the counter was not touched.
        EXPECT_EQ(Option("NextLoadTrackingUID"), counter) << "no id spent";
        // PostgreSQL needs the table named when a trigger is dropped, while SQLite does not accept
        // that clause.
        conn->Execute(std::string("DROP TRIGGER refuse_TAVOLoadTracking_INSERT") +
                      (GetParam() == test::DbKind::SQLite ? "" : " ON TAVOLoadTracking"));
        host.clock->Advance(200);
        // The id of the failed attempt is used now: 5 from the counter, or 3 + 1 = 4 from the
        // table.
        EXPECT_EQ(Register(), std::string(counter) == "5" ? 5 : 4);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 2);
    }
}

// The database ends the registry's connection under it (on PostgreSQL the
// server ends the session, as at a restart; on SQLite the file is replaced,
// as a restore of the file does). A registration on that connection, also
// again as a retry would, fails at once with the driver's text, the
// connection known as lost, and takes no id; a new connection registers the
// next load under the id that comes next.
TEST_P(LoadRegistry, ARegistrationOnALostConnectionFailsAtOnceAndSpendsNoId) {
    SetOption("NextLoadTrackingUID", "10");
    // The registering object gets a connection of its own, so that it can be cut while `conn`
    // stays available to end it and to check the outcome.
    auto held = db->Open();
    CTableLoadTracking registering;
    registering.SetAdoConnectionRef(held);
    registering.SetConfigSettingsRef(settings.get());
    int32_t id = 0;
    ASSERT_TRUE(registering.AddLoad(id)) << registering.LastErrorMessage();
    EXPECT_EQ(id, 10);

    if (GetParam() == test::DbKind::PostgreSQL) {
        // The session id has to be asked for on the connection that is to be cut, while the
        // command to end it runs on the other one. The 10000 is a timeout in milliseconds: the
        // call waits for the session to be gone, so the retries below cannot start too early.
        const std::string pid =
            vb::CStr(held->Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
        ASSERT_TRUE(vb::CBool(
            conn->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")->Fields(0L).Value()));
    } else {
        // The copy lies in the same folder, so the rename stays within one file system and
        // replaces the file in one step. A handle opened earlier still refers to the replaced
        // file. The copy already holds load 10 and the counter at 11.
        const std::filesystem::path copy = db->File().parent_path() / "copy.db";
        std::filesystem::copy_file(db->File(), copy);
        std::filesystem::rename(copy, db->File());
        conn = db->Open();  // the fixture's connection shared the lost session
    }
    // The second try shows that a connection once lost keeps failing the same way and still costs
    // no id.
    for (int retry = 0; retry < 2; ++retry) {
        SCOPED_TRACE("try " + std::to_string(retry + 1));
        host.clock->Advance(200);
        EXPECT_FALSE(registering.AddLoad(id));
        const std::string error = registering.LastErrorMessage();
        EXPECT_EQ(error.rfind("Err#", 0), 0u) << error;
        EXPECT_TRUE(held->IsLost()) << error;
        EXPECT_EQ(Option("NextLoadTrackingUID"), "11") << "no id spent";
    }
    // Only the load registered before the loss is there; the failed tries left no row.
    EXPECT_EQ(test::Rows(conn, "SELECT LoadTrackingUID FROM TAVOLoadTracking"),
              std::vector<std::string>{"10|"});

    // The counter stayed at 11 through both failures, so a registry on a fresh connection
    // continues there without a gap.
    auto anew = db->Open();
    CTableLoadTracking next;
    next.SetAdoConnectionRef(anew);
    next.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(next.AddLoad(id)) << next.LastErrorMessage();
    EXPECT_EQ(id, 11);
}

TEST_P(LoadRegistry, GroupsComeFromTheAtomicCounter) {
    int32_t group = 0;
    // LastLoadGroupUID holds the last group given out, unlike the load counter, which holds the
    // next id. After two calls it is therefore 2, not 3.
    ASSERT_TRUE(registry.AddLoadGroup(group)) << registry.LastErrorMessage();
    EXPECT_EQ(group, 1);
    ASSERT_TRUE(registry.AddLoadGroup(group));
    EXPECT_EQ(group, 2);
    EXPECT_EQ(Option("LastLoadGroupUID"), "2");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 0) << "a group writes no row";

    CTableLoadTracking bare;
    // This object has neither a connection nor settings, and the message names the settings. The
    // group is set to -1 on failure, so the earlier 2 cannot be mistaken for a new group.
    EXPECT_FALSE(bare.AddLoadGroup(group));
    EXPECT_EQ(group, -1);
    EXPECT_EQ(bare.LastErrorMessage(), "The ConfigSettings reference has not been set.");
}

TEST_P(LoadRegistry, UpdateLoadWritesEveryFact) {
    const int32_t id = Register();
    const vb::Date loaded = vb::MakeDate(2026, 2, 3, 4, 5, 6);
    // Without an archive date the archive location is not stored, whatever is passed: "ignored"
    // ends up as NULL. The quote in the file name has to reach the table unchanged.
    ASSERT_TRUE(registry.UpdateLoad(id, 7, "Detail", "/data/o'brien.txt", loaded,
                                    vb::MakeDate(2026, 1, 1), vb::MakeDate(2026, 1, 31), "SYS1",
                                    "FEED", 123, vb::Date::NoDate(), vb::Variant("ignored")))
        << registry.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn,
                         "SELECT LoadGroupUID, FileType, FileName, DateLoaded, StartDate, "
                         "EndDate, SourceSystem, SourceFeed, TotalRecsLoaded, DateDeleted, "
                         "DateArchived, ArchiveLocation FROM TAVOLoadTracking"),
              std::vector<std::string>{"7|Detail|/data/o'brien.txt|2026-02-03 04:05:06|2026-01-01 "
                                       "00:00:00|2026-01-31 00:00:00|SYS1|FEED|123|<NULL>|<NULL>|"
                                       "<NULL>|"});

    // A blank type is stored as Unknown. With an archive date given, the location is now kept.
    ASSERT_TRUE(registry.UpdateLoad(id, 7, "   ", "f", loaded, loaded, loaded, "S", "F", 1,
                                    vb::MakeDate(2026, 3, 1, 12, 0, 0),
                                    vb::Variant("/arch/a.zip")));
    EXPECT_EQ(
        test::Rows(conn, "SELECT FileType, DateArchived, ArchiveLocation FROM TAVOLoadTracking"),
        std::vector<std::string>{"Unknown|2026-03-01 12:00:00|/arch/a.zip|"});
    // A type that is not blank is stored exactly as given, here with its leading space. Passing no
    // archive date also clears the location written by the call before.
    ASSERT_TRUE(registry.UpdateLoad(id, 7, " Rate", "f", loaded, loaded, loaded, "S", "F", 1,
                                    vb::Date::NoDate(), vb::Variant("/arch/a.zip")));
    EXPECT_EQ(test::Rows(conn, "SELECT FileType, ArchiveLocation FROM TAVOLoadTracking"),
              std::vector<std::string>{" Rate|<NULL>|"});

    EXPECT_TRUE(registry.UpdateLoad(999, 0, "Detail", "f", loaded, loaded, loaded, "S", "F", 1,
                                    vb::Date::NoDate(), vb::Variant()))
        << "an id without a row updates nothing";
    // Group -1 means not set and is refused, for an update as for a registration. Group 0 is
    // valid, as the last registration below shows.
    EXPECT_FALSE(registry.UpdateLoad(id, -1, "Detail", "f", loaded, loaded, loaded, "S", "F", 1,
                                     vb::Date::NoDate(), vb::Variant()));
    EXPECT_EQ(registry.LastErrorMessage(), "The LoadGroupUID is not set.");
    EXPECT_FALSE(registry.AddLoadTrackingUID(500, -1));
    EXPECT_EQ(registry.LastErrorMessage(), "The LoadGroupUID is not set.");
    EXPECT_TRUE(registry.AddLoadTrackingUID(500, 0)) << registry.LastErrorMessage();
    EXPECT_TRUE(registry.LoadExists(500));
}

TEST_P(LoadRegistry, MarksAndExistence) {
    const vb::Date loaded = vb::MakeDate(2026, 1, 2);
    // Registers a load and fills in its facts, varying only the type, because the marks below
    // choose loads by type.
    auto complete = [&](const char* type) {
        const int32_t id = Register();
        EXPECT_TRUE(registry.UpdateLoad(id, 0, type, "f", loaded, loaded, loaded, "S", "F", 1,
                                        vb::Date::NoDate(), vb::Variant()));
        return id;
    };
    const int32_t client = complete("Client");
    const int32_t rate = complete("Rate");
    const int32_t detail = complete("Detail");
    const int32_t registered = Register();
    // The two times set on the clock make it visible which call wrote a mark.
    host.clock->SetNow(vb::MakeDate(2026, 4, 1, 8, 0, 0));
    ASSERT_TRUE(registry.SetLoadDateDeleted(rate));
    host.clock->SetNow(vb::MakeDate(2026, 5, 1, 9, 0, 0));
    ASSERT_TRUE(registry.SetClientDateDeleted());
    // The Rate load keeps its April date: marking by type passes over loads that are already
    // deleted. The Detail load and the bare registration are of neither type and stay unmarked.
    ASSERT_TRUE(registry.SetRateDateDeleted());
    EXPECT_EQ(test::Rows(conn, "SELECT LoadTrackingUID, DateDeleted FROM TAVOLoadTracking"),
              (std::vector<std::string>{
                  std::to_string(client) + "|2026-05-01 09:00:00|",
                  std::to_string(rate) + "|2026-04-01 08:00:00|",
                  std::to_string(detail) + "|<NULL>|",
                  std::to_string(registered) + "|<NULL>|",
              }));
    EXPECT_TRUE(registry.IsLoadDeleted(client));
    EXPECT_TRUE(registry.LoadExists(client)) << "a deleted load still exists";
    EXPECT_FALSE(registry.IsLoadDeleted(detail));
    // An id without a row counts as deleted, although it does not exist either. Callers who need
    // to tell the two apart have to ask LoadExists.
    EXPECT_TRUE(registry.IsLoadDeleted(999));
    EXPECT_FALSE(registry.LoadExists(999));

    ASSERT_TRUE(registry.SetLoadDateDeletedReset(client));
    EXPECT_FALSE(registry.IsLoadDeleted(client));
    // The date comes from the clock, still at 1 May, and the quote in the location must survive
    // the SQL.
    ASSERT_TRUE(registry.SetLoadDateArchived(detail, "/arch/it's.zip"));
    EXPECT_EQ(test::Rows(conn,
                         "SELECT DateArchived, ArchiveLocation FROM TAVOLoadTracking WHERE "
                         "LoadTrackingUID=" +
                             std::to_string(detail)),
              std::vector<std::string>{"2026-05-01 09:00:00|/arch/it's.zip|"});

    ASSERT_TRUE(registry.RemoveLoadEntry(detail)) << registry.LastErrorMessage();
    EXPECT_FALSE(registry.LoadExists(detail));
    conn->Execute("DROP TABLE TAVOLoadTracking");
    EXPECT_TRUE(registry.RemoveLoadEntry(detail)) << "no table: nothing to remove";
    // A failed query also answers false, as for a load that does not exist. Only the error text
    // tells the two cases apart.
    EXPECT_FALSE(registry.LoadExists(client));
    EXPECT_EQ(registry.LastErrorMessage().rfind("Err#", 0), 0u);
    // On failure the answer is "deleted", the same as for an unknown id.
    EXPECT_TRUE(registry.IsLoadDeleted(client));
}

// An archive mark records the database identity its archive names; a mark of
// a load the registry does not hold is a failure, and a registry without the
// identity column (a database not yet upgraded) is marked and read as before.
TEST_P(LoadRegistry, ArchiveMarksRecordTheArchivesIdentity) {
    AddRow(4);
    AddRow(5);
    ASSERT_TRUE(registry.SetLoadDateArchived(4, "TAVOArchive_20050101_20050131_1.zip", "00c0ffee"))
        << registry.LastErrorMessage();
    ASSERT_TRUE(registry.SetLoadArchiveIdentity(5, "beef"));
    // An empty identity clears the one just written and is stored as NULL, not as an empty text.
    ASSERT_TRUE(registry.SetLoadArchiveIdentity(5, ""));
    EXPECT_EQ(test::Rows(conn,
                         "SELECT LoadTrackingUID, ArchiveLocation, ArchiveDatabaseIdentity "
                         "FROM TAVOLoadTracking ORDER BY 1"),
              (std::vector<std::string>{"4|TAVOArchive_20050101_20050131_1.zip|00c0ffee|",
                                        "5|<NULL>|<NULL>|"}));
    std::map<int32_t, CTableLoadTracking::ArchiveMark> marks;
    ASSERT_TRUE(registry.GetArchiveMarks(marks)) << registry.LastErrorMessage();
    // Checked with ASSERT first, because the subscripts below would silently add an entry for a
    // missing id. Load 5 is included although it has no archive.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[4].ArchiveIdentity, "00c0ffee");
    EXPECT_EQ(marks[4].ArchiveLocation, "TAVOArchive_20050101_20050131_1.zip");
    EXPECT_EQ(marks[5].ArchiveIdentity, "");

    // The first pass runs with the identity column and drops it at its end, so the second pass
    // meets the older form of the table.
    for (const bool upgraded : {true, false}) {
        SCOPED_TRACE(upgraded ? "upgraded" : "without the identity column");
        EXPECT_FALSE(registry.SetLoadDateArchived(9, "TAVOArchive_20050101_20050131_2.zip", "ab"));
        EXPECT_EQ(registry.LastErrorMessage(), "Load #9 is not in the load registry.");
        // The two calls differ here: marking an unknown load as archived fails in both passes,
        // while recording just the identity succeeds once there is no column to write to.
        EXPECT_EQ(registry.SetLoadArchiveIdentity(9, "ab"), !upgraded)
            << "without the column there is nothing to record";
        if (upgraded)
            conn->Execute("ALTER TABLE TAVOLoadTracking DROP COLUMN ArchiveDatabaseIdentity");
    }
    // Archiving still works without the column; date and location are written and the identity is
    // dropped.
    ASSERT_TRUE(registry.SetLoadDateArchived(5, "TAVOArchive_20050101_20050131_3.zip", "ab"))
        << registry.LastErrorMessage();
    ASSERT_TRUE(registry.GetArchiveMarks(marks)) << registry.LastErrorMessage();
    EXPECT_EQ(marks[5].ArchiveLocation, "TAVOArchive_20050101_20050131_3.zip");
    // The same map is passed again and load 4 had an identity in it before, so reading the marks
    // must replace old entries and not merely add to them.
    EXPECT_EQ(marks[4].ArchiveIdentity, "");
}

// Lending the references one at a time shows the order in which they are checked: the connection
// first, then the settings. The texts are compared exactly, and the one for removing a load is
// worded slightly differently.
TEST_P(LoadRegistry, MissingReferencesAreNamed) {
    CTableLoadTracking bare;
    int32_t id = 0;
    EXPECT_FALSE(bare.AddLoad(id));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.AddLoad(id));
    EXPECT_EQ(bare.LastErrorMessage(), "The ConfigSettings reference has not been set.");
    EXPECT_FALSE(bare.RemoveLoadEntry(1));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
    EXPECT_FALSE(bare.LoadExists(1)) << "no row, but the connection is enough";
    // The empty text tells "no such load" from a failure. It also shows that a successful call
    // clears the message left by the one before.
    EXPECT_EQ(bare.LastErrorMessage(), "");
}

TEST_P(LoadRegistry, OnlyRegistrationsThatNothingRunsAreRemovedAsAbandoned) {
    // Held by a pointer so that the object can be ended in the middle of the test while its row
    // stays in the table.
    auto running = std::make_unique<CTableLoadTracking>();
    running->SetAdoConnectionRef(conn);
    running->SetConfigSettingsRef(settings.get());
    int32_t live = 0;
    ASSERT_TRUE(running->AddLoad(live)) << running->LastErrorMessage();
    AddRow(50);  // the registration of a load whose process is gone
    AddRow(60);
    // Once its facts are filled in, a load is complete and no longer a candidate for removal, even
    // though no object runs it.
    ASSERT_TRUE(registry.UpdateLoad(60, 0, "", "/srv/a.txt", vb::DateSerial(2026, 1, 2),
                                    vb::DateSerial(2026, 1, 1), vb::DateSerial(2026, 1, 1), "SYS",
                                    "FEED", 3, vb::Date::NoDate(), vb::Variant()))
        << registry.LastErrorMessage();
    const auto ids = [this] {
        return test::Rows(conn, "SELECT LoadTrackingUID FROM TAVOLoadTracking ORDER BY 1");
    };
    const std::string liveRow = std::to_string(live) + "|";

    CTableLoadTracking cleaner;
    cleaner.SetAdoConnectionRef(conn);
    cleaner.SetConfigSettingsRef(settings.get());
    long removed = -1;
    // The cleaner registered nothing itself, yet it must recognise the load that `running` holds.
    // Of the three rows only 50 is both incomplete and unclaimed.
    ASSERT_TRUE(cleaner.RemoveAbandonedLoads(removed)) << cleaner.LastErrorMessage();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(ids(), (std::vector<std::string>{liveRow, "60|"}));

    // Inside a transaction nothing is proven: uncommitted registrations look alike.
    running.reset();
    // The live row has just lost its object and could be removed, but within the transaction the
    // call succeeds and removes nothing.
    conn->BeginTrans();
    ASSERT_TRUE(cleaner.RemoveAbandonedLoads(removed)) << cleaner.LastErrorMessage();
    EXPECT_EQ(removed, 0);
    conn->RollbackTrans();
    EXPECT_EQ(ids(), (std::vector<std::string>{liveRow, "60|"}));

    // Once its registering object is gone, the load is no longer running.
    ASSERT_TRUE(cleaner.RemoveAbandonedLoads(removed)) << cleaner.LastErrorMessage();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(ids(), (std::vector<std::string>{"60|"}));
}

// While another program writes to the SQLite file, the clean-up of abandoned
// registrations is passed over at once (the list it runs before is never held
// up by it); the next call removes them.
TEST_P(LoadRegistry, TheCleanUpNeverWaitsForAnotherWriter) {
    // The other writer used below locks a database file, so the test has no meaning for a server
    // database.
    if (GetParam() != test::DbKind::SQLite) GTEST_SKIP() << "a SQLite file's write lock";
    CTableLoadTracking cleaner;
    cleaner.SetAdoConnectionRef(conn);
    cleaner.SetConfigSettingsRef(settings.get());
    AddRow(70);  // the registration of a load whose process is gone
    test::SqliteWriter other(db->File());
    ASSERT_TRUE(other.Take());
    EXPECT_FALSE(cleaner.WriteLockIsFree());
    long removed = -1;
    // Being passed over is not an error: the call reports success with nothing removed, and the
    // row waits for the next call.
    EXPECT_TRUE(cleaner.RemoveAbandonedLoads(removed)) << cleaner.LastErrorMessage();
    EXPECT_EQ(removed, 0);
    other.Release();
    EXPECT_TRUE(cleaner.WriteLockIsFree());
    ASSERT_TRUE(cleaner.RemoveAbandonedLoads(removed)) << cleaner.LastErrorMessage();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 0);
}

TEST_P(LoadRegistry, ARestoredRegistrationIsMarkedUntilItsObjectEnds) {
    {
        // The inner block decides when this object ends, and with it the mark on load 40.
        CTableLoadTracking restoring;
        restoring.SetAdoConnectionRef(conn);
        restoring.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(restoring.AddLoadTrackingUID(40, 3)) << restoring.LastErrorMessage();
        long removed = -1;
        ASSERT_TRUE(registry.RemoveAbandonedLoads(removed)) << registry.LastErrorMessage();
        EXPECT_EQ(removed, 0);
        // A removed row ends its mark as well.
        ASSERT_TRUE(restoring.AddLoadTrackingUID(41, 3)) << restoring.LastErrorMessage();
        ASSERT_TRUE(restoring.RemoveLoadEntry(41)) << restoring.LastErrorMessage();
        // Puts id 41 back by hand after the registry has removed it. If the old mark were still in
        // force, this row would count as running and would not be cleaned up.
        AddRow(41);
        ASSERT_TRUE(registry.RemoveAbandonedLoads(removed)) << registry.LastErrorMessage();
        // Only 41 goes; 40 is still marked by the object that restored it.
        EXPECT_EQ(removed, 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=40"), 1);
    }
    long removed = -1;
    ASSERT_TRUE(registry.RemoveAbandonedLoads(removed)) << registry.LastErrorMessage();
    // The block has ended, so 40 is no longer marked and is removed like any other registration
    // left behind.
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 0);
}

/// Registers loads in a process of its own when the environment asks for it
/// (see TwoProcessesNeverShareAnId): TAVO_REGISTRY_WORKER holds the
/// connection string, TAVO_REGISTRY_OUT the file of the ids taken.
TEST(LoadRegistryWorker, RegistersLoadsWhenAsked) {
    const char* connection = std::getenv("TAVO_REGISTRY_WORKER");
    // In an ordinary run the variable is not set and the test is skipped.
    if (!connection) GTEST_SKIP() << "runs only as the worker of the two-process test";
    host::ScopedScriptedHost host;
    // Declared before the registry, which is given a plain pointer to it. Locals are destroyed in
    // reverse order, so the settings outlive the registry.
    CConfigSettings settings;
    settings.SetConnectionString(connection);
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(connection);
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn);
    registry.SetConfigSettingsRef(&settings);
    // This variable has to be set whenever TAVO_REGISTRY_WORKER is, since a file stream cannot be
    // built from a null name. The parent test sets both.
    std::ofstream out(std::getenv("TAVO_REGISTRY_OUT"));
    for (int i = 0; i < 500; ++i) {
        int32_t id = 0;
        // A failure here makes the process end with a non-zero status, which is how the parent
        // learns of it.
        ASSERT_TRUE(registry.AddLoad(id)) << registry.LastErrorMessage();
        out << id << "\n";
        host.clock->Advance(200);
    }
}

TEST_P(LoadRegistry, TwoProcessesNeverShareAnId) {
    // The parent keeps no connection of its own open while the workers write; it opens a new one
    // for the final count.
    conn->Close();
    std::vector<pid_t> workers;
    std::vector<std::string> outputs;
    for (int w = 0; w < 2; ++w) {
        // A database without a file gets its output in the temporary folder. The process id and
        // the worker number keep the names of parallel runs and of the two workers apart.
        outputs.push_back((db->File().empty() ? std::filesystem::temp_directory_path()
                                              : db->File().parent_path()) /
                          ("ids-" + std::to_string(getpid()) + "-" + std::to_string(w)));
        // Limits the started program to the worker test. Without it each worker would run the
        // whole suite, this test included.
        const std::string filter = "--gtest_filter=LoadRegistryWorker.RegistersLoadsWhenAsked";
        std::vector<std::string> env = {"TAVO_REGISTRY_WORKER=" + db->ConnectionString(),
                                        "TAVO_REGISTRY_OUT=" + outputs.back()};
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> envp, argv;
        // The pointers are taken only once `env` is complete, since adding another string could
        // move those already there. Both arrays end with a null pointer, as posix_spawn requires.
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // On Linux this path names the running program itself, so the workers are the same build
        // as the parent.
        std::string exe = "/proc/self/exe";
        argv = {exe.data(), const_cast<char*>(filter.c_str()), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        workers.push_back(pid);
    }
    // Waiting starts only after both workers have been started. Waiting inside the first loop
    // would run them one after the other and test nothing shared.
    for (pid_t pid : workers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The exit status has a meaning only for a process that ended by itself, so that is
        // checked first; a worker killed by a signal fails too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker failed";
    }
    std::set<int32_t> ids;
    size_t lines = 0;
    for (const auto& file : outputs) {
        std::ifstream in(file);
        // `lines` counts every id read, while the set keeps each just once. Two workers with 500
        // ids each give 1000 for both, and a shared id would make the set smaller.
        for (int32_t id; in >> id; ++lines) ids.insert(id);
        std::filesystem::remove(file);
    }
    EXPECT_EQ(lines, 1000u);
    EXPECT_EQ(ids.size(), 1000u);
    conn = db->Open();
    // Checks the table as well as the files: every id handed out must have a row of its own.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT LoadTrackingUID) FROM TAVOLoadTracking"), 1000);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LoadRegistry);

}  // namespace
}  // namespace tavo
