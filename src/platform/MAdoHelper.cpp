/*
 * Builds connection strings, opens ADO connections with them, picks the SQL dialect object that
 * fits the database, and words connection, lock and driver failures for users.
 * MakeConnectionString puts the object prefix into the string as an extra key, and
 * OpenAdoConnection reads it back from there to set up the new connection. The dialect is found
 * from the driver of the data source, from the provider, or from the DBMS name an open connection
 * reports, with the generic dialect as the fallback. The failure texts build on each other:
 * LostConnectionReason looks for the exact forms that BuildErrorMessage writes, so the two must
 * change together. The functions keep no state between calls; only a LockWaitLimit object holds
 * connection settings, which it puts back when it is destroyed.
 */
#include "platform/MAdoHelper.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <vector>

#include <odbcinst.h>

#include "ado/AnswerWatch.h"
#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/Errors.h"
#include "ado/LostFailures.h"
#include "host/Host.h"
#include "platform/CAdoErrors.h"
#include "platform/CDBInfoDB2.h"
#include "platform/CDBInfoGeneric.h"
#include "platform/CDBInfoMSSQLServer.h"
#include "platform/CDBInfoOracle.h"
#include "platform/CDBInfoPostgreSQL.h"
#include "platform/CDBInfoSQLite.h"
#include "utilities/CODBCDataSource.h"
#include "utilities/COdbcIniFile.h"

// The driver manager's own finding of its system data-source file, which
// `odbcinst -j` shows; exported by libodbcinst, declared in no installed header.
extern "C" BOOL _odbcinst_SystemINI(char* pszFileName, BOOL bVerify);

namespace tavo::MAdoHelper {
namespace {

// Works byte by byte and keeps the length, so a position found in the upper-case copy is also
// valid in the original text. The lambda takes unsigned char because toupper is undefined for
// negative values.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

/// VB Trim: blanks only.
std::string Trim(const std::string& s) {
    // A text of blanks alone has no first character to keep and gives "". Tabs and line ends are
    // kept.
    auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool StartsWith(const std::string& s, const std::string& head) {
    // When the text is shorter than the head, compare sees only what is there and reports a
    // difference, so no length check is needed.
    return s.compare(0, head.size(), head) == 0;
}
bool EndsWith(const std::string& s, char c) {
    return !s.empty() && s.back() == c;
}
bool Contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

/// Index just past the brace-quoted value that opens at `open` ("}}" stands
/// for one "}"), or the end of the text when it is not closed.
std::size_t SkipBraced(const std::string& s, std::size_t open) {
    // For "{a}}b};" opened at 0, the pair at 2 and 3 is stepped over as one escaped brace, the
    // brace at 5 closes the value, and the result is 6.
    std::size_t j = open + 1;
    while (j < s.size()) {
        if (s[j] != '}') {
            ++j;
            continue;
        }
        if (j + 1 < s.size() && s[j + 1] == '}') {
            j += 2;
            continue;
        }
        return j + 1;
    }
    return s.size();
}

std::string Unbrace(const std::string& s, std::size_t open, std::size_t end) {
    // An unclosed value ends at the end of the text, and then its last character belongs to the
    // value and must not be cut off.
    const bool closed = end > open + 1 && s[end - 1] == '}';
    std::string inner = s.substr(open + 1, (closed ? end - 1 : end) - open - 1);
    std::string out;
    // Turns each doubled closing brace back into one: "{a}}b}" has the inner text "a}}b" and gives
    // "a}b".
    for (std::size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == '}' && i + 1 < inner.size() && inner[i + 1] == '}') ++i;
    }
    return out;
}

constexpr const char* NoDsnWarning =
    "Warning: GetDBInfoFromDataSourceName is using a Generic db interface, no DSN specified.";

}  // namespace

std::string QuoteConnectionValue(const std::string& Value) {
    return ado::QuoteOdbcValue(Value);
}

// Chooses the form of the string by the driver of the data source: an OLE DB provider string for
// SQL Server, DB2 and Oracle, and a plain DSN string for the rest or when ODBC is forced. Params
// can then extend or replace that text, and the object prefix is added last.
std::string MakeConnectionString(const std::string& DSN, const std::string& UID,
                                 const std::string& PWD, const std::string& Params,
                                 const std::string& ObjectPrefix) {
    const auto Q = QuoteConnectionValue;
    CODBCDataSource source;
    source.SetName(DSN);
    // Loads the entry for the name set just before; the driver and the properties read below come
    // from it.
    source.RefreshResolved();
    const std::string driver = Upper(source.Driver());
    long count = 0;
    std::vector<ODBCDataSourceProperty> properties;
    source.GetPropertyList(count, properties);

    const std::string params = Upper(Params);
    // Params that begin with NOOLEDB or ODBC, in either case of letters, act only as a switch:
    // they force the DSN form and are not added to the string further down.
    const bool paramsForceOdbc = StartsWith(params, "NOOLEDB") || StartsWith(params, "ODBC");
    const bool forceOdbc = paramsForceOdbc || Contains(driver, "DATADIRECT");
    const std::string dsn = Trim(DSN), uid = Trim(UID), pwd = Trim(PWD);

    std::string text;
    if (!forceOdbc && Contains(driver, "SQL SERVER")) {
        text = "Provider=SQLOLEDB";
        if (!properties.empty()) {
            for (const auto& p : properties) {
                // The server and database are copied from the data source's entry. Its
                // trusted-connection setting is taken over only when no user name is given, so
                // that it does not compete with the UID added below.
                const std::string name = Upper(p.Name);
                if (name == "SERVER" || name == "DATABASE" ||
                    (name == "TRUSTED_CONNECTION" && uid.empty()))
                    text += ";" + p.Name + "=" + Q(p.Value);
            }
            if (!uid.empty()) {
                text += ";UID=" + Q(uid);
                if (!pwd.empty()) text += ";PWD=" + Q(pwd);
            }
            if (!EndsWith(text, ';')) text += ";";
            text += "DSN=" + Q(dsn) + ";";
        }
    } else if (!forceOdbc && Contains(driver, "DB2")) {
        text = "Provider=IBMDADB2";
        if (!DSN.empty()) text += ";DSN=" + Q(dsn);
        if (!UID.empty()) {
            text += ";UID=" + Q(UID);
            if (!PWD.empty()) text += ";PWD=" + Q(PWD);
        }
        text += ";DSN=" + Q(dsn) + ";";
        text += ";TAVOPWD=" + Q(pwd);
    } else if (!forceOdbc && Contains(driver, "ORACLE")) {
        // The provider follows the installed driver: Microsoft's Oracle driver leads to MSDAORA,
        // another Oracle driver to Oracle's own provider.
        text = Contains(driver, "MICROSOFT ODBC") ? "Provider=MSDAORA" : "Provider=ORAOLEDB.ORACLE";
        for (const auto& p : properties)
            if (Upper(p.Name) == "SERVERNAME") text += ";Data Source=" + Q(p.Value);
        if (!UID.empty()) {
            text += ";User ID=" + Q(UID);
            if (!PWD.empty()) text += ";Password=" + Q(PWD) + ";TAVOPWD=" + Q(pwd);
        }
        text += ";DSN=" + Q(dsn) + ";";
    } else if (!DSN.empty()) {
        // Reached by drivers such as SQLite and PostgreSQL, and by a forced ODBC connection. For
        // Oracle the login keys are "User ID" and "Password", the alternative names that
        // GetConnectionCredentials also looks for.
        const bool oracle = Contains(driver, "ORACLE");
        text = "DSN=" + Q(dsn) + ";";
        if (!uid.empty()) {
            text += (oracle ? "User ID=" : "UID=") + Q(uid) + ";";
            if (!pwd.empty()) text += (oracle ? "Password=" : "PWD=") + Q(pwd) + ";";
        }
    }

    if (!Params.empty()) {
        if (StartsWith(params, "OVERRIDE:")) {
            // Drops everything built so far and keeps what follows the nine characters of
            // "OVERRIDE:", taken from Params itself so that its letter case survives.
            text = Params.substr(9);
        } else if (!paramsForceOdbc) {
            if (!EndsWith(text, ';')) text += ";";
            text += Params;
        }
    }
    // The separator must be there before the next key, or the prefix key would run into the value
    // in front of it. An empty text gets none.
    if (!text.empty() && !EndsWith(text, ';')) text += ";";
    // Added even after an override, because OpenAdoConnection reads the schema for DB2 from this
    // key.
    return text + "TAVODBObjectPrefix=" + Q(ObjectPrefix);
}

// Replaces NULL by the neutral value of the column's type, so that callers can use a field without
// testing for NULL first: 0, no date, an empty text or False. A value that is not NULL passes
// through unchanged, whatever its type code.
vb::Variant NullToEmptyOfType(const vb::Variant& Value, int AdoType) {
    if (!Value.IsNull()) return Value;
    switch (AdoType) {
        case 0:
            return vb::Variant::Empty();
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 9:
        case 10:
        case 12:
        case 13:
        case 14:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 64:
        case 72:
        case 128:
        case 131:
        case 132:
        case 136:
        case 138:
        case 139:
        case 204:
        case 205:
            // The zero is a 16-bit integer for every code of this group, so a caller that needs a
            // wider type has to convert it.
            return vb::Variant(int16_t{0});
        case 7:
        case 133:
        case 134:
        case 135:
            return vb::Variant(vb::Date::NoDate());
        case 8:
        case 129:
        case 130:
        case 200:
        case 201:
        case 202:
        case 203:
            return vb::Variant(std::string());
        case 11:
            return vb::Variant(false);
        default:
            // A code that is in none of the lists shows a message and gives Empty instead of
            // raising an error, so the caller goes on.
            host::MsgBox("Internal Error: Unknown field type", host::vbOKOnly);
            return vb::Variant::Empty();
    }
}

// Tells whether the collection holds a real failure and not just messages. A collection with
// nothing but number 0 gives False; one that holds only 265946 gives False on Oracle and True
// elsewhere. Without a dialect the connection counts as not Oracle.
bool HasAdoErrors(const IDBInfo* DBInfo, const ado::Errors& Errors) {
    if (Errors.Count() == 0) return false;
    // DB_S_ERRORSOCCURRED: Oracle's provider reports it with rows that still succeeded.
    constexpr long ErrorsOccurred = 265946;
    const bool oracle = DBInfo != nullptr && DBInfo->DBType() == EDBType_Oracle;
    for (const auto& error : Errors) {
        if (error.Number() == 0) continue;  // informational: never a failure
        if (oracle && error.Number() == ErrorsOccurred) continue;
        return true;
    }
    return false;
}

// Recognises a lock failure by its wording, ignoring the case of letters. "canceling statement due
// to lock timeout" matches through its last four words.
bool SaysDatabaseIsBusy(const std::string& ErrorText) {
    std::string text = ErrorText;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* sign : {"database is locked", "database table is locked", "database is busy",
                             "due to lock timeout"})
        if (text.find(sign) != std::string::npos) return true;
    return false;
}

// Puts the plain sentence in place of the whole driver text when that text speaks of a lock; any
// other reason comes back unchanged. Outcome should be a clause that can follow a semicolon.
std::string OtherProgramsLockReason(const std::string& Reason, const std::string& Outcome) {
    if (!SaysDatabaseIsBusy(Reason)) return Reason;
    return OtherProgramsLockSentence("the data source's timeout", Outcome);
}

std::string OtherProgramsLockSentence(const std::string& Wait, const std::string& Outcome) {
    return "Another program kept the database locked for writing longer than " + Wait + "; " +
           Outcome;
}

// Bounds lock waits on the connection for the lifetime of this object. It does nothing when the
// limit is not positive, when no transaction is open, or when the dialect has no statement for it;
// the destructor then has nothing to restore.
LockWaitLimit::LockWaitLimit(ado::Connection& Conn, const IDBInfo& Dialect, long Seconds)
    : conn_(Conn) {
    if (Seconds <= 0 || Conn.TransactionLevel() < 1) return;
    // The dialect takes milliseconds: a limit of 5 seconds is passed as 5000.
    const std::string limit = Dialect.FormatLockWaitLimit(Seconds * 1000);
    if (limit.empty()) return;
    // Runs before any setting is saved or changed. If it throws, the object is not constructed and
    // its destructor does not run, so the connection must still be as it was.
    Conn.Execute(limit, nullptr, ado::adExecuteNoRecords);
    commandTimeout_ = Conn.CommandTimeout();
    outerLockWait_ = Conn.AnswerBoundUnderLockWaits().LockWaitSeconds;
    outerTimeout_ = Conn.AnswerBoundUnderLockWaits().TimeoutSeconds;
    limited_ = true;
    // In ADO a command time-out of 0 means no limit, so a statement waiting for a lock ends by the
    // server's lock error and not by the client's time-out. When limits nest, the inner one
    // therefore finds 0 here. With an original time-out of 30, the outer limit passes 30 on as the
    // answer bound, and the inner one takes that same 30 from the outer bound.
    Conn.CommandTimeout(0);
    // The wait for the server's answer keeps a bound: the lock wait, and the
    // time-out the statements had (inside another limit, its time-out).
    Conn.BoundAnswersUnderLockWaits(Seconds,
                                    commandTimeout_ > 0 ? commandTimeout_ : outerTimeout_);
}

// Puts back the values found at construction. Nested limits must end in the reverse order of their
// creation, as local objects do, or an outer limit's values would be overwritten by the inner
// one's.
LockWaitLimit::~LockWaitLimit() {
    if (!limited_) return;
    conn_.CommandTimeout(commandTimeout_);
    conn_.BoundAnswersUnderLockWaits(outerLockWait_, outerTimeout_);
}

namespace {

/// The sentence of a statement the server did not answer in time
/// (ado::AnswerWatch::UnansweredText) that a failure says: the description
/// of `ErrObject` when it is one, else, without `ErrObject`, that of a
/// failure record of `AdoErrors`; "" for a failure of another kind.
std::string UnansweredSentence(const vb::RuntimeError* ErrObject, const ado::Errors* AdoErrors) {
    if (ErrObject != nullptr)
        return ado::AnswerWatch::IsUnansweredText(ErrObject->Description) ? ErrObject->Description
                                                                            : std::string();
    // Reached only when no raised error was passed in, so a raised error of another kind hides
    // such a record in the collection.
    if (AdoErrors == nullptr) return {};
    for (const ado::Error& record : *AdoErrors)
        if (record.Number() != 0 && ado::AnswerWatch::IsUnansweredText(record.Description()))
            return record.Description();
    return {};
}

}  // namespace

std::string BuildErrorMessage(const vb::RuntimeError* ErrObject, const ado::Errors* AdoErrors) {
    // An error object with number 0 counts as no error. The search for an unanswered statement
    // then falls back to the records of the connection.
    const bool raised = ErrObject != nullptr && ErrObject->Number != 0;
    const std::string unanswered = UnansweredSentence(raised ? ErrObject : nullptr, AdoErrors);
    // This sentence stands alone, without a number or the driver's records around it.
    if (!unanswered.empty()) return unanswered;
    std::string text;
    // A number of -5 with the description "gone" gives "Err#-5: gone". LostConnectionReason parses
    // this form to find where the driver's text starts.
    if (raised) text = "Err#" + std::to_string(ErrObject->Number) + ": " + ErrObject->Description;
    if (AdoErrors == nullptr || AdoErrors->Count() == 0) return text;
    CAdoErrors formatter;
    formatter.SetErrors(AdoErrors);
    return text + formatter.ErrorString();
}

namespace {

/// The dialect of an open connection by its provider, or by the server's
/// "DBMS Name" for ODBC connections; nullptr when neither names a product.
std::shared_ptr<IDBInfo> DialectOfConnection(const ado::Connection& conn) {
    const std::string provider = Upper(conn.Provider());
    // MSDASQL is the OLE DB provider for ODBC and says nothing about the product, so the server's
    // own name decides.
    if (StartsWith(provider, "MSDASQL")) {
        const std::string dbms = Upper(GetDBMSName(conn));
        if (dbms == "MICROSOFT SQL SERVER") return std::make_shared<CDBInfoMSSQLServer>();
        // DB2 servers add their platform to the name, as in "DB2/NT", so only the beginning is
        // compared; the other names must match in full.
        if (StartsWith(dbms, "DB2")) return std::make_shared<CDBInfoDB2>();
        if (dbms == "ORACLE") return std::make_shared<CDBInfoOracle>();
        if (dbms == "SQLITE") return std::make_shared<CDBInfoSQLite>();
        if (dbms == "POSTGRESQL") return std::make_shared<CDBInfoPostgreSQL>();
        return nullptr;
    }
    if (StartsWith(provider, "SQLOLEDB")) return std::make_shared<CDBInfoMSSQLServer>();
    if (StartsWith(provider, "ORAOLEDB.ORACLE") || StartsWith(provider, "MSDAORA"))
        return std::make_shared<CDBInfoOracle>();
    if (StartsWith(provider, "IBMDADB2")) return std::make_shared<CDBInfoDB2>();
    return nullptr;
}

/// The first field of the first row of a query as text; "" without a row.
std::string FirstValue(ado::Connection& conn, const std::string& sql) {
    // An error of the query itself is not caught here and reaches the caller.
    auto records = conn.Execute(sql);
    if (!records || records->State() != ado::adStateOpen || records->Eof() ||
        records->Fields().Count() == 0)
        return {};
    // The value is copied into a string before the recordset is closed.
    std::string value = vb::NzStr(GetFieldValue(records->Fields().Item(0L)));
    records->Close();
    return value;
}

}  // namespace

namespace {

/// The file the driver manager reads user (`system` false) or system data
/// sources from, as it finds it itself (what `odbcinst -j` prints).
std::string DataSourceFile(bool system) {
    if (!system) return COdbcIniFile::PathOf(/*system=*/false);
    std::vector<char> name(8192, '\0');
    // Falls back to the path COdbcIniFile knows when the driver manager reports failure or leaves
    // the name empty.
    if (!_odbcinst_SystemINI(name.data(), /*bVerify=*/0) || name[0] == '\0')
        return COdbcIniFile::PathOf(/*system=*/true);
    name.back() = '\0';
    return name.data();
}

/// What the entry of the data source `Dsn` says, as the driver manager finds it.
std::string DataSourceLine(const std::string& Dsn) {
    CODBCDataSource source;
    source.SetName(Dsn);
    source.RefreshResolved();
    // An entry without a driver is treated as not defined, and both files that were searched are
    // named so that the user knows where to add it.
    if (source.Driver().empty())
        return "Data source \"" + Dsn + "\": not defined among the user's data sources (" +
               DataSourceFile(false) + ") nor the system's (" + DataSourceFile(true) + ").";
    std::string line = "Data source \"" + Dsn + "\" (" +
                       (source.UseMachineSources() ? "system" : "user") + " data source in " +
                       DataSourceFile(source.UseMachineSources()) + ", driver \"" +
                       source.Driver() + "\")";
    const std::string database = source.GetPropertyValue("Database");
    if (Contains(Upper(source.Driver()), "SQLITE") && !database.empty()) {
        // SQLite can create a missing database file but not the folder for it, so a missing folder
        // explains a failed open. A database of "/data/x.db" checks "/data"; a bare "x.db" has no
        // folder part and is not checked.
        const std::filesystem::path folder = std::filesystem::path(database).parent_path();
        // With an error code, is_directory does not throw when the path cannot be examined; it
        // answers false.
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            line += "\nThe folder of its database does not exist: " + folder.string();
    }
    return line;
}

}  // namespace

// Builds the text shown when a connection cannot be opened: first the data source, or the driver
// when the string names no DSN, then one line for each different message.
std::string ConnectionFailureReason(const std::string& ConnectionString, const ado::Errors& Errors,
                                    const std::string& Raised) {
    std::vector<std::string> lines;
    const std::string dsn = GetConnectionStringValue(ConnectionString, "DSN");
    const std::string driver = GetConnectionStringValue(ConnectionString, "Driver");
    if (!dsn.empty()) {
        lines.push_back(DataSourceLine(dsn));
    } else if (!driver.empty()) {
        lines.push_back("Driver \"" + driver + "\"");
    }
    // Passes each message through RedactConnectionString before it is compared and stored, so
    // messages that become equal after that appear once.
    auto add = [&lines](const std::string& text) {
        const std::string shown = ado::RedactConnectionString(text);
        if (!shown.empty() && std::find(lines.begin(), lines.end(), shown) == lines.end())
            lines.push_back(shown);
    };
    for (const ado::Error& e : Errors) add(e.Description());
    // The raised text is used only when the driver left no records.
    if (Errors.Count() == 0) add(Raised);
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Opens a connection and prepares it for use. A failed open does not throw: Conn becomes null and
// the reason goes to FailureReason when the caller passed one. A failure in the later set-up steps
// leaves the connection usable.
void OpenAdoConnection(const std::string& ConnectionString, std::shared_ptr<ado::Connection>& Conn,
                       ICommandTimeoutSource* Timeouts, std::string* FailureReason) {
    if (FailureReason != nullptr) FailureReason->clear();
    Conn = std::make_shared<ado::Connection>();
    try {
        Conn->Open(ConnectionString);
    } catch (const std::exception& e) {
        // The reason must be built before Conn is reset, because it reads the error records of
        // that connection.
        if (FailureReason != nullptr)
            *FailureReason = ConnectionFailureReason(ConnectionString, Conn->Errors(), e.what());
        Conn = nullptr;
        return;
    }
    // An open that raises nothing but leaves the connection not open hands it out as it is, with
    // an empty reason, so callers should test IsConnectionOpen and not just for null.
    if (Conn->State() != ado::adStateOpen) return;

    std::shared_ptr<IDBInfo> dialect;
    // The dialect is never null after this call, which starts from the generic one.
    GetDBInfoFromConnectionString(ConnectionString, dialect);
    try {
        // SQL Server needs ARITHABORT on to change tables that have indexed views or indexes on
        // computed columns.
        if (dialect->DBType() == EDBType_SQLServer)
            Conn->Execute("SET ARITHABORT ON", nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        if (dialect->DBType() == EDBType_DB2) {
            // A prefix of "TAVO." gives the schema "TAVO". The name goes into the statement
            // unquoted, so it must pass IsSqlIdentifier; an empty prefix fails that test and
            // leaves the schema as the server set it.
            const std::string schema = RemoveTrailingDot(
                Trim(GetConnectionStringValue(ConnectionString, "TAVODBObjectPrefix")));
            if (IsSqlIdentifier(schema))
                Conn->Execute("SET CURRENT SCHEMA=" + schema, nullptr,
                              ado::adCmdText | ado::adExecuteNoRecords);
        }
    } catch (const std::exception&) {
        // A connection whose set-up statement fails is still handed out.
    }
    // Has its own try block so that a failed set-up statement above does not keep the time-out
    // from being applied.
    try {
        long seconds = 0;
        if (Timeouts != nullptr && Timeouts->CommandTimeout(*Conn, seconds))
            Conn->CommandTimeout(seconds);
    } catch (const std::exception&) {
        // Without the option the connection keeps its default time-out.
    }
}

void OpenAdoConnectionFor(const std::string& DSN, const std::string& UID, const std::string& PWD,
                          const std::string& Params, const std::string& ObjectPrefix,
                          std::shared_ptr<ado::Connection>& Conn, ICommandTimeoutSource* Timeouts,
                          std::string* FailureReason) {
    // The prefix travels inside the connection string, where OpenAdoConnection finds it again for
    // DB2.
    OpenAdoConnection(MakeConnectionString(DSN, UID, PWD, Params, ObjectPrefix), Conn, Timeouts,
                      FailureReason);
}

// Asks the server for the schema that unqualified names refer to. Oracle, DB2 and PostgreSQL are
// asked; for the others, or an unrecognised product, the result is "". An error of the query
// reaches the caller.
std::string GetCurrentSchemaName(ado::Connection& Conn) {
    auto dialect = DialectOfConnection(Conn);
    switch (dialect ? dialect->DBType() : EDBType_Unknown) {
        case EDBType_Oracle:
            return FirstValue(
                Conn, "SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') AS SchemaName FROM DUAL");
        case EDBType_DB2:
            return FirstValue(Conn, "SELECT CURRENT SCHEMA FROM SYSIBM.SYSDUMMY1");
        case EDBType_PostgreSQL:
            return FirstValue(Conn, "SELECT current_schema() AS SchemaName");
        case EDBType_Unknown:
        case EDBType_SQLServer:
        case EDBType_SQLite:
            return "";
    }
    return "";
}

// Chooses the dialect from an existing connection and always leaves an object in DBInfo. A null
// connection gets the generic dialect without a warning; a connection whose product is not
// recognised gets it with one, if ShowWarning is set.
void GetDBInfoFromADOConnection(const std::shared_ptr<ado::Connection>& Conn,
                                std::shared_ptr<IDBInfo>& DBInfo, bool ShowWarning) {
    DBInfo = Conn ? DialectOfConnection(*Conn) : std::make_shared<CDBInfoGeneric>();
    if (DBInfo) return;
    DBInfo = std::make_shared<CDBInfoGeneric>();
    if (!ShowWarning) return;
    const std::string provider = Upper(Conn->Provider());
    host::MsgBox(std::string("Warning: GetDBInfoFromADOConnection is using the Generic ") +
                     (StartsWith(provider, "MSDASQL") ? "ODBC" : "OLEDB") +
                     " interface; provider='" + provider + "'",
                 host::vbOKOnly);
}

// Compares the whole provider name, not just its beginning as DialectOfConnection does. When the
// name is not recognised, a dialect that DBInfo already holds is kept, and the generic one is
// created only for a null DBInfo.
void GetDBInfoFromProvider(const std::string& Provider, std::shared_ptr<IDBInfo>& DBInfo,
                           bool ShowWarning) {
    if (!Provider.empty()) {
        const std::string p = Upper(Provider);
        if (p == "SQLOLEDB") DBInfo = std::make_shared<CDBInfoMSSQLServer>();
        if (p == "MSDAORA" || p == "ORAOLEDB.ORACLE") DBInfo = std::make_shared<CDBInfoOracle>();
        if (p == "IBMDADB2") DBInfo = std::make_shared<CDBInfoDB2>();
    }
    if (DBInfo) return;
    DBInfo = std::make_shared<CDBInfoGeneric>();
    if (ShowWarning) host::MsgBox(NoDsnWarning, host::vbOKOnly);
}

// Chooses the dialect by a part of the driver's name or path, without opening a connection. A
// driver file such as "psqlodbcw.so" is recognised as PostgreSQL through "PSQLODBC".
void GetDBInfoFromDataSourceName(const std::string& DSN, std::shared_ptr<IDBInfo>& DBInfo,
                                 bool ShowWarning) {
    if (DSN.empty()) {
        if (ShowWarning) host::MsgBox(NoDsnWarning, host::vbOKOnly);
        DBInfo = std::make_shared<CDBInfoGeneric>();
        return;
    }
    CODBCDataSource source;
    source.SetName(DSN);
    source.RefreshResolved();
    const std::string driver = Upper(source.Driver());
    if (Contains(driver, "SQL SERVER")) {
        DBInfo = std::make_shared<CDBInfoMSSQLServer>();
    } else if (Contains(driver, "ORACLE")) {
        DBInfo = std::make_shared<CDBInfoOracle>();
    } else if (Contains(driver, "DB2")) {
        DBInfo = std::make_shared<CDBInfoDB2>();
    } else if (Contains(driver, "SQLITE")) {
        DBInfo = std::make_shared<CDBInfoSQLite>();
    } else if (Contains(driver, "POSTGRESQL") || Contains(driver, "PSQLODBC")) {
        DBInfo = std::make_shared<CDBInfoPostgreSQL>();
    } else {
        DBInfo = std::make_shared<CDBInfoGeneric>();
        if (ShowWarning)
            host::MsgBox(
                "Warning: GetDBInfoFromDataSourceName is using a Generic db interface.\r\n\r\n"
                "Data Source Name = '" +
                    DSN + "'\r\nDriver = '" + driver + "'",
                host::vbOKOnly);
    }
}

void GetDBInfoFromConnectionString(const std::string& ConnectionString,
                                   std::shared_ptr<IDBInfo>& DBInfo) {
    // The generic dialect is put in first, so the result is valid even when the string names
    // neither a data source nor a provider.
    DBInfo = std::make_shared<CDBInfoGeneric>();
    const std::string dsn = GetConnectionStringValue(ConnectionString, "dsn");
    if (!dsn.empty()) GetDBInfoFromDataSourceName(dsn, DBInfo, /*ShowWarning=*/true);
    const std::string provider = GetConnectionStringValue(ConnectionString, "provider");
    // The data source has precedence; the provider is asked only when the product is still
    // unknown.
    if (DBInfo->DBType() == EDBType_Unknown && !provider.empty())
        GetDBInfoFromProvider(provider, DBInfo, /*ShowWarning=*/true);
}

// Doubles single quotes for use inside an SQL text literal: O'Brien becomes O''Brien. The
// surrounding quotes are left to the caller.
std::string QuoteSqlString(const std::string& Text) {
    std::string out;
    out.reserve(Text.size());
    for (char c : Text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

// Reads one value out of a connection string, ignoring the case of the key; the first match wins,
// and a missing key gives "".
std::string GetConnectionStringValue(const std::string& ConnectionString, const std::string& Key) {
    if (ConnectionString.empty() || Key.empty()) return {};
    const std::string text = Upper(ConnectionString);
    const std::string wanted = Upper(Key) + "=";
    std::size_t i = 0;
    while (i < text.size()) {
        // A brace right after "=" opens a quoted value, which is skipped whole so that its content
        // is not taken for a key. Looking for DSN in "PWD={x;DSN=y};DSN=z" therefore gives "z".
        if (text[i] == '{' && i > 0 && text[i - 1] == '=') {
            i = SkipBraced(text, i);
            continue;
        }
        if (text.compare(i, wanted.size(), wanted) != 0) {
            ++i;
            continue;
        }
        const std::size_t start = i + wanted.size();
        // A quoted value may itself contain semicolons, so its end is found by its braces:
        // "DSN={a;b};" gives "a;b".
        if (start < text.size() && ConnectionString[start] == '{')
            return Unbrace(ConnectionString, start, SkipBraced(ConnectionString, start));
        std::size_t end = ConnectionString.find(';', start);
        std::string value = ConnectionString.substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        // Removes at most one double quote from each end of an unbraced value, so "joe" in quotes
        // gives joe.
        if (!value.empty() && value.front() == '"') value.erase(0, 1);
        if (!value.empty() && value.back() == '"') value.pop_back();
        return value;
    }
    return {};
}

// Reads a field with NULL already replaced according to the field's own type code, so a NULL text
// arrives as "" and a NULL flag as False.
vb::Variant GetFieldValue(const ado::Field& Field) {
    return NullToEmptyOfType(Field.Value(), Field.Type());
}

// Takes the login data back out of the connection's string. The outputs are cleared first, so a
// False answer, given when there is no DSN, leaves all three empty. True says only that a DSN was
// found; the user name and password may still be empty.
bool GetConnectionCredentials(const ado::Connection& Conn, std::string& DSN, std::string& UID,
                              std::string& PWD) {
    DSN.clear();
    UID.clear();
    PWD.clear();
    const std::string& text = Conn.ConnectionString();
    DSN = GetConnectionStringValue(text, "DSN");
    if (DSN.empty()) return false;
    UID = GetConnectionStringValue(text, "UID");
    if (UID.empty()) UID = GetConnectionStringValue(text, "USER ID");
    PWD = GetConnectionStringValue(text, "PWD");
    if (PWD.empty()) PWD = GetConnectionStringValue(text, "PASSWORD");
    return true;
}

bool IsConnectionOpen(const ado::Connection* Conn) {
    // A lost connection can still report the open state, so both are tested.
    return Conn != nullptr && Conn->State() == ado::adStateOpen && !Conn->IsLost();
}

bool IsConnectionOpen(const std::shared_ptr<ado::Connection>& Conn) {
    return IsConnectionOpen(Conn.get());
}

bool IsConnectionLost(const std::shared_ptr<ado::Connection>& Conn) {
    // A null pointer is neither open nor lost, so a False here does not mean that the connection
    // can be used.
    return Conn != nullptr && Conn->IsLost();
}

std::string LostConnectionText() {
    return "The connection to the database was lost. Choose the data source again under "
           "\"Select TAVO Data Source\" to connect anew.";
}

// Replaces the driver's part of a failure text by the advice to connect again, and keeps what the
// caller wrote in front of it. The text comes back unchanged when it shows no lost connection,
// when it speaks of an unanswered statement, or when the database is SQLite.
std::string LostConnectionReason(const ado::Connection& Conn, const std::string& Reason) {
    const std::size_t failure = ado::FailureOfLostConnectionAt(Reason);
    if (failure == std::string::npos || ado::AnswerWatch::ShowsUnansweredText(Reason) ||
        Upper(GetDBMSName(Conn)) == "SQLITE")
        return Reason;
    // The driver's error text (BuildErrorMessage) begins with the number in
    // front of the failure's description, or with the first block of its
    // records, or else with the description.
    std::size_t cut = failure;
    // Finds the nearest "Err#" at or before the failure and steps over its number. In "Err#-5:
    // gone" the failure starts at 8 and the colon is at 6, so the two meet and the cut moves to 0.
    // If anything else stands between them, the number belongs to another message.
    const std::size_t number = Reason.rfind("Err#", failure);
    const std::size_t colon =
        number == std::string::npos ? number : Reason.find_first_not_of("-0123456789", number + 4);
    if (colon != std::string::npos && Reason.compare(colon, 2, ": ") == 0 && colon + 2 == failure) {
        cut = number;
    } else if (const std::size_t block = Reason.rfind("DB Error #1:", failure);
               block != std::string::npos) {
        // The failure may stand in a later record, so the cut goes back to the first block and
        // removes the records in between as well.
        cut = block;
    }
    std::string before = Reason.substr(0, cut);
    while (!before.empty() && (before.back() == '\r' || before.back() == '\n')) before.pop_back();
    return before + LostConnectionText();
}

std::string LostConnectionAdvice(const std::string& Text) {
    // Gives the advice only for a text that shows a lost connection, and "" otherwise, so the
    // caller can use the result as its test.
    return ado::ShowsFailureOfLostConnection(Text) ? LostConnectionText() : std::string();
}

// Runs the commit between two checks of the connection: a probe before it, and a look at the lost
// state after it. It returns normally only when neither finds the connection lost; What names the
// work in the messages and should fit at the start of a sentence.
void CommitIntoDatabaseInUse(ado::Connection& Conn, const std::function<void()>& Commit,
                             const std::string& What) {
    // A connection the database has ended can still take the commit: on
    // SQLite, after another file was put in place of the database file, the
    // rows go into the file that was replaced and nobody reads them.
    if (!Conn.Probe())
        throw ado::ComError::FromErrors(
            Conn.Errors(),
            "The connection to the database was lost before " + What + " was committed.");
    // An exception from the commit itself passes straight to the caller, without the check below.
    Commit();
    // The commit has succeeded at this point, so this failure cannot be undone by a rollback; it
    // tells the caller that the rows are not in the database in use.
    if (!Conn.IsLost()) return;
    Conn.Probe();  // the record that says so, kept as a failure of a lost connection
    std::string text = What +
                       " was committed into the database file this connection opened, but another "
                       "program removed that file or put another in its place meanwhile, so the "
                       "database in use does not hold it.";
    // Adds the descriptions of real failures, including the one the probe has just recorded;
    // records with number 0 are only informational.
    for (const ado::Error& record : Conn.Errors())
        if (record.Number() != 0) text += " " + record.Description();
    throw ado::ComError(ado::E_FAIL, text);
}

std::string GetDBMSName(const ado::Connection& Conn) {
    // A connection without this property gives "", which DialectOfConnection treats as an
    // unrecognised product.
    const ado::Property* property = Conn.Properties().Find("DBMS Name");
    return property == nullptr ? "" : vb::NzStr(property->Value());
}

// Accepts a plain, unquoted name: a letter, "_", "#" or "@" first, then also digits and "$".
// "TAVO_1" passes, while "", "1TAVO" and "A.B" do not. OpenAdoConnection depends on this before it
// puts a schema name into a statement.
bool IsSqlIdentifier(const std::string& Name) {
    auto start = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '@';
    };
    auto rest = [&](char c) {
        return start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
    };
    return !Name.empty() && start(Name.front()) && std::all_of(Name.begin(), Name.end(), rest);
}

// Compares without regard to case but returns the rest as written: "dbo.TAVOUser" with the owner
// "DBO" gives "TAVOUser". A name with another owner, or with none, comes back unchanged.
std::string RemoveOwnerPrefix(const std::string& ObjectName, const std::string& Owner) {
    const std::string head = Upper(Owner) + ".";
    if (ObjectName.size() >= head.size() && Upper(ObjectName.substr(0, head.size())) == head)
        return ObjectName.substr(head.size());
    return ObjectName;
}

// Removes a single dot: "TAVO." gives "TAVO", and a prefix without one is returned as it is.
std::string RemoveTrailingDot(const std::string& Prefix) {
    if (EndsWith(Prefix, '.')) return Prefix.substr(0, Prefix.size() - 1);
    return Prefix;
}

}  // namespace tavo::MAdoHelper
