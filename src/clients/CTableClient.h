#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "clients/CTableFrame.h"
#include "vb/Currency.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Recordset;
}

namespace tavo {

/// The client (account) model: clients (`TAVOClient`), their contacts
/// (`TAVOClientContact`), the numbers and addresses of a contact
/// (`TAVOClientContactNumber`) and client budgets (`TAVOClientBudget`), plus
/// the client lists that web pages ask for.
///
/// Rules shared by every member:
/// - Without a connection a member fails with "The ADO Connection reference
///   has not been set."; members that write also need the configuration
///   object ("The Config Settings reference has not been set.").
/// - Texts reach SQL between quotes with every quote doubled, never trimmed.
/// - A statement that fails ends the member with False and the library's
///   "Err#" text; a removal of several statements runs in one transaction (a
///   savepoint inside a caller's), so a failure leaves every row in place.
/// - List members fill `ListRet` with a text array (column, row), both from
///   1, and `ListCntRet` with the row count; both are emptied first.
class CTableClient : public CTableFrame {
  public:
    /// The columns of a client row other than its code.
    struct Client {
        std::string AltAccountCode;
        std::string AccountName;
        std::string RateTable;
        /// `ContactIdx` of the contact that receives invoices; 0 = none.
        long InvoiceContact = 0;
        std::array<std::string, 8> ActionCodes;
    };
    /// The columns of a contact row other than its keys.
    struct Contact {
        std::string ContactName;
        std::array<std::string, 5> AddressLines;
        std::string Department;
        std::string Office;
        std::string Comments;
    };

    CTableClient();
    ~CTableClient();

    // ---- Clients, contacts and contact numbers -------------------------------

    /// Inserts a client. "AccountCode cannot be blank.", "RateTable cannot be blank.".
    bool AddClient(long LoadTrackingUID, const std::string& AccountCode,
                   const std::string& RateTable, const std::string& AccountName = "",
                   long InvoiceContact = 0, const std::string& AltAccountCode = "",
                   const std::array<std::string, 8>& ActionCodes = {});
    /// Inserts a contact under the next index of the account (the highest + 1,
    /// 1 for the first), returned in `ContactIdx` (0 on failure).
    /// "AccountCode cannot be blank.".
    bool AddClientContact(long LoadTrackingUID, const std::string& AccountCode, long& ContactIdx,
                          const Contact& Values);
    /// The contact list's Add: inserts a contact of load 0 as
    /// `AddClientContact` does, in one transaction with `RequireClient`, so
    /// that no contact is stored for a client another user removed ("The
    /// client '<code>' no longer exists.", nothing written).
    bool AddContactToClient(const std::string& AccountCode, long& ContactIdx,
                            const Contact& Values);
    /// Reads a client. No row: False with an empty `LastErrorMessage` and
    /// `Values` unchanged. A NULL invoice contact reads as 0 (none).
    /// "Account Code cannot be blank.".
    bool GetClient(const std::string& AccountCode, Client& Values);
    /// True when a client row has the code. Else False with "The client
    /// '<code>' no longer exists.", or the error that kept it from being
    /// read. Editors ask it, inside the transaction of their write, before
    /// they write rows of a client that another user may have removed since
    /// they showed it. "AccountCode cannot be blank.".
    bool RequireClient(const std::string& AccountCode);
    /// Reads a contact as `GetClient` reads a client.
    bool GetClientContact(const std::string& AccountCode, long ContactIdx, Contact& Values);
    /// Every client by code, 13 columns: code, alternate code, name, rate
    /// table, invoice contact ("0" for NULL), action codes 1 to 8.
    bool GetClientList(vb::Variant& ListRet, long& ListCntRet);
    /// The contacts of an account by index, 11 columns: code, index, name,
    /// address lines 1 to 5, department, office, comments (the first four trimmed).
    bool GetClientContactList(const std::string& AccountCode, vb::Variant& ListRet,
                              long& ListCntRet);
    /// The numbers of a contact by index, 3 trimmed columns: index, description, value.
    bool GetClientContactNumberList(const std::string& AccountCode, long ContactIdx,
                                    vb::Variant& ListRet, long& ListCntRet);
    /// Deletes a client with its contacts, numbers and budgets, in one
    /// transaction; tables that do not exist are passed over.
    bool RemoveClient(const std::string& AcctCode);
    /// Deletes a contact and its numbers, in one transaction. When the contact
    /// was the client's invoice contact, the first remaining contact (lowest
    /// index) becomes it, or 0 when none remains; otherwise it stays.
    bool RemoveClientContact(const std::string& AcctCode, long ContactIdx);
    /// `RemoveClientContact` of the contact a list showed under `ShownName`
    /// (trimmed): nothing is removed when the client has no contact of that
    /// index ("Contact <n> of client '<code>' no longer exists.") or when its
    /// stored name is another ("Contact <n> of client '<code>' is '<name>',
    /// not '<shown>': another administrator changed or replaced it."), so a
    /// contact that took the index of one removed since the list was read is
    /// never removed in its place.
    bool RemoveShownClientContact(const std::string& AcctCode, long ContactIdx,
                                  const std::string& ShownName);
    /// Whether the client still has the contact a list showed at `ContactIdx`
    /// under `ShownName` (trimmed): False with "The client '<code>' no longer
    /// exists.", or with the texts of `RemoveShownClientContact`, or the
    /// error that kept it from being read.
    bool RequireShownClientContact(const std::string& AcctCode, long ContactIdx,
                                   const std::string& ShownName);
    /// Empties the numbers, contacts, budgets and clients, in one transaction.
    bool RemoveAllClients();
    /// Deletes the rows of one load from the four client tables, in one transaction.
    bool RemoveLoad(long LoadTrackingUID);
    /// Writes a client's columns; True also when no row matched.
    /// "AccountCode cannot be blank.".
    bool UpdateClient(const std::string& AccountCode, const Client& Values);
    /// The editor's write of a client: only the columns whose value in
    /// `Values` differs from `Read` (the row as the editor read and showed
    /// it), so what another user changed meanwhile in other columns stays.
    /// "The client '<code>' no longer exists." when no row has the code.
    bool UpdateClientChanges(const std::string& AccountCode, const Client& Read,
                             const Client& Values);
    /// Writes a contact's columns. "Account code cannot be blank.", "Contact
    /// Index must be greater than 0.".
    bool UpdateClientContact(const std::string& AccountCode, long ContactIdx,
                             const Contact& Values);
    /// The editor's write of a contact, as `UpdateClientChanges`, in one
    /// transaction that holds the stored contact and writes only while its
    /// name is the one read (`Read.ContactName`), with the texts of
    /// `RemoveShownClientContact`: a contact that took the index of one
    /// removed since the editor read it never gets that one's changes.
    bool UpdateClientContactChanges(const std::string& AccountCode, long ContactIdx,
                                    const Contact& Read, const Contact& Values);
    /// Writes one number of a contact, keyed by its description: the row with
    /// that description (and an index above 0) is updated, else one is inserted
    /// under the contact's next number index. Checks as `UpdateClientContact`.
    bool UpdateClientContactNumber(const std::string& AccountCode, long ContactIdx,
                                   const std::string& NumberDesc, const std::string& NumberValue);
    /// `UpdateClientContactNumber` of the contact an editor shows under
    /// `ShownName`, in one transaction that holds the contact and writes
    /// nothing when its stored name is another or it is gone (the texts of
    /// `RemoveShownClientContact`).
    bool UpdateShownClientContactNumber(const std::string& AccountCode, long ContactIdx,
                                        const std::string& ShownName, const std::string& NumberDesc,
                                        const std::string& NumberValue);

    // ---- Budgets -------------------------------------------------------------

    /// Inserts a budget row. A blank rate code or "TOTAL" (any case, between
    /// blanks) stands for "*TOTAL*"; negative units are stored as 0.
    /// "AccountCode cannot be blank.", "The budget year must be in the range
    /// 1980 - 2099".
    bool AddClientBudget(long LoadTrackingUID, const std::string& AccountCode,
                         const std::string& RateCode, long BudgetYear, long BudgetPeriod,
                         vb::Currency BudgetAmt, vb::Currency BudgetUnits, vb::Currency ActualAmt,
                         vb::Currency ActualUnits);
    /// Writes the two budget values of one row: updates it (its actual values
    /// and load stay) or inserts it through `AddClientBudget` with load 0 and
    /// actual values 0. Negative units are stored as 0. "Account Code cannot
    /// be blank.", the year range as `AddClientBudget`; a value the columns
    /// cannot hold: "The value <v> is too large for the field <column> of the
    /// table <table>.".
    bool UpdateClientBudget(const std::string& AccountCode, long BudgetYear, long BudgetPeriod,
                            const std::string& RateCode, double BudgetAmt, double BudgetUnits);
    /// The editor's write of one budget row: a stored row gets only the
    /// values that differ from `ReadAmt` and `ReadUnits` (as the editor read
    /// them); a missing row is inserted as `UpdateClientBudget` does.
    bool UpdateClientBudgetChanges(const std::string& AccountCode, long BudgetYear,
                                   long BudgetPeriod, const std::string& RateCode, double ReadAmt,
                                   double ReadUnits, double BudgetAmt, double BudgetUnits);
    /// Spreads every yearly total amount (period 0) of the year over its 12 or
    /// 13 periods: each period gets total / n rounded to four decimals, the
    /// last one what is left, so they add up to the total exactly. Only the
    /// amount of an existing period row changes; a missing one is inserted
    /// with 0 units and actual values. One transaction: on failure nothing of
    /// the call stays and the count is 0. `BudgetsUpdatedCount` is the number
    /// of budgets divided. "Account Code cannot be blank." for a yearly total
    /// without account code.
    bool DivideClientTotalBudgetAmounts(long YearToUpdate, long& BudgetsUpdatedCount);
    /// The same for the budgeted units.
    bool DivideClientTotalBudgetUnits(long YearToUpdate, long& ClientsUpdatedCount);
    /// The distinct budget years of the account, one column, ascending.
    bool GetClientBudgetYearList(const std::string& AccountCode, vb::Variant& ListRet,
                                 long& ListCntRet);
    /// The distinct rate codes of the account's budgets with the description
    /// of the rate code in the rate table ("" when it has none), by code.
    bool GetClientBudgetRateList(const std::string& AccountCode, vb::Variant& ListRet,
                                 long& ListCntRet);
    /// The stored rows of one budget by period: period, budget amount, actual
    /// amount, budget units, actual units, numbers in the user's regional form.
    bool GetClientBudgetYearDetails(const std::string& AccountCode, long BudgetYear,
                                    const std::string& RateCode, vb::Variant& ListRet,
                                    long& ListCntRet);
    /// Deletes one budget of the account for all years (a missing table: True).
    bool RemoveClientBudgetRate(const std::string& AcctCode, const std::string& RateCode);
    /// Deletes every budget of the account for one year (a missing table: True).
    bool RemoveClientBudgetYear(const std::string& AcctCode, long BudgetYear);

    // ---- Lists for web pages -------------------------------------------------

    /// Every client as a (field, row) array from 0: code, name. Empty when the
    /// table has no rows or cannot be read.
    vb::Variant GetClientListArray();
    /// The clients (code, name, by code, each once) whose code begins with an
    /// account-code prefix of a group of the user (ids compared in capitals;
    /// a blank prefix allows every client). nullptr on failure.
    std::shared_ptr<ado::Recordset> GetClientListForUser(const std::string& UserId);
    /// As `GetClientListForUser`, only codes of at most `AccountLength`
    /// characters without trailing blanks (0: any length).
    std::shared_ptr<ado::Recordset> GetClientListForUserAndAccountLength(const std::string& UserId,
                                                                         int AccountLength);
    /// The next level down from a code picked at `SelectAccountLevel` of the
    /// group's account code structure: a (field, row) array from 0 of the
    /// listed level's segment and the client name. Only the picked level's own
    /// segment is compared. Empty on failure or when nothing matches.
    vb::Variant GetClientByAccountStructureByAccountCode(const std::string& GroupID,
                                                         const std::string& SelectAccountLevel,
                                                         const std::string& SelectAccountCode);
    /// Every level of a structure at once: an array from 0 with one element
    /// per level, each a (segment, name) array of the clients whose trimmed
    /// code is exactly that level's full length, or Empty. Fills
    /// `AccountDescriptions`. Empty on failure.
    vb::Variant GetClientsByAccountStructure(const std::string& GroupStruct);
    /// (0, i) the description of level i + 1, (1, i) the length of its own
    /// segment, from the last `GetClientsByAccountStructure`.
    vb::Variant AccountDescriptions() const { return accountDescriptions_; }

  private:
    enum TableIndex : int {
        ClientTable,
        BudgetTable,
        ContactTable,
        NumberTable,
        LevelTable,
        GroupTable,
        GroupCodeTable,
        MembershipTable,
        RateTable,
    };

    /// Deletes from the number, contact, budget and client tables that exist
    /// (all rows when `where` is empty), in one transaction.
    bool DeleteFromClientTables(const std::string& where);
    /// `RemoveClientContact`, and with `ShownName` its check of the stored
    /// name first (`RemoveShownClientContact`).
    bool RemoveContact(const std::string& AcctCode, long ContactIdx, const std::string* ShownName);
    /// Inside the caller's transaction: holds the contact's row and checks
    /// that its stored name (trimmed) is `ShownName` (trimmed); else False
    /// with "Contact <n> of client '<code>' no longer exists." or "... is
    /// '<name>', not '<shown>': another administrator changed or replaced it.".
    bool HoldShownContact(const std::string& AcctCode, long ContactIdx,
                          const std::string& ShownName);
    /// `UpdateClientContactNumber`, and with `ShownName` in one transaction
    /// after `HoldShownContact` (`UpdateShownClientContactNumber`).
    bool UpdateContactNumber(const std::string& AccountCode, long ContactIdx,
                             const std::string* ShownName, const std::string& NumberDesc,
                             const std::string& NumberValue);
    /// Inside a guarded statement, without holding the row: True when the
    /// contact's stored name (trimmed) is `ShownName` (trimmed), else False
    /// with the texts of `HoldShownContact`.
    bool ShownContactStored(const std::string& AcctCode, long ContactIdx,
                            const std::string& ShownName);
    bool DivideTotals(long YearToUpdate, long& Count, const char* measure, const char* other);
    std::shared_ptr<ado::Recordset> QueryClientsForUser(const std::string& UserId,
                                                        int AccountLength);
    bool BudgetChecks(const std::string& AccountCode, const char* blankText, long BudgetYear);
    bool BudgetValuesFit(double BudgetAmt, double BudgetUnits);
    /// The condition that selects one budget row into `key`, and whether the
    /// row is stored.
    bool FindBudgetRow(const std::string& AccountCode, long BudgetYear, long BudgetPeriod,
                       const std::string& RateCode, std::string& key, bool& exists);
    bool FillTextList(const std::string& sql, long columns,
                      const std::vector<std::pair<const char*, bool>>& fields, vb::Variant& ListRet,
                      long& ListCntRet);

    vb::Variant accountDescriptions_;
};

}  // namespace tavo
