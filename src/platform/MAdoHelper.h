#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/IDBInfo.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Connection;
class Errors;
class Field;
}  // namespace tavo::ado

/// The free routines that every data-access class shares: connection strings,
/// opening connections and choosing the dialect; field values, the error test,
/// the error text and quoting; values read back from a connection string and
/// small name helpers.
namespace tavo::MAdoHelper {

// ---- Connection strings and connections ------------------------------------

/// Where OpenAdoConnection takes the command time-out of a new connection (the
/// global option "DBConnectionTimeout" of the configuration options). Given the
/// open connection, it returns true and the seconds when it has a value.
class ICommandTimeoutSource {
  public:
    virtual ~ICommandTimeoutSource() = default;
    virtual bool CommandTimeout(ado::Connection& Conn, long& Seconds) = 0;
};

/// The connection string of a data source, built from the driver of the DSN's
/// system ODBC entry: the SQL Server, DB2 or Oracle provider form, else the
/// generic ODBC form; then the parameters (a "NOOLEDB" or "ODBC" parameter
/// text forces the generic form, "OVERRIDE:" replaces everything built), and
/// always the last pair "TAVODBObjectPrefix=" + ObjectPrefix. A value that
/// holds ";", "{", "}", "=" or blanks at its ends is written between braces
/// ("}" doubled), so it cannot add pairs; other values stand as given. Never
/// fails: an unknown DSN gives the generic form.
std::string MakeConnectionString(const std::string& DSN, const std::string& UID,
                                 const std::string& PWD, const std::string& Params,
                                 const std::string& ObjectPrefix);

/// Opens a connection and prepares it: "SET ARITHABORT ON" on SQL Server, the
/// current schema from the prefix on DB2, and the command time-out from
/// `Timeouts` when one is given. Shows nothing: `Conn` is nullptr when
/// opening failed (with ConnectionFailureReason in `FailureReason` when one
/// is given), and a connection that is not open when the provider reported no
/// error but did not open it.
void OpenAdoConnection(const std::string& ConnectionString, std::shared_ptr<ado::Connection>& Conn,
                       ICommandTimeoutSource* Timeouts = nullptr,
                       std::string* FailureReason = nullptr);
/// OpenAdoConnection of MakeConnectionString of the five texts.
void OpenAdoConnectionFor(const std::string& DSN, const std::string& UID, const std::string& PWD,
                          const std::string& Params, const std::string& ObjectPrefix,
                          std::shared_ptr<ado::Connection>& Conn,
                          ICommandTimeoutSource* Timeouts = nullptr,
                          std::string* FailureReason = nullptr);
/// Why a connection did not open, in lines for the user: the data source
/// named by the string (where the driver manager found it and its driver, or
/// that it is in neither the user's nor the system's data sources; for SQLite
/// a missing database folder), then the messages of the driver manager and
/// the driver (`Raised` when there are none). Passwords are masked
/// (ado::RedactConnectionString).
std::string ConnectionFailureReason(const std::string& ConnectionString, const ado::Errors& Errors,
                                    const std::string& Raised);

/// The connection's current schema on Oracle, DB2 and PostgreSQL; "" for other
/// products. Errors of the query reach the caller as vb::RuntimeError.
std::string GetCurrentSchemaName(ado::Connection& Conn);

/// A new dialect object for an open connection, by its provider (for ODBC
/// connections by the server's "DBMS Name"). The generic dialect, with a
/// warning box when `ShowWarning` is true, when the product is none of those
/// known; the generic one without a warning when `Conn` is nullptr.
void GetDBInfoFromADOConnection(const std::shared_ptr<ado::Connection>& Conn,
                                std::shared_ptr<IDBInfo>& DBInfo, bool ShowWarning);
/// A new dialect object for a connection string: by its "DSN" value, then by
/// its "Provider" value while still generic.
void GetDBInfoFromConnectionString(const std::string& ConnectionString,
                                   std::shared_ptr<IDBInfo>& DBInfo);
/// Replaces `DBInfo` by the dialect of an OLE DB provider name when it names
/// one; leaves it otherwise, and when it is nullptr makes it generic (with a
/// warning box when `ShowWarning` is true).
void GetDBInfoFromProvider(const std::string& Provider, std::shared_ptr<IDBInfo>& DBInfo,
                           bool ShowWarning);
/// A new dialect object for the driver of a DSN's system ODBC entry; generic,
/// with a warning box when `ShowWarning` is true, for an empty or unknown DSN
/// or a driver of no known product.
void GetDBInfoFromDataSourceName(const std::string& DSN, std::shared_ptr<IDBInfo>& DBInfo,
                                 bool ShowWarning);

// ---- Field values, error text and quoting -----------------------------------

/// The field's value, or for Null the empty value of its type: 0 (a 16-bit
/// integer) for numbers and binary types, the library's empty date for dates,
/// "" for text, False for Boolean. Any other type shows "Internal Error:
/// Unknown field type" and gives Empty.
vb::Variant GetFieldValue(const ado::Field& Field);
/// The same rule for a value and the ADO type number of its field.
vb::Variant NullToEmptyOfType(const vb::Variant& Value, int AdoType);

/// True when the collection holds an entry that counts as an error: on
/// Oracle one whose Number is neither 0 (informational) nor 265946
/// (DB_S_ERRORSOCCURRED); elsewhere one whose Number is not 0. An empty
/// collection is False without consulting `DBInfo`.
bool HasAdoErrors(const IDBInfo* DBInfo, const ado::Errors& Errors);

/// The library's error text: "Err#" + number + ": " + description when
/// `ErrObject` is set with a number other than 0, then the blocks of the
/// provider errors of `AdoErrors` (CAdoErrors::ErrorString). A failure whose
/// statement the server did not answer in time is the sentence that says so
/// (ado::AnswerWatch::UnansweredText) alone, without a number and without
/// the blocks (the driver's other records of it, such as "internal
/// SAVEPOINT failed", follow from the connection the watch closed), so that
/// every message that shows the failure says it once.
std::string BuildErrorMessage(const vb::RuntimeError* ErrObject, const ado::Errors* AdoErrors);

/// True when an error text says that another connection holds the database
/// or the rows the statement needs: SQLite's "database is locked", "database
/// table is locked" and "database is busy", PostgreSQL's lock timeout.
bool SaysDatabaseIsBusy(const std::string& ErrorText);

/// `Reason` unless it says that a statement gave up waiting for another
/// program's lock (SaysDatabaseIsBusy); then "Another program kept the
/// database locked for writing longer than the data source's timeout; "
/// followed by `Outcome` (what was not done, and when to try again).
std::string OtherProgramsLockReason(const std::string& Reason, const std::string& Outcome);
/// "Another program kept the database locked for writing longer than " +
/// `Wait` (what was waited: "the data source's timeout") + "; " + `Outcome`.
std::string OtherProgramsLockSentence(const std::string& Wait, const std::string& Outcome);

/// For its life, where the product would end a statement that waits for
/// another program's lock only by the statement's time-out, with a text of
/// its own (PostgreSQL: 57014, "canceling statement due to statement
/// timeout"), the transaction open on `Conn` ends such a wait after
/// `Seconds` with the product's error of an ended lock wait instead
/// (IDBInfo::FormatLockWaitLimit, until that transaction ends; its text
/// SaysDatabaseIsBusy knows), and the statements of `Conn` run without a
/// time-out of their own, so that the lock wait is the one that ends; their
/// wait for the server's answer stays bounded all the same, by the lock
/// wait, that CommandTimeout and a margin (a server that stopped answering
/// ends the statement with a text that says so,
/// ado::Connection::BoundAnswersUnderLockWaits). The CommandTimeout of
/// `Conn` comes back as the object ends. Nothing changes where `Seconds` is
/// 0 or less (no limit), no transaction is open on `Conn`, or the driver
/// bounds lock waits itself (SQLite: the data source's Timeout). Raises what
/// the statement raises.
class LockWaitLimit {
  public:
    LockWaitLimit(ado::Connection& Conn, const IDBInfo& Dialect, long Seconds);
    ~LockWaitLimit();
    LockWaitLimit(const LockWaitLimit&) = delete;
    LockWaitLimit& operator=(const LockWaitLimit&) = delete;

  private:
    ado::Connection& conn_;
    /// The CommandTimeout of `conn_` while its statements run without one.
    long commandTimeout_ = 0;
    /// The bound on their answers before (ado::Connection::AnswerBound),
    /// given back as the object ends.
    long outerLockWait_ = 0;
    long outerTimeout_ = 0;
    bool limited_ = false;
};

/// `Text` with every "'" doubled; the caller adds the enclosing quotes.
std::string QuoteSqlString(const std::string& Text);

// ---- Connection-string values and name helpers ------------------------------

/// The value of `Key` in a connection string: the first "KEY=" found, without
/// regard to letter case and also at the end of a longer key, outside values
/// between braces; the value runs to the next ";" (a value between braces to
/// its closing brace, unquoted), and loses one leading and one trailing double
/// quote. "" when either text is empty or the key is absent.
std::string GetConnectionStringValue(const std::string& ConnectionString, const std::string& Key);

/// The DSN, user id and password of a connection's connection string ("UID",
/// else "USER ID"; "PWD", else "PASSWORD"). False, with all three "", when it
/// names no DSN.
bool GetConnectionCredentials(const ado::Connection& Conn, std::string& DSN, std::string& UID,
                              std::string& PWD);

/// `ObjectName` without a leading `Owner` + "." (compared without letter case).
std::string RemoveOwnerPrefix(const std::string& ObjectName, const std::string& Owner);

/// `Prefix` without one trailing ".".
std::string RemoveTrailingDot(const std::string& Prefix);

/// True when `Conn` is set, its State is exactly open (1) and the database
/// has not ended it (ado::Connection::IsLost).
bool IsConnectionOpen(const std::shared_ptr<ado::Connection>& Conn);
bool IsConnectionOpen(const ado::Connection* Conn);

/// True when `Conn` is set and the database has ended it under it.
bool IsConnectionLost(const std::shared_ptr<ado::Connection>& Conn);

/// What the administrator is told of a connection the database has ended:
/// that it was lost, and how to connect anew.
std::string LostConnectionText();

/// `Reason`, the text of a failure of a call on `Conn`, as the
/// administrator is told it once the database server has ended the
/// connection's session under it (`Reason` shows a failure of that lost
/// connection, ado::ShowsFailureOfLostConnection): what `Reason` says before
/// the driver's error text, then LostConnectionText, which says that the
/// connection was lost and how to connect anew, once, in place of the
/// driver's number and records ("FATAL: terminating connection ...",
/// "internal SAVEPOINT failed") and of any way back after them. `Reason` as
/// it is otherwise, where the server did not answer (its sentence says why,
/// BuildErrorMessage), and on SQLite, whose text names the database file
/// that was removed or replaced.
std::string LostConnectionReason(const ado::Connection& Conn, const std::string& Reason);

/// LostConnectionText when `Text` shows the failure of a call on a connection
/// the database had ended (ado::ShowsFailureOfLostConnection), else "": what
/// a message box adds to such a failure, wherever its text was put together.
std::string LostConnectionAdvice(const std::string& Text);

/// Runs `Commit`, the commit of `Conn`'s open transaction, so that `What`
/// ("Load 12") goes into the database in use. Before it, a connection the
/// database no longer holds (ado::Connection::Probe; on SQLite: its database
/// file was removed or replaced) raises ado::ComError with the connection's
/// record and nothing is committed (the caller rolls back). After it, a
/// connection that is now lost (on SQLite: another program removed or
/// replaced the database file while the commit ran, and the rows went into
/// the file the connection opened) raises ado::ComError that says where
/// `What` went, followed by the connection's record.
void CommitIntoDatabaseInUse(ado::Connection& Conn, const std::function<void()>& Commit,
                             const std::string& What);

/// The connection's dynamic property "DBMS Name" as text; "" when it has none.
std::string GetDBMSName(const ado::Connection& Conn);

/// True for a plain SQL identifier: a letter, "_", "#" or "@", then letters,
/// digits, "_", "$", "#" or "@". Names and prefixes are checked with it before
/// they go into catalog and set-up statements.
bool IsSqlIdentifier(const std::string& Name);

/// A connection-string value as written by MakeConnectionString: between braces
/// (with "}" doubled) when it holds ";", "{", "}", "=", "\"" or blanks at its
/// ends (ado::QuoteOdbcValue).
std::string QuoteConnectionValue(const std::string& Value);

}  // namespace tavo::MAdoHelper
