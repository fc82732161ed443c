/*
 * Runs CTableClient against a real database and checks how it stores clients, their contacts and
 * the contacts' numbers, which refusals it words itself, and how removals spread over four tables.
 * The tests call the fixture's clients object and then compare what is stored, read back through
 * the same object or by plain SQL on conn. SQL also plants rows with gaps, NULLs or odd indexes
 * that the tests need. Some tests bring in a second object, one with its own connection to play
 * another administrator and one with references left unset. The suites are parameterised by
 * database, so expectations must hold on whichever one is running.
 */
#include "clients/CTableClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "utilities/CTavoEventLog.h"

namespace tavo {
namespace {

using test::ListRow;
using test::ListRows;
using Rows = std::vector<std::string>;

// Helpers that turn calls with output parameters into return values, so that a test can compare
// them in one expression. They use EXPECT because gtest's ASSERT macros need a function returning
// void; after a failed call the helper still returns whatever its local variable holds, and the
// test goes on.
class Clients : public test::ClientTest {
  protected:
    // Reads the log afresh on each call. The log may hold entries from before the test, so a
    // caller compares sizes before and after a step and does not expect a fixed count.
    std::vector<WinEventLogRecord> EventEntries() {
        CTavoEventLog log;
        std::vector<WinEventLogRecord> list;
        long count = 0;
        EXPECT_TRUE(log.ReadAllEvents(-1, false, vb::Date::NoDate(), list, count));
        return list;
    }
    CTableClient::Contact ContactNamed(const std::string& name) {
        CTableClient::Contact c;
        c.ContactName = name;
        return c;
    }
    // idx starts at -1, so a positive result can only have come from the call. AddClientContact
    // does not ask whether the account has a client row, which lets a test add contacts to a bare
    // code.
    long AddContact(const std::string& account, const std::string& name, long load = 0) {
        long idx = -1;
        EXPECT_TRUE(clients.AddClientContact(load, account, idx, ContactNamed(name)))
            << clients.LastErrorMessage();
        return idx;
    }
    // Gives one string per number row, with a bar after each field: index, description, value, as
    // in 1|VOICE1|555-9|. An empty value therefore shows as two bars in a row.
    Rows Numbers(const std::string& account, long idx) {
        vb::Variant list;
        long count = 0;
        EXPECT_TRUE(clients.GetClientContactNumberList(account, idx, list, count));
        return ListRows(list, count);
    }
    // Reads through GetClient, where a NULL column and a stored 0 both come back as 0, meaning
    // that no contact is chosen.
    long InvoiceContact(const std::string& account) {
        CTableClient::Client c;
        EXPECT_TRUE(clients.GetClient(account, c)) << clients.LastErrorMessage();
        return c.InvoiceContact;
    }
};

TEST_P(Clients, ClientContactAndNumberTextsRoundTripWithQuotes) {
    // Quotes stand in the first and last of the eight codes, so a slip at either end of the list
    // of values would show. The last one is looked for again in column 13 of the client list
    // below.
    const std::array<std::string, 8> actions{"'", "B", "C", "D", "E", "F", "G", "'"};
    ASSERT_TRUE(clients.AddClient(7, "O'Neil", "STD'", "Name 'quoted'", 0, "Alt'1", actions))
        << clients.LastErrorMessage();
    CTableClient::Client read;
    ASSERT_TRUE(clients.GetClient("O'Neil", read)) << clients.LastErrorMessage();
    EXPECT_EQ(read.AccountName, "Name 'quoted'");
    EXPECT_EQ(read.AltAccountCode, "Alt'1");
    // Compared without trailing blanks, so that a column which pads its text to a fixed width
    // passes as well.
    EXPECT_EQ(vb::RTrim(read.RateTable), "STD'");
    EXPECT_EQ(read.ActionCodes, actions);

    CTableClient::Contact contact;
    contact.ContactName = "Mary O'Hara";
    contact.AddressLines = {"1 'A' St", "l'2", "l'3", "l'4", "l'5"};
    contact.Department = "R'D";
    contact.Office = "O'1";
    contact.Comments = "it's";
    // Starts at 0 because the first contact of an account must come back with index 1.
    long idx = 0;
    ASSERT_TRUE(clients.AddClientContact(7, "O'Neil", idx, contact)) << clients.LastErrorMessage();
    EXPECT_EQ(idx, 1);
    CTableClient::Contact back;
    ASSERT_TRUE(clients.GetClientContact("O'Neil", 1, back));
    EXPECT_EQ(back.ContactName, contact.ContactName);
    EXPECT_EQ(back.AddressLines, contact.AddressLines);
    EXPECT_EQ(back.Department, "R'D");
    EXPECT_EQ(back.Office, "O'1");
    EXPECT_EQ(back.Comments, "it's");

    // No number with this description is stored yet, so the update has to insert one, and it gets
    // number index 1.
    ASSERT_TRUE(clients.UpdateClientContactNumber("O'Neil", 1, "EMAIL'1", "m'h@example.org"))
        << clients.LastErrorMessage();
    EXPECT_EQ(Numbers("O'Neil", 1), Rows{"1|EMAIL'1|m'h@example.org|"});

    vb::Variant list;
    // Starts at -1, so the 1 expected below must have been set by the call.
    long count = -1;
    ASSERT_TRUE(clients.GetClientList(list, count));
    ASSERT_EQ(count, 1);
    // Dimension 1 is the field and dimension 2 the row, both read from 1 here: At(3, 1) is the
    // account name of the first client. The array of GetClientListArray counts from 0 instead.
    const vb::VariantArray& cells = list.Array();
    EXPECT_EQ(cells.UBound(1), 13);
    EXPECT_EQ(vb::CStr(cells.At(1, 1)), "O'Neil");
    EXPECT_EQ(vb::CStr(cells.At(3, 1)), "Name 'quoted'");
    EXPECT_EQ(vb::CStr(cells.At(5, 1)), "0");
    EXPECT_EQ(vb::CStr(cells.At(13, 1)), "'");

    // The same list and count are handed in again, so the call must replace the client list they
    // still hold.
    ASSERT_TRUE(clients.GetClientContactList("O'Neil", list, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ListRow(list, 1), "O'Neil|1|Mary O'Hara|1 'A' St|l'2|l'3|l'4|l'5|R'D|O'1|it's|");

    // Starts from the client as it was read, so that the fields not touched here go back to
    // UpdateClient with their stored values and not as blanks.
    CTableClient::Client changed = read;
    changed.AccountName = "New 'name'";
    changed.InvoiceContact = 1;
    ASSERT_TRUE(clients.UpdateClient("O'Neil", changed));
    EXPECT_EQ(InvoiceContact("O'Neil"), 1);
    contact.Comments = "changed 'again'";
    ASSERT_TRUE(clients.UpdateClientContact("O'Neil", 1, contact));
    ASSERT_TRUE(clients.GetClientContact("O'Neil", 1, back));
    EXPECT_EQ(back.Comments, "changed 'again'");
}

TEST_P(Clients, AnAccountCodeAlreadyTakenIsSaidInPlainWordsAndTheDriverTextIsLogged) {
    ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD", "Acme")) << clients.LastErrorMessage();
    // Taken after the first AddClient has succeeded, so that just the refused call lies between
    // the two readings and the log must grow by exactly one entry.
    const std::size_t before = EventEntries().size();
    EXPECT_FALSE(clients.AddClient(0, "ACME", "PREMIUM", "Other"));
    EXPECT_EQ(clients.LastErrorMessage(), "Account code 'ACME' already exists.");
    const auto entries = EventEntries();
    ASSERT_EQ(entries.size(), before + 1);
    // The first string of the entry carries both texts, the plain sentence and the driver's own
    // with its number. LastErrorMessage holds the plain sentence alone, so the log is the place
    // where the driver's reason survives.
    const std::string& entry = entries.back().StringList.at(0);
    EXPECT_NE(entry.find("Account code 'ACME' already exists."), std::string::npos) << entry;
    EXPECT_NE(entry.find("Err#"), std::string::npos) << "the driver's text is kept: " << entry;

    // Other refusals keep their own text.
    EXPECT_FALSE(clients.AddClient(0, std::string("A\0B", 3), "STANDARD"));
    // The code just passed contains a NUL, kept in the string by giving its length 3; without the
    // length the literal would end after the A. The refusal must not be worded as a duplicate,
    // because no such code was stored.
    EXPECT_EQ(clients.LastErrorMessage().find("Account code '"), std::string::npos)
        << clients.LastErrorMessage();
}

// A client that does not exist and a failed read both return false. The caller tells them apart by
// LastErrorMessage, which is empty when the row is simply not there.
TEST_P(Clients, AMissingClientIsNotFoundWithoutAnErrorAndKeepsTheOutputs) {
    CTableClient::Client c;
    // A marker value: GetClient must leave the caller's structure alone when it finds no row.
    c.AccountName = "kept";
    EXPECT_FALSE(clients.GetClient("NONE", c));
    EXPECT_EQ(clients.LastErrorMessage(), "");
    EXPECT_EQ(c.AccountName, "kept");
    CTableClient::Contact contact;
    EXPECT_FALSE(clients.GetClientContact("NONE", 1, contact));
    EXPECT_EQ(clients.LastErrorMessage(), "");
}

TEST_P(Clients, ANullInvoiceContactReadsAsNoneEverywhere) {
    // The insert leaves out InvoiceContact, so the column stays NULL. GetClient and GetClientList
    // read it by separate calls and must agree on 0.
    conn->Execute(
        "INSERT INTO TAVOClient (LoadTrackingUID, AccountCode, RateTable) "
        "VALUES (0, 'A1', 'STANDARD')");
    EXPECT_EQ(InvoiceContact("A1"), 0);
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(clients.GetClientList(list, count));
    EXPECT_EQ(vb::CStr(list.Array().At(5, 1)), "0");
}

// A new index is one above the highest stored for that account, not the number of contacts plus
// one. With 1, 2 and a planted 5 the next is 6, where counting rows would give 4.
TEST_P(Clients, ContactIndexesFollowTheHighestOfTheAccount) {
    ASSERT_TRUE(clients.AddClient(0, "A1", "STANDARD"));
    EXPECT_EQ(AddContact("A1", "first"), 1);
    EXPECT_EQ(AddContact("A1", "second"), 2);
    conn->Execute(
        "INSERT INTO TAVOClientContact (LoadTrackingUID, AccountCode, ContactIdx) "
        "VALUES (0, 'A1', 5)");
    EXPECT_EQ(AddContact("A1", "after five"), 6);
    // No client B2 is stored, and the call still succeeds with index 1: the numbering is kept per
    // account, and AddClientContact leaves the look-up of the client to AddContactToClient.
    EXPECT_EQ(AddContact("B2", "other account"), 1);
}

// Within one contact the description is the key. VOICE1 written twice stays one row with index 1
// and the last value, while a new description takes the next index. An empty value is stored as a
// row and does not remove anything. Neither the client nor the contact exists here, as
// UpdateClientContactNumber does not look for them.
TEST_P(Clients, NumbersAreKeyedByDescription) {
    ASSERT_TRUE(clients.UpdateClientContactNumber("A1", 1, "VOICE1", "555-1"));
    ASSERT_TRUE(clients.UpdateClientContactNumber("A1", 1, "FAX1", "555-2"));
    ASSERT_TRUE(clients.UpdateClientContactNumber("A1", 1, "VOICE1", "555-9"));
    ASSERT_TRUE(clients.UpdateClientContactNumber("A1", 1, "PAGER1", ""));
    EXPECT_EQ(Numbers("A1", 1), (Rows{"1|VOICE1|555-9|", "2|FAX1|555-2|", "3|PAGER1||"}));
    // The call has no parameter for a load, so the rows it inserts carry load 0.
    EXPECT_EQ(Query("SELECT LoadTrackingUID FROM TAVOClientContactNumber"),
              (Rows{"0|", "0|", "0|"}));
    // A stored row with index 0 is not taken for the description: a new row is written.
    conn->Execute(
        "INSERT INTO TAVOClientContactNumber (LoadTrackingUID, AccountCode, "
        "ContactIdx, NumberIdx, NumberDescription, NumberValue) "
        "VALUES (0, 'A1', 2, 0, 'EMAIL1', 'old')");
    // The planted row keeps its old value, and the new row gets index 1, one above the stored 0.
    ASSERT_TRUE(clients.UpdateClientContactNumber("A1", 2, "EMAIL1", "new"));
    EXPECT_EQ(Numbers("A1", 2), (Rows{"0|EMAIL1|old|", "1|EMAIL1|new|"}));
}

// The editor's writes of a contact and of its numbers go only into the
// contact it read: another administrator (on a connection of his own) who
// removed that contact and added one that took its index, or renamed it,
// gets nothing of them; a contact that is gone is said to be gone.
TEST_P(Clients, TheEditorsWritesReachOnlyTheContactItRead) {
    ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD"));
    AddContact("ACME", "Ann");
    // Bob is the last contact added and so holds the highest index, 2. Removing him frees that
    // index for the next contact, which is what the test needs.
    const long bob = AddContact("ACME", "Bob");
    // The second administrator shares nothing with clients but the database. SetConfigSettingsRef
    // is given a plain pointer, so settingsB is declared before other and outlives it.
    auto settingsB = std::make_shared<CConfigSettings>();
    settingsB->SetConnectionString(db->ConnectionString());
    CTableClient other;
    other.SetAdoConnectionRef(db->Open());
    other.SetConfigSettingsRef(settingsB.get());
    ASSERT_TRUE(other.RemoveClientContact("ACME", bob)) << other.LastErrorMessage();
    // Carol must receive Bob's old index. Without this the refusals below would be about a missing
    // contact and not about a replaced one.
    long carol = 0;
    ASSERT_TRUE(other.AddContactToClient("ACME", carol, ContactNamed("Carol")));
    ASSERT_EQ(carol, bob);

    const std::string replaced =
        "Contact 2 of client 'ACME' is 'Carol', not 'Bob': another administrator changed or "
        "replaced it.";
    CTableClient::Contact edited = ContactNamed("Bob");
    edited.Department = "Sales";
    // The third argument is the contact as the editor read it, the fourth as it should become.
    // Index 2 exists, but the name stored there is Carol and not Bob, so nothing is written.
    EXPECT_FALSE(clients.UpdateClientContactChanges("ACME", bob, ContactNamed("Bob"), edited));
    EXPECT_EQ(clients.LastErrorMessage(), replaced);
    EXPECT_FALSE(clients.UpdateShownClientContactNumber("ACME", bob, "Bob", "VOICE1", "555"));
    EXPECT_EQ(clients.LastErrorMessage(), replaced);
    // Carol's empty department shows that the Sales meant for Bob did not reach her.
    EXPECT_EQ(Query("SELECT ContactIdx, ContactName, Department FROM TAVOClientContact ORDER BY "
                    "ContactIdx"),
              (Rows{"1|Ann||", "2|Carol||"}));
    EXPECT_EQ(Count("TAVOClientContactNumber"), 0);

    // A contact renamed meanwhile cannot be told from one replaced.
    ASSERT_TRUE(
        other.UpdateClientContactChanges("ACME", 1, ContactNamed("Ann"), ContactNamed("Anne")));
    EXPECT_FALSE(clients.UpdateShownClientContactNumber("ACME", 1, "Ann", "VOICE1", "555"));
    EXPECT_EQ(clients.LastErrorMessage(),
              "Contact 1 of client 'ACME' is 'Anne', not 'Ann': another administrator changed or "
              "replaced it.");
    // Index 3 holds no contact, so there is no stored name to compare and the message says that it
    // is gone, not that it was replaced.
    EXPECT_FALSE(clients.UpdateShownClientContactNumber("ACME", 3, "Dan", "VOICE1", "555"));
    EXPECT_EQ(clients.LastErrorMessage(), "Contact 3 of client 'ACME' no longer exists.");
    EXPECT_EQ(Count("TAVOClientContactNumber"), 0);

    // The contact as stored, its name compared without outer blanks.
    conn->Execute("UPDATE TAVOClientContact SET ContactName = ' Carol ' WHERE ContactIdx = 2");
    // Blanks are ignored on both sides: the stored name has them around it, and the second call
    // passes one at the end. Both calls name VOICE1, so the second replaces 555 by 556 and one row
    // remains.
    ASSERT_TRUE(clients.UpdateShownClientContactNumber("ACME", carol, "Carol", "VOICE1", "555"))
        << clients.LastErrorMessage();
    ASSERT_TRUE(clients.UpdateShownClientContactNumber("ACME", carol, "Carol ", "VOICE1", "556"))
        << clients.LastErrorMessage();
    EXPECT_EQ(Numbers("ACME", carol), Rows{"1|VOICE1|556|"});
    // The rename is allowed because the check looks at the name as read, Carol, and not at the new
    // one. Name and department are then stored together.
    edited = ContactNamed("Caroline");
    edited.Department = "Sales";
    ASSERT_TRUE(clients.UpdateClientContactChanges("ACME", carol, ContactNamed("Carol"), edited))
        << clients.LastErrorMessage();
    EXPECT_EQ(Query("SELECT ContactName, Department FROM TAVOClientContact WHERE ContactIdx = 2"),
              Rows{"Caroline|Sales|"});
}

// The windows' Add of a contact writes it only while its client is stored:
// a client removed since it was shown gets none; the look-up and the insert
// are one transaction.
TEST_P(Clients, AContactIsAddedToAStoredClientOnly) {
    ASSERT_TRUE(clients.AddClient(0, "ACME", "STD"));
    long idx = -1;
    ASSERT_TRUE(clients.AddContactToClient("ACME", idx, ContactNamed("Ann")))
        << clients.LastErrorMessage();
    EXPECT_EQ(idx, 1);
    EXPECT_TRUE(clients.RequireClient("ACME"));

    // Set back to -1, so that the 0 expected after the refusal proves the call clears the index
    // and does not leave the caller with an old one.
    idx = -1;
    EXPECT_FALSE(clients.AddContactToClient("GONE", idx, ContactNamed("Bob")));
    EXPECT_EQ(clients.LastErrorMessage(), "The client 'GONE' no longer exists.");
    EXPECT_EQ(idx, 0);
    EXPECT_FALSE(clients.RequireClient("GONE"));
    EXPECT_EQ(clients.LastErrorMessage(), "The client 'GONE' no longer exists.");
    // A blank code gets the message for a bad argument, not the one for a client that is gone.
    EXPECT_FALSE(clients.AddContactToClient("  ", idx, ContactNamed("Bob")));
    EXPECT_EQ(clients.LastErrorMessage(), "AccountCode cannot be blank.");
    EXPECT_EQ(Query("SELECT AccountCode, ContactIdx, ContactName FROM TAVOClientContact"),
              Rows{"ACME|1|Ann|"});

    // A client table that cannot be read is said as such.
    conn->Execute("DROP TABLE TAVOClient");
    // With the table dropped the look-up itself fails. That must not be told to the user as a
    // removed client, and no contact may be written on the strength of it.
    EXPECT_FALSE(clients.AddContactToClient("ACME", idx, ContactNamed("Cy")));
    // rfind with position 0 can only match at the very start, so this asks whether the message
    // begins with Err#.
    EXPECT_EQ(clients.LastErrorMessage().rfind("Err#", 0), 0u) << clients.LastErrorMessage();
    EXPECT_EQ(Count("TAVOClientContact"), 1);
}

// Numbers are tied to a contact by account and index, and the highest index is given out again
// after a removal. Any number left behind under index 2 would show up as belonging to the new
// contact.
TEST_P(Clients, ANewContactInheritsNoNumbersOfARemovedOne) {
    ASSERT_TRUE(clients.AddClient(0, "A1", "STANDARD"));
    AddContact("A1", "one");
    const long highest = AddContact("A1", "two");
    ASSERT_TRUE(clients.UpdateClientContactNumber("A1", highest, "EMAIL1", "two@example.org"));
    ASSERT_TRUE(clients.RemoveClientContact("A1", highest)) << clients.LastErrorMessage();
    EXPECT_EQ(AddContact("A1", "three"), highest) << "the index is reused";
    EXPECT_EQ(Numbers("A1", highest), Rows{});
}

TEST_P(Clients, RemovingAContactMovesTheInvoiceContactOnlyWhenItWasThatOne) {
    // The invoice contact is set to 2 before any contact exists, and AddClient accepts it. Contact
    // 2 is added just below.
    ASSERT_TRUE(clients.AddClient(0, "A1", "STANDARD", "", 2));
    AddContact("A1", "one");
    AddContact("A1", "two");
    AddContact("A1", "three");
    // The three removals cover the three outcomes: taking 3 leaves the choice at 2, taking 2 moves
    // it to the remaining 1, and taking 1 leaves no contact, so it falls to 0.
    ASSERT_TRUE(clients.RemoveClientContact("A1", 3)) << clients.LastErrorMessage();
    EXPECT_EQ(InvoiceContact("A1"), 2) << "another contact was removed";
    ASSERT_TRUE(clients.RemoveClientContact("A1", 2));
    EXPECT_EQ(InvoiceContact("A1"), 1) << "the first remaining contact receives the invoices";
    ASSERT_TRUE(clients.RemoveClientContact("A1", 1));
    EXPECT_EQ(InvoiceContact("A1"), 0);
    EXPECT_EQ(Count("TAVOClientContact"), 0);
}

// Starts with two clients, A1 under load 1 and B2 under load 2, each with one row in each of the
// four tables. A removal that misses a table or takes a row of the other client changes the codes
// found there.
class ClientRemovals : public Clients {
  protected:
    void SetUp() override {
        Clients::SetUp();
        // A skip in the base SetUp ends that function alone, so this one has to ask for itself
        // before it uses clients and conn.
        if (IsSkipped()) return;
        for (auto [account, load] : {std::pair{"A1", 1L}, std::pair{"B2", 2L}}) {
            ASSERT_TRUE(clients.AddClient(load, account, "STANDARD"));
            AddContact(account, "contact", load);
            // Written by SQL so that the row carries the client's load. UpdateClientContactNumber
            // would store load 0, and the test of RemoveLoad needs the real one.
            conn->Execute("INSERT INTO TAVOClientContactNumber VALUES (" + std::to_string(load) +
                          ", '" + account + "', 1, 1, 'VOICE1', '555')");
            conn->Execute(
                "INSERT INTO TAVOClientBudget (LoadTrackingUID, AccountCode, RateCode, "
                "Year, Period, BudgetAmt) VALUES (" +
                std::to_string(load) + ", '" + account + "', '*TOTAL*', 2025, 0, 1)");
        }
    }
    Rows Accounts(const std::string& table) { return Query("SELECT AccountCode FROM " + table); }
    // Queried rows end in a bar, so the expected codes are written as A1| and an emptied table as
    // an empty list. The table name is added to a failure, since the same check runs four times.
    void ExpectEveryTableHolds(const Rows& accounts) {
        for (const char* table :
             {"TAVOClient", "TAVOClientContact", "TAVOClientContactNumber", "TAVOClientBudget"})
            EXPECT_EQ(Accounts(table), accounts) << table;
    }
};

// RemoveLoad picks the rows by load number and RemoveClient by account code. After the first call
// B2 must still be complete in all four tables.
TEST_P(ClientRemovals, ByLoadAndByClientTouchTheFourTables) {
    ASSERT_TRUE(clients.RemoveLoad(1)) << clients.LastErrorMessage();
    ExpectEveryTableHolds({"B2|"});
    ASSERT_TRUE(clients.RemoveClient("B2")) << clients.LastErrorMessage();
    ExpectEveryTableHolds({});
}

TEST_P(ClientRemovals, AllClientsTakeTheirContactNumbersWithThem) {
    ASSERT_TRUE(clients.RemoveAllClients()) << clients.LastErrorMessage();
    ExpectEveryTableHolds({});
}

TEST_P(ClientRemovals, AFailureMidwayRemovesNothing) {
    // Makes the database refuse deletes on TAVOClient while the other three tables still accept
    // them. Whatever a removal has deleted there before the refusal has to be undone, so both
    // clients must remain in full.
    test::RefuseStatements(GetParam(), *conn, "TAVOClient", "DELETE");
    EXPECT_FALSE(clients.RemoveClient("A1"));
    EXPECT_NE(clients.LastErrorMessage().find("refused by the test"), std::string::npos)
        << clients.LastErrorMessage();
    EXPECT_FALSE(clients.RemoveLoad(2));
    EXPECT_FALSE(clients.RemoveAllClients());
    ExpectEveryTableHolds({"A1|", "B2|"});
}

TEST_P(ClientRemovals, InsideALoadersTransactionTheyRollBackWithIt) {
    {
        // Nothing commits this transaction, so its destructor rolls it back at the closing brace.
        // RemoveAllClients must join the open transaction; had it committed work of its own, A1
        // and B2 could not come back.
        ado::Transaction load(*conn);
        ASSERT_TRUE(clients.RemoveAllClients()) << clients.LastErrorMessage();
        ASSERT_TRUE(clients.AddClient(3, "C3", "STANDARD"));
        // The same connection sees its own uncommitted work: the old clients are gone and the new
        // one is there.
        EXPECT_EQ(Accounts("TAVOClient"), Rows{"C3|"});
    }
    ExpectEveryTableHolds({"A1|", "B2|"});
}

// A database may lack one of the four tables. The removal must then clear the remaining ones and
// report success, not stop at the missing one.
TEST_P(ClientRemovals, MissingTablesArePassedOver) {
    conn->Execute("DROP TABLE TAVOClientBudget");
    ASSERT_TRUE(clients.RemoveClient("A1")) << clients.LastErrorMessage();
    EXPECT_EQ(Accounts("TAVOClient"), Rows{"B2|"});
    EXPECT_EQ(Accounts("TAVOClientContactNumber"), Rows{"B2|"});
}

TEST_P(Clients, ReferencesAndArgumentsAreChecked) {
    const std::string noConnection = "The ADO Connection reference has not been set.";
    const std::string noSettings = "The Config Settings reference has not been set.";
    CTableClient bare;
    CTableClient::Client c;
    CTableClient::Contact contact;
    // Not 0, so that the check below shows AddClientContact clearing the index even when it is
    // refused for want of a connection.
    long idx = 9;
    EXPECT_FALSE(bare.GetClient("A", c));
    EXPECT_EQ(bare.LastErrorMessage(), noConnection);
    EXPECT_FALSE(bare.AddClientContact(0, "A", idx, contact));
    EXPECT_EQ(idx, 0);
    // From here on bare has a connection but no settings, which is the state the cases expecting
    // noSettings rely on.
    bare.SetAdoConnectionRef(conn);
    // Holds a reference to the object under test, and some calls capture c, contact and idx by
    // reference, so the cases must not outlive these locals.
    struct Case {
        const char* name;
        CTableClient& object;
        std::function<bool(CTableClient&)> call;
        std::string text;
    };
    // The texts are compared exactly, and their spelling differs between methods: AccountCode,
    // Account Code and Account code all occur. A change to one message needs the matching case
    // changed too.
    const std::vector<Case> cases{
        {"AddClient", bare, [](auto& t) { return t.AddClient(0, "A", "STANDARD"); }, noSettings},
        {"RemoveAllClients", bare, [](auto& t) { return t.RemoveAllClients(); }, noSettings},
        {"RemoveClient", bare, [](auto& t) { return t.RemoveClient("A"); }, noSettings},
        {"RemoveLoad", bare, [](auto& t) { return t.RemoveLoad(1); }, noSettings},
        {"RemoveClientContact", bare, [](auto& t) { return t.RemoveClientContact("A", 1); },
         noSettings},
        {"UpdateClientContact", bare,
         [&](auto& t) { return t.UpdateClientContact("A", 1, contact); }, noSettings},
        {"AddClient blank code", clients, [](auto& t) { return t.AddClient(0, "  ", "STD"); },
         "AccountCode cannot be blank."},
        {"AddClient blank rate table", clients, [](auto& t) { return t.AddClient(0, "A", " "); },
         "RateTable cannot be blank."},
        {"AddClientContact", clients,
         [&](auto& t) { return t.AddClientContact(0, " ", idx, contact); },
         "AccountCode cannot be blank."},
        {"GetClient", clients, [&](auto& t) { return t.GetClient(" ", c); },
         "Account Code cannot be blank."},
        {"GetClientContact", clients, [&](auto& t) { return t.GetClientContact("", 1, contact); },
         "Account Code cannot be blank."},
        {"UpdateClient", clients, [&](auto& t) { return t.UpdateClient(" ", c); },
         "AccountCode cannot be blank."},
        {"UpdateClientContact", clients,
         [&](auto& t) { return t.UpdateClientContact("", 1, contact); },
         "Account code cannot be blank."},
        {"UpdateClientContact index", clients,
         [&](auto& t) { return t.UpdateClientContact("A", 0, contact); },
         "Contact Index must be greater than 0."},
        {"UpdateClientContactNumber", clients,
         [](auto& t) { return t.UpdateClientContactNumber(" ", 1, "X", "Y"); },
         "Account code cannot be blank."},
        {"UpdateClientContactNumber index", clients,
         [](auto& t) { return t.UpdateClientContactNumber("A", -1, "X", "Y"); },
         "Contact Index must be greater than 0."},
        {"UpdateShownClientContactNumber", bare,
         [](auto& t) { return t.UpdateShownClientContactNumber("A", 1, "N", "X", "Y"); },
         noSettings},
        {"UpdateShownClientContactNumber blank code", clients,
         [](auto& t) { return t.UpdateShownClientContactNumber(" ", 1, "N", "X", "Y"); },
         "Account code cannot be blank."},
        {"UpdateShownClientContactNumber index", clients,
         [](auto& t) { return t.UpdateShownClientContactNumber("A", 0, "N", "X", "Y"); },
         "Contact Index must be greater than 0."},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(k.call(k.object)) << k.name;
        // The cases share two objects, so the message checked must come from the call just made
        // and replace the one left by the case before.
        EXPECT_EQ(k.object.LastErrorMessage(), k.text) << k.name;
    }
    // A call could return false after it had written something; the empty tables show that none of
    // the refused calls did.
    EXPECT_EQ(Count("TAVOClient"), 0);
    EXPECT_EQ(Count("TAVOClientContact"), 0);
}

// gtest instantiates by suite name. ClientRemovals derives from Clients but is a suite of its own,
// so it needs its own line, and the tests of Clients are not run again under it.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(Clients);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ClientRemovals);

}  // namespace
}  // namespace tavo
