/*
 * Runs CTableReport against database tables made for each test and checks the outcome twice:
 * through the store's return values and LastErrorMessage, and through plain SQL on the same
 * connection. The first fixture creates the report catalogue and group tree tables; the second
 * adds the options table and a second store with its own connection, which changes how new ids are
 * chosen. Expected texts and rows hold literal ids, so the order in which a test adds its reports
 * and groups matters: an extra insertion shifts the numbers after it. Calls that should be refused
 * are mostly followed by a look at the stored rows, to show that nothing was written.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "reports/CTableReport.h"
#include "testsupport/SchemaTables.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using test::ListRow;
using test::ListRows;

// Wires one store to the test connection and a settings object for the same database. The options
// table is not among the tables created here, so a new id is the largest stored one plus one, and
// the id of a removed last row comes back; several tests rely on that.
class ReportStore : public test::DatabaseTest {
  protected:
    // The base SetUp has to run first, because db and conn, used right after it, come from there.
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp ends only that function, so the derived one has to ask before
        // it touches the connection.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings,
                           {EAdminTable_Report, EAdminTable_ReportGroup, EAdminTable_ReportStart,
                            EAdminTable_ReportToReportGroup, EAdminTable_ReportCustomFields,
                            EAdminTable_ReportDistribution, EAdminTable_ReportDistributionParm,
                            EAdminTable_UserGroupReport, EAdminTable_UserFavorites});
        store.SetAdoConnectionRef(conn);
        // The store gets a plain pointer, so the fixture keeps the settings object alive for as
        // long as the store is used.
        store.SetConfigSettingsRef(settings.get());
    }

    // Gives one string per row with a bar after each column, the last one included: a row with the
    // columns amy, 2 and 1 reads "amy|2|1|".
    std::vector<std::string> Query(const std::string& sql) { return test::Rows(conn, sql); }

    // Adds a report and returns its id. gtest's ASSERT macros need a function that returns void,
    // so a failure is recorded with EXPECT and the test goes on with whatever id holds, 0 to begin
    // with.
    int32_t Add(const std::string& name) {
        int32_t id = 0;
        EXPECT_TRUE(store.AddReport(name, id)) << store.LastErrorMessage();
        return id;
    }

    // Declared before the store and so destroyed after it, which keeps the pointer handed over in
    // SetUp valid to the end.
    std::shared_ptr<CConfigSettings> settings;
    CTableReport store;
};

// Ids follow the largest stored id, not the number of rows: after 1 and a directly inserted 7 the
// next two are 8 and 9. A name that is too long is shortened, while a blank one is refused.
TEST_P(ReportStore, NewKeysAreTheLargestPlusOneAndNamesAreCut) {
    EXPECT_EQ(Add("First"), 1);
    // Inserted past the store, so the next id can only be right if the store looks at the table.
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName) VALUES (7, 'Seven')");
    EXPECT_EQ(Add("Eight"), 8);
    EXPECT_EQ(Add("Eight"), 9);  // names need not be unique

    const std::string longName(200, 'x');
    const int32_t cut = Add(longName);
    // Of the 200 characters 128 are stored, and the call still succeeds; the bar at the end comes
    // from Query.
    EXPECT_EQ(Query("SELECT ReportName FROM TAVOReport WHERE ReportID=" + std::to_string(cut)),
              std::vector<std::string>{std::string(128, 'x') + "|"});

    int32_t id = 0;
    EXPECT_FALSE(store.AddReport("   ", id));
    EXPECT_EQ(store.LastErrorMessage(), "The Report Name field cannot be blank.");
    // Five rows are First, Seven, Eight twice and the long name; the refused blank name added
    // none.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReport"), std::vector<std::string>{"5|"});

    // Quotes round-trip and never reach past their own row.
    const int32_t quoted = Add("O'Brien's ' OR '1'='1");
    std::string name, file, description, templ;
    ASSERT_TRUE(store.GetReport(quoted, name, file, description, templ))
        << store.LastErrorMessage();
    EXPECT_EQ(name, "O'Brien's ' OR '1'='1");
    ASSERT_TRUE(store.UpdateReport(quoted, "It's", "a'b.rdl", "", "")) << store.LastErrorMessage();
    // An update that reached beyond the row of its id would have renamed these two as well.
    EXPECT_EQ(Query("SELECT ReportName FROM TAVOReport WHERE ReportName LIKE 'Eight'"),
              (std::vector<std::string>{"Eight|", "Eight|"}));
    // The length is passed because a string built from the bare literal would end at the zero
    // character and hold just "a". The store has to refuse the text for the character inside it.
    EXPECT_FALSE(store.AddReport(std::string("a\0b", 3), id));
    EXPECT_NE(store.LastErrorMessage().find("NUL"), std::string::npos);
}

// Follows reports through listing, single reads and updates. The list gives trimmed texts, while
// GetReport gives them as stored, so the same report reads "Beta" in one and "  Beta  " in the
// other.
TEST_P(ReportStore, ReadsListsAndUpdatesReports) {
    vb::Variant list;
    // Starts at -1 so that the 0 expected for an empty table must have been written by the call.
    long count = -1;
    ASSERT_TRUE(store.GetReportList(list, count)) << store.LastErrorMessage();
    EXPECT_EQ(count, 0);

    const int32_t b = Add("  Beta  ");
    const int32_t a = Add("Alpha");
    ASSERT_TRUE(store.UpdateReport(b, "  Beta  ", " b.rpt ", "", "")) << store.LastErrorMessage();
    ASSERT_TRUE(store.UpdateReport(a, "Alpha", "a.rdl", "Desc", "RTMPB001.RPT"));
    ASSERT_TRUE(store.GetReportList(list, count)) << store.LastErrorMessage();
    // The columns are id, name, file, description and template. Beta comes before Alpha, so the
    // rows are not sorted by name.
    EXPECT_EQ(ListRows(list, count),
              (std::vector<std::string>{"1|Beta|b.rpt|||", "2|Alpha|a.rdl|Desc|RTMPB001.RPT|"}));

    // Filled beforehand to show that empty stored values overwrite what the caller passed in,
    // rather than leaving it.
    std::string name, file, description = "keep", templ = "keep";
    ASSERT_TRUE(store.GetReport(b, name, file, description, templ));
    EXPECT_EQ(name, "  Beta  ");  // untrimmed
    EXPECT_EQ(file, " b.rpt ");
    EXPECT_EQ(description, "");
    EXPECT_EQ(templ, "");
    EXPECT_FALSE(store.GetReport(99, name, file, description, templ));
    EXPECT_NE(store.LastErrorMessage(), "");
    // A read that finds no row leaves the output arguments alone, so the name from the earlier
    // read is still there.
    EXPECT_EQ(name, "  Beta  ");
    EXPECT_FALSE(store.GetReport(0, name, file, description, templ));
    EXPECT_EQ(store.LastErrorMessage(), "Report ID was not specified");

    // Each row breaks one rule and keeps the other arguments valid, so the text expected can only
    // come from that rule. Blanks alone count as an empty name or file.
    const struct {
        int32_t id;
        const char* name;
        const char* file;
        const char* message;
    } refused[] = {{0, "n", "f", "Report ID was not specified"},
                   {a, " ", "f", "The ReportName field cannot be blank."},
                   {a, "n", "  ", "The Report File Name field cannot be blank."}};
    for (const auto& row : refused) {
        EXPECT_FALSE(store.UpdateReport(row.id, row.name, row.file, "", ""));
        EXPECT_EQ(store.LastErrorMessage(), row.message);
    }
    // Updating a report id that has no row reports success. Groups differ: UpdateReportGroup fails
    // for an id that is not stored.
    EXPECT_TRUE(store.UpdateReport(42, "none", "none", "", ""));

    auto byFile = store.GetReportForReportFile("a.rdl");
    ASSERT_TRUE(byFile) << store.LastErrorMessage();
    // The recordset arrives standing on the matching row, and its first column is the report name.
    ASSERT_FALSE(byFile->Eof());
    EXPECT_EQ(vb::CStr(byFile->Fields(0L).Value()), "Alpha");
    // With an empty file name no recordset comes back at all, which is what makes the result
    // false.
    EXPECT_FALSE(store.GetReportForReportFile(""));
    EXPECT_EQ(store.LastErrorMessage(), "Report File was not specified");

    auto fields = store.GetReportCustomFields(a);
    ASSERT_TRUE(fields) << store.LastErrorMessage();
    // A report without custom fields gives a recordset that is already at its end. That is a
    // success, unlike the empty pointer returned for id 0 below.
    EXPECT_TRUE(fields->Eof());
    EXPECT_FALSE(store.GetReportCustomFields(0));
}

// Checks what stops a removal, what goes with a removed report, and that a removal which fails
// halfway changes nothing. Each of the three reports stands for one case: a group member, a
// distribution entry and one that is free to go.
TEST_P(ReportStore, RemovalRefusesUsedReports) {
    const int32_t grouped = Add("Grouped"), mailed = Add("Mailed"), free = Add("Free");
    // MemberType 'R' marks the member as a report. Groups share this table under 'G', so MemberID
    // alone does not tell which of the two is meant.
    conn->Execute("INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, "
                  "Sequence) VALUES (" + std::to_string(grouped) + ", 'R', 1, 1)");
    conn->Execute("INSERT INTO TAVOReportDistribution (ReportCycleID, RequestID, ReportID) VALUES (1, 1, " +
                  std::to_string(mailed) + ")");
    // The grouped report is now in a distribution as well, yet the text expected below speaks of
    // report groups: that check comes before the one on distributions.
    conn->Execute("INSERT INTO TAVOReportDistribution (ReportCycleID, RequestID, ReportID) VALUES (1, 2, " +
                  std::to_string(grouped) + ")");

    EXPECT_FALSE(store.RemoveReport(grouped));
    EXPECT_EQ(store.LastErrorMessage(),
              "Report exists in at least one report group. Remove the report from all report "
              "groups first.");
    EXPECT_FALSE(store.RemoveReport(mailed));
    EXPECT_EQ(store.LastErrorMessage(),
              "Report exists in at least one report E-mail distribution group. Remove the report "
              "from all report E-mail distribution groups first.");
    EXPECT_FALSE(store.RemoveReport(0));
    EXPECT_EQ(store.LastErrorMessage(), "The Report ID was not specified.");
    // A negative id passes the check that refuses 0. No row has it, and the removal still reports
    // success.
    EXPECT_TRUE(store.RemoveReport(-5)) << store.LastErrorMessage();

    const std::string id = std::to_string(free);
    conn->Execute("INSERT INTO TAVOReportCustomFields (ReportID, FieldName) VALUES (" + id +
                  ", 'F')");
    // This grant belongs to another report and must outlast the removal of the free one, as is
    // checked further down.
    conn->Execute("INSERT INTO TAVOUserGroupReport (GroupID, ReportID, ReportExecute) VALUES "
                  "('G1', " + std::to_string(grouped) + ", 'Y')");

    // A failing last delete rolls the earlier ones back.
    test::RefuseStatements(GetParam(), *conn, "TAVOReport", "DELETE");
    EXPECT_FALSE(store.RemoveReport(free));
    EXPECT_NE(store.LastErrorMessage(), "");
    // A transaction left open here would swallow the statements that follow, so the failed removal
    // must have closed its own.
    EXPECT_EQ(conn->TransactionLevel(), 0);
    // The custom field row is back, which shows that its deletion was undone when the report's own
    // row could not be deleted.
    EXPECT_EQ(Query("SELECT ReportID FROM TAVOReportCustomFields"),
              std::vector<std::string>{id + "|"});
    // SQLite drops a trigger by its name alone; the other database kind needs the table named too.
    // The trigger has to go before the same removal can succeed.
    conn->Execute(GetParam() == test::DbKind::SQLite
                      ? "DROP TRIGGER refuse_TAVOReport_DELETE"
                      : "DROP TRIGGER refuse_TAVOReport_DELETE ON TAVOReport");

    ASSERT_TRUE(store.RemoveReport(free)) << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportCustomFields"), std::vector<std::string>{"0|"});
    EXPECT_EQ(Query("SELECT ReportID FROM TAVOUserGroupReport"),
              std::vector<std::string>{std::to_string(grouped) + "|"});
    // The free report had id 3, the largest. With it gone the largest is 2, so the next report
    // gets 3 again.
    EXPECT_EQ(Add("Next"), free);
}

// A group whose allowed reports name only this report would see every report
// once its grant row went with the report.
TEST_P(ReportStore, RemovalRefusesAReportThatGroupsAreAllowed) {
    // These get the ids 1 and 2. Secret is granted to two groups and Other to one, so a deletion
    // that touched too many grants would show.
    const int32_t secret = Add("Secret"), other = Add("Other");
    const std::string id = std::to_string(secret);
    // Writes the grant straight into the table, so the test depends on the store for the removal
    // alone.
    const auto grant = [&](const char* group, int32_t report) {
        conn->Execute("INSERT INTO TAVOUserGroupReport (GroupID, ReportID, ReportExecute) VALUES "
                      "('" + std::string(group) + "', " + std::to_string(report) + ", 'Y')");
    };
    grant("MKT", secret);
    grant("FIN", secret);
    grant("FIN", other);
    conn->Execute("INSERT INTO TAVOReportCustomFields (ReportID, FieldName) VALUES (" + id +
                  ", 'F')");

    EXPECT_FALSE(store.RemoveReport(secret));
    // The groups come sorted by id: MKT was granted first, yet FIN is named first.
    EXPECT_EQ(store.LastErrorMessage(),
              "Report is allowed to at least one user group. Remove the report from the groups' "
              "allowed reports first: FIN, MKT");
    EXPECT_EQ(Query("SELECT GroupID, ReportID FROM TAVOUserGroupReport ORDER BY GroupID, ReportID"),
              (std::vector<std::string>{"FIN|" + id + "|", "FIN|" + std::to_string(other) + "|",
                                        "MKT|" + id + "|"}));
    EXPECT_EQ(Query("SELECT ReportName FROM TAVOReport WHERE ReportID=" + id),
              std::vector<std::string>{"Secret|"});
    // The report's custom field row is still there too, so the refusal left the dependent rows
    // alone as well.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportCustomFields"), std::vector<std::string>{"1|"});

    // Once the administrator withdrew both grants the report goes, and the
    // other group's grant stays.
    conn->Execute("DELETE FROM TAVOUserGroupReport WHERE ReportID=" + id);
    ASSERT_TRUE(store.RemoveReport(secret)) << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReport WHERE ReportID=" + id),
              std::vector<std::string>{"0|"});
    EXPECT_EQ(Query("SELECT GroupID, ReportID FROM TAVOUserGroupReport"),
              std::vector<std::string>{"FIN|" + std::to_string(other) + "|"});
}

// The users' favourites of a removed report go with it, in the same
// transaction: a report that later takes its id does not inherit them.
TEST_P(ReportStore, RemovalTakesTheUsersFavouritesOfTheReport) {
    // Gone is added last so that it holds the largest id, 2. Once it is removed the next report
    // gets 2 again, and that reuse is what could hand old favourites to a new report.
    const int32_t kept = Add("Kept"), gone = Add("Gone");
    const std::string favourites = "SELECT UserID, FavoriteID, ReportID FROM TAVOUserFavorites";
    // Each text is the list of values for one row: Amy has both reports as favourites, Bob only
    // the one to be removed.
    for (const std::string& row :
         {"'amy', 1, " + std::to_string(gone), "'amy', 2, " + std::to_string(kept),
          "'bob', 1, " + std::to_string(gone)})
        conn->Execute("INSERT INTO TAVOUserFavorites (UserID, FavoriteID, ReportID) VALUES (" +
                      row + ")");

    test::RefuseStatements(GetParam(), *conn, "TAVOReport", "DELETE");
    EXPECT_FALSE(store.RemoveReport(gone));
    // The report's own deletion was refused, so all three favourites must still be there,
    // including the two that point to it.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOUserFavorites"), std::vector<std::string>{"3|"});
    conn->Execute(GetParam() == test::DbKind::SQLite
                      ? "DROP TRIGGER refuse_TAVOReport_DELETE"
                      : "DROP TRIGGER refuse_TAVOReport_DELETE ON TAVOReport");

    ASSERT_TRUE(store.RemoveReport(gone)) << store.LastErrorMessage();
    // Both users lose the removed report, and Amy's other favourite keeps its number 2 rather than
    // moving up to 1.
    EXPECT_EQ(Query(favourites), std::vector<std::string>{"amy|2|" + std::to_string(kept) + "|"});
    EXPECT_EQ(Add("Next"), gone);
    EXPECT_EQ(
        Query("SELECT COUNT(*) FROM TAVOUserFavorites WHERE ReportID=" + std::to_string(gone)),
        std::vector<std::string>{"0|"});
}

// Two groups of one name cannot be told apart in the tree: a new name that
// another group has is refused in any letter case, by a new group as by a
// renamed one, and a group may still change the case of its own name or keep
// it while its description changes.
TEST_P(ReportStore, AGroupCannotTakeTheNameOfAnother) {
    int32_t invoices = 0, usage = 0;
    ASSERT_TRUE(store.AddReportGroup("Invoices", "Bills", invoices));
    ASSERT_TRUE(store.AddReportGroup("Usage", "Use", usage));
    const std::string groups =
        "SELECT ReportGroupID, ReportGroupName, ReportGroupDesc FROM TAVOReportGroup";
    // Taken before the refused calls and compared after each pair of them, so a partial write of a
    // name or description would show.
    const std::vector<std::string> before = Query(groups);
    // The same name as stored, in another letter case, and with blanks around it in lower case.
    // All three must count as group 1's name.
    for (const char* name : {"Invoices", "INVOICES", " invoices "}) {
        SCOPED_TRACE(name);
        // The text quotes the wanted name trimmed and the other group's name as stored. For "
        // invoices " it says that 'invoices' already exists and that report group 1 is named
        // 'Invoices'.
        const std::string refusal = "The Report Group name '" + vb::Trim(name) +
                                    "' already exists: report group " + std::to_string(invoices) +
                                    " is named 'Invoices'.";
        EXPECT_FALSE(store.UpdateReportGroup(usage, name, "Use"));
        EXPECT_EQ(store.LastErrorMessage(), refusal);
        int32_t added = 0;
        EXPECT_FALSE(store.AddReportGroup(name, name, added));
        EXPECT_EQ(store.LastErrorMessage(), refusal);
        EXPECT_EQ(Query(groups), before);
    }
    // The group itself must be left out of the comparison, or it could not change the case of its
    // own name.
    ASSERT_TRUE(store.UpdateReportGroup(invoices, "INVOICES", "Bills")) << store.LastErrorMessage();
    ASSERT_TRUE(store.UpdateReportGroup(usage, "Usage by month", "Use"))
        << store.LastErrorMessage();
    EXPECT_EQ(Query(groups),
              (std::vector<std::string>{std::to_string(invoices) + "|INVOICES|Bills|",
                                        std::to_string(usage) + "|Usage by month|Use|"}));

    // Two groups that share a name from before keep it when a description changes.
    conn->Execute("UPDATE TAVOReportGroup SET ReportGroupName='INVOICES' WHERE ReportGroupID=" +
                  std::to_string(usage));
    // The name passed is the one already stored, so it is not treated as a new name, although
    // group 1 is called INVOICES too.
    ASSERT_TRUE(store.UpdateReportGroup(usage, "INVOICES", "New")) << store.LastErrorMessage();

    EXPECT_FALSE(store.UpdateReportGroup(99, "Other", ""));
    EXPECT_EQ(store.LastErrorMessage(), "Report group 99 does not exist.");
}

// Group names are stored without the blanks around them, as ids are. A
// change of the name or of the description writes that column only: what
// another administrator wrote into the other meanwhile stays.
TEST_P(ReportStore, NamesAreTrimmedAndEachColumnIsWrittenAlone) {
    const std::string groups =
        "SELECT ReportGroupID, ReportGroupName, ReportGroupDesc FROM TAVOReportGroup ORDER BY "
        "ReportGroupID";
    int32_t usage = 0, invoices = 0;
    ASSERT_TRUE(store.AddReportGroup("  Usage Reports  ", "  Use  ", usage));
    ASSERT_TRUE(store.AddReportGroup("Invoices", "Bills", invoices));
    // The name loses its blanks on both sides. The description reads back without the trailing
    // ones but with the leading two.
    EXPECT_EQ(Query(groups),
              (std::vector<std::string>{"1|Usage Reports|  Use|", "2|Invoices|Bills|"}));
    ASSERT_TRUE(store.UpdateReportGroup(usage, " Usage ", "Use")) << store.LastErrorMessage();

    // Stands for another administrator: a second store with its own connection and settings on the
    // same database.
    auto otherSettings = std::make_shared<CConfigSettings>();
    otherSettings->SetConnectionString(db->ConnectionString());
    CTableReport other;
    other.SetAdoConnectionRef(db->Open());
    other.SetConfigSettingsRef(otherSettings.get());
    ASSERT_TRUE(other.UpdateReportGroupName(usage, "  Consumption ")) << other.LastErrorMessage();
    // The other store has just renamed the group. Writing both columns from what this store last
    // saved would bring "Usage" back, so the row checked next must still say Consumption.
    ASSERT_TRUE(store.UpdateReportGroupDesc(usage, "Monthly use")) << store.LastErrorMessage();
    EXPECT_EQ(Query(groups)[0], "1|Consumption|Monthly use|");
    // The same the other way round: the description changes elsewhere, and then this store renames
    // the group without touching it.
    ASSERT_TRUE(other.UpdateReportGroupDesc(usage, "Use by month")) << other.LastErrorMessage();
    ASSERT_TRUE(store.UpdateReportGroupName(usage, "Usage")) << store.LastErrorMessage();
    EXPECT_EQ(Query(groups)[0], "1|Usage|Use by month|");

    const std::vector<std::string> before = Query(groups);
    // The call is evaluated as an argument, before the body runs, so LastErrorMessage already
    // belongs to that call when it is compared.
    const auto refused = [&](bool written, const std::string& text) {
        EXPECT_FALSE(written);
        EXPECT_EQ(store.LastErrorMessage(), text);
    };
    refused(store.UpdateReportGroupName(usage, " invoices "),
            "The Report Group name 'invoices' already exists: report group 2 is named "
            "'Invoices'.");
    refused(store.UpdateReportGroupName(usage, "   "),
            "The Report Group Name field cannot be blank.");
    // An id of 0 is answered as not given, whereas 99 is looked up and reported as not stored.
    refused(store.UpdateReportGroupName(0, "Other"), "Report Group ID was not specified");
    refused(store.UpdateReportGroupDesc(0, "Other"), "Report Group ID was not specified");
    refused(store.UpdateReportGroupName(99, "Other"), "Report group 99 does not exist.");
    refused(store.UpdateReportGroupDesc(99, "Other"), "Report group 99 does not exist.");
    EXPECT_EQ(Query(groups), before);
}

// Builds a small tree, then reorders, moves, renumbers and takes it apart, reading the lists in
// between. The steps build on each other: the ids are Root 1, Child's 2 and Other 3, with the
// reports R1 to R3 as 1 to 3.
TEST_P(ReportStore, BuildsAndEditsTheGroupTree) {
    int32_t root = 0, child = 0, other = 0;
    ASSERT_TRUE(store.AddReportGroup("Root", "Root desc", root)) << store.LastErrorMessage();
    ASSERT_TRUE(store.AddReportGroup("Child's", "", child));
    ASSERT_TRUE(store.AddReportGroup("Other", "", other));
    EXPECT_EQ(root, 1);
    EXPECT_EQ(other, 3);
    int32_t again = 0;
    EXPECT_FALSE(store.AddReportGroup("Child's", "x", again));
    EXPECT_EQ(store.LastErrorMessage(),
              "The Report Group name 'Child's' already exists: report group 2 is named "
              "'Child's'.");
    EXPECT_FALSE(store.AddReportGroup(" ", "x", again));
    EXPECT_EQ(store.LastErrorMessage(), "The Report Group Name field cannot be blank.");

    // The start number goes in and out. With -1 the store picks one, here 1 in an empty table,
    // while the 10 passed next is kept as given.
    int32_t start = -1;
    ASSERT_TRUE(store.AddReportStart(start, root)) << store.LastErrorMessage();
    EXPECT_EQ(start, 1);
    int32_t chosen = 10;
    ASSERT_TRUE(store.AddReportStart(chosen, other));
    EXPECT_EQ(chosen, 10);
    // The parent comes first and the child second; both are group ids, so swapped arguments would
    // compile just as well.
    ASSERT_TRUE(store.AddReportGroupToGroup(root, child));
    ASSERT_TRUE(store.AddReportGroupToGroup(root, other));
    // Root and Other are both start groups, which leaves Child's as the one group counted.
    EXPECT_EQ(store.GetReportGroupCount(), 1);  // "Other" is a start group

    const int32_t r1 = Add("R1"), r2 = Add("R2"), r3 = Add("R3");
    ASSERT_TRUE(store.AddReportToGroup(child, r1, 1));
    ASSERT_TRUE(store.AddReportToGroup(child, r2, 5));
    ASSERT_TRUE(store.AddReportToGroup(child, r3, -1));  // after the largest: 6
    ASSERT_TRUE(store.AddReportToGroup(root, r3, -1));   // first report of the group: 1
    ASSERT_TRUE(store.AddReportToGroup(other, r1, 0));

    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(store.GetReportListForGroup(child, list, count)) << store.LastErrorMessage();
    // The last column is the sequence, after id, name, file, description and template. The list
    // follows it.
    EXPECT_EQ(ListRows(list, count),
              (std::vector<std::string>{"1|R1||||1|", "2|R2||||5|", "3|R3||||6|"}));
    ASSERT_TRUE(store.GetReportListForGroup(root, list, count));
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"3|R3||||1|"});
    ASSERT_TRUE(store.GetReportStartList(list, count));
    // The columns are the start number, the group id, the group's name and its description.
    EXPECT_EQ(ListRows(list, count),
              (std::vector<std::string>{"1|1|Root|Root desc|", "10|3|Other||"}));

    // The result is a Variant, hence the conversion before it is compared.
    EXPECT_EQ(vb::CBool(store.UpdateReportGroupSequence(root, other, 1)), true);
    EXPECT_EQ(vb::CBool(store.UpdateReportGroupSequence(root, child, 2)), true);
    ASSERT_TRUE(store.GetReportGroupList(root, list, count));
    // Other now has sequence 1 and Child's 2, so the list gives them in that order and not by id.
    EXPECT_EQ(ListRows(list, count), (std::vector<std::string>{"3|Other||1|", "2|Child's||2|"}));
    EXPECT_EQ(vb::CBool(store.UpdateReportToGroupReportSequence(child, r1, 9)), true);
    ASSERT_TRUE(store.GetReportListForGroup(child, list, count));
    // Rows count from 1 here. With sequence 9 the report R1 has moved from first to third, behind
    // 5 and 6.
    EXPECT_EQ(ListRow(list, 3), "1|R1||||9|");

    ASSERT_TRUE(store.ChangeReportGroupParent(child, other));
    ASSERT_TRUE(store.GetReportGroupList(other, list, count));
    // The move changes the parent alone: Child's keeps the sequence 2 it had under Root.
    EXPECT_EQ(ListRows(list, count), std::vector<std::string>{"2|Child's||2|"});
    ASSERT_TRUE(store.ChangeReportStartNumber(10, 2));
    ASSERT_TRUE(store.UpdateReportGroup(other, "Renamed", "It's"));

    int32_t group = 0;
    // The start number may come as text. Number 2 is the former 10, which belongs to the group
    // Other.
    ASSERT_TRUE(store.GetReportStart(vb::Variant(std::string("2")), group))
        << store.LastErrorMessage();
    EXPECT_EQ(group, other);
    // Text that is no whole number, zero, a fraction, an empty value, a null and a negative number
    // are all refused with one text.
    for (const vb::Variant& bad : {vb::Variant(std::string("1 OR 1=1")), vb::Variant(0),
                                   vb::Variant(1.5), vb::Variant(), vb::Variant::Null(),
                                   vb::Variant(std::string("-1"))}) {
        // A marker value that no group has, so a refused call that wrote to its output would show.
        group = -7;
        EXPECT_FALSE(store.GetReportStart(bad, group));
        EXPECT_EQ(store.LastErrorMessage(), "Report Start ID was not specified");
        EXPECT_EQ(group, -7);
    }
    // A well-formed number that is not stored fails too, but only after the lookup.
    EXPECT_FALSE(store.GetReportStart(vb::Variant(77), group));
    EXPECT_NE(store.LastErrorMessage(), "");

    // The child leaves its parent first and is removed after that, so no row places the missing
    // group in Other.
    ASSERT_TRUE(store.RemoveReportFromGroup(child, r1));
    ASSERT_TRUE(store.RemoveReportGroupFromGroup(other, child));
    ASSERT_TRUE(store.RemoveReportGroup(child));
    ASSERT_TRUE(store.RemoveStartGroup(1));
    EXPECT_EQ(Query("SELECT ReportGroupID, ReportGroupName, ReportGroupDesc FROM TAVOReportGroup"),
              (std::vector<std::string>{"1|Root|Root desc|", "3|Renamed|It's|"}));
    EXPECT_EQ(Query("SELECT ReportStartID, ReportStartGroup FROM TAVOReportStart"),
              std::vector<std::string>{"2|3|"});
    // Members 2 and 3 of group 2 are still listed: removing a group deletes its own row and leaves
    // the rows of the reports in it. The id 3 stands once for the group Other and twice for the
    // report R3, told apart by the type.
    EXPECT_EQ(Query("SELECT MemberID, MemberType, ReportGroupID FROM TAVOReportToReportGroup"),
              (std::vector<std::string>{"1|R|3|", "2|R|2|", "3|G|1|", "3|R|1|", "3|R|2|"}));
}

// Another user removes or moves rows of the tree while this store's caller
// still shows them: a change or removal that meets no row fails with a text
// that names what is gone, and writes nothing.
TEST_P(ReportStore, ChangesOfTreeRowsAnotherUserRemovedFail) {
    // The groups get the ids 1, 2 and 3 in this order, and the two reports 1 and 2; the texts in
    // the table below are written with these numbers.
    int32_t sales = 0, east = 0, west = 0;
    ASSERT_TRUE(store.AddReportGroup("Sales", "", sales));
    ASSERT_TRUE(store.AddReportGroup("East", "", east));
    ASSERT_TRUE(store.AddReportGroup("West", "", west));
    int32_t start = -1;
    ASSERT_TRUE(store.AddReportStart(start, sales));
    ASSERT_TRUE(store.AddReportGroupToGroup(sales, east));
    ASSERT_TRUE(store.AddReportGroupToGroup(sales, west));
    const int32_t invoice = Add("Invoice");
    const int32_t usage = Add("Usage");
    ASSERT_TRUE(store.AddReportToGroup(east, invoice, -1));

    auto otherSettings = std::make_shared<CConfigSettings>();
    otherSettings->SetConnectionString(db->ConnectionString());
    CTableReport other;
    other.SetAdoConnectionRef(db->Open());
    other.SetConfigSettingsRef(otherSettings.get());
    // He adds North, takes the invoice out of East, West out of Sales and
    // removes West and the report Usage, and frees the start number 1, which
    // North's start group takes.
    int32_t north = 0, again = 1;
    // North has to be added while West is still there. It then gets id 4 and 3 stays free; had
    // West gone first, North would have taken 3 and the calls meant for a missing group would have
    // found one.
    ASSERT_TRUE(other.AddReportGroup("North", "", north));
    ASSERT_TRUE(other.RemoveReportFromGroup(east, invoice)) << other.LastErrorMessage();
    ASSERT_TRUE(other.RemoveReportGroupFromGroup(sales, west)) << other.LastErrorMessage();
    ASSERT_TRUE(other.RemoveReportGroup(west)) << other.LastErrorMessage();
    ASSERT_TRUE(other.RemoveReport(usage)) << other.LastErrorMessage();
    // The second argument names the group the caller believes the number belongs to, so the number
    // alone is not enough to remove it.
    ASSERT_TRUE(other.RemoveStartGroup(1, sales)) << other.LastErrorMessage();
    ASSERT_TRUE(other.AddReportStart(again, north));

    const std::vector<std::string> tables{
        "SELECT ReportID, ReportName FROM TAVOReport ORDER BY ReportID",
        "SELECT ReportGroupID, ReportGroupName FROM TAVOReportGroup ORDER BY ReportGroupID",
        "SELECT ReportStartID, ReportStartGroup FROM TAVOReportStart",
        "SELECT MemberID, MemberType, ReportGroupID, Sequence FROM TAVOReportToReportGroup "
        "ORDER BY MemberType, MemberID"};
    std::vector<std::vector<std::string>> before;
    // Read after the other store's changes and before the refused calls, so the comparison at the
    // end covers those calls alone.
    for (const std::string& sql : tables) before.push_back(Query(sql));
    // For a reorder the text depends on the parent group. With West as the parent it says that
    // group 3 does not exist; with Sales, which is still there, it says that West is not in it,
    // although West itself is gone.
    const struct {
        const char* what;
        // Stored as functions so that building the table calls nothing; each call runs in the
        // loop, right before its message is read.
        std::function<bool()> call;
        const char* text;
    } cases[] = {
        {"report out of its group", [&] { return store.RemoveReportFromGroup(east, invoice); },
         "Report 1 is not in report group 2."},
        {"report reordered",
         [&] { return vb::CBool(store.UpdateReportToGroupReportSequence(east, invoice, 1)); },
         "Report 1 is not in report group 2."},
        {"reports of a removed group reordered",
         [&] { return vb::CBool(store.UpdateReportToGroupReportSequence(west, invoice, 1)); },
         "Report group 3 does not exist."},
        {"group out of its parent", [&] { return store.RemoveReportGroupFromGroup(sales, west); },
         "Report group 3 is not in report group 1."},
        {"group reordered",
         [&] { return vb::CBool(store.UpdateReportGroupSequence(sales, west, 2)); },
         "Report group 3 is not in report group 1."},
        {"groups of a removed group reordered",
         [&] { return vb::CBool(store.UpdateReportGroupSequence(west, east, 2)); },
         "Report group 3 does not exist."},
        {"group removed", [&] { return store.RemoveReportGroup(west); },
         "Report group 3 does not exist."},
        {"removed group moved", [&] { return store.ChangeReportGroupParent(west, sales); },
         "Report group 3 does not exist."},
        {"moved under a removed group", [&] { return store.ChangeReportGroupParent(east, west); },
         "Report group 3 does not exist."},
        {"start group whose number names another group now",
         [&] { return store.RemoveStartGroup(1, sales); },
         "Start group 1 of report group 1 does not exist."},
        {"start group renumbered", [&] { return store.ChangeReportStartNumber(5, 6); },
         "Start group 5 does not exist."},
        {"start group by a number that is free", [&] { return store.RemoveStartGroup(5); },
         "Start group 5 does not exist."},
        {"group placed in a removed group",
         [&] { return store.AddReportGroupToGroup(west, east); },
         "Report group 3 does not exist."},
        {"removed group placed in a group",
         [&] { return store.AddReportGroupToGroup(sales, west); },
         "Report group 3 does not exist."},
        {"report placed in a removed group",
         [&] { return store.AddReportToGroup(west, invoice, -1); },
         "Report group 3 does not exist."},
        {"removed report placed in a group", [&] { return store.AddReportToGroup(east, usage, 4); },
         "Report 2 does not exist."},
        {"start group of a removed group",
         [&] {
             // The start number is passed by reference, so the call needs a variable of its own;
             // -1 lets the store choose.
             int32_t number = -1;
             return store.AddReportStart(number, west);
         },
         "Report group 3 does not exist."},
    };
    for (const auto& c : cases) {
        // Adds the case's description to a failure, since all cases share the same two checks.
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(store.LastErrorMessage(), c.text);
    }
    for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(Query(tables[i]), before[i]);

    // What is still there changes as before.
    ASSERT_TRUE(store.RemoveStartGroup(1, north)) << store.LastErrorMessage();
    ASSERT_TRUE(store.RemoveReportGroupFromGroup(sales, east)) << store.LastErrorMessage();
    ASSERT_TRUE(store.AddReportToGroup(east, invoice, -1)) << store.LastErrorMessage();
    // East has left Sales and the invoice is back in East, so this single membership is the whole
    // table.
    EXPECT_EQ(Query("SELECT MemberID, MemberType, ReportGroupID FROM TAVOReportToReportGroup"),
              std::vector<std::string>{"1|R|2|"});
}

// A move is decided on the stored memberships: a group never goes under a
// group that lies within it, however a caller's tree showed them, and a
// cycle another writer left behind ends the search.
TEST_P(ReportStore, AGroupIsNeverMovedWithinItself) {
    // These get the ids 1 to 4, which is how the messages name them.
    int32_t a = 0, b = 0, c = 0, d = 0;
    // The first element spells out the pair type that the bare braces after it take. The pairs
    // hold pointers, so each new id lands in its variable even though the loop copies the pair.
    for (auto [name, id] : {std::pair{"A", &a}, {"B", &b}, {"C", &c}, {"D", &d}})
        ASSERT_TRUE(store.AddReportGroup(name, "", *id));
    ASSERT_TRUE(store.AddReportGroupToGroup(a, b));
    ASSERT_TRUE(store.AddReportGroupToGroup(b, c));
    // Placing a group does not look for cycles as a move does, so this call can put B in C while C
    // is in B.
    ASSERT_TRUE(store.AddReportGroupToGroup(c, b));  // a cycle made elsewhere
    ASSERT_TRUE(store.AddReportGroupToGroup(a, d));
    const std::string members =
        "SELECT MemberID, ReportGroupID FROM TAVOReportToReportGroup WHERE MemberType='G' "
        "ORDER BY MemberID, ReportGroupID";
    const std::vector<std::string> before = Query(members);
    EXPECT_FALSE(store.ChangeReportGroupParent(b, c));
    EXPECT_EQ(store.LastErrorMessage(),
              "Report group 3 lies within report group 2: a group cannot be placed within "
              "itself.");
    // A move under itself has its own text; the longer one is for a group further down.
    EXPECT_FALSE(store.ChangeReportGroupParent(b, b));
    EXPECT_EQ(store.LastErrorMessage(), "Report group 2 cannot be placed within itself.");
    // A has no membership that could be moved, but the answer is about lying within: that is
    // checked before the membership. E, below, shows the other text.
    EXPECT_FALSE(store.ChangeReportGroupParent(a, c));  // A is in no group
    EXPECT_EQ(store.LastErrorMessage(),
              "Report group 3 lies within report group 1: a group cannot be placed within "
              "itself.");
    EXPECT_EQ(Query(members), before);
    // A refused move must not leave its transaction open for the calls after it.
    EXPECT_EQ(conn->TransactionLevel(), 0);

    ASSERT_TRUE(store.ChangeReportGroupParent(d, c)) << store.LastErrorMessage();
    // Only D's row has changed, from parent 1 to parent 3. D lies outside the cycle of B and C, so
    // placing it under C is allowed.
    EXPECT_EQ(Query(members), (std::vector<std::string>{"2|1|", "2|3|", "3|2|", "4|3|"}));
    int32_t e = 0;
    ASSERT_TRUE(store.AddReportGroup("E", "", e));
    // A move rewrites an existing membership and does not create one, so a group that is in no
    // group cannot be moved.
    EXPECT_FALSE(store.ChangeReportGroupParent(e, a));
    EXPECT_EQ(store.LastErrorMessage(), "Report group 5 is in no report group.");
}

// A group's stored row, as the lists give it.
TEST_P(ReportStore, ReadsOneGroup) {
    int32_t id = 0;
    ASSERT_TRUE(store.AddReportGroup("Sales", "  Monthly  ", id));
    bool found = false;
    std::string name, desc;
    // The return value tells whether the read worked, and found whether there is such a group. An
    // id that is not stored is therefore a success with found false, while a database error
    // returns false.
    ASSERT_TRUE(store.GetReportGroup(id, found, name, desc)) << store.LastErrorMessage();
    EXPECT_TRUE(found);
    EXPECT_EQ(name, "Sales");
    // The description comes back without any blanks around it, whereas the stored text keeps the
    // leading ones.
    EXPECT_EQ(desc, "Monthly");
    ASSERT_TRUE(store.GetReportGroup(99, found, name, desc));
    EXPECT_FALSE(found);
    // Takes the table away so that the next read fails in the database rather than finding
    // nothing.
    conn->Execute("DROP TABLE TAVOReportGroup");
    EXPECT_FALSE(store.GetReportGroup(id, found, name, desc));
    EXPECT_FALSE(found);
    // Compares only the beginning of the text, because the rest depends on the database.
    EXPECT_EQ(store.LastErrorMessage().rfind("Err#", 0), 0u) << store.LastErrorMessage();
}

// No group or report is stored here, so a call that got past its argument checks would complain of
// something missing instead. The texts expected show that the arguments are checked before any
// lookup.
TEST_P(ReportStore, TreeMembersCheckTheirArgumentsFirst) {
    // The call has already run when the body starts, so the message read there is its own.
    const auto fails = [&](bool result, const char* message) {
        EXPECT_FALSE(result) << message;
        EXPECT_EQ(store.LastErrorMessage(), message);
    };
    int32_t start = 0;
    fails(store.AddReportGroupToGroup(0, 1), "The Parent Group ID field was not specified.");
    fails(store.AddReportGroupToGroup(1, 0), "The Child Group ID field was not specified.");
    // Negative ids are refused here just like 0, unlike in RemoveReport.
    fails(store.RemoveReportGroupFromGroup(-1, 1), "The Parent Group ID field was not specified.");
    fails(store.RemoveReportGroupFromGroup(1, -1), "The Child Group ID field was not specified.");
    fails(store.AddReportToGroup(0, 1, 1), "The Group ID field was not specified.");
    fails(store.AddReportToGroup(1, 0, 1), "The Report ID field was not specified.");
    fails(store.RemoveReportFromGroup(0, 1), "The Group ID field was not specified.");
    fails(store.RemoveReportFromGroup(1, 0), "The Report ID field was not specified.");
    fails(store.AddReportStart(start, 0), "The Report Start Group was not specified.");
    fails(store.ChangeReportGroupParent(0, 1), "Report Group was not specified");
    fails(store.ChangeReportGroupParent(1, 0), "New Report Group Parent was not specified");
    fails(store.ChangeReportStartNumber(0, 1), "OldReportStartID ID was not specified");
    fails(store.ChangeReportStartNumber(1, 0), "OldReportStartID ID was not specified");
    fails(store.RemoveReportGroup(0), "The Report Group ID was not specified.");
    fails(store.RemoveStartGroup(0), "The Report Start ID was not specified.");
    fails(store.UpdateReportGroup(0, "n", "d"), "Report Group ID was not specified");
    fails(vb::CBool(store.UpdateReportGroupSequence(0, 1, 1)),
          "The Parent Group ID field was not specified.");
    fails(vb::CBool(store.UpdateReportGroupSequence(1, 0, 1)),
          "The Group ID field was not specified.");
    // A reorder needs a sequence above 0. AddReportToGroup is wider: it accepts 0, and takes -1 as
    // a request for the next one.
    fails(vb::CBool(store.UpdateReportGroupSequence(1, 1, 0)),
          "The Sequence field was not specified.");
    fails(vb::CBool(store.UpdateReportToGroupReportSequence(0, 1, 1)),
          "The Group ID field was not specified.");
    fails(vb::CBool(store.UpdateReportToGroupReportSequence(1, 0, 1)),
          "The Report ID field was not specified.");
    fails(vb::CBool(store.UpdateReportToGroupReportSequence(1, 1, 0)),
          "The Report Sequence field was not specified.");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportToReportGroup"), std::vector<std::string>{"0|"});

    // References: reads need the connection only, writes both.
    CTableReport bare;
    vb::Variant list;
    long count = 0;
    EXPECT_FALSE(bare.GetReportList(list, count));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    // This method returns a bare number, so without a connection it gives 0, the same as when
    // there is nothing to count.
    EXPECT_EQ(bare.GetReportGroupCount(), 0);
    bare.SetAdoConnectionRef(conn);
    // A connection is enough for reading; the write after it also asks for the settings and fails
    // without them.
    EXPECT_TRUE(bare.GetReportList(list, count)) << bare.LastErrorMessage();
    int32_t id = 0;
    EXPECT_FALSE(bare.AddReport("x", id));
    EXPECT_EQ(bare.LastErrorMessage(), "The Config Settings reference has not been set.");
}

// gtest runs a TEST_P only for fixtures that are instantiated. The derived fixture below is a
// separate suite and needs its own line.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportStore);

/// The catalogue and tree tables with the options table that keeps the id
/// counters, and a second administrator with a connection and configuration
/// object of his own.
class ReportStoreOfTwoAdministrators : public ReportStore {
  protected:
    // Builds on the base SetUp, which creates the other tables and wires the first store.
    void SetUp() override {
        ReportStore::SetUp();
        // Needed again here: the return in the base SetUp ends that function and not this one.
        if (IsSkipped()) return;
        // With this table present the last id given out is kept in the database, so removed ids
        // are not handed out again.
        test::CreateTables(conn, settings, {EAdminTable_ConfigOptions});
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(db->ConnectionString());
        // A connection of its own, so that what one store does reaches the other through the
        // database alone.
        other.SetAdoConnectionRef(db->Open());
        other.SetConfigSettingsRef(otherSettings.get());
    }

    // Declared before the store that points to it and therefore destroyed after it.
    std::shared_ptr<CConfigSettings> otherSettings;
    CTableReport other;
};

// A group or report another administrator removed keeps its id from coming
// again, so what a window read about it never reaches a row made later: a new
// group or report, of either administrator, gets a new id; rows another
// program stored with higher ids are passed.
TEST_P(ReportStoreOfTwoAdministrators, ARemovedGroupsOrReportsIdNeverNamesANewOne) {
    // The store is a parameter so that either administrator can add, which shows that both draw
    // from one series of ids.
    const auto addGroup = [](CTableReport& by, const std::string& name) {
        int32_t id = 0;
        EXPECT_TRUE(by.AddReportGroup(name, "", id)) << by.LastErrorMessage();
        return id;
    };
    const auto addReport = [](CTableReport& by, const std::string& name) {
        int32_t id = 0;
        EXPECT_TRUE(by.AddReport(name, id)) << by.LastErrorMessage();
        return id;
    };
    EXPECT_EQ(addGroup(store, "Sales"), 1);
    EXPECT_EQ(addGroup(other, "East"), 2);
    ASSERT_TRUE(other.RemoveReportGroup(2)) << other.LastErrorMessage();
    // Group 2 is gone and the largest stored id is 1, yet the next is 3: the id comes from the
    // saved counter.
    EXPECT_EQ(addGroup(other, "B-new"), 3);
    // This store last gave out 1 itself and still continues at 4, so it reads the counter anew
    // instead of keeping its own.
    EXPECT_EQ(addGroup(store, "West"), 4);
    ASSERT_TRUE(store.RemoveReportGroup(4)) << store.LastErrorMessage();
    ASSERT_TRUE(store.RemoveReportGroup(3)) << store.LastErrorMessage();
    // Only group 1 is left, and largest plus one would give 2; the counter stands at 4, so the new
    // group gets 5.
    EXPECT_EQ(addGroup(other, "North"), 5);
    conn->Execute(
        "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName) VALUES (9, 'Loaded')");
    // The row loaded with id 9 is ahead of the counter at 5. The larger of the two counts, which
    // makes the new id 10.
    EXPECT_EQ(addGroup(store, "South"), 10);
    // What the first administrator read of group 2 reaches nothing.
    EXPECT_FALSE(store.AddReportGroupToGroup(1, 2));
    EXPECT_EQ(store.LastErrorMessage(), "Report group 2 does not exist.");
    EXPECT_FALSE(store.ReportGroupStored(2));
    EXPECT_EQ(store.LastErrorMessage(), "Report group 2 does not exist.");
    // The same question about a group that is there succeeds, so the refusal for group 2 is not a
    // general failure.
    EXPECT_TRUE(store.ReportGroupStored(10)) << store.LastErrorMessage();

    // Reports have a counter apart from the groups and begin at 1, although the groups have
    // reached 10.
    EXPECT_EQ(addReport(store, "Bills"), 1);
    EXPECT_EQ(addReport(other, "Use"), 2);
    ASSERT_TRUE(other.RemoveReport(2)) << other.LastErrorMessage();
    EXPECT_EQ(addReport(store, "Rates"), 3);
    std::string name, file, description, templ;
    // Had Rates taken the freed id 2, this read would have returned it in place of the removed
    // report.
    EXPECT_FALSE(store.GetReport(2, name, file, description, templ));
    // Each counter is one row holding the last id given out, not the next one: 10 for the groups
    // and 3 for the reports.
    EXPECT_EQ(Query("SELECT PropertyName, PropertyValue FROM TAVOConfigOptions"),
              (std::vector<std::string>{"LastReportGroupID|10|", "LastReportID|3|"}));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportStoreOfTwoAdministrators);

}  // namespace
}  // namespace tavo
