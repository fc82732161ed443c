#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vb/Variant.h"

namespace tavo::vb {
class Collection;
}  // namespace tavo::vb

namespace tavo::ado {
class Connection;
class Recordset;
}  // namespace tavo::ado

namespace tavo {

class CConfigSettings;
class IDBInfo;

/// The chargeback transactions users enter against client accounts, table
/// `TAVOTransaction`: miscellaneous charges ("M"), recurring charges ("R") and
/// credits ("C"). Rows are soft-deleted (`DateTimeDeleted` set) and never
/// removed.
///
/// The user ids passed in (and stored in `UserID`) are the caller's
/// authenticated user: this class authenticates nobody.
///
/// Rules shared by every member:
/// - Without a connection a member fails with "The ADO Connection reference
///   has not been set.", without settings (all but `GetTransaction`) with
///   "The Config Settings reference has not been set."; otherwise
///   `LastErrorMessage` is emptied when it starts.
/// - A statement that fails ends the member with its failure value and the
///   library's "Err#" text; validation texts name the first failing check and
///   nothing is written.
class CTableTransaction {
  public:
    /// The columns an update may change; a member left unset (or blank) keeps
    /// its column.
    struct Changes {
        std::optional<std::string> AccountCode, TransactionType, ShiftCode, RateCode,
            ResourceAmount, Frequency1, Frequency2, FromDate, ToDate, DateTimeStartProcessing,
            DateTimeStopProcessing, UserId, Note, DateTimeDeleted;
    };

    CTableTransaction();

    /// The open connection the statements run on; never opened or closed here.
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    /// The settings object (not owned): its dialect and its object prefix
    /// before the table name (put there once).
    void SetConfigSettingsRef(CConfigSettings* Settings);
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    /// Rows touched by the last statement.
    int32_t RecordsProcessed() const { return recordsProcessed_; }
    /// The table name as used in statements.
    const std::string& TableName() const { return table_; }
    /// The transactions as a collection: no member fills one, so this is
    /// always null; the lists come from `GetTransactions`.
    std::shared_ptr<vb::Collection> TransactionCollection() const;

    // ---- The property bag: one transaction as text, filled by GetTransaction ----
    std::string TransactionUID, AccountCode, TransactionType, ShiftCode, RateCode,
        ResourceAmount, Frequency1, Frequency2, FromDate, ToDate, DateTimeSent,
        DateTimeModified, DateTimeStartProcessing, DateTimeStopProcessing, UserId, Note,
        DateTimeDeleted;

    /// Inserts one live transaction under a new key; "True" or "False".
    /// Type "R" stores no From/To dates; "M" and "C" need both. Blank
    /// frequencies are 0; others must be whole numbers.
    std::string AddTransaction(const std::string& AccountCode, const std::string& TransactionType,
                               const std::string& ShiftCode, const std::string& RateCode,
                               const std::string& ResourceAmount, const std::string& Frequency1,
                               const std::string& Frequency2, const std::string& FromDate,
                               const std::string& ToDate,
                               const std::string& DateTimeStartProcessing,
                               const std::string& DateTimeStopProcessing,
                               const std::string& UserId, const std::string& Note);
    /// Changes the given columns and stamps `DateTimeModified`; "True" or
    /// "False". From/To dates are written when the type (given, or else the
    /// stored one) is "M" or "C", the processing dates when it is "R". A key
    /// that does not exist changes nothing and is "True".
    std::string UpdateTransaction(const std::string& TransactionUID, const Changes& Values);
    /// Marks the transaction deleted today.
    bool DeleteTransaction(const std::string& TransactionUID);
    /// Reads one row (deleted ones too) into the property bag; NULL columns
    /// read as "". "No records found." when there is no such key.
    bool GetTransaction(const std::string& TransactionUID);
    /// The live transactions of one type, all columns. With dates, "M"/"C"
    /// rows whose own range lies inside them, "R" rows whose active range
    /// does. `AdditionalWhereClause` is a condition on the table's columns and
    /// `OrderByFields` a list of its columns (see ParseSqlCondition and
    /// ParseSqlOrderBy); anything else is refused.
    bool GetTransactions(std::shared_ptr<ado::Recordset>& rsReturn,
                         const std::string& TransactionType, const std::string& FromDate = "",
                         const std::string& ToDate = "",
                         const std::string& AdditionalWhereClause = "",
                         const std::string& OrderByFields = "",
                         const std::string& AccountCodeBegin = "",
                         const std::string& AccountCodeEnd = "");

    // ---- Export file ------------------------------------------------------------
    //
    // The live transactions due in a period or inside a date range go to a
    // comma-separated file (Windows-1252, CR LF): six "#" header lines, then one
    // 22-field record line per transaction. The file is written under a
    // temporary name; the exported rows are stamped in `DateTimeSent` by their
    // keys in one transaction, and the file is renamed into place before that
    // transaction commits. The result is the number of record lines, or Empty
    // with `LastErrorMessage` on failure (then the old file is kept and
    // nothing is stamped). Every argument is checked before a file is touched.

    /// "C..." the current period, "P..." the previous one (either case).
    vb::Variant ExportTransactionsByKeyword(const std::string& FileName,
                                            const std::string& Keyword);
    /// The given period of the given accounting year.
    vb::Variant ExportTransactionsByPeriod(const std::string& FileName, const std::string& Period,
                                           const std::string& Year);
    /// Type "M" or "C" with From/To dates (both types are selected by their own
    /// dates), "R" with a period and year (due rule and active range over the
    /// period's dates), "A" with all four.
    vb::Variant ExportTransactionsByType(const std::string& FileName,
                                         const std::string& TransactionType,
                                         const std::string& Period, const std::string& Year,
                                         const std::string& FromDate, const std::string& ToDate);

  private:
    /// Selection of the recurring transactions due in `period` whose active
    /// range covers from..to (date literals).
    static std::string RecurringPeriodClause(int period, const std::string& from,
                                             const std::string& to);
    /// Selection of the miscellaneous and credit transactions inside from..to.
    static std::string DatedTransactionClause(const std::string& from, const std::string& to);
    bool CheckReferences();
    bool Fail(const std::exception& error);
    /// Runs `work`; an exception leaves its "Err#" text and gives `failure`.
    template <class Result, class Work>
    Result Guarded(Result failure, Work&& work) {
        try {
            return work();
        } catch (const std::exception& e) {
            Fail(e);
            return failure;
        }
    }
    std::shared_ptr<IDBInfo> Dialect() const;
    /// Runs a statement without records; True when no real provider error is left.
    bool Execute(const std::string& sql, const IDBInfo& dialect);

    std::shared_ptr<ado::Connection> conn_;
    CConfigSettings* settings_ = nullptr;
    std::string lastErrorMessage_;
    std::string table_;
    int32_t recordsProcessed_ = 0;
    int32_t exported_ = 0;
};

}  // namespace tavo
