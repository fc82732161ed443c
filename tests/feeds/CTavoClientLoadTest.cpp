/*
 * Checks that a client CSV file is merged into the client tables or replaces them. The fixture
 * stores one client with a budget and a contact, gives the loader its connection, settings and
 * progress listener, and hands it files written to a temporary directory. The tests read the
 * tables back as text rows. The failure tests compare the client tables with a snapshot taken
 * before the load, which shows that a failed load was undone as a whole.
 */
#include "feeds/CTavoClientLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RefuseCompletion.h"
#include "StoredTables.h"
#include "UsageFixture.h"
#include "clients/CTableClient.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

class ProgressRecorder : public IClientLoadEvents {
  public:
    void ProgressMessage(const std::string& Msg) override { messages.push_back(Msg); }
    std::vector<std::string> messages;
};

class ClientCSVLoad : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        test::CreateTables(conn, settings,
                           {EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_ClientContact,
                            EAdminTable_ClientContactNumber});
        // The afternoon time matters: the registry's StartDate is expected as 2026-05-10 00:00:00,
        // so the load has to drop the time of day.
        host.clock->SetNow(vb::MakeDate(2026, 5, 10, 14, 30, 0));
        loader.SetAdoConnectionRef(conn);
        loader.SetConfigSettingsRef(settings.get());
        loader.SetEvents(&progress);
        // An earlier client with a budget and a contact.
        CTableClient clients;
        clients.SetAdoConnectionRef(conn);
        clients.SetConfigSettingsRef(settings.get());
        // The merge test relies on these values: ALT and invoice contact 1 must survive an update
        // that does not name their columns, while X is replaced by Z.
        ASSERT_TRUE(clients.AddClient(0, "A1", "STANDARD", "First name", 1, "ALT", {"X"}));
        ASSERT_TRUE(clients.AddClientBudget(0, "A1", "", 2026, 0, vb::Currency::FromDouble(10),
                                            vb::Currency(), vb::Currency(), vb::Currency()));
        long idx = 0;
        CTableClient::Contact contact;
        contact.ContactName = "Ann";
        ASSERT_TRUE(clients.AddClientContact(0, "A1", idx, contact));
    }
    std::string File(const std::string& text) { return dir.Write("clients.csv", text).string(); }
    std::vector<std::string> Table(const std::string& name) { return test::TableRows(conn, name); }
    std::vector<std::vector<std::string>> Stored() { return test::ClientTables(conn); }
    // Gives the id of the single registry row. Rows ends a column with '|', so '17|' becomes '17'.
    // Any other row count gives a text such as '<2 rows>', which matches no stored id.
    std::string LoadId() {
        const auto ids = test::Rows(conn, "SELECT LoadTrackingUID FROM TAVOLoadTracking");
        return ids.size() == 1 ? ids[0].substr(0, ids[0].size() - 1)
                               : "<" + std::to_string(ids.size()) + " rows>";
    }

    test::TempDir dir;
    ProgressRecorder progress;
    // Declared after progress, so it is destroyed first and the listener it was given outlives it.
    CTavoClientLoad loader;
};

TEST_P(ClientCSVLoad, MergeUpdatesExistingAccountsAndInsertsTheOthers) {
    // The header differs in case from the columns and names one that the table lacks. The values
    // 77 and 0 for LoadTrackingUID must not be stored, since the load writes its own id there. The
    // blank line is no record, which leaves three. The quotes keep the comma inside the name.
    const std::string path = File(
        "accountcode,AccountName,RATETABLE,NoSuchColumn,LoadTrackingUID,ActionCode1\r\n"
        "A1,Renamed,PREMIUM,ignored,77,Z\r\n"
        "\r\n"
        "O'Brien,\"Smith, Jones\",STANDARD,x,0,Q\r\n"
        "SHORT,Short one\r\n");
    ASSERT_TRUE(loader.LoadFromCSVFile(path)) << loader.LastErrorMessage();
    EXPECT_EQ(loader.RecordsLoaded(), 3);
    const std::string id = LoadId();
    // SHORT ends after two fields: RateTable and ActionCode1, named in the header, become empty
    // text, while AltAcctCode and InvoiceContact, absent from the header, are NULL.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT LoadTrackingUID, AccountCode, AccountName, RTRIM(RateTable), "
                         "AltAcctCode, ActionCode1, InvoiceContact FROM TAVOClient ORDER BY "
                         "AccountCode"),
              (std::vector<std::string>{id + "|A1|Renamed|PREMIUM|ALT|Z|1|",
                                        id + "|O'Brien|Smith, Jones|STANDARD|<NULL>|Q|<NULL>|",
                                        id + "|SHORT|Short one||<NULL>||<NULL>|"}))
        << "an update changes only the named columns; a short record gives empty text";
    EXPECT_EQ(Table("TAVOClientBudget").size(), 1u) << "merging keeps budgets";
    EXPECT_EQ(test::Rows(conn,
                         "SELECT FileType, FileName, SourceSystem, SourceFeed, "
                         "TotalRecsLoaded, StartDate FROM TAVOLoadTracking"),
              std::vector<std::string>{"Client|" + path + "|TAVO|TAVO|3|2026-05-10 00:00:00|"});
    ASSERT_FALSE(progress.messages.empty());
    EXPECT_EQ(progress.messages.back(), "Loading Client table from '" + path + "' (100%)...");
}

TEST_P(ClientCSVLoad, ValuesFollowTheColumnTypes) {
    conn->Execute("ALTER TABLE TAVOClient ADD LastAudit TIMESTAMP");
    conn->Execute("ALTER TABLE TAVOClient ADD Credit NUMERIC(19,4)");
    conn->Execute("UPDATE TAVOClient SET LastAudit='2020-01-02 03:04:05', Credit=5");
    const std::string path = File(
        "AccountCode,InvoiceContact,LastAudit,Credit\r\n"
        "A1,2.5,not a date,1234.5678\r\n"
        "B2,abc,3/4/2025 10:15:00 AM,-0.5\r\n"
        "C3,3.5,,1E3\r\n");
    ASSERT_TRUE(loader.LoadFromCSVFile(path)) << loader.LastErrorMessage();
    // InvoiceContact is a whole number, so 2.5 becomes 2 and 3.5 becomes 4. The date 3/4/2025 is
    // read month first, as March 4. Credit is multiplied by 10000 to compare its four decimals as
    // a whole number: 1234.5678 gives 12345678.
    EXPECT_EQ(
        test::Rows(conn,
                   "SELECT AccountCode, InvoiceContact, LastAudit, Credit * 10000 FROM "
                   "TAVOClient ORDER BY AccountCode"),
        (std::vector<std::string>{"A1|2|2020-01-02 03:04:05|12345678|",
                                  "B2|0|2025-03-04 10:15:00|-5000|", "C3|4|<NULL>|10000000|"}))
        << "halves to even; no number is 0; no date keeps the stored one or inserts NULL";
}

TEST_P(ClientCSVLoad, OverwriteEmptiesTheClientTablesAndInsertsEveryRecord) {
    const std::string path = File("AccountCode,AccountName,RateTable\r\nN1,New,STANDARD\r\n");
    ASSERT_TRUE(loader.LoadFromCSVFile(path, /*OverwriteAll=*/true)) << loader.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn, "SELECT AccountCode, AccountName FROM TAVOClient"),
              std::vector<std::string>{"N1|New|"});
    EXPECT_TRUE(Table("TAVOClientBudget").empty());
    EXPECT_TRUE(Table("TAVOClientContact").empty());
}

TEST_P(ClientCSVLoad, AFailingRecordLeavesTheClientsAsTheyWereAndNoRegistryRow) {
    // Holds A1 with its budget and contact, so the comparison after the overwrite also proves that
    // the deletes were undone.
    const auto before = Stored();
    // Overwrite: the same account twice fails the second insert.
    std::string path = File("AccountCode,AccountName\r\nN1,One\r\nN2,Two\r\nN1,Again\r\n");
    EXPECT_FALSE(loader.LoadFromCSVFile(path, /*OverwriteAll=*/true));
    EXPECT_EQ(loader.RecordsLoaded(), 3);
    // rfind with position 0 tests how the text begins; the rest of the statement is not compared.
    // The row number counts records, so 'N1,Again' is row 3, while Line# counts the header too and
    // gives 4.
    EXPECT_EQ(loader.LastErrorMessage().rfind("Error while loading table: TAVOClient\r\nError on "
                                              "row: 3\r\nSQL Statement: INSERT INTO TAVOClient (",
                                              0),
              0u)
        << loader.LastErrorMessage();
    EXPECT_NE(loader.LastErrorMessage().find("Line#4\r\nLine Text: 'N1,Again'"), std::string::npos);
    EXPECT_EQ(Stored(), before);

    // Merge: a whole number beyond 32 bits.
    path = File("AccountCode,InvoiceContact\r\nA1,1\r\nN9,99999999999\r\n");
    EXPECT_FALSE(loader.LoadFromCSVFile(path));
    EXPECT_NE(loader.LastErrorMessage().find("Error on row: 2"), std::string::npos)
        << loader.LastErrorMessage();
    EXPECT_EQ(Stored(), before);

    // A record without an account code cannot be inserted.
    path = File("AccountName\r\nNobody\r\n");
    EXPECT_FALSE(loader.LoadFromCSVFile(path));
    EXPECT_EQ(Stored(), before);

    // A column of a type the loader does not write.
    conn->Execute("ALTER TABLE TAVOClient ADD Tiny SMALLINT");
    const auto withColumn = Stored();
    path = File("AccountCode,Tiny\r\nZ1,1\r\n");
    EXPECT_FALSE(loader.LoadFromCSVFile(path, true));
    EXPECT_EQ(loader.LastErrorMessage().rfind("Internal Error: Unknown field type '2'", 0), 0u)
        << loader.LastErrorMessage();
    EXPECT_EQ(Stored(), withColumn);
}

TEST_P(ClientCSVLoad, ARefusedRegistryCompletionFailsTheLoadAndKeepsNothing) {
    const auto before = Stored();
    test::RefuseLoadCompletion(conn, GetParam());
    // The record is valid, so the failure comes from the registry update alone, and the clients
    // removed by the overwrite must be back afterwards.
    EXPECT_FALSE(loader.LoadFromCSVFile(File("AccountCode,AccountName\r\nN1,One\r\n"), true));
    EXPECT_EQ(loader.LastErrorMessage().rfind("Unable to update audit table: ", 0), 0u)
        << loader.LastErrorMessage();
    EXPECT_EQ(Stored(), before);
}

TEST_P(ClientCSVLoad, EmptyFilesAndEarlyFailures) {
    // A file without even a header is a successful load of nothing and still gets its registry
    // row.
    ASSERT_TRUE(loader.LoadFromCSVFile(File(""))) << loader.LastErrorMessage();
    EXPECT_EQ(loader.RecordsLoaded(), 0);
    EXPECT_EQ(test::Rows(conn, "SELECT FileType, TotalRecsLoaded FROM TAVOLoadTracking"),
              std::vector<std::string>{"Client|0|"});
    // Clears that row, so that the last check sees just the failing calls.
    conn->Execute("DELETE FROM TAVOLoadTracking");

    EXPECT_FALSE(loader.LoadFromCSVFile((dir / "missing.csv").string()));
    EXPECT_EQ(loader.LastErrorMessage(),
              "Unable to find the file '" + (dir / "missing.csv").string() + "'");
    // Its references are set one at a time to show the order of the checks: connection first, then
    // settings.
    CTavoClientLoad unlent;
    EXPECT_FALSE(unlent.LoadFromCSVFile(File("AccountCode\r\nX\r\n")));
    EXPECT_EQ(unlent.LastErrorMessage(), "The ADO Connection reference has not been set.");
    unlent.SetAdoConnectionRef(conn);
    EXPECT_FALSE(unlent.LoadFromCSVFile(File("AccountCode\r\nX\r\n")));
    EXPECT_EQ(unlent.LastErrorMessage(), "The Config settings reference has not been set.");
    EXPECT_TRUE(Table("TAVOLoadTracking").empty());
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientCSVLoad);

}  // namespace
}  // namespace tavo
