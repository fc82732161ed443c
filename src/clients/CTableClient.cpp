/*
 * Reads and writes clients, their contacts and the contacts' numbers through SQL built as text,
 * with string values passed through Literal. The methods run their statements inside Guarded after
 * checking the connection or references, and list reads share FillTextList. A contact is addressed
 * by account code and an index that can be reused, so the variants taking a shown name go through
 * ShownContactStored, and those that write first hold the row in a transaction. Updates come in
 * two kinds: one sets the columns outright, the other hands the values as read and as wanted to
 * CChangedColumns. Whole-client removals clear the tables in one transaction.
 */
#include "clients/CTableClient.h"

#include <optional>
#include <string>
#include <utility>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "platform/CChangedColumns.h"
#include "platform/EAdminTables.h"
#include "platform/MAdoHelper.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// Leaves the field's conversion to MAdoHelper::GetFieldValue before CStr, whereas Number tests for
// Null itself.
std::string Text(ado::Recordset& rs, const char* name) {
    return vb::CStr(MAdoHelper::GetFieldValue(rs.Fields(name)));
}

// Null counts as 0. The index searches below rely on this: MAX or MIN over no rows still gives one
// row, holding Null, so a first contact gets 0 + 1 = 1.
long Number(ado::Recordset& rs, const char* name) {
    const vb::Variant value = rs.Fields(name).Value();
    return value.IsNull() ? 0 : vb::CLng(value);
}

// Position i holds the column for ActionCodes[i], so ActionCodes[0] goes with ActionCode1. Reads,
// inserts and updates share this order; moving an entry would swap stored values.
constexpr const char* kActionColumns[8] = {"ActionCode1", "ActionCode2", "ActionCode3",
                                           "ActionCode4", "ActionCode5", "ActionCode6",
                                           "ActionCode7", "ActionCode8"};
// Same pairing for addresses: AddressLines[i] goes with entry i. AddClientContact spells these
// columns out in its INSERT instead, so a change here must be repeated there.
constexpr const char* kAddressColumns[5] = {"AddressLine1", "AddressLine2", "AddressLine3",
                                            "AddressLine4", "AddressLine5"};

}  // namespace

CTableClient::CTableClient()
    : CTableFrame({EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_ClientContact,
                   EAdminTable_ClientContactNumber, EAdminTable_ConfigAccountLevel,
                   EAdminTable_UserGroup, EAdminTable_UserGroupAccountCode,
                   EAdminTable_UserToUserGroup, EAdminTable_Rate}) {}

CTableClient::~CTableClient() = default;

// Runs the query and copies each row into a list of text, numbered from 1 in both directions.
// `fields` gives, in column order, the field name and whether to trim it, and must hold at least
// `columns` entries.
bool CTableClient::FillTextList(const std::string& sql, long columns,
                                const std::vector<std::pair<const char*, bool>>& fields,
                                vb::Variant& ListRet, long& ListCntRet) {
    // The results are emptied before the connection check, so a caller never sees an earlier list
    // after a refusal.
    ListRet = vb::Variant(EmptyList(columns));
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    vb::VariantArray list = EmptyList(columns);
    long count = 0;
    const bool done = Guarded([&] {
        auto rs = Query(sql);
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            // The count is raised first and so names the new last row: the first record goes to
            // row 1.
            list.RedimPreserve(++count);
            for (long c = 1; c <= columns; ++c) {
                // List columns start at 1 and `fields` at 0: column 1 takes fields[0], column 13
                // takes fields[12].
                const auto& [name, trimmed] = fields[static_cast<std::size_t>(c - 1)];
                const std::string text = Text(*rs, name);
                list.At(c, count) = trimmed ? vb::Trim(text) : text;
            }
        }
        return true;
    });
    // Handed over whether or not `done` is true, so a false result can come with the rows read up
    // to that point.
    ListRet = vb::Variant(std::move(list));
    ListCntRet = count;
    return done;
}

// ---- Clients --------------------------------------------------------------------

bool CTableClient::AddClient(long LoadTrackingUID, const std::string& AccountCode,
                             const std::string& RateTable, const std::string& AccountName,
                             long InvoiceContact, const std::string& AltAccountCode,
                             const std::array<std::string, 8>& ActionCodes) {
    if (!CheckReferences()) return false;
    if (IsBlank(AccountCode)) return Refuse("AccountCode cannot be blank.");
    if (IsBlank(RateTable)) return Refuse("RateTable cannot be blank.");
    bool inserting = false;  // a refusal of the insert itself, not of its texts
    const bool added = Guarded([&] {
        std::string columns, values;
        // Names and values grow in the same pass, so the two halves of the INSERT keep the same
        // order.
        for (std::size_t i = 0; i < ActionCodes.size(); ++i) {
            columns += std::string(", ") + kActionColumns[i];
            values += ", " + Literal(ActionCodes[i]);
        }
        const std::string insert =
            "INSERT INTO " + Table(ClientTable) +
            " (LoadTrackingUID, AccountCode, AccountName, AltAcctCode, RateTable, "
            "InvoiceContact" +
            columns + ") VALUES (" + std::to_string(LoadTrackingUID) + ", " + Literal(AccountCode) +
            ", " + Literal(AccountName) + ", " + Literal(AltAccountCode) + ", " +
            Literal(RateTable) + ", " + std::to_string(InvoiceContact) + values + ")";
        // Set after the statement text is complete: a failure while building it leaves the flag
        // false and is not taken for a duplicate key.
        inserting = true;
        Execute(insert);
        return Tested();
    });
    // Once the insert was attempted, a failure is passed to KeyTaken with the account code, and
    // its answer becomes the result.
    if (added || !inserting) return added;
    return KeyTaken("Account code", AccountCode);
}

// Fills `Values` only after a row was found; with no such client it returns false without a Refuse
// text and leaves `Values` as it was. RequireClient is the check that names the missing client.
bool CTableClient::GetClient(const std::string& AccountCode, Client& Values) {
    if (!CheckConnection()) return false;
    if (IsBlank(AccountCode)) return Refuse("Account Code cannot be blank.");
    return Guarded([&] {
        auto rs = Query("SELECT * FROM " + Table(ClientTable) +
                        " WHERE AccountCode=" + Literal(AccountCode));
        if (!rs || rs->Eof()) return false;
        Values.AltAccountCode = Text(*rs, "AltAcctCode");
        Values.AccountName = Text(*rs, "AccountName");
        Values.RateTable = Text(*rs, "RateTable");
        Values.InvoiceContact = Number(*rs, "InvoiceContact");
        for (std::size_t i = 0; i < Values.ActionCodes.size(); ++i)
            Values.ActionCodes[i] = Text(*rs, kActionColumns[i]);
        return true;
    });
}

// Succeeds only when the client is stored. It serves as the first step of AddContactToClient and
// RequireShownClientContact, which depend on its connection and blank checks.
bool CTableClient::RequireClient(const std::string& AccountCode) {
    if (!CheckConnection()) return false;
    if (IsBlank(AccountCode)) return Refuse("AccountCode cannot be blank.");
    bool found = false;
    // The lambda returns true even when no row is found, and `found` carries the answer. That
    // keeps a failed query apart from a missing client, so the "no longer exists" text is given
    // only after a query that ran.
    if (!Guarded([&] {
            auto rs = Query("SELECT AccountCode FROM " + Table(ClientTable) +
                            " WHERE AccountCode=" + Literal(AccountCode));
            found = rs && !rs->Eof();
            return true;
        }))
        return false;
    if (!found) return Refuse("The client '" + AccountCode + "' no longer exists.");
    return true;
}

// The 13 must equal the number of fields listed, and their order is the column order callers
// receive. InvoiceContact is delivered as text like the rest.
bool CTableClient::GetClientList(vb::Variant& ListRet, long& ListCntRet) {
    return FillTextList("SELECT * FROM " + Table(ClientTable) + " ORDER BY AccountCode", 13,
                        {{"AccountCode", false},
                         {"AltAcctCode", false},
                         {"AccountName", false},
                         {"RateTable", false},
                         {"InvoiceContact", false},
                         {"ActionCode1", false},
                         {"ActionCode2", false},
                         {"ActionCode3", false},
                         {"ActionCode4", false},
                         {"ActionCode5", false},
                         {"ActionCode6", false},
                         {"ActionCode7", false},
                         {"ActionCode8", false}},
                        ListRet, ListCntRet);
}

// Sets the listed columns to `Values` whatever is stored now. UpdateClientChanges is the variant
// that compares with what was read and reports a missing client.
bool CTableClient::UpdateClient(const std::string& AccountCode, const Client& Values) {
    if (!CheckConnection()) return false;
    if (IsBlank(AccountCode)) return Refuse("AccountCode cannot be blank.");
    return Guarded([&] {
        std::string actions;
        for (std::size_t i = 0; i < Values.ActionCodes.size(); ++i)
            actions += std::string(", ") + kActionColumns[i] + "=" + Literal(Values.ActionCodes[i]);
        Execute("UPDATE " + Table(ClientTable) + " SET AltAcctCode=" +
                Literal(Values.AltAccountCode) + ", AccountName=" + Literal(Values.AccountName) +
                ", RateTable=" + Literal(Values.RateTable) +
                ", InvoiceContact=" + std::to_string(Values.InvoiceContact) + actions +
                " WHERE AccountCode = " + Literal(AccountCode));
        return true;
    });
}

// Compares `Read` with `Values` column by column, both in the form they take in the SQL, and
// leaves the write to CChangedColumns. `Read` must therefore be the client as it was loaded, not a
// copy already edited.
bool CTableClient::UpdateClientChanges(const std::string& AccountCode, const Client& Read,
                                       const Client& Values) {
    if (!CheckConnection()) return false;
    if (IsBlank(AccountCode)) return Refuse("AccountCode cannot be blank.");
    // Kept apart from `done` so that the refusal can name the client: an error before Write
    // returns leaves this false, and the plain failure is passed on.
    bool gone = false;
    const bool done = Guarded([&] {
        CChangedColumns changes;
        changes.Compare("AltAcctCode", Literal(Read.AltAccountCode),
                        Literal(Values.AltAccountCode));
        changes.Compare("AccountName", Literal(Read.AccountName), Literal(Values.AccountName));
        changes.Compare("RateTable", Literal(Read.RateTable), Literal(Values.RateTable));
        changes.Compare("InvoiceContact", std::to_string(Read.InvoiceContact),
                        std::to_string(Values.InvoiceContact));
        for (std::size_t i = 0; i < Values.ActionCodes.size(); ++i)
            changes.Compare(kActionColumns[i], Literal(Read.ActionCodes[i]),
                            Literal(Values.ActionCodes[i]));
        // A result of 0 from Write is taken to mean that no client has this account code.
        gone =
            changes.Write(*conn_, Table(ClientTable), "AccountCode = " + Literal(AccountCode)) == 0;
        return !gone;
    });
    if (gone) return Refuse("The client '" + AccountCode + "' no longer exists.");
    return done;
}

// ---- Contacts -------------------------------------------------------------------

bool CTableClient::AddClientContact(long LoadTrackingUID, const std::string& AccountCode,
                                    long& ContactIdx, const Contact& Values) {
    // Stays 0 unless the insert succeeds, so 0 tells the caller that no contact was made; real
    // indexes start at 1.
    ContactIdx = 0;
    if (!CheckReferences()) return false;
    if (IsBlank(AccountCode)) return Refuse("AccountCode cannot be blank.");
    long next = 1;
    const bool done = Guarded([&] {
        auto rs = Query("SELECT MAX(ContactIdx) AS LastContactIdx FROM " + Table(ContactTable) +
                        " WHERE AccountCode=" + Literal(AccountCode));
        // The new index is the highest of this client plus 1: contacts 1, 2 and 4 give 5, and a
        // client without contacts gives Null, read as 0, so 1. Removing contact 4 would make 3 the
        // next index again after 1 and 2, which is why the shown-name checks exist.
        if (rs && !rs->Eof()) next = Number(*rs, "LastContactIdx") + 1;
        std::string addresses;
        // Each line ends with ", ", so ContactName can follow directly in the VALUES list. The
        // address lines must stay in the order of the column list below.
        for (const std::string& line : Values.AddressLines) addresses += Literal(line) + ", ";
        Execute("INSERT INTO " + Table(ContactTable) +
                " (LoadTrackingUID, AccountCode, ContactIdx, AddressLine1, AddressLine2, "
                "AddressLine3, AddressLine4, AddressLine5, ContactName, Department, Office, "
                "Comments) VALUES (" +
                std::to_string(LoadTrackingUID) + ", " + Literal(AccountCode) + ", " +
                std::to_string(next) + ", " + addresses + Literal(Values.ContactName) + ", " +
                Literal(Values.Department) + ", " + Literal(Values.Office) + ", " +
                Literal(Values.Comments) + ")");
        return Tested();
    });
    if (done) ContactIdx = next;
    return done;
}

// Adds a contact only to a client that is stored, with the check and the insert in one
// transaction. The contact gets LoadTrackingUID 0.
bool CTableClient::AddContactToClient(const std::string& AccountCode, long& ContactIdx,
                                      const Contact& Values) {
    ContactIdx = 0;
    if (!CheckReferences()) return false;
    if (IsBlank(AccountCode)) return Refuse("AccountCode cannot be blank.");
    const bool added = Guarded([&] {
        // Opened before RequireClient so that the check and the insert belong together; leaving
        // early skips commit().
        ado::Transaction tx(*conn_);
        if (!RequireClient(AccountCode) ||
            !AddClientContact(/*LoadTrackingUID=*/0, AccountCode, ContactIdx, Values))
            return false;
        tx.commit();
        return true;
    });
    // AddClientContact sets the index before commit() runs, so a failure at the commit would
    // otherwise leave the caller with the number of a contact that was not kept.
    if (!added) ContactIdx = 0;
    return added;
}

// Works like GetClient: a missing contact gives false with `Values` untouched, and no text is
// refused here.
bool CTableClient::GetClientContact(const std::string& AccountCode, long ContactIdx,
                                    Contact& Values) {
    if (!CheckConnection()) return false;
    if (IsBlank(AccountCode)) return Refuse("Account Code cannot be blank.");
    return Guarded([&] {
        auto rs = Query("SELECT * FROM " + Table(ContactTable) + " WHERE AccountCode=" +
                        Literal(AccountCode) + " AND ContactIdx=" + std::to_string(ContactIdx));
        if (!rs || rs->Eof()) return false;
        Values.ContactName = Text(*rs, "ContactName");
        for (std::size_t i = 0; i < Values.AddressLines.size(); ++i)
            Values.AddressLines[i] = Text(*rs, kAddressColumns[i]);
        Values.Department = Text(*rs, "Department");
        Values.Office = Text(*rs, "Office");
        Values.Comments = Text(*rs, "Comments");
        return true;
    });
}

// Columns 2 to 4 (ContactIdx, ContactName, AddressLine1) are trimmed and the others come as read.
// The 11 must match the number of fields listed.
bool CTableClient::GetClientContactList(const std::string& AccountCode, vb::Variant& ListRet,
                                        long& ListCntRet) {
    return FillTextList("SELECT * FROM " + Table(ContactTable) +
                            " WHERE AccountCode=" + Literal(AccountCode) + " ORDER BY ContactIdx",
                        11,
                        {{"AccountCode", false},
                         {"ContactIdx", true},
                         {"ContactName", true},
                         {"AddressLine1", true},
                         {"AddressLine2", false},
                         {"AddressLine3", false},
                         {"AddressLine4", false},
                         {"AddressLine5", false},
                         {"Department", false},
                         {"Office", false},
                         {"Comments", false}},
                        ListRet, ListCntRet);
}

// NumberIdx comes first so that a row can be told apart by its index; the three columns are all
// trimmed.
bool CTableClient::GetClientContactNumberList(const std::string& AccountCode, long ContactIdx,
                                              vb::Variant& ListRet, long& ListCntRet) {
    return FillTextList(
        "SELECT * FROM " + Table(NumberTable) + " WHERE AccountCode=" + Literal(AccountCode) +
            " AND ContactIdx=" + std::to_string(ContactIdx) + " ORDER BY NumberIdx",
        3, {{"NumberIdx", true}, {"NumberDescription", true}, {"NumberValue", true}}, ListRet,
        ListCntRet);
}

bool CTableClient::UpdateClientContact(const std::string& AccountCode, long ContactIdx,
                                       const Contact& Values) {
    if (!CheckReferences()) return false;
    if (IsBlank(AccountCode)) return Refuse("Account code cannot be blank.");
    // AddClientContact numbers from 1, and 0 in InvoiceContact stands for no contact left, so 0
    // and below cannot name a contact.
    if (ContactIdx <= 0) return Refuse("Contact Index must be greater than 0.");
    return Guarded([&] {
        std::string addresses;
        for (std::size_t i = 0; i < Values.AddressLines.size(); ++i)
            addresses +=
                std::string(kAddressColumns[i]) + "=" + Literal(Values.AddressLines[i]) + ", ";
        Execute("UPDATE " + Table(ContactTable) +
                " SET ContactName=" + Literal(Values.ContactName) + ", " + addresses +
                "Department=" + Literal(Values.Department) + ", Office=" + Literal(Values.Office) +
                ", Comments=" + Literal(Values.Comments) + " WHERE AccountCode = " +
                Literal(AccountCode) + " AND ContactIdx=" + std::to_string(ContactIdx));
        return Tested();
    });
}

// Holds the row, checks the shown name, writes the differences and commits, in that order. `Read`
// serves twice: its ContactName proves that this is still the same contact, and its fields are the
// base of the comparison.
bool CTableClient::UpdateClientContactChanges(const std::string& AccountCode, long ContactIdx,
                                              const Contact& Read, const Contact& Values) {
    if (!CheckReferences()) return false;
    if (IsBlank(AccountCode)) return Refuse("Account code cannot be blank.");
    if (ContactIdx <= 0) return Refuse("Contact Index must be greater than 0.");
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        // Must come after the transaction is opened and before the write, since the hold lasts
        // only as long as the transaction.
        if (!HoldShownContact(AccountCode, ContactIdx, Read.ContactName)) return false;
        CChangedColumns changes;
        changes.Compare("ContactName", Literal(Read.ContactName), Literal(Values.ContactName));
        for (std::size_t i = 0; i < Values.AddressLines.size(); ++i)
            changes.Compare(kAddressColumns[i], Literal(Read.AddressLines[i]),
                            Literal(Values.AddressLines[i]));
        changes.Compare("Department", Literal(Read.Department), Literal(Values.Department));
        changes.Compare("Office", Literal(Read.Office), Literal(Values.Office));
        changes.Compare("Comments", Literal(Read.Comments), Literal(Values.Comments));
        // The row count is not looked at here, because HoldShownContact has already found the row
        // and holds it.
        changes.Write(*conn_, Table(ContactTable),
                      "AccountCode = " + Literal(AccountCode) +
                          " AND ContactIdx=" + std::to_string(ContactIdx));
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

// Passing nullptr leaves out the name check and the transaction that goes with it.
bool CTableClient::UpdateClientContactNumber(const std::string& AccountCode, long ContactIdx,
                                             const std::string& NumberDesc,
                                             const std::string& NumberValue) {
    return UpdateContactNumber(AccountCode, ContactIdx, nullptr, NumberDesc, NumberValue);
}

bool CTableClient::UpdateShownClientContactNumber(const std::string& AccountCode, long ContactIdx,
                                                  const std::string& ShownName,
                                                  const std::string& NumberDesc,
                                                  const std::string& NumberValue) {
    return UpdateContactNumber(AccountCode, ContactIdx, &ShownName, NumberDesc, NumberValue);
}

// Stores a number under its description: an existing entry with that description gets the new
// value, otherwise one is added. The description thus acts as the key within a contact, and
// changing it creates a second entry instead of renaming the first.
bool CTableClient::UpdateContactNumber(const std::string& AccountCode, long ContactIdx,
                                       const std::string* ShownName, const std::string& NumberDesc,
                                       const std::string& NumberValue) {
    if (!CheckReferences()) return false;
    if (IsBlank(AccountCode)) return Refuse("Account code cannot be blank.");
    if (ContactIdx <= 0) return Refuse("Contact Index must be greater than 0.");
    return Guarded([&] {
        // Filled only when a shown name must be checked, because the hold needs a transaction to
        // last until the write.
        std::optional<ado::Transaction> tx;
        if (ShownName != nullptr) {
            tx.emplace(*conn_);
            if (!HoldShownContact(AccountCode, ContactIdx, *ShownName)) return false;
        }
        const std::string contact = " WHERE AccountCode=" + Literal(AccountCode) +
                                    " AND ContactIdx=" + std::to_string(ContactIdx);
        auto found = Query("SELECT * FROM " + Table(NumberTable) + contact +
                           " AND NumberDescription=" + Literal(NumberDesc));
        // No match gives -1 and a Null index gives 0; both take the insert branch, as only indexes
        // above 0 count as existing entries.
        const long index = found && !found->Eof() ? Number(*found, "NumberIdx") : -1;
        if (index > 0) {
            Execute("UPDATE " + Table(NumberTable) + " SET NumberValue=" + Literal(NumberValue) +
                    contact + " AND NumberIdx=" + std::to_string(index));
        } else {
            auto last = Query("SELECT MAX(NumberIdx) AS NextNumberIdx FROM " + Table(NumberTable) +
                              contact);
            // Numbered within the contact: a highest index of 3 gives 4, and a contact without
            // numbers gives 0 + 1 = 1.
            const long next = (last && !last->Eof() ? Number(*last, "NextNumberIdx") : 0) + 1;
            Execute("INSERT INTO " + Table(NumberTable) +
                    " (LoadTrackingUID, AccountCode, ContactIdx, NumberIdx, NumberDescription, "
                    "NumberValue) VALUES (0, " +
                    Literal(AccountCode) + ", " + std::to_string(ContactIdx) + ", " +
                    std::to_string(next) + ", " + Literal(NumberDesc) + ", " +
                    Literal(NumberValue) + ")");
        }
        if (!Tested()) return false;
        // Commits only the transaction opened here; without a shown name there is none.
        if (tx) tx->commit();
        return true;
    });
}

// Setting ContactIdx to itself changes no data and serves only to take hold of the row. Call it
// inside an open transaction and within Guarded.
bool CTableClient::HoldShownContact(const std::string& AcctCode, long ContactIdx,
                                    const std::string& ShownName) {
    // Contacts are numbered by the highest index + 1, so the index alone may
    // name a contact made after the window read it: the stored row is held
    // (until the caller's transaction ends) and must still carry the name
    // the window shows.
    conn_->Execute("UPDATE " + Table(ContactTable) +
                       " SET ContactIdx=ContactIdx WHERE AccountCode=" + Literal(AcctCode) +
                       " AND ContactIdx=" + std::to_string(ContactIdx),
                   nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    // Read after the hold, not before: otherwise the name could change between this check and the
    // caller's write.
    return ShownContactStored(AcctCode, ContactIdx, ShownName);
}

// Checks without holding the row, so success describes only the moment of the query. A write that
// depends on the name has to go through HoldShownContact.
bool CTableClient::RequireShownClientContact(const std::string& AcctCode, long ContactIdx,
                                             const std::string& ShownName) {
    if (!RequireClient(AcctCode)) return false;
    return Guarded([&] { return ShownContactStored(AcctCode, ContactIdx, ShownName); });
}

// Refuses when the contact is gone or carries another name. The query has no Guarded of its own;
// callers supply it.
bool CTableClient::ShownContactStored(const std::string& AcctCode, long ContactIdx,
                                      const std::string& ShownName) {
    const std::string which =
        "Contact " + std::to_string(ContactIdx) + " of client '" + AcctCode + "'";
    auto stored = Query("SELECT ContactName FROM " + Table(ContactTable) + " WHERE AccountCode=" +
                        Literal(AcctCode) + " AND ContactIdx=" + std::to_string(ContactIdx));
    if (!stored || stored->Eof()) return Refuse(which + " no longer exists.");
    // Outer blanks on either side do not count, so a stored "Ann  " matches a shown "Ann"; a
    // difference in case does.
    const std::string name = vb::Trim(Text(*stored, "ContactName"));
    const std::string shown = vb::Trim(ShownName);
    if (name != shown)
        return Refuse(which + " is '" + name + "', not '" + shown +
                      "': another administrator changed or replaced it.");
    return true;
}

// ---- Removals -------------------------------------------------------------------

bool CTableClient::DeleteFromClientTables(const std::string& where) {
    // `where` is a condition without the word WHERE and is applied to four tables, so its columns
    // must exist in each. An empty one deletes every row.
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        // Goes from the numbers up to the client itself, so dependent rows are deleted before the
        // rows they belong to.
        for (TableIndex table : {NumberTable, ContactTable, BudgetTable, ClientTable}) {
            // A table that the database does not have is passed over, and the remaining ones are
            // still cleared.
            if (!TableExists(Table(table))) continue;
            Execute("DELETE FROM " + Table(table) + (where.empty() ? "" : " WHERE " + where));
        }
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

// The condition always starts with "AccountCode=", so even an empty code cannot turn into the
// empty condition that clears whole tables.
bool CTableClient::RemoveClient(const std::string& AcctCode) {
    if (!CheckReferences()) return false;
    return DeleteFromClientTables("AccountCode=" + Literal(AcctCode));
}

bool CTableClient::RemoveAllClients() {
    if (!CheckReferences()) return false;
    return DeleteFromClientTables("");
}

// Matches the rows' own LoadTrackingUID. Contacts from AddContactToClient and numbers from
// UpdateContactNumber are stored with 0, so removing load 7 does not match them.
bool CTableClient::RemoveLoad(long LoadTrackingUID) {
    if (!CheckReferences()) return false;
    return DeleteFromClientTables("LoadTrackingUID=" + std::to_string(LoadTrackingUID));
}

bool CTableClient::RemoveClientContact(const std::string& AcctCode, long ContactIdx) {
    return RemoveContact(AcctCode, ContactIdx, nullptr);
}

bool CTableClient::RemoveShownClientContact(const std::string& AcctCode, long ContactIdx,
                                            const std::string& ShownName) {
    return RemoveContact(AcctCode, ContactIdx, &ShownName);
}

// Deletes the contact with its numbers and then moves the client's invoice contact if it pointed
// there. A null `ShownName` skips the name check; otherwise the row is held and compared before
// anything is deleted.
bool CTableClient::RemoveContact(const std::string& AcctCode, long ContactIdx,
                                 const std::string* ShownName) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // Without the contact or client table nothing is deleted, and Tested() alone decides the
        // result.
        if (!TableExists(Table(ContactTable)) || !TableExists(Table(ClientTable))) return Tested();
        ado::Transaction tx(*conn_);
        const std::string account = " WHERE AccountCode=" + Literal(AcctCode);
        const std::string contact = account + " AND ContactIdx=" + std::to_string(ContactIdx);
        if (ShownName != nullptr && !HoldShownContact(AcctCode, ContactIdx, *ShownName))
            return false;
        if (TableExists(Table(NumberTable))) Execute("DELETE FROM " + Table(NumberTable) + contact);
        Execute("DELETE FROM " + Table(ContactTable) + contact);
        // Must follow the deletion, or the lowest index could be the contact being removed.
        auto first = Query("SELECT MIN(ContactIdx) AS FirstContactIdx FROM " + Table(ContactTable) +
                           account);
        // With contacts 1, 2 and 3, removing 1 gives 2. When none is left, MIN is Null and the
        // result is 0.
        const long remaining = first && !first->Eof() ? Number(*first, "FirstContactIdx") : 0;
        // The last condition limits this to a client whose invoice contact was the removed one: if
        // it was 3 and contact 1 goes, it stays 3.
        Execute("UPDATE " + Table(ClientTable) +
                " SET InvoiceContact=" + std::to_string(remaining) + account +
                " AND InvoiceContact=" + std::to_string(ContactIdx));
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

}  // namespace tavo
