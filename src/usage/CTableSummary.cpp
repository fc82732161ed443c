/*
 * Writes summary rows and their links to detail records, looks for an equal row already stored,
 * removes a load and counts the invoices a user could see. Each operation begins with Start, which
 * clears the error state, and ends in Failed when something raises. The insert and duplicate-check
 * statements are kept in statement_ before they run, so that LastErrorMessage can show the one
 * that failed. Summary rows go in by INSERT or through bulk_, and the bulk path needs a closing
 * call with a negative load id while bulk mode is still on.
 */
#include "usage/CTableSummary.h"

#include <optional>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdminTableNames.h"
#include "platform/MAdoHelper.h"
#include "usage/CLoadLockWaits.h"
#include "usage/MUsageRows.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using MUsageRows::NumberText;
using MUsageRows::Stored;
using MUsageRows::StoredDate;

// Positions in the constructor's table list, used with Table(); keep both in the same order.
enum { Summary, SummaryToDetail, UserGroupAccountCode, UserToUserGroup };

// The bulk loader's columns, built once on first use. The values in AddSummaryRecord are matched
// to them by position alone, so a column added, dropped or moved here needs the same change there.
// There are 31: 13 leading ones, nine bill flags and nine more.
const std::vector<BulkColumn>& SummaryColumns() {
    static const std::vector<BulkColumn> columns = [] {
        std::vector<BulkColumn> c = {{"LoadTrackingUID", ado::adInteger, -1},
                                     {"Year", ado::adInteger, -1},
                                     {"Period", ado::adInteger, -1},
                                     {"Shift", ado::adChar, 1},
                                     {"AccountCode", ado::adChar, 128},
                                     {"LenLevel1", ado::adInteger, -1},
                                     {"LenLevel2", ado::adInteger, -1},
                                     {"LenLevel3", ado::adInteger, -1},
                                     {"LenLevel4", ado::adInteger, -1},
                                     {"RateTable", ado::adChar, 8},
                                     {"RateCode", ado::adChar, 8},
                                     {"StartDate", ado::adDBTimeStamp, -1},
                                     {"EndDate", ado::adDBTimeStamp, -1}};
        static const char* flags[] = {"BillFlag1", "BillFlag2", "BillFlag3",
                                      "BillFlag4", "BillFlag5", "BillFlag6",
                                      "BillFlag7", "BillFlag8", "BillFlag9"};
        for (const char* flag : flags) c.push_back({flag, ado::adChar, 1});
        // BillFlag10 and BillFlag11 close the list instead of following BillFlag9, and the values
        // array places flag[9] and flag[10] last to match.
        c.insert(c.end(), {{"RateValue", ado::adDouble, -1},
                           {"ResourceUnits", ado::adDouble, -1},
                           {"BreakId", ado::adInteger, -1},
                           {"MoneyValue", ado::adDouble, -1},
                           {"UsageStartDate", ado::adDBTimeStamp, -1},
                           {"UsageEndDate", ado::adDBTimeStamp, -1},
                           {"RunDate", ado::adDBTimeStamp, -1},
                           {"BillFlag10", ado::adChar, 1},
                           {"BillFlag11", ado::adChar, 1}});
        return c;
    }();
    return columns;
}

}  // namespace

CTableSummary::CTableSummary()
    : CTableFrame({EAdminTable_Summary, EAdminTable_SummaryToDetail,
                   EAdminTable_UserGroupAccountCode, EAdminTable_UserToUserGroup}),
      bulk_(MAdminTableNames::PhysicalName(EAdminTable_Summary), Table(Summary), SummaryColumns()) {
}

CTableSummary::~CTableSummary() = default;

void CTableSummary::SetBulkLoaderFactory(CLoadBulkWriter::LoaderFactory Factory) {
    bulk_.SetLoaderFactory(std::move(Factory));
}

// Puts the text together on request from the state the last operation left. Without an error it is
// empty, even if a statement was remembered. With an error but no statement, as after a failed
// RemoveLoad, the text starts with a line break.
std::string CTableSummary::LastErrorMessage() const {
    if (lastErrorMessage_.empty()) return "";
    std::string part;
    if (statementOnClipboard_)
        part = "SQL Statement: Copied to Clipboard";
    else if (!statement_.empty())
        part = "SQL Statement: '" + statement_ + "'\r\n\r\n";
    return part + "\r\n" + lastErrorMessage_;
}

// Without this reset, an error in a call that remembers no statement would be shown with the SQL
// of an earlier call.
void CTableSummary::Start() {
    lastErrorMessage_.clear();
    statement_.clear();
    statementOnClipboard_ = false;
}

// Must be called before the statement runs; Failed and LastErrorMessage have no other source for
// it.
void CTableSummary::Remember(const std::string& sql) {
    statement_ = sql;
}

// The common end of the catch blocks: records the error and returns false for the caller to pass
// on. A statement of 80 characters stays in the message, while one of 81 goes to the clipboard if
// there is one, and the message then only says so.
bool CTableSummary::Failed(const std::exception& error) {
    Fail(error);
    // A long statement goes to the clipboard once, when the failure happens.
    if (statement_.size() > 80 && host::ClipboardInstalled()) {
        host::ClipboardService().SetText(statement_);
        statementOnClipboard_ = true;
    }
    return false;
}

bool CTableSummary::AddSummaryRecord(const SummaryRow& Row) {
    Start();
    if (!CheckReferences()) return false;
    if (Row.LoadTrackingUID < 0) {
        // Bulk mode must still be switched on for the finishing call. If it is off, or no loader
        // is open, the result is false with an empty message.
        if (!useBulkLoad_ || !bulk_.IsOpen()) return false;
        if (bulk_.Finish()) return true;
        return Refuse(bulk_.LastErrorMessage());
    }
    // Dates as dates, but the run date with its time of day; no usage date as 1899-01-01.
    const vb::Date start = vb::DateValueOf(Row.StartDate), end = vb::DateValueOf(Row.EndDate);
    // DuplicateRecordCheck sends its usage dates through StoredDate as well, so a row stored
    // without them can be found again.
    const vb::Date usageStart = vb::DateValueOf(StoredDate(Row.UsageStartDate));
    const vb::Date usageEnd = vb::DateValueOf(StoredDate(Row.UsageEndDate));
    try {
        // This path remembers no statement, so its errors are reported without SQL.
        if (useBulkLoad_) {
            using MUsageRows::StoredView;
            auto text = [](const std::string& t) { return TBulkValue::Text(StoredView(t)); };
            const auto& flag = Row.BillFlag;
            // One value for each entry of SummaryColumns, in that order. A swap of two neighbours
            // of the same type, such as RateValue and ResourceUnits, would go unnoticed and store
            // each in the other's column.
            const TBulkValue values[] = {TBulkValue::Integer(Row.LoadTrackingUID),
                                         TBulkValue::Integer(Row.Year),
                                         TBulkValue::Integer(Row.Period),
                                         text(Row.Shift),
                                         text(Row.AccountCode),
                                         TBulkValue::Integer(Row.LenLevel[0]),
                                         TBulkValue::Integer(Row.LenLevel[1]),
                                         TBulkValue::Integer(Row.LenLevel[2]),
                                         TBulkValue::Integer(Row.LenLevel[3]),
                                         text(Row.RateTable),
                                         text(Row.RateCode),
                                         TBulkValue::Date(start),
                                         TBulkValue::Date(end),
                                         text(flag[0]),
                                         text(flag[1]),
                                         text(flag[2]),
                                         text(flag[3]),
                                         text(flag[4]),
                                         text(flag[5]),
                                         text(flag[6]),
                                         text(flag[7]),
                                         text(flag[8]),
                                         TBulkValue::Double(Row.RateValue),
                                         TBulkValue::Double(Row.ResourceUnits),
                                         TBulkValue::Integer(Row.BreakId),
                                         TBulkValue::Double(Row.MoneyValue.ToDouble()),
                                         TBulkValue::Date(usageStart),
                                         TBulkValue::Date(usageEnd),
                                         TBulkValue::Date(Row.RunDate),
                                         text(flag[9]),
                                         text(flag[10])};
            bulk_.SetPrefixedTable(Table(Summary));
            if (bulk_.AddRow(conn_, Dialect()->DBType(), Row.LoadTrackingUID, values)) return true;
            return Refuse(bulk_.LastErrorMessage());
        }
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        // This column list has its own order: BillFlag10 and BillFlag11 directly follow BillFlag9,
        // unlike in the bulk columns. The pieces appended below must keep to it.
        std::string sql =
            "INSERT INTO " + Table(Summary) +
            " (LoadTrackingUID, Year, Period, Shift, AccountCode, LenLevel1, LenLevel2, "
            "LenLevel3, LenLevel4, RateTable, RateCode, StartDate, EndDate, BillFlag1, BillFlag2, "
            "BillFlag3, BillFlag4, BillFlag5, BillFlag6, BillFlag7, BillFlag8, BillFlag9, "
            "BillFlag10, BillFlag11, RateValue, ResourceUnits, BreakId, MoneyValue, "
            "UsageStartDate, UsageEndDate, RunDate) VALUES (" +
            std::to_string(Row.LoadTrackingUID) + ", " + std::to_string(Row.Year) + ", " +
            std::to_string(Row.Period) + ", " + Literal(Stored(Row.Shift)) + ", " +
            Literal(Stored(Row.AccountCode));
        for (int32_t len : Row.LenLevel) sql += ", " + std::to_string(len);
        sql += ", " + Literal(Stored(Row.RateTable)) + ", " + Literal(Stored(Row.RateCode)) + ", " +
               dialect->FormatDateUS(start) + ", " + dialect->FormatDateUS(end);
        // Writes the flags in array order, flag[0] into BillFlag1 up to flag[10] into BillFlag11,
        // which is why the column list names all eleven in a row.
        for (const std::string& flag : Row.BillFlag) sql += ", " + Literal(Stored(flag));
        sql += ", " + NumberText(Row.RateValue) + ", " + NumberText(Row.ResourceUnits) + ", " +
               std::to_string(Row.BreakId) + ", " + NumberText(Row.MoneyValue.ToDouble()) + ", " +
               dialect->FormatDateUS(usageStart) + ", " + dialect->FormatDateUS(usageEnd) + ", " +
               dialect->FormatDateTimeUS(Row.RunDate) + ")";
        Remember(sql);
        Execute(sql);
        return Tested();
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

// Links a summary load to one detail record. The dates are written as given, without the
// replacement StoredDate makes for usage dates, and success means that Execute did not raise.
bool CTableSummary::AddSummaryToDetailRecord(int32_t SummaryLoadTrackingUID, int32_t DetailUID,
                                             vb::Date StartDate, vb::Date EndDate) {
    Start();
    if (!CheckReferences()) return false;
    try {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        Remember("INSERT INTO " + Table(SummaryToDetail) +
                 " (SummaryLoadTrackingUID, DetailUID, StartDate, EndDate)  VALUES (" +
                 std::to_string(SummaryLoadTrackingUID) + "," + std::to_string(DetailUID) + "," +
                 dialect->FormatDateUS(StartDate) + "," + dialect->FormatDateUS(EndDate) + ")");
        Execute(statement_);
        return true;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

// True when a summary row with the same account, rate, dates, shift and units exists. The load id
// is not compared, so a row of any load counts, including one just written by the current load.
// False means either no such row or a failure; LastErrorMessage tells them apart.
bool CTableSummary::DuplicateRecordCheck(const std::string& AccountCode,
                                         const std::string& RateTable, const std::string& RateCode,
                                         vb::Date AcctStartDate, vb::Date AcctEndDate,
                                         vb::Date UsageStartDate, vb::Date UsageEndDate,
                                         const std::string& Shift, double ResourceUnits) {
    Start();
    if (!CheckReferences()) return false;
    try {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        // Texts and usage dates take the same Stored and StoredDate forms that AddSummaryRecord
        // writes. Comparing the raw arguments could miss a row whose stored form differs, for
        // example one given with trailing blanks.
        Remember("SELECT AccountCode FROM " + Table(Summary) + " WHERE AccountCode = " +
                 Literal(Stored(AccountCode)) + " AND RateTable=" + Literal(Stored(RateTable)) +
                 " AND RateCode=" + Literal(Stored(RateCode)) +
                 " AND StartDate=" + dialect->FormatDateUS(AcctStartDate) +
                 " AND EndDate=" + dialect->FormatDateUS(AcctEndDate) +
                 " AND UsageStartDate=" + dialect->FormatDateUS(StoredDate(UsageStartDate)) +
                 " AND UsageEndDate=" + dialect->FormatDateUS(StoredDate(UsageEndDate)) +
                 " AND Shift=" + Literal(Stored(Shift)) + " AND ResourceUnits " +
                 MUsageRows::UnitsRange(ResourceUnits));
        // Another program's lock that keeps readers from the table is waited
        // for as long as a statement of the load may run, and then named as a lock; where
        // the product limits lock waits only in a transaction, the read has
        // one of its own.
        std::optional<ado::Transaction> own;
        // The text for 1000 is only a probe and is never run: what counts is whether it is empty.
        // Inside a caller's transaction no second one is opened, and the read takes part in the
        // caller's.
        if (conn_->TransactionLevel() == 0 && !dialect->FormatLockWaitLimit(1000).empty())
            own.emplace(*conn_);
        // Declared outside the block so that the answer outlives the recordset. The block releases
        // the recordset first and the lock wait setting after it, both before the commit.
        bool found = false;
        {
            // Only an unset limit falls back to the connection's time-out. A stored 0 is a value
            // of its own and is passed on as 0.
            CLoadLockWaits lockWaits(*conn_, *dialect,
                                     lockWaitSeconds_.value_or(conn_->CommandTimeout()));
            auto rs = Query(statement_);
            found = rs && !rs->Eof();
        }
        // Ends the transaction opened above; one that belongs to the caller is left open.
        if (own) own->commit();
        return found;
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

// Deletes the summary rows of a load and their links to detail records as one unit. A missing
// summary table is an error, while a missing link table is merely skipped. No statement is
// remembered, so a failure is reported without SQL.
bool CTableSummary::RemoveLoad(int32_t LoadTrackingUID) {
    Start();
    if (!CheckReferences()) return false;
    try {
        if (!TableExists(Table(Summary)))
            return Refuse("Table '" + Table(Summary) + "' does not exist");
        // Covers both deletions, so that a failure in the second does not leave links to summary
        // rows that are gone. Every early return or exception below leaves it uncommitted.
        ado::Transaction tx(*conn_);
        Execute("DELETE FROM " + Table(Summary) +
                " WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID));
        if (!Tested()) return false;
        if (TableExists(Table(SummaryToDetail))) {
            Execute("DELETE FROM " + Table(SummaryToDetail) +
                    " WHERE SummaryLoadTrackingUID=" + std::to_string(LoadTrackingUID));
            if (!Tested()) return false;
        }
        tx.commit();
        return Tested();
    } catch (const std::exception& e) {
        return Failed(e);
    }
}

// Counts the different account code beginnings of AccountLength characters among the summary rows
// the user may see. With length 3, the codes ABC01, ABC02 and ABD01 give 2. A failure also gives
// 0, so a caller who must know the difference has to look at LastErrorMessage.
int32_t CTableSummary::GetGeneratedInvoiceCount(const std::string& UserId, int16_t AccountLength,
                                                const std::string& AccountCodeStart,
                                                const std::string& AccountCodeEnd,
                                                vb::Date StartDate, vb::Date EndDate) {
    Start();
    if (!CheckConnection()) return 0;
    try {
        const std::shared_ptr<IDBInfo> d = Dialect();
        const std::string& s = Table(Summary);
        const std::string& a = Table(UserGroupAccountCode);
        const std::string& b = Table(UserToUserGroup);
        const std::string substr = d->FunctionSubstr(), length = d->FunctionLength();
        // A group's account code admits every summary code that begins with it: AB admits ABC01,
        // since both are cut to two characters before comparing. A row reached through two groups
        // appears twice in the join, and DISTINCT keeps it from counting twice. Both date limits
        // apply to EndDate and are inclusive. AddSummaryRecord stores that date without a time, so
        // a StartDate of 10:00 leaves out rows ending on the same day.
        auto rs = Query("SELECT COUNT(DISTINCT " + substr + "(" + s + ".AccountCode,1," +
                        std::to_string(AccountLength) + ")) AS Invoices FROM " + s +
                        " INNER JOIN " + a + " ON " + substr + "(" + s + ".AccountCode,1," +
                        length + "(" + a + ".AccountCode)) = " + substr + "(" + a +
                        ".AccountCode,1," + length + "(" + a + ".AccountCode)) INNER JOIN " + b +
                        " ON " + a + ".GroupID = " + b + ".GroupID WHERE UPPER(" + b +
                        ".UserID) = UPPER(" + Literal(vb::Trim(UserId)) + ") AND " + s +
                        ".EndDate >= " + d->FormatDateTimeUS(StartDate) + " AND " + s +
                        ".EndDate <= " + d->FormatDateTimeUS(EndDate) + " AND " + s +
                        ".AccountCode >= " + Literal(AccountCodeStart) + " AND " + s +
                        ".AccountCode <= " + Literal(AccountCodeEnd));
        return rs && !rs->Eof() ? vb::CLng(rs->Fields("Invoices").Value()) : 0;
    } catch (const std::exception& e) {
        Failed(e);
        return 0;
    }
}

}  // namespace tavo
