/*
 * Checks loading clients, rates and summary rows from a desktop database into the server tables. A
 * test typically fills a temporary desktop database with SQL, queues an answer where the load asks
 * before overwriting, runs the load and reads the tables back as text rows. The recorder takes the
 * loader's percent and status calls and can answer a percent call with a cancel, so it both
 * observes and steers a load. Failed and cancelled loads must leave the tables as they were
 * before.
 */
#include "feeds/CTavoDesktopLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DesktopDatabase.h"
#include "RefuseCompletion.h"
#include "StoredTables.h"
#include "UsageFixture.h"
#include "testsupport/TempDir.h"
#include "usage/CTableLoadTracking.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

class DesktopRecorder : public IFeedLoadProgress {
  public:
    void PercentDone(long Pct, bool& CancelFlag) override {
        percents.push_back(Pct);
        // cancelAt counts calls from 1, and 0 turns cancelling off. The count runs over the
        // recorder's whole life, not per load: after a load with nine reports, a limit of 2 is met
        // at the first report of the next one.
        if (cancelAt > 0 && static_cast<long>(percents.size()) >= cancelAt) CancelFlag = true;
    }
    void StatusMessage(const std::string& Msg) override { messages.push_back(Msg); }
    long cancelAt = 0;
    std::vector<long> percents;
    std::vector<std::string> messages;
};

class DesktopLoad : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        // A skip in the base SetUp ends just that function, so this one must return before it uses
        // the connection; desktop then stays null.
        if (IsSkipped()) return;
        test::CreateTables(
            conn, settings,
            {EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_ClientContact,
             EAdminTable_ClientContactNumber, EAdminTable_Rate, EAdminTable_RateGroup,
             EAdminTable_RateToRateGroup, EAdminTable_RateShift});
        // The date reaches the stored data: it makes 2026 the first budget year and appears in the
        // contact's comment as Sunday, May 10, 2026 at 02:30 PM.
        host.clock->SetNow(vb::MakeDate(2026, 5, 10, 14, 30, 0));
        desktop = std::make_unique<test::DesktopDatabase>((dir / "desktop.mdb").string());
        loader.SetAdoConnection(conn);
        loader.SetConfigSettingsRef(settings.get());
        loader.SetEvents(&events);
        loader.SetDesktopConnectionString(desktop->ConnectionString());
    }
    void TearDown() override {
        // Gives up the desktop database while the base fixture is still set up. TearDown also runs
        // after a skip, where the pointer is null and reset does nothing.
        desktop.reset();
        test::UsageTest::TearDown();
    }
    // Builds the INSERT for one client. budget1 is SQL text, a number or NULL, and goes in
    // unquoted; code and rate are not escaped, so they must hold no apostrophe. The last digit of
    // a numbered amount column picks the year and the digits before it the period: ClientBudget131
    // is period 13 of the first year, ClientActual012 period 1 of the second, and ClientBudget2
    // period 0 of the second.
    static std::string Client(const std::string& code, const std::string& rate,
                              const std::string& budget1 = "NULL") {
        return "INSERT INTO Client (AccountCode, Rate, ClientDesc1, ClientDesc2, ClientDesc5, "
               "AltAcctCode, ActionCode1, ClientBudget1, ClientActual1, ClientBudget131, "
               "ClientBudget2, ClientActual012) VALUES ('" +
               code + "', '" + rate + "', '  Name " + code +
               "  ', 'Line 2', 'Line 5', 'ALT', 'A', " + budget1 + ", 12.5, 13, 20, -1.25)";
    }
    // Within one rate table the codes need different indexes for the load to accept them; another
    // table may use the same code and index again.
    static std::string Rate(const std::string& table, const std::string& code, int index) {
        return "INSERT INTO Rate (RateTable, RateCode, RateIndex, Description, RateValue, "
               "ResourceValue, DiscountDollars, Discount, DiscountIndex, RateValue1, RateValue6, "
               "Notes) VALUES ('" +
               table + "', '" + code + "', " + std::to_string(index) + ", 'Desc " + code +
               "', 1.5, 2, 3.25, 0.5, 4, 'F', 'X', 'not read')";
    }
    std::vector<std::string> Table(const std::string& name) { return test::TableRows(conn, name); }
    std::vector<std::vector<std::string>> ClientData() { return test::ClientTables(conn); }
    std::vector<std::vector<std::string>> RateData() { return test::RateTables(conn); }

    test::TempDir dir;
    std::unique_ptr<test::DesktopDatabase> desktop;
    DesktopRecorder events;
    CTavoDesktopLoad loader;
};

TEST_P(DesktopLoad, ClientTableReplacesClientsWithBudgetsAndContacts) {
    // A first load puts client OLD and a registry row in place, so that the second has something
    // to replace.
    desktop->Run({Client("OLD", "STANDARD")});
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Client))
        << loader.LastErrorMessage();
    desktop->Run({"DELETE FROM Client",
                  "INSERT INTO Client (AccountCode, Rate) VALUES ('TAVO CONFIGURATION RECORD', "
                  "'X')",
                  Client("C1", "STANDARD", "100"), Client("C2", "PREMIUM")});
    // Clears the lists by assignment. The object stays at its address, so the pointer given to the
    // loader remains good.
    events = DesktopRecorder();
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Client))
        << loader.LastErrorMessage();
    EXPECT_EQ(loader.RecsLoadedCount(), 2);
    EXPECT_EQ(host.msgBox->shown.back().prompt,
              "Warning: Existing Client data will be overwritten with information from TAVO "
              "Desktop, including Budget and Actual figures.\r\n\r\nAre you sure you want to "
              "continue?");
    // One and two loaded rows out of three, rounded: 33.3 gives 33 and 66.7 gives 67. The
    // configuration row is passed over without a report, so 100 is not reached.
    EXPECT_EQ(events.percents, (std::vector<long>{33, 67}))
        << "the total counts the configuration row";
    EXPECT_EQ(
        test::Rows(conn,
                   "SELECT AccountCode, AccountName, RTRIM(RateTable), AltAcctCode, "
                   "InvoiceContact, ActionCode1 FROM TAVOClient ORDER BY AccountCode"),
        (std::vector<std::string>{"C1|Name C1|STANDARD|ALT|1|A|", "C2|Name C2|PREMIUM|ALT|1|A|"}));
    // Amounts are multiplied by 100 to compare whole numbers: 12.5 shows as 1250 and -1.25 as
    // -125. The expected rows stand in the order of their text, not of the ORDER BY: '2025|13|'
    // comes before '2025|1|' because '3' sorts before '|'.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT Year, Period, BudgetAmt * 100, ActualAmt * 100 FROM "
                         "TAVOClientBudget WHERE AccountCode='C1' AND (Period=0 OR "
                         "Period=13 OR Period=1) ORDER BY Year, Period"),
              (std::vector<std::string>{"2025|0|2000|0|", "2025|13|0|0|", "2025|1|0|-125|",
                                        "2026|0|10000|1250|", "2026|13|1300|0|", "2026|1|0|0|"}));
    // Two clients times two years times 14 periods, 0 to 13; periods without an amount are stored
    // as zeros too.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOClientBudget"), 56);
    // ClientDesc1 becomes the name without its outer blanks, ClientDesc2 the first address line
    // and ClientDesc5 the fourth.
    const auto contact = test::Rows(conn,
                                    "SELECT ContactIdx, ContactName, AddressLine1, "
                                    "AddressLine4, Comments FROM TAVOClientContact WHERE "
                                    "AccountCode='C1'");
    ASSERT_EQ(contact.size(), 1u);
    EXPECT_EQ(contact[0], "1|Name C1|Line 2|Line 5|Loaded from '" + desktop->Path() +
                              "' on Sunday, May 10, 2026 at 02:30 PM|");
    EXPECT_EQ(test::Rows(conn,
                         "SELECT FileType, FileName, SourceSystem, SourceFeed, "
                         "TotalRecsLoaded FROM TAVOLoadTracking WHERE DateDeleted IS NULL"),
              std::vector<std::string>{"Client|" + desktop->Path() + "|TAVODT|TAVODT|2|"})
        << "the earlier client load is marked deleted";
    EXPECT_EQ(events.messages.back(), "Loading complete.");
    EXPECT_EQ(std::count(events.messages.begin(), events.messages.end(), "Loaded 0 of 3 records"),
              1);
}

TEST_P(DesktopLoad, ClientLoadAnsweredNoFailingOrCancelledLeavesEverythingAsItWas) {
    desktop->Run({Client("A", "STANDARD"), Client("B", "STANDARD")});
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Client))
        << loader.LastErrorMessage();
    // Clients A and B, loaded successfully. The four unsuccessful loads below must leave exactly
    // these.
    const auto before = ClientData();

    host.msgBox->Answer(host::vbNo);
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Client));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(ClientData(), before);

    // The question is answered yes here, so the cancel comes from the percent callback; the
    // message is the same as for No.
    events.cancelAt = 1;
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Client));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(ClientData(), before);
    // Left at 1, it would cancel the next loads before their own errors could show.
    events.cancelAt = 0;

    desktop->Run({Client("C", "STANDARD"), Client("A", "PREMIUM")});  // A twice
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Client));
    EXPECT_FALSE(loader.LastErrorMessage().empty());
    EXPECT_EQ(ClientData(), before);

    desktop->Run({"DELETE FROM Client", Client("D", "")});
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Client));
    EXPECT_EQ(loader.LastErrorMessage(), "RateTable cannot be blank.");
    EXPECT_EQ(ClientData(), before);
}

TEST_P(DesktopLoad, RateTableReplacesCodesAndGroups) {
    // Eight rates: R1 stands in two rate tables, and R7 belongs to two groups. R1, R4, R5 and R6
    // have no group link.
    desktop->Run({Rate("STANDARD", "R1", 1), Rate("STANDARD", "R2", 2), Rate("STANDARD", "R3", 3),
                  Rate("STANDARD", "R4", 4), Rate("STANDARD", "R5", 5), Rate("STANDARD", "R6", 6),
                  Rate("PREMIUM", "R1", 1), Rate("STANDARD", "R7", 7),
                  "INSERT INTO RateGroup VALUES (10, 'Processing', 'Processing resources')",
                  "INSERT INTO RateGroup VALUES (20, 'Storage', 'Storage resources')",
                  "INSERT INTO RateToRateGroup VALUES ('R2', 10)",
                  "INSERT INTO RateToRateGroup VALUES ('R3', 20)",
                  "INSERT INTO RateToRateGroup VALUES ('R7', 10)",
                  "INSERT INTO RateToRateGroup VALUES ('R7', 20)"});
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Rate))
        << loader.LastErrorMessage();
    EXPECT_EQ(loader.RecsLoadedCount(), 9) << "the code in two groups comes twice";
    EXPECT_EQ(events.percents, (std::vector<long>{11, 22, 33, 44, 56, 67, 78, 89, 100}));
    EXPECT_EQ(test::Rows(conn,
                         "SELECT GroupTitle, GroupTitleLong FROM TAVORateGroup WHERE "
                         "GroupTitle<>'All Unassigned' ORDER BY PrintIndex"),
              (std::vector<std::string>{"Processing|Processing resources|",
                                        "Storage|Storage resources|"}));
    // A code ends up in a single group. R7 had links to 10 and 20 and keeps Storage, the later
    // one; codes without a link go to All Unassigned, and R1 appears once although two tables use
    // it.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT l.RateCode, g.GroupTitle FROM TAVORateToRateGroup l, "
                         "TAVORateGroup g WHERE l.RateGroup=g.RateGroup ORDER BY l.RateCode"),
              (std::vector<std::string>{"R1|All Unassigned|", "R2|Processing|", "R3|Storage|",
                                        "R4|All Unassigned|", "R5|All Unassigned|",
                                        "R6|All Unassigned|", "R7|Storage|"}));
    // The dates come from the load, as the source row gives none. RateValue11 was not set in the
    // source and is stored as empty text rather than NULL.
    EXPECT_EQ(
        test::Rows(conn,
                   "SELECT RateIndex, Description, RateValue, RateValue1, RateValue6, "
                   "RateValue11, EffDate, TermDate FROM TAVORate WHERE "
                   "RateTable='PREMIUM'"),
        std::vector<std::string>{"1|Desc R1|1.5|F|X||1980-01-01 00:00:00|2039-01-01 00:00:00|"});
    EXPECT_EQ(test::Rows(conn,
                         "SELECT FileType, SourceFeed, TotalRecsLoaded FROM "
                         "TAVOLoadTracking"),
              std::vector<std::string>{"Rate|TAVODT|9|"});

    // Two codes of one table with one index: the second is refused and nothing stays.
    const auto before = RateData();
    desktop->Run({Rate("STANDARD", "R8", 7)});
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Rate));
    EXPECT_EQ(loader.LastErrorMessage().rfind(
                  "Unable to update Desktop Rate record in Rate table: Rate index '7'", 0),
              0u)
        << loader.LastErrorMessage();
    EXPECT_EQ(RateData(), before);
    events.cancelAt = 2;
    // Removes the index clash, so that the cancel alone can stop this load.
    desktop->Run({"DELETE FROM Rate WHERE RateCode='R8'"});
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Rate));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(RateData(), before);
}

TEST_P(DesktopLoad, SummaryTableAddsRowsWithTheirDateRange) {
    // The rows are not in date order, and period 13 does not follow from its February dates. The
    // third row fills six columns and leaves the rest NULL.
    desktop->Run(
        {"INSERT INTO Summary VALUES ('2005-03-01 00:00:00', '2005-03-31 00:00:00', 3, "
         "'ACCT1', 'STANDARD', 'CPU', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 1.5, "
         "-2.5, 2, 123.45)",
         "INSERT INTO Summary VALUES ('2005-02-01 00:00:00', '2005-02-28 00:00:00', 13, "
         "'ACCT2', 'STANDARD', 'DISK', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 2, 3, "
         "1, 4)",
         "INSERT INTO Summary (FromDate, ToDate, Period, AccountCode4, RateTable, "
         "RateCode) VALUES ('2005-04-01 00:00:00', '2005-04-30 00:00:00', 4, 'ACCT3', "
         "'STANDARD', 'TAPE')"});
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary))
        << loader.LastErrorMessage();
    EXPECT_TRUE(host.msgBox->shown.empty()) << "a summary load asks nothing";
    EXPECT_EQ(events.percents, (std::vector<long>{33, 67, 100}));
    // NULL flags become empty text and NULL numbers 0. The period is taken over as it is, 13
    // included. The rows again stand in text order, which puts '2005|13|' first despite the ORDER
    // BY.
    EXPECT_EQ(
        test::Rows(conn,
                   "SELECT Year, Period, Shift, AccountCode, LenLevel1, RateCode, "
                   "BillFlag1, BillFlag9, RateValue, ResourceUnits, BreakId, "
                   "MoneyValue, UsageStartDate FROM TAVOSummary ORDER BY AccountCode"),
        (std::vector<std::string>{"2005|13|0|ACCT2|0|DISK|A|I|2|3|1|4|1899-12-31 00:00:00|",
                                  "2005|3|0|ACCT1|0|CPU|A|I|1.5|-2.5|2|123.45|1899-12-31 00:00:00|",
                                  "2005|4|0|ACCT3|0|TAPE|||0|0|0|0|1899-12-31 00:00:00|"}));
    // The range runs from the earliest FromDate to the latest ToDate, so the second source row
    // gives the start and the third the end.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT FileType, StartDate, EndDate, TotalRecsLoaded FROM "
                         "TAVOLoadTracking"),
              std::vector<std::string>{"Summary|2005-02-01 00:00:00|2005-04-30 00:00:00|3|"});

    // A cancel keeps nothing of the load; an empty table registers the empty date.
    const auto before = Table("TAVOSummary");
    events.cancelAt = 1;
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(events.messages.back(), "Cancelling...");
    EXPECT_EQ(Table("TAVOSummary"), before);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 1);
    // cancelAt is still 1, yet this load must succeed: with no rows there is no record at which to
    // cancel.
    desktop->Run({"DELETE FROM Summary"});
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary))
        << loader.LastErrorMessage();
    // The year 100 begins the range of an OLE date, so this is the earliest date it can hold.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT StartDate, EndDate FROM TAVOLoadTracking WHERE "
                         "TotalRecsLoaded=0"),
              std::vector<std::string>{"0100-01-01 00:00:00|0100-01-01 00:00:00|"});
}

TEST_P(DesktopLoad, ARefusedRegistryCompletionFailsTheLoadAndKeepsNothing) {
    desktop->Run({Client("A", "STANDARD"), Rate("STANDARD", "R1", 1)});
    test::RefuseLoadCompletion(conn, GetParam());
    for (const long type : {ECbsAdminLoadDesktop_Client, ECbsAdminLoadDesktop_Rate}) {
        // Both loads ask before overwriting, so an answer is queued for each pass.
        host.msgBox->Answer(host::vbYes);
        EXPECT_FALSE(loader.LoadTableFromDesktop(type));
        EXPECT_EQ(loader.LastErrorMessage().rfind("Unable to update audit table: ", 0), 0u)
            << loader.LastErrorMessage();
    }
    EXPECT_TRUE(Table("TAVOClient").empty());
    EXPECT_TRUE(Table("TAVORate").empty());
    EXPECT_TRUE(Table("TAVOLoadTracking").empty());
}

TEST_P(DesktopLoad, TheFrameChecksOpensAndGroups) {
    // 3 and 8 are not accepted as types: the call returns false and leaves the last message as it
    // was, so the message cannot explain this refusal.
    const std::string before = loader.LastErrorMessage();
    EXPECT_FALSE(loader.LoadTableFromDesktop(3));
    EXPECT_FALSE(loader.LoadTableFromDesktop(8));
    EXPECT_EQ(loader.LastErrorMessage(), before);

    loader.SetDesktopConnectionString("");
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Client));
    EXPECT_EQ(loader.LastErrorMessage(), "The Desktop database connection string cannot be blank.");
    EXPECT_TRUE(host.msgBox->shown.empty()) << "not asked";

    // The folder does not exist, so the open must fail. The message repeats the connection string
    // with the password starred out, and the later search for 'secret' covers the driver's text as
    // well.
    loader.SetDesktopConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                      (dir / "no such folder" / "x.mdb").string() +
                                      ";User ID=admin;Password=secret");
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary));
    EXPECT_EQ(loader.LastErrorMessage().rfind(
                  "Unable to open the Desktop connection with connection string "
                  "'Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                      (dir / "no such folder" / "x.mdb").string() +
                      ";User ID=admin;Password=********'\r\n\r\nErrors:\r\n",
                  0),
              0u)
        << loader.LastErrorMessage();
    EXPECT_EQ(loader.LastErrorMessage().find("secret"), std::string::npos);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 0);

    // One group per call outside a group; one shared inside.
    loader.SetDesktopConnectionString(desktop->ConnectionString());
    // Summary loads ask nothing, so no answers are queued; the empty source table still yields a
    // registry row per load.
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary));
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary));
    ASSERT_TRUE(loader.LoadGroupBegin());
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary));
    ASSERT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary));
    loader.LoadGroupEnd();
    // The first two rows belong to the single calls, the last two to those between LoadGroupBegin
    // and LoadGroupEnd.
    const auto groups =
        test::Rows(conn, "SELECT LoadGroupUID FROM TAVOLoadTracking ORDER BY LoadTrackingUID");
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_NE(groups[0], groups[1]);
    EXPECT_EQ(groups[2], groups[3]);

    // Braces quote a value that itself contains a semicolon and are not part of the result. The
    // key is matched without regard to case, and a string without it gives an empty path.
    EXPECT_EQ(CTavoDesktopLoad::DataSourceOf("Provider=X;Data Source={C:\\a;b.mdb};User ID=u"),
              "C:\\a;b.mdb");
    EXPECT_EQ(CTavoDesktopLoad::DataSourceOf("Provider=X;DATA SOURCE=My File.mdb;x=1"),
              "My File.mdb");
    EXPECT_EQ(CTavoDesktopLoad::DataSourceOf("Provider=X"), "");
}

TEST_P(DesktopLoad, TheMdbtoolsDriverIsTheDefaultAndReportsAMissingDatabase) {
    desktop.reset();  // the default driver settings: mdbtools
    const std::string missing = (dir / "missing.mdb").string();
    loader.SetDesktopConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + missing);
    EXPECT_FALSE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary));
    EXPECT_EQ(loader.LastErrorMessage().rfind("Unable to open the Desktop connection with "
                                              "connection string 'Provider=Microsoft.Jet.OLEDB.4.0;"
                                              "Data Source=" +
                                                  missing + "'\r\n\r\nErrors:\r\n",
                                              0),
              0u)
        << loader.LastErrorMessage();
    // The reason has to come from the driver opening the file. 'Can't open lib' is what the
    // unixODBC driver manager reports when it cannot load a driver library.
    EXPECT_NE(loader.LastErrorMessage().find("DB Error #1"), std::string::npos)
        << "the driver's own reason follows: " << loader.LastErrorMessage();
    EXPECT_EQ(loader.LastErrorMessage().find("Can't open lib"), std::string::npos)
        << "the mdbtools driver is installed and registered: " << loader.LastErrorMessage();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 0);
}

TEST_P(DesktopLoad, ARealAccessDatabaseThroughTheMdbtoolsDriver) {
    const char* mdb = std::getenv("TAVO_TEST_MDB_FILE");
    if (!mdb || !*mdb)
        GTEST_SKIP() << "no .mdb fixture: set TAVO_TEST_MDB_FILE to a desktop database holding "
                        "the Summary table (no Debian package writes .mdb files)";
    desktop.reset();  // the default driver settings: mdbtools
    loader.SetDesktopConnectionString(std::string("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                      mdb);
    // Just success is checked, because the contents of the given database are not known here.
    EXPECT_TRUE(loader.LoadTableFromDesktop(ECbsAdminLoadDesktop_Summary))
        << loader.LastErrorMessage();
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DesktopLoad);

}  // namespace
}  // namespace tavo
