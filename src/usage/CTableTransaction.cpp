/*
 * Adds, changes, marks as deleted and reads rows of one transaction table by building SQL text and
 * running it on an ADO connection. Connection and settings must be set first: adding, changing and
 * listing refuse to start without both, while fetching one row needs just the connection. Values
 * arrive as text, and the helpers at the top turn them into quoted texts, numbers or date literals
 * in the database's dialect before they enter a statement. A refused input leaves its reason in
 * `lastErrorMessage_` and gives false or the text "False". Deleting is an update that stamps a
 * date, which the list query then filters on.
 */
#include "usage/CTableTransaction.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "datasources/CWebUtils.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "schema/CTableManager.h"
#include "usage/MSqlCondition.h"
#include "utilities/MMath.h"
#include "utilities/MVBHelper.h"
#include "vb/Collection.h"
#include "vb/Information.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

// Handed to both condition and sort parsers in `GetTransactions` as the column list. The names go
// with the columns of `table_`, so a column renamed there has to be renamed here as well.
const std::vector<std::string> kColumns = {
    "TransactionUID", "AccountCode",      "TransactionType",         "ShiftCode",
    "RateCode",       "ResourceAmount",   "Frequency1",              "Frequency2",
    "FromDate",       "ToDate",           "DateTimeEntered",         "DateTimeModified",
    "DateTimeStartProcessing", "DateTimeStopProcessing", "UserID", "Note",
    "DateTimeSent",   "DateTimeDeleted"};

// Shared by adding and updating, so both refuse a wrong type with the same words; the list query
// has its own shorter text.
constexpr const char* kTypeText =
    "Transaction type must be (M)iscellaneous, (R)ecurring or (C)redit.";

bool Blank(const std::string& s) {
    return vb::Trim(s).empty();
}

// An absent value and a blank one count the same, so in an update a blank text leaves the stored
// column as it is instead of emptying it.
bool Given(const std::optional<std::string>& v) {
    return v && !Blank(*v);
}

std::string Quoted(const std::string& s) {
    return "'" + MAdoHelper::QuoteSqlString(s) + "'";
}

// The match is exact: "m" or "M " is refused. Values read back from the table therefore have to be
// trimmed before they are compared with these letters.
bool IsType(const std::string& t) {
    return t == "M" || t == "R" || t == "C";
}

/// The date literal of a text, or false when it is no date.
bool DateLiteral(const IDBInfo& dialect, const std::string& text, std::string& literal) {
    vb::Date d;
    // On failure `literal` keeps its former content, so callers must test the result before using
    // it.
    if (!vb::ParseDateText(vb::Trim(text), d)) return false;
    literal = dialect.FormatDateUS(d);
    return true;
}

/// The date literal of a text that must be a date: the run time's conversion
/// error otherwise.
std::string RequiredDateLiteral(const IDBInfo& dialect, const std::string& text) {
    std::string literal;
    // Throws instead of returning false, so it belongs inside a `Guarded` block, unlike
    // `DateLiteral`, whose callers word their own refusal.
    if (!DateLiteral(dialect, text, literal))
        throw vb::RuntimeError(vb::ErrTypeMismatch, "Type mismatch");
    return literal;
}

/// The invariant text of an amount, or false when it is not a number.
bool AmountLiteral(const std::string& text, std::string& literal) {
    std::string invariant;
    if (!vb::ParseNumericText(text, invariant)) return false;
    // The amount goes into the SQL without quotes, so the text is rebuilt from the parsed number
    // and the caller's own characters never reach the statement. Passing through a double limits
    // it to about 15 significant digits.
    literal = MMath::NumberToInvariantText(std::stod(invariant));
    return true;
}

/// A frequency: blank is 0, otherwise a whole number; false when it is not.
bool WholeNumber(const std::string& text, long& value) {
    // Matters for `AddTransaction`, where a blank frequency is stored as 0; `UpdateTransaction`
    // filters blanks out with `Given` before it calls here.
    if (Blank(text)) {
        value = 0;
        return true;
    }
    std::string invariant;
    if (!vb::ParseNumericText(text, invariant)) return false;
    const double d = std::stod(invariant);
    // Refuses fractions and anything beyond 2147483647 in either direction: 2.5 fails because its
    // floor is 2, and 3000000000 fails on size. Negative whole numbers pass. The size test has to
    // come before the cast, which would be undefined for a value that a 32-bit long cannot hold.
    if (d != std::floor(d) || std::fabs(d) > 2147483647.0) return false;
    value = static_cast<long>(d);
    return true;
}

/// An account-code bound of the list. DB2, Oracle and SQL Server compare
/// texts with blank padding: there the bound is padded with blanks to 132
/// characters as the account code columns are. SQLite and PostgreSQL compare
/// the bound as it stands, so a code equal to a bound is inside the range.
std::string AccountBound(const IDBInfo& dialect, const std::string& bound) {
    const EDBType type = dialect.DBType();
    if (type != EDBType_DB2 && type != EDBType_Oracle && type != EDBType_SQLServer) return bound;
    std::string padded = bound;
    int16_t width = 132;
    CWebUtils().AddLowValues(padded, width);
    return padded;
}

}  // namespace

CTableTransaction::CTableTransaction()
    : table_(CTableManager().GetTableName(EAdminTable_Transaction)) {}

// The pointer is stored and read again by `Dialect`, so the settings must outlive their use here.
// Passing null detaches them and leaves the table name as it is.
void CTableTransaction::SetConfigSettingsRef(CConfigSettings* Settings) {
    settings_ = Settings;
    if (!settings_) return;
    const std::string prefix = settings_->DatabaseObjectPrefix();
    // The prefix goes on only when the name does not begin with it yet, so setting the same
    // settings twice does not double it: with prefix "X." the name "T" becomes "X.T", and a second
    // call finds "X." at the front and changes nothing.
    if (!prefix.empty() && table_.compare(0, prefix.size(), prefix) != 0) table_ = prefix + table_;
}

std::shared_ptr<vb::Collection> CTableTransaction::TransactionCollection() const {
    return nullptr;
}

// Clears the previous error text only when both references are present, so a caller that goes on
// starts with an empty message.
bool CTableTransaction::CheckReferences() {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    if (!settings_) {
        lastErrorMessage_ = "The Config Settings reference has not been set.";
        return false;
    }
    lastErrorMessage_.clear();
    return true;
}

// `BuildErrorMessage` takes a `vb::RuntimeError`, so any other exception is wrapped in one that
// carries its text under the invalid procedure call number. The connection's own errors are added
// when there is a connection. The result is false in every case, so it can be returned directly.
bool CTableTransaction::Fail(const std::exception& error) {
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&error);
    const vb::RuntimeError other(vb::ErrInvalidProcedureCall, error.what());
    lastErrorMessage_ = MAdoHelper::BuildErrorMessage(runtime ? runtime : &other,
                                                      conn_ ? &conn_->Errors() : nullptr);
    return false;
}

// Throws when there are no settings or they yield no database info. The callers have already
// checked the settings, so for them it is the second case that counts, and they call it inside
// `Guarded`.
std::shared_ptr<IDBInfo> CTableTransaction::Dialect() const {
    std::shared_ptr<IDBInfo> dialect = settings_ ? settings_->DBInfo() : nullptr;
    if (!dialect) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
    return dialect;
}

bool CTableTransaction::Execute(const std::string& sql, const IDBInfo& dialect) {
    // Starts at -1 so that a count the driver never fills in is told apart from a real one; any
    // negative value is reported as 0 records.
    long affected = -1;
    conn_->Execute(sql, &affected, ado::adCmdText | ado::adExecuteNoRecords);
    recordsProcessed_ = affected < 0 ? 0 : static_cast<int32_t>(affected);
    // A provider can leave entries in the connection's error collection without raising an
    // exception, so a call that returned normally is still checked. The number of affected rows
    // plays no part in the result: an update that matches no row is not a failure by itself, and
    // `recordsProcessed_` is then 0.
    if (MAdoHelper::HasAdoErrors(&dialect, conn_->Errors())) {
        lastErrorMessage_ = MAdoHelper::BuildErrorMessage(nullptr, &conn_->Errors());
        return false;
    }
    return true;
}

// ---- Changes --------------------------------------------------------------------

std::string CTableTransaction::AddTransaction(
    const std::string& AccountCode_, const std::string& TransactionType_,
    const std::string& ShiftCode_, const std::string& RateCode_,
    const std::string& ResourceAmount_, const std::string& Frequency1_,
    const std::string& Frequency2_, const std::string& FromDate_, const std::string& ToDate_,
    const std::string& DateTimeStartProcessing_, const std::string& DateTimeStopProcessing_,
    const std::string& UserId_, const std::string& Note_) {
    // The checks up to the type need no dialect and run before the guarded part. The first one
    // that fails decides the message, so their order is visible to callers.
    if (!CheckReferences()) return "False";
    auto refuse = [this](const char* text) {
        lastErrorMessage_ = text;
        return std::string("False");
    };
    if (Blank(AccountCode_)) return refuse("Account Code cannot be blank.");
    if (Blank(RateCode_)) return refuse("Rate code cannot be blank.");
    if (Blank(ResourceAmount_)) return refuse("Resource amount cannot be blank.");
    std::string amount;
    if (!AmountLiteral(ResourceAmount_, amount)) return refuse("Resource amount must be numeric.");
    if (Blank(TransactionType_)) return refuse("Transaction type cannot be blank.");
    if (!IsType(TransactionType_)) return refuse(kTypeText);
    return Guarded(std::string("False"), [&]() -> std::string {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        // Taken once and used for both the entered and the modified time, so a new row carries two
        // equal stamps.
        const std::string now = dialect->FormatDateTimeUS(host::Now());
        std::string from = "NULL", to = "NULL";
        // Recurring rows store NULL for both dates, and whatever the caller passed for them is
        // ignored without an error. Types M and C need two valid dates.
        if (TransactionType_ != "R") {
            if (!DateLiteral(*dialect, FromDate_, from))
                return refuse("From Date must be in a valid date format.");
            if (!DateLiteral(*dialect, ToDate_, to))
                return refuse("To Date must be in a valid date format.");
        }
        long frequency1 = 0, frequency2 = 0;
        if (!WholeNumber(Frequency1_, frequency1))
            return refuse("Frequency 1 must be a whole number.");
        if (!WholeNumber(Frequency2_, frequency2))
            return refuse("Frequency 2 must be a whole number.");
        if (Blank(UserId_)) return refuse("User ID cannot be blank.");
        // Both processing dates are required for every type, M and C included. A bad one raises
        // the type mismatch error and gets no message of its own.
        const std::string start = RequiredDateLiteral(*dialect, DateTimeStartProcessing_);
        const std::string stop = RequiredDateLiteral(*dialect, DateTimeStopProcessing_);
        // Texts go through `Quoted`; the amount, the frequencies and the date literals are already
        // in SQL form and must not be quoted again. The values have to stay in the order of the
        // column list, with `now` standing twice for entered and modified.
        const std::string sql =
            "INSERT INTO " + table_ +
            " (TransactionUID, AccountCode, TransactionType, ShiftCode, RateCode, "
            "ResourceAmount, Frequency1, Frequency2, FromDate, ToDate, DateTimeEntered, "
            "DateTimeModified, DateTimeStartProcessing, DateTimeStopProcessing, UserID, Note) "
            "VALUES (" +
            Quoted(MVBHelper::NewGuidString()) + ", " + Quoted(AccountCode_) + ", " +
            Quoted(TransactionType_) + ", " + Quoted(ShiftCode_) + ", " + Quoted(RateCode_) +
            ", " + amount + ", " + std::to_string(frequency1) + ", " +
            std::to_string(frequency2) + ", " + from + ", " + to + ", " + now + ", " + now +
            ", " + start + ", " + stop + ", " + Quoted(UserId_) + ", " + Quoted(Note_) + ")";
        return Execute(sql, *dialect) ? "True" : "False";
    });
}

// Builds a SET list from the values that are given and leaves the other columns alone. Nothing is
// written until every value has passed, because the single UPDATE runs at the end.
std::string CTableTransaction::UpdateTransaction(const std::string& TransactionUID_,
                                                 const Changes& Values) {
    if (!CheckReferences()) return "False";
    auto refuse = [this](const char* text) {
        lastErrorMessage_ = text;
        return std::string("False");
    };
    if (Blank(TransactionUID_)) return refuse("Transaction UID cannot be blank.");
    return Guarded(std::string("False"), [&]() -> std::string {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        std::string set;
        // The first item opens the list with SET and later ones follow a comma: an account code A1
        // and a frequency of 3 give " SET AccountCode = 'A1', Frequency1 = 3".
        auto add = [&set](const std::string& item) { set += (set.empty() ? " SET " : ", ") + item; };
        if (Given(Values.AccountCode)) add("AccountCode = " + Quoted(*Values.AccountCode));
        if (Given(Values.ShiftCode)) add("ShiftCode = " + Quoted(*Values.ShiftCode));
        if (Given(Values.RateCode)) add("RateCode = " + Quoted(*Values.RateCode));
        // Stays empty unless the caller changes the type. It decides further down which pair of
        // dates may be written, so a new type takes precedence over the stored one.
        std::string type;
        if (Given(Values.TransactionType)) {
            if (!IsType(*Values.TransactionType)) return refuse(kTypeText);
            type = *Values.TransactionType;
            add("TransactionType = " + Quoted(type));
        }
        if (Given(Values.ResourceAmount)) {
            std::string amount;
            if (!AmountLiteral(*Values.ResourceAmount, amount))
                return refuse("Resource amount must be numeric.");
            add("ResourceAmount = " + amount);
        }
        long frequency = 0;
        if (Given(Values.Frequency1)) {
            if (!WholeNumber(*Values.Frequency1, frequency))
                return refuse("Frequency 1 must be a whole number.");
            add("Frequency1 = " + std::to_string(frequency));
        }
        if (Given(Values.Frequency2)) {
            if (!WholeNumber(*Values.Frequency2, frequency))
                return refuse("Frequency 2 must be a whole number.");
            add("Frequency2 = " + std::to_string(frequency));
        }
        // Only the two start values are tested, because an end value is written only together with
        // its start; an end date alone needs no lookup of the type.
        const bool datesGiven = Given(Values.FromDate) || Given(Values.DateTimeStartProcessing);
        if (type.empty() && datesGiven) {
            // Dates alone: they follow the type stored with the row.
            auto rs = conn_->Execute("SELECT TransactionType FROM " + table_ +
                                         " WHERE TransactionUID = " + Quoted(TransactionUID_),
                                     nullptr, ado::adCmdText);
            // With no such row or a NULL type, `type` stays empty and neither pair of dates below
            // is written. The trim lets a blank-padded stored "M " match the bare letter.
            if (rs && !rs->Eof()) {
                const vb::Variant& stored = rs->Fields(0L).Value();
                if (!stored.IsNull()) type = vb::Trim(vb::CStr(stored));
            }
        }
        std::string literal;
        // The from and to dates belong to types M and C, the processing dates to R. A date that
        // does not fit the type is passed over without an error: `FromDate` given for a recurring
        // row changes nothing, and `ToDate` without `FromDate` is not written either.
        if (Given(Values.FromDate) && (type == "M" || type == "C")) {
            if (!DateLiteral(*dialect, *Values.FromDate, literal))
                return refuse("From Date must be in a valid date format.");
            add("FromDate = " + literal);
            if (Given(Values.ToDate)) {
                if (!DateLiteral(*dialect, *Values.ToDate, literal))
                    return refuse("To Date must be in a valid date format.");
                add("ToDate = " + literal);
            }
        }
        if (Given(Values.DateTimeStartProcessing) && type == "R") {
            if (!DateLiteral(*dialect, *Values.DateTimeStartProcessing, literal))
                return refuse("Date Start Processing must be in a valid date format.");
            add("DateTimeStartProcessing = " + literal);
            if (Given(Values.DateTimeStopProcessing)) {
                if (!DateLiteral(*dialect, *Values.DateTimeStopProcessing, literal))
                    return refuse("Date Stop Processing must be in a valid date format.");
                add("DateTimeStopProcessing = " + literal);
            }
        }
        // Differs from the other values: absent means unchanged, but present and blank is refused,
        // so an update cannot blank out the user.
        if (Values.UserId) {
            if (Blank(*Values.UserId)) return refuse("User ID cannot be blank.");
            add("UserID = " + Quoted(*Values.UserId));
        }
        if (Given(Values.Note)) add("Note = " + Quoted(*Values.Note));
        if (Given(Values.DateTimeDeleted))
            add("DateTimeDeleted = " + RequiredDateLiteral(*dialect, *Values.DateTimeDeleted));
        // Added without condition, so the SET list is never empty and the UPDATE stays valid SQL
        // even when no other value was given.
        add("DateTimeModified = " + dialect->FormatDateTimeUS(host::Now()));
        return Execute("UPDATE " + table_ + set +
                           " WHERE TransactionUID = " + Quoted(TransactionUID_),
                       *dialect)
                   ? "True"
                   : "False";
    });
}

// The row stays in the table with a deletion date. `GetTransactions` then leaves it out, while
// `GetTransaction` still finds it by its UID.
bool CTableTransaction::DeleteTransaction(const std::string& TransactionUID_) {
    Changes values;
    // The date travels as text because `Changes` holds texts; `UpdateTransaction` parses it back
    // into a date literal.
    values.DateTimeDeleted = vb::CStr(vb::Variant(host::Today()));
    return UpdateTransaction(TransactionUID_, values) == "True";
}

// ---- Reading --------------------------------------------------------------------

bool CTableTransaction::GetTransaction(const std::string& TransactionUID_) {
    // Settings are not required here, since the statement holds no date literal and needs no
    // dialect.
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    lastErrorMessage_.clear();
    return Guarded(false, [&] {
        auto rs = conn_->Execute(
            "SELECT * FROM " + table_ + " WHERE TransactionUID = " + Quoted(TransactionUID_),
            nullptr, ado::adCmdText);
        // Reset before the empty test, so a missing row reports 0 records and not the count of an
        // earlier call.
        recordsProcessed_ = 0;
        if (!rs || rs->Eof()) {
            lastErrorMessage_ = "No records found.";
            return false;
        }
        // NULL columns become empty texts, so after loading, an empty property can mean either
        // NULL or an empty stored text.
        auto text = [&rs](const char* column) {
            const vb::Variant& v = rs->Fields(column).Value();
            return v.IsNull() ? std::string() : vb::CStr(v);
        };
        // Every column is read before any property changes.
        std::string values[17] = {
            text("TransactionUID"),   text("AccountCode"),
            text("TransactionType"),  text("ShiftCode"),
            text("RateCode"),         text("ResourceAmount"),
            text("Frequency1"),       text("Frequency2"),
            text("FromDate"),         text("ToDate"),
            text("DateTimeSent"),     text("DateTimeModified"),
            text("DateTimeStartProcessing"), text("DateTimeStopProcessing"),
            text("UserID"),           text("Note"),
            text("DateTimeDeleted")};
        // Paired with `values` by position: entry 10 is `DateTimeSent` in both. A column added to
        // or moved in one array needs the same change in the other, along with the size 17 and the
        // loop bound. `DateTimeEntered` is not loaded.
        std::string* targets[17] = {&TransactionUID, &AccountCode, &TransactionType,
                                    &ShiftCode, &RateCode, &ResourceAmount,
                                    &Frequency1, &Frequency2, &FromDate,
                                    &ToDate, &DateTimeSent, &DateTimeModified,
                                    &DateTimeStartProcessing, &DateTimeStopProcessing, &UserId,
                                    &Note, &DateTimeDeleted};
        for (int i = 0; i < 17; ++i) *targets[i] = std::move(values[i]);
        recordsProcessed_ = 1;
        return true;
    });
}

// On success hands the caller a recordset of the undeleted rows of one type. When an input is
// refused, `rsReturn` keeps what it held before.
bool CTableTransaction::GetTransactions(std::shared_ptr<ado::Recordset>& rsReturn,
                                        const std::string& TransactionType_,
                                        const std::string& FromDate_, const std::string& ToDate_,
                                        const std::string& AdditionalWhereClause,
                                        const std::string& OrderByFields,
                                        const std::string& AccountCodeBegin,
                                        const std::string& AccountCodeEnd) {
    if (!CheckReferences()) return false;
    auto refuse = [this](const std::string& text) {
        lastErrorMessage_ = text;
        return false;
    };
    if (!IsType(TransactionType_)) return refuse("Transaction type must be M, R or C.");
    return Guarded(false, [&] {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        const bool recurring = TransactionType_ == "R";
        // Each optional test ends in " AND " and the fixed tests on deletion and type follow last,
        // so the clause is complete however many options are blank. For type M with a from date it
        // reads: WHERE FromDate >= date AND DateTimeDeleted IS NULL AND TransactionType = 'M'.
        std::string where = " WHERE ";
        std::string literal;
        // With both dates given, a row must lie wholly inside the window: for 1 to 31 March, a row
        // from 25 March to 5 April is left out because its end is past the upper bound. Recurring
        // rows are tested on their processing dates, as their from and to dates are stored as
        // NULL.
        if (!Blank(FromDate_)) {
            if (!DateLiteral(*dialect, FromDate_, literal))
                return refuse("From Date is not a valid date format.");
            where += (recurring ? "DateTimeStartProcessing >= " : "FromDate >= ") + literal + " AND ";
        }
        if (!Blank(ToDate_)) {
            if (!DateLiteral(*dialect, ToDate_, literal))
                return refuse("To Date is not a valid date format.");
            where += (recurring ? "DateTimeStopProcessing <= " : "ToDate <= ") + literal + " AND ";
        }
        if (!Blank(AccountCodeBegin))
            where += "AccountCode >= " + Quoted(AccountBound(*dialect, AccountCodeBegin)) + " AND ";
        if (!Blank(AccountCodeEnd))
            where += "AccountCode <= " + Quoted(AccountBound(*dialect, AccountCodeEnd)) + " AND ";
        where += "DateTimeDeleted IS NULL AND TransactionType = " + Quoted(TransactionType_);
        std::string checked, error;
        if (!Blank(AdditionalWhereClause)) {
            // The statement takes the parser's output, not the caller's text. The parentheses
            // around it matter: AND binds tighter than OR, so a bare "a OR b" would let rows
            // through that are deleted or of another type.
            if (!ParseSqlCondition(AdditionalWhereClause, kColumns, checked, error))
                return refuse("The additional condition is refused: " + error);
            where += " AND (" + checked + ")";
        }
        if (!Blank(OrderByFields)) {
            // Has to come after all conditions, because ORDER BY ends the WHERE clause.
            if (!ParseSqlOrderBy(OrderByFields, kColumns, checked, error))
                return refuse("The sort order is refused: " + error);
            where += " ORDER BY " + checked;
        }
        auto rs = conn_->Execute("SELECT * FROM " + table_ + where, nullptr, ado::adCmdText);
        // ADO reports -1 when the cursor cannot count its rows. That becomes 0 processed records
        // although the recordset may hold rows, so callers should test `Eof` to learn whether
        // there are some. The count is read before the move below empties `rs`.
        const long count = rs ? rs->RecordCount() : 0;
        rsReturn = std::move(rs);
        recordsProcessed_ = static_cast<int32_t>(count < 0 ? 0 : count);
        return true;
    });
}

}  // namespace tavo
