/*
 * Runs the mainframe file loader against a database and checks the rows, event-log texts, status
 * messages and error texts it leaves. Each load goes through the fixture's Load, which turns a
 * list of lines into a file and starts the load picked by the type code. Client and rate loads put
 * their question to the scripted message box, so a test queues an answer first; summary loads ask
 * about duplicates through the event recorder instead. Failure tests take a snapshot of the
 * tables, run a load that must fail and compare again, so that any leftover row shows. The loader,
 * recorder and connection live through one test, so settings and stored rows carry over from one
 * load to the next.
 */
#include "feeds/CTavoMVSLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MainframeLines.h"
#include "RefuseCompletion.h"
#include "StoredTables.h"
#include "UsageFixture.h"
#include "testsupport/TempDir.h"
#include "usage/CTableLoadTracking.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using test::MainframeClient;
using test::MainframeRate;
using test::MainframeSummary;

/// Records what the loader reports; answers the duplicate question as told.
class MVSRecorder : public IMVSLoadEvents {
  public:
    // Only counts the call and leaves the cancel flag alone, so a mismatch would not stop a load
    // by itself.
    void SummaryBreakMismatch(std::vector<long>&, std::vector<long>&, long, bool&) override {
        ++breakMismatches;
    }
    void SummaryDuplicateData(vb::Date Start, vb::Date End, const std::string& System,
                              bool& CancelFlag) override {
        // Dates are put in ISO form so a test can compare one plain string, for example
        // "2005-03-01 2005-03-31 M".
        questions.push_back(vb::ToIsoDate(Start) + " " + vb::ToIsoDate(End) + " " + System);
        // The flag is written only for a No; left untouched, it lets the load go on and store the
        // duplicate rows.
        if (answerNo) CancelFlag = true;
    }
    void PercentDone(long Pct, bool& CancelFlag) override {
        percents.push_back(Pct);
        // The count covers all reports since the recorder was last reset, not those of the current
        // load. With cancelAfter at 1 the first report of a load cancels it whatever came before;
        // a higher value needs a fresh recorder to mean the same.
        if (cancelAfter > 0 && static_cast<long>(percents.size()) >= cancelAfter) CancelFlag = true;
    }
    void StatusMessage(const std::string& Msg) override { messages.push_back(Msg); }

    bool answerNo = false;
    // Zero means never cancel. The value stays in force for later loads until it is set back or
    // the recorder is replaced.
    long cancelAfter = 0;
    int breakMismatches = 0;
    std::vector<std::string> questions, messages;
    std::vector<long> percents;
};

// Ends every line with CR LF, the last one too. An empty list gives an empty text, which is how
// the tests make a file of zero bytes.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Fixture for all loads, parameterised by database. Tests must queue a message box answer before a
// client or rate load that gets as far as its question.
class MainframeLoad : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the code below would go on to create tables.
        if (IsSkipped()) return;
        CreateClientAndRateTables();
        // Fixes the time at 10 May 2026, 14:30. The expected tracking dates and the "02:30 PM" in
        // the rate comments rest on it.
        host.clock->SetNow(vb::MakeDate(2026, 5, 10, 14, 30, 0));
        loader.SetAdoConnectionRef(conn);
        loader.SetConfigSettingsRef(settings.get());
        // The loader is handed the address of the member, so assigning a new recorder to events
        // resets the records without changing where the loader reports.
        loader.SetEvents(&events);
        // The log may already hold entries; remembering the count lets Entries() return just those
        // of this test. It is taken last so that setup entries are left out too.
        entriesBefore = EventLogEntries().size();
    }

    // Uses the same file name on each call, and the rate comments test relies on that name. The
    // result is the loader's own; the reason for a failure is read from LastErrorMessage().
    bool Load(const std::vector<std::string>& lines, long type) {
        loader.SetFileName(dir.Write("mainframe.txt", Lines(lines)).string());
        return loader.LoadFileFromMVS(type);
    }
    std::vector<std::string> Table(const std::string& name) { return test::TableRows(conn, name); }
    // The last table of this snapshot is the load tracking table; the refused completion test
    // reads it with back().
    std::vector<std::vector<std::string>> ClientData() { return test::ClientTables(conn); }
    std::vector<std::vector<std::string>> RateData() { return test::RateTables(conn); }
    // The tracking table is part of the snapshot so that a failed load that left its registration
    // behind would be noticed, even with no summary row stored.
    std::vector<std::vector<std::string>> SummaryData() {
        return {Table("TAVOSummary"), Table("TAVOLoadTracking")};
    }
    /// The event-log texts written since the test began, oldest first.
    std::vector<std::string> Entries() {
        const std::vector<WinEventLogRecord> list = EventLogEntries();
        std::vector<std::string> texts;
        for (std::size_t i = entriesBefore; i < list.size(); ++i)
            texts.push_back(list[i].StringList.at(0));
        // Entries of an earlier load in the same test are included, so indexes into this list must
        // allow for them.
        return texts;
    }
    /// A client load that the stored data starts from: two clients of an earlier load.
    void StoreEarlierClients() {
        MainframeClient a, b;
        a.AccountCode = "OLD1";
        b.AccountCode = "OLD2";
        // This question is the first one shown in a test, which is why a following client load
        // finds its own at shown[1].
        host.msgBox->Answer(host::vbYes);
        // A fatal assertion in a helper ends only the helper; the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(Load({a.Line(), b.Line()}, EAdminLoadMVS_Client)) << loader.LastErrorMessage();
        // Clears messages and percents so that the test sees only its own load. The event log is
        // not reset and keeps the entries of this load.
        events = MVSRecorder();
        loader.SetEvents(&events);
    }

    test::TempDir dir;
    std::size_t entriesBefore = 0;
    // Declared before the loader, so it is destroyed after it and the loader's pointer to it stays
    // valid to the end.
    MVSRecorder events;
    CTavoMVSLoad loader;
};

TEST_P(MainframeLoad, ClientFileReplacesClientsWithBudgetsAndContacts) {
    StoreEarlierClients();
    MainframeClient config, one, two;
    config.AccountCode = "TAVO CONFIGURATION RECORD";
    // The apostrophe checks that the account code is stored as data and does not end an SQL string
    // early.
    one.AccountCode = "ACC'1";
    one.Descriptions = {"Finance", "Floor 2", "", "", "Berlin"};
    // The index is the period and the four values are budget 2026, budget 2025, actual 2026 and
    // actual 2025, in hundredths: 120000 is stored as 1200.00. The query further down multiplies
    // by 100 to get them back.
    one.Figures[0] = {120000, 110000, 5000, -250};
    one.Figures[13] = {1300, 0, 0, 0};
    two.AccountCode = "ACC2";
    two.RateTable = "PREMIUM";
    host.msgBox->Answer(host::vbYes);
    // Header, configuration record, blank line and trailer are mixed in to show that they are
    // passed over: six lines give two loaded records.
    ASSERT_TRUE(Load({"HEADER", config.Line(), one.Line(), "", two.Line(), "TRAILER"},
                     EAdminLoadMVS_Client))
        << loader.LastErrorMessage();
    EXPECT_EQ(loader.RecsLoadedCount(), 2);
    // One question came from StoreEarlierClients and one from this load.
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[1].prompt,
              "Warning: Existing Client data will be overwritten with information from TAVO MVS, "
              "including Budget and Actual figures.\r\n\r\nAre you sure you want to continue?");
    // The second button is No, so pressing Enter without reading does not overwrite the data.
    EXPECT_EQ(host.msgBox->shown[1].style,
              host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);

    const auto ids = test::Rows(conn,
                                "SELECT LoadTrackingUID FROM TAVOLoadTracking WHERE "
                                "DateDeleted IS NULL");
    ASSERT_EQ(ids.size(), 1u) << "the earlier client load is marked deleted";
    // Rows() ends each column with a bar; cutting off the last character leaves the bare id for
    // the queries and texts below.
    const std::string id = ids[0].substr(0, ids[0].size() - 1);
    EXPECT_EQ(test::Rows(conn,
                         "SELECT LoadTrackingUID, AccountCode, AccountName, RTRIM(RateTable), "
                         "InvoiceContact, AltAcctCode, ActionCode1, ActionCode8 FROM "
                         "TAVOClient ORDER BY AccountCode"),
              (std::vector<std::string>{id + "|ACC'1|Finance|STANDARD|1|ALT01|A|H|",
                                        id + "|ACC2|Account one|PREMIUM|1|ALT01|A|H|"}));
    // Two clients, two years and the periods 0 to 13 give 2 * 2 * 14 = 56 rows, so periods with no
    // amounts get a row too, and none of the earlier clients' rows remain.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOClientBudget"), 56);
    EXPECT_EQ(test::Rows(conn,
                         "SELECT Year, Period, RTRIM(RateCode), BudgetAmt * 100, ActualAmt * 100 "
                         "FROM TAVOClientBudget WHERE AccountCode='ACC''1' AND Period "
                         "IN (0, 13) ORDER BY Year, Period"),
              (std::vector<std::string>{"2025|0|*TOTAL*|110000|-250|", "2025|13|*TOTAL*|0|0|",
                                        "2026|0|*TOTAL*|120000|5000|", "2026|13|*TOTAL*|1300|0|"}));
    EXPECT_EQ(test::Rows(conn,
                         "SELECT AccountCode, ContactIdx, ContactName, AddressLine1, "
                         "AddressLine2, AddressLine5 FROM TAVOClientContact WHERE "
                         "AccountCode='ACC''1'"),
              std::vector<std::string>{"ACC'1|1|Finance|Finance|Floor 2|Berlin|"});
    // A client file brings no period of its own here, so start and end are both the day of the
    // fixed clock, without its time.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT FileType, SourceSystem, SourceFeed, TotalRecsLoaded, "
                         "StartDate, EndDate FROM TAVOLoadTracking WHERE LoadTrackingUID=" +
                             id),
              std::vector<std::string>{
                  "Client|OS/390|TAVOMVS|2|2026-05-10 00:00:00|2026-05-10 00:00:00|"});
    // The order matters as well as the texts: old data is removed before records are read, and the
    // audit row is updated before the batch is written.
    EXPECT_EQ(
        events.messages,
        (std::vector<std::string>{"Removing existing Client data...", "Loading records...",
                                  "Updating audit table...",
                                  "Performing batch update on 2 records...", "Loading complete."}));
    const auto entries = Entries();
    // Each successful load writes two entries, parameters and then results. The first pair belongs
    // to StoreEarlierClients, so this load has indexes 2 and 3.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].rfind("Process: Client File Load\r\nProcess Id: ", 0), 0u);
    EXPECT_NE(entries[2].find("Load Parameters\r\n\r\nInput Filename: "), std::string::npos);
    EXPECT_NE(entries[3].find("Load Results\r\n\r\nNumber of Records Loaded: 2\r\nSource System: "
                              "OS/390\r\nSource Feed: TAVO MVS\r\nLoad Tracking ID: " +
                              id),
              std::string::npos);
}

// The snapshot holds the two earlier clients and their tracking row. Each failing load must bring
// all of it back, although a client load begins by removing existing data.
TEST_P(MainframeLoad, ClientLoadAnsweredNoFailingOrCancelledLeavesEverythingAsItWas) {
    StoreEarlierClients();
    const auto before = ClientData();
    MainframeClient one, dup, three;
    one.AccountCode = "NEW1";
    dup.AccountCode = "NEW1";
    three.AccountCode = "NEW3";

    // No to the question.
    host.msgBox->Answer(host::vbNo);
    EXPECT_FALSE(Load({one.Line()}, EAdminLoadMVS_Client));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(ClientData(), before);

    // The same account twice: the second record fails the load, naming its line.
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(Load({one.Line(), "HEADER", dup.Line(), three.Line()}, EAdminLoadMVS_Client));
    EXPECT_NE(loader.LastErrorMessage().find("File Details:\r\nLine#3\r\nLine Text: 'CLIENT  NEW1"),
              std::string::npos)
        << loader.LastErrorMessage();
    EXPECT_EQ(events.messages.back(), "Loading failed.");
    EXPECT_EQ(ClientData(), before);

    // A cancel after the first record.
    events = MVSRecorder();
    loader.SetEvents(&events);
    events.cancelAfter = 1;
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(Load({one.Line(), three.Line(), "TRAILER"}, EAdminLoadMVS_Client));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(events.messages.back(), "User cancelled loading.");
    EXPECT_EQ(std::count(events.messages.begin(), events.messages.end(), "Loading complete."), 0);
    EXPECT_EQ(ClientData(), before);
    const auto entries = Entries();
    EXPECT_EQ(std::count_if(
                  entries.begin(), entries.end(),
                  [](const std::string& e) { return e.find("Load Results") != std::string::npos; }),
              1)
        << "only the earlier load wrote results";
}

// The load fails at its last bookkeeping step, after data has been handled. The refusal stays in
// place for both loads, so the client and the summary path are each shown to undo their work.
TEST_P(MainframeLoad, ARefusedRegistryCompletionFailsTheLoadAndKeepsNothing) {
    StoreEarlierClients();
    const auto clients = ClientData();
    test::RefuseLoadCompletion(conn, GetParam());
    MainframeClient one;
    one.AccountCode = "NEW1";
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(Load({one.Line()}, EAdminLoadMVS_Client));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix; the
    // database's own text follows it.
    EXPECT_EQ(loader.LastErrorMessage().rfind("Unable to update audit table: ", 0), 0u)
        << loader.LastErrorMessage();
    EXPECT_NE(loader.LastErrorMessage().find("completion refused"), std::string::npos);
    EXPECT_EQ(ClientData(), clients);
    MainframeSummary row;
    // No answer is queued because a summary load does not ask through the message box.
    EXPECT_FALSE(Load({row.Line()}, EAdminLoadMVS_Summary));
    EXPECT_EQ(loader.LastErrorMessage().rfind("Unable to update audit table: ", 0), 0u);
    EXPECT_TRUE(Table("TAVOSummary").empty());
    // The client load and the summary load must both leave the tracking table as
    // StoreEarlierClients left it.
    EXPECT_EQ(Table("TAVOLoadTracking"), clients.back());
}

TEST_P(MainframeLoad, RateFileReplacesCodesAndMakesGroupsOfSubtotalLines) {
    MainframeRate cpu, disk, tape, late, cpuPremium;
    disk.RateCode = "DISK";
    disk.RateIndex = "2";
    tape.RateCode = "TAPE";
    tape.RateIndex = "3";
    late.RateCode = "LATE";
    late.RateIndex = "4";
    cpuPremium.RateTable = "PREMIUM";
    host.msgBox->Answer(host::vbYes);
    // The order of lines decides the groups: a subtotal takes the codes since the previous
    // subtotal. CPU and DISK go to the first title, TAPE to the second, and LATE has no subtotal
    // after it and stays unassigned.
    ASSERT_TRUE(Load({cpu.Line(), disk.Line(), cpuPremium.Line(),
                      MainframeRate::Subtotal("Processing and disks"), tape.Line(),
                      MainframeRate::Subtotal("Processing and tapes", "S"), late.Line()},
                     EAdminLoadMVS_Rate))
        << loader.LastErrorMessage();
    EXPECT_EQ(host.msgBox->shown.back().prompt,
              "Warning: Existing Rate information will be removed.\r\n\r\nThe subtotals from the "
              "host system rate file will be used as the Rate Groups.\r\n\r\nAre you sure you "
              "want to continue?");
    // The count covers the two subtotal lines as well as the five rate lines, though only the
    // latter become rows in TAVORate.
    EXPECT_EQ(loader.RecsLoadedCount(), 7);
    // The short title is the first 12 characters, "Processing a" for both subtotals, so the second
    // joins the existing group and the long title of the first is kept.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT GroupTitle, GroupTitleLong, ParentUID FROM TAVORateGroup "
                         "WHERE ParentUID=0 AND GroupTitle<>'All Unassigned' ORDER BY "
                         "RateGroup"),
              (std::vector<std::string>{"Processing a|Processing and disks|0|"}))
        << "the second title shares its first 12 characters with the first";
    // Four links for five rates: a link belongs to the rate code, not to the rate table, so CPU
    // appears once although two tables hold it.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT l.RateCode, g.GroupTitle FROM TAVORateToRateGroup l, "
                         "TAVORateGroup g WHERE l.RateGroup=g.RateGroup ORDER BY "
                         "l.RateCode"),
              (std::vector<std::string>{"CPU|Processing a|", "DISK|Processing a|",
                                        "LATE|All Unassigned|", "TAPE|Processing a|"}));
    const auto rows = test::Rows(conn,
                                 "SELECT RateTable, RateCode, RateIndex, RateValue, "
                                 "RateValue11, EffDate, TermDate FROM TAVORate ORDER BY "
                                 "RateTable, RateCode");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "PREMIUM|CPU|1|1.5|N|1980-01-01 00:00:00|2039-12-31 00:00:00|");
    EXPECT_EQ(rows[1], "STANDARD|CPU|1|1.5|N|1980-01-01 00:00:00|2039-12-31 00:00:00|");
    const auto comments = test::Rows(conn, "SELECT Comments FROM TAVORate WHERE RateCode='DISK'");
    // Only the beginning is compared; the text holds the full path of the file and the fixed
    // clock's time in long form.
    EXPECT_EQ(comments[0].rfind("Loaded from file '" + (dir / "mainframe.txt").string() +
                                    "' on Sunday, May 10, 2026 at 02:30 PM",
                                0),
              0u)
        << comments[0];

    // Without the subtotals a subtotal line is a rate code, and every code stays unassigned.
    loader.SetUseMVSSubtotalsForRateGroups(false);
    // The setting stays on the loader for the loads that follow in this test.
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(Load({cpu.Line(), MainframeRate::Subtotal("Group text")}, EAdminLoadMVS_Rate))
        << loader.LastErrorMessage();
    EXPECT_NE(host.msgBox->shown.back().prompt.find(
                  "The Rate Groupings will be retained and not deleted."),
              std::string::npos);
    EXPECT_EQ(test::Rows(conn,
                         "SELECT r.RateCode, r.RateValue6, g.GroupTitle FROM TAVORate r, "
                         "TAVORateToRateGroup l, TAVORateGroup g WHERE r.RateCode=l.RateCode "
                         "AND l.RateGroup=g.RateGroup ORDER BY r.RateCode"),
              (std::vector<std::string>{"CPU||All Unassigned|", "ZSUB|T|All Unassigned|"}));
}

TEST_P(MainframeLoad, RateLoadFailingOrCancelledLeavesTheRatesAsTheyWere) {
    MainframeRate cpu, disk;
    disk.RateCode = "DISK";
    disk.RateIndex = "2";
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(
        Load({cpu.Line(), disk.Line(), MainframeRate::Subtotal("Everything")}, EAdminLoadMVS_Rate))
        << loader.LastErrorMessage();
    const auto before = RateData();

    // Copying disk carries its index 2 over to the new code, which makes the clash.
    MainframeRate same = disk;
    same.RateCode = "SAME";  // the index of DISK again
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(Load({cpu.Line(), disk.Line(), same.Line()}, EAdminLoadMVS_Rate));
    EXPECT_EQ(loader.LastErrorMessage(), "Rate index '2' is already used by rate code 'DISK'");
    EXPECT_EQ(events.messages.back(), "Cancelling batch update...");
    EXPECT_EQ(RateData(), before);

    // A subtotal line without a title is refused with the group's own text.
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(Load({cpu.Line(), MainframeRate::Subtotal("")}, EAdminLoadMVS_Rate));
    EXPECT_EQ(loader.LastErrorMessage(), "No group title was specified.");
    // If the marker were absent, find would return npos and substr would throw, so the test would
    // fail rather than compare a wrong piece.
    EXPECT_EQ(Entries().back().substr(Entries().back().find("Loading failed: ")),
              "Loading failed: No group title was specified.");
    EXPECT_EQ(RateData(), before);

    MainframeRate bad = disk;
    bad.RateIndex = "X1";
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(Load({cpu.Line(), bad.Line()}, EAdminLoadMVS_Rate)) << "the index is no number";
    // The message must point to the second line, where the index X1 stands, not to the valid CPU
    // line before it.
    EXPECT_NE(loader.LastErrorMessage().find("Line#2"), std::string::npos);
    EXPECT_EQ(RateData(), before);

    events.cancelAfter = 1;
    host.msgBox->Answer(host::vbYes);
    EXPECT_FALSE(Load({cpu.Line(), disk.Line()}, EAdminLoadMVS_Rate));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(events.messages.back(), "Cancelling batch update...");
    EXPECT_EQ(RateData(), before);

    host.msgBox->Answer(host::vbNo);
    EXPECT_FALSE(Load({cpu.Line()}, EAdminLoadMVS_Rate));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(RateData(), before);
}

TEST_P(MainframeLoad, AFileWithoutARecordOfTheLoadsKindReplacesNothing) {
    StoreEarlierClients();
    MainframeRate cpu;
    MainframeClient client, config;
    client.AccountCode = "NEW1";
    config.AccountCode = "TAVO CONFIGURATION RECORD";
    host.msgBox->Answer(host::vbYes);
    ASSERT_TRUE(Load({cpu.Line(), MainframeRate::Subtotal("Processing")}, EAdminLoadMVS_Rate))
        << loader.LastErrorMessage();
    // Both snapshots are taken after both loads, since the rate load also adds to the tracking
    // table that the client snapshot includes.
    const auto clients = ClientData();
    const auto rates = RateData();
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        long type;
        const char* text;
    };
    // Every case has lines in the file but none that counts as a record of the requested kind. A
    // subtotal does not count as a rate while subtotals are used for groups, so the last case is
    // refused.
    const std::vector<Case> cases = {
        {"a rate file given to the client load",
         {cpu.Line(), MainframeRate::Subtotal("All")},
         EAdminLoadMVS_Client,
         "The file holds no client records."},
        {"a client file given to the rate load",
         {client.Line()},
         EAdminLoadMVS_Rate,
         "The file holds no rate records."},
        {"blank lines only",
         {"", "   "},
         EAdminLoadMVS_Client,
         "The file holds no client records."},
        {"a header alone", {"HEADER"}, EAdminLoadMVS_Rate, "The file holds no rate records."},
        {"header, configuration record and trailer",
         {"HEADER", config.Line(), "TRAILER"},
         EAdminLoadMVS_Client,
         "The file holds no client records."},
        {"subtotal and total lines without a rate code",
         {"HEADER", MainframeRate::Subtotal("Processing", "S"), MainframeRate::Subtotal("All"),
          "TRAILER"},
         EAdminLoadMVS_Rate,
         "The file holds no rate records."},
    };
    for (const Case& c : cases) {
        host.msgBox->Answer(host::vbYes);
        EXPECT_FALSE(Load(c.lines, c.type)) << c.name;
        EXPECT_EQ(loader.LastErrorMessage(), c.text) << c.name;
        EXPECT_EQ(ClientData(), clients) << c.name;
        EXPECT_EQ(RateData(), rates) << c.name;
        // The last event-log entry must end with exactly the text that the loader reports, with
        // nothing after it.
        EXPECT_EQ(Entries().back().substr(Entries().back().find("Loading failed: ")),
                  std::string("Loading failed: ") + c.text)
            << c.name;
    }

    // Without groups made of them, subtotal lines are the rate codes the load stores.
    loader.SetUseMVSSubtotalsForRateGroups(false);
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(Load({"HEADER", MainframeRate::Subtotal("All"), "TRAILER"}, EAdminLoadMVS_Rate))
        << loader.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn, "SELECT RateCode, RateValue6 FROM TAVORate"),
              std::vector<std::string>{"ZSUB|T|"});
    loader.SetUseMVSSubtotalsForRateGroups(true);

    // An empty file replaces everything with nothing, as before.
    host.msgBox->Answer(host::vbYes);
    // No lines at all gives a file of zero bytes, which is accepted and clears the clients. The
    // blank-lines case above has content and is refused.
    EXPECT_TRUE(Load({}, EAdminLoadMVS_Client)) << loader.LastErrorMessage();
    EXPECT_TRUE(Table("TAVOClient").empty());
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(Load({}, EAdminLoadMVS_Rate)) << loader.LastErrorMessage();
    EXPECT_TRUE(Table("TAVORate").empty());
    // The refused loads in this test must not leave a tracking row without a file type.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE FileType IS NULL"), 0);
}

TEST_P(MainframeLoad, SummaryFileAddsRowsWithCalendarPeriodsAndAsksOnDuplicates) {
    // Clears the calendar so that the two periods inserted here alone decide the expected year and
    // period.
    conn->Execute("DELETE FROM TAVOCalendar");
    // Period 13 of 2004 runs into January 2005, so the record for 5 to 20 January must get year
    // 2004, which its own dates would not suggest.
    conn->Execute(
        "INSERT INTO TAVOCalendar (Year, Period, PeriodBeginDate, PeriodEndDate) VALUES "
        "(2004, 13, '2004-12-20 00:00:00', '2005-01-20 00:00:00')");
    conn->Execute(
        "INSERT INTO TAVOCalendar (Year, Period, PeriodBeginDate, PeriodEndDate) VALUES "
        "(2005, 3, '2005-02-26 00:00:00', '2005-03-31 00:00:00')");
    MainframeSummary march, january, subtotal, total;
    january.Start = "20050105";
    january.End = "20050120";
    // Two characters per level: 04, 08, blank and 16 are stored as 4, 8, 0 and 16, so a blank
    // length becomes zero and does not shift the next one.
    january.Lengths = "0408  16";
    // Differs from march only in its flags, with a T in fifth place, and is left out of the load.
    // The ZTOT line below is left out likewise, so four lines give two records.
    subtotal.BillFlags = "ABCDTFGHI";
    total.RateCode = "ZTOT";
    ASSERT_TRUE(
        Load({march.Line(), subtotal.Line(), january.Line(), total.Line()}, EAdminLoadMVS_Summary))
        << loader.LastErrorMessage();
    EXPECT_TRUE(events.questions.empty());
    EXPECT_EQ(loader.RecsLoadedCount(), 2);
    EXPECT_EQ(test::Rows(conn,
                         "SELECT Year, Period, Shift, AccountCode, LenLevel1, LenLevel2, "
                         "LenLevel3, LenLevel4, RateTable, RateCode, BillFlag1, BillFlag9, "
                         "RateValue, ResourceUnits, BreakId, MoneyValue FROM TAVOSummary "
                         "ORDER BY StartDate"),
              (std::vector<std::string>{
                  "2004|13|0|ACCT.01.02.03|4|8|0|16|STANDARD|CPU|A|H|1.5|-2.5|3|123.45|",
                  "2005|3|0|ACCT.01.02.03|4|8|12|16|STANDARD|CPU|A|H|1.5|-2.5|3|123.45|"}));
    // The registered dates are those of the first record in the file, March, although the January
    // record is earlier.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT FileType, SourceSystem, SourceFeed, TotalRecsLoaded, "
                         "StartDate, EndDate FROM TAVOLoadTracking"),
              std::vector<std::string>{
                  "Summary|OS/390|TAVOMVS|2|2005-03-01 00:00:00|2005-03-31 00:00:00|"});

    // The same file again: the question names the first record; No registers nothing.
    const auto before = SummaryData();
    events.answerNo = true;
    // Only the first record is asked about: both are stored already, yet one question is recorded.
    EXPECT_FALSE(Load({march.Line(), january.Line()}, EAdminLoadMVS_Summary));
    EXPECT_EQ(events.questions, std::vector<std::string>{"2005-03-01 2005-03-31 M"});
    EXPECT_EQ(loader.LastErrorMessage(), "User stopped duplicate data loading.");
    EXPECT_EQ(SummaryData(), before);

    // A record whose date is no date, or a cancel, fails after registration: nothing stays.
    events.answerNo = false;
    MainframeSummary bad;
    bad.RateCode = "DISK";
    bad.End = "2005XX31";
    EXPECT_FALSE(Load({january.Line(), march.Line(), bad.Line()}, EAdminLoadMVS_Summary));
    EXPECT_NE(loader.LastErrorMessage().find("Line#3"), std::string::npos)
        << loader.LastErrorMessage();
    EXPECT_EQ(SummaryData(), before);
    events.cancelAfter = 1;
    // The cancel text, rather than a date error, shows that the load stopped before the bad second
    // record mattered.
    EXPECT_FALSE(Load({january.Line(), bad.Line()}, EAdminLoadMVS_Summary));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(SummaryData(), before);

    // A file without records registers the empty date as its start and end.
    events.cancelAfter = 0;
    // Unlike client and rate loads, a summary load accepts a file that has lines but no records,
    // and registers it with a count of zero.
    ASSERT_TRUE(Load({total.Line(), "TRAILER"}, EAdminLoadMVS_Summary))
        << loader.LastErrorMessage();
    // The empty date is stored as 1 January of the year 100, the lowest value an OLE date can
    // hold.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT TotalRecsLoaded, StartDate, EndDate FROM TAVOLoadTracking "
                         "WHERE TotalRecsLoaded=0"),
              std::vector<std::string>{"0|0100-01-01 00:00:00|0100-01-01 00:00:00|"});
}

TEST_P(MainframeLoad, LoadGroupsAndTypes) {
    MainframeSummary one, two;
    two.RateCode = "DISK";
    ASSERT_TRUE(Load({one.Line()}, EAdminLoadMVS_Summary)) << loader.LastErrorMessage();
    ASSERT_TRUE(Load({two.Line()}, EAdminLoadMVS_Summary)) << loader.LastErrorMessage();
    // Outside LoadGroupBegin and LoadGroupEnd there is no current group, shown as -1; the two
    // loads above still got a group id each.
    EXPECT_EQ(loader.LoadGroupUID(), -1);
    ASSERT_TRUE(loader.LoadGroupBegin());
    // Both rows are stored already, so the duplicate question comes up; the recorder lets it pass
    // by default.
    ASSERT_TRUE(Load({two.Line()}, EAdminLoadMVS_Summary)) << loader.LastErrorMessage();
    ASSERT_TRUE(Load({one.Line()}, EAdminLoadMVS_Summary)) << loader.LastErrorMessage();
    loader.LoadGroupEnd();
    const auto groups =
        test::Rows(conn, "SELECT LoadGroupUID FROM TAVOLoadTracking ORDER BY LoadTrackingUID");
    ASSERT_EQ(groups.size(), 4u);
    // Rows 0 and 1 were loaded singly and differ, rows 2 and 3 share the group that was begun, and
    // that group is a new one.
    EXPECT_NE(groups[0], groups[1]);
    EXPECT_EQ(groups[2], groups[3]);
    EXPECT_NE(groups[1], groups[2]);

    // An unsupported type returns false without touching the last error text, so a caller cannot
    // learn the reason from it.
    const std::string before = loader.LastErrorMessage();
    EXPECT_FALSE(loader.LoadFileFromMVS(EAdminLoadMVS_Unknown));
    EXPECT_FALSE(loader.LoadFileFromMVS(3));
    EXPECT_EQ(loader.LastErrorMessage(), before);
    EXPECT_EQ(events.breakMismatches, 0);

    // The two loads word a missing file differently, so each text is checked by itself. No answer
    // is queued, as neither load gets to its question.
    loader.SetFileName((dir / "missing.txt").string());
    EXPECT_FALSE(loader.LoadFileFromMVS(EAdminLoadMVS_Client));
    EXPECT_EQ(loader.LastErrorMessage(),
              "The file '" + (dir / "missing.txt").string() + "' could not be found.");
    EXPECT_FALSE(loader.LoadFileFromMVS(EAdminLoadMVS_Rate));
    EXPECT_EQ(loader.LastErrorMessage(),
              "The file '" + (dir / "missing.txt").string() + "' was not found.");
    // Just the four successful loads are registered; the calls with a wrong type or a missing file
    // add no row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 4);
}

// Parameterised tests run only once they are instantiated; this runs each of them on both
// databases.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(MainframeLoad);

}  // namespace
}  // namespace tavo
