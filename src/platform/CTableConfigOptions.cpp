/*
 * Reads and writes configuration options: the fixed ones are columns of one table, the others are
 * rows of a global, a user or a group table. The public methods build a Scope and hand it to
 * shared workers, which check their input, form the SQL, run it and turn run-time errors into
 * lastErrorMessage_ and a false result. Global lookups go through a briefly kept copy of the whole
 * list, which the global writers mark as stale, while user and group lookups query their table
 * directly. The connection has to be set before any access to the database, and the settings as
 * well before a write.
 */
#include "platform/CTableConfigOptions.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/CChangedColumns.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdminTableNames.h"
#include "platform/MAdoHelper.h"
#include "platform/MIdCounters.h"
#include "utilities/MMath.h"
#include "utilities/MVBHelper.h"
#include "vb/Cp1252.h"
#include "vb/Information.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// The kind of a fixed column decides how its value is checked and written as SQL, and how the text
// in the global list is turned back into a value.
enum class FixedKind { Text, Number, Date };

struct FixedProperty {
    const char* name;
    FixedKind kind;
};

/// The columns of TAVOConfig in their fixed order (also the first 22 rows of the global list).
constexpr FixedProperty FixedProperties[] = {
    {"OrgName", FixedKind::Text},
    {"AddressLine1", FixedKind::Text},
    {"AddressLine2", FixedKind::Text},
    {"AddressLine3", FixedKind::Text},
    {"AddressLine4", FixedKind::Text},
    {"InvoiceNo", FixedKind::Number},
    {"InvoiceNumberType", FixedKind::Text},
    {"Use13Periods", FixedKind::Text},
    {"UseCalendar", FixedKind::Text},
    {"ReportAccessSecurity", FixedKind::Text},
    {"LocationStandardReports", FixedKind::Text},
    {"LocationCustomReports", FixedKind::Text},
    {"LocationSavedReports", FixedKind::Text},
    {"DatabaseVersion", FixedKind::Text},
    {"LastProcessUID", FixedKind::Number},
    {"CustomReportGroupID", FixedKind::Number},
    {"CustomSpreadsheetGroupID", FixedKind::Number},
    {"SessionTimeoutMinutes", FixedKind::Number},
    {"AccountParameterSelectionLevel", FixedKind::Number},
    {"DefaultCrystalViewer", FixedKind::Number},
    {"DBConnectionTimeout", FixedKind::Number},
    {"LastReportingDate", FixedKind::Date},
};
// Taken from the array, so a new entry enlarges the global list by itself. Each entry must also be
// a column of the configuration table, because GetConfigOptionList reads every one of them by
// name.
constexpr long FixedCount = static_cast<long>(std::size(FixedProperties));

// Compares with exact case: "OrgName" is found, "orgname" is not. The returned pointer refers to
// the constant array and stays valid for the whole run.
const FixedProperty* FindFixed(const std::string& name) {
    for (const FixedProperty& p : FixedProperties)
        if (name == p.name) return &p;
    return nullptr;
}

ECONFIGOPTION_PROPTYPES TypeOf(FixedKind kind) {
    switch (kind) {
        case FixedKind::Text:
            return ECONFIGOPTION_PROPTYPES_STRING;
        case FixedKind::Number:
            return ECONFIGOPTION_PROPTYPES_INT;
        case FixedKind::Date:
            return ECONFIGOPTION_PROPTYPES_DATE;
    }
    return ECONFIGOPTION_PROPTYPES_UNKNOWN;
}

std::string FixedDescription(const std::string& name) {
    return "Config table property '" + name + "'";
}

// Returns the text without the enclosing quotes; the statements below write those themselves
// around each call.
std::string Quote(const std::string& text) {
    return MAdoHelper::QuoteSqlString(text);
}

// Reads with "." as the decimal point whatever the regional settings are, and accepts the text
// only when all of it was used. "1.5" gives 1.5, while "12abc" fails because reading stops at the
// "a"; an empty text, a leading blank and a number out of range fail too.
bool ParseDouble(const std::string& text, double& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

/// A number, or text the run time reads as one (regional separators, "&H"
/// forms), as its canonical invariant text; false when it is no number.
bool InvariantNumberText(const vb::Variant& value, std::string& text) {
    // Text goes through two steps: the run time's reading turns regional forms into an invariant
    // text, which is then parsed as a double and written out again. Numbers that were typed
    // differently thus end up in one stored form. The output stays untouched when the result is
    // false.
    if (value.IsString()) {
        std::string invariant;
        double number = 0;
        if (!vb::ParseNumericText(vb::CStr(value), invariant) || !ParseDouble(invariant, number))
            return false;
        text = MMath::NumberToInvariantText(number);
        return true;
    }
    if (!vb::IsNumeric(value)) return false;
    text = MMath::NumberToInvariantText(vb::CDbl(value));
    return true;
}

/// A date, or text that reads as one (the stored "yyyy-mm-dd hh:mm:ss" first).
bool DateOf(const vb::Variant& value, vb::Date& out) {
    if (value.Type() == vb::VarType::Date) {
        out = vb::CDate(value);
        return true;
    }
    // A value that is neither a date nor a text, such as a plain number, is refused rather than
    // taken as a day count.
    if (!value.IsString()) return false;
    const std::string text = vb::Trim(vb::CStr(value));
    return vb::ParseIsoDateTime(text, out) || vb::ParseDateText(text, out);
}

/// The text a value is stored as: dates as the 19-character text, numbers
/// with "." as decimal point, Null as "", anything else as its text.
std::string ValueText(const vb::Variant& value) {
    if (value.Type() == vb::VarType::Date) return vb::ToIsoDateTime(vb::CDate(value));
    if (value.IsNull()) return "";
    std::string text;
    if (value.IsNumber() && InvariantNumberText(value, text)) return text;
    return vb::CStr(value);
}

/// The stored text of an option read back by its type.
vb::Variant ConvertByType(const std::string& text, long type) {
    // A text that does not fit its type never makes the lookup fail here: numbers fall back to 0
    // and dates to an empty value. Any type that is not listed is returned as the stored text.
    switch (type) {
        case ECONFIGOPTION_PROPTYPES_INT: {
            double number = 0;
            std::string invariant;
            if (!vb::ParseNumericText(text, invariant) || !ParseDouble(invariant, number))
                return vb::Variant(int32_t{0});
            return vb::Variant(vb::CLng(vb::Variant(number)));
        }
        case ECONFIGOPTION_PROPTYPES_FLOAT: {
            double number = 0;
            // The stored form uses "." and is therefore tried before the regional reading. "1.5"
            // is read as 1.5 even where the regional settings use another decimal separator.
            if (ParseDouble(vb::Trim(text), number)) return vb::Variant(number);
            std::string invariant;
            if (vb::ParseNumericText(text, invariant) && ParseDouble(invariant, number))
                return vb::Variant(number);
            return vb::Variant(0.0);
        }
        case ECONFIGOPTION_PROPTYPES_DATE: {
            vb::Date d;
            if (DateOf(vb::Variant(text), d)) return vb::Variant(d);
            // The option itself was found, so the unreadable date is only reported on the error
            // stream and the caller gets an empty value.
            std::cerr << "[" << host::AppTitle << "] option value '" << text
                      << "' is not a date; read as empty" << std::endl;
            return vb::Variant();
        }
        default:
            return vb::Variant(text);
    }
}

/// An option's value as its row stores it, formed by its type: the date
/// text (now when the value is no date), the invariant number ("0.00" and "0"
/// when not numeric), else its text.
std::string InformationText(const vb::Variant& value, ECONFIGOPTION_PROPTYPES type) {
    std::string text;
    switch (type) {
        case ECONFIGOPTION_PROPTYPES_DATE: {
            vb::Date date;
            // For a value that is no date, two calls can give two different texts, because each
            // takes the current time. Code that compares old and new texts must therefore not form
            // both of them from such a value.
            return vb::ToIsoDateTime(DateOf(value, date) ? date : host::Now());
        }
        case ECONFIGOPTION_PROPTYPES_FLOAT:
            return InvariantNumberText(value, text) ? text : "0.00";
        case ECONFIGOPTION_PROPTYPES_INT:
            return InvariantNumberText(value, text) ? text : "0";
        default:
            return ValueText(value);
    }
}

std::string FieldText(ado::Recordset& rs, const std::string& name) {
    return vb::CStr(MAdoHelper::GetFieldValue(rs.Fields(name)));
}

}  // namespace

/// Where an option lives: the global option table, or a user's or group's.
struct CTableConfigOptions::Scope {
    // The numbers used by the factories below are positions in the arrays that the constructor
    // fills, so both places have to be changed together.
    int table;              // index into tables_
    const char* idColumn;   // nullptr for the global scope
    const char* blankText;  // the message of a blank id
    std::string id;
    // Has a meaning only for the user and group scopes. The global scope leaves it at 0 although
    // it has no owner, so code that uses it must not be called with the global scope.
    int owners = 0;          // index into owners_
    const char* owner = "";  // "User" or "Group"

    // The text begins with " AND ", so it can only follow a condition that is already there. For
    // user "7" it is " AND UserID='7'", and for the global scope it is empty, which lets one
    // statement text serve all three tables.
    std::string IdCondition() const {
        return idColumn ? std::string(" AND ") + idColumn + "='" + Quote(id) + "'" : std::string();
    }
    /// " of user '<id>'", " of group '<id>'", or "" for the global scope.
    std::string OfOwner() const {
        return idColumn ? " of " + vb::LCase(owner) + " '" + id + "'" : std::string();
    }
    // The missing id column is what marks the global scope. The workers test it to decide on the
    // transaction, on the protection of system options and on whether the kept list has become
    // stale.
    static Scope Global() { return {1, nullptr, nullptr, {}}; }
    static Scope User(const std::string& id) {
        return {2, "UserID", "UserID cannot be blank.", id, 0, "User"};
    }
    static Scope Group(const std::string& id) {
        return {3, "GroupID", "GroupID cannot be blank.", id, 1, "Group"};
    }
};

// The order is fixed by the numbers in Scope: 0 is the table of fixed columns, 1 the global
// options, 2 the user options and 3 the group options. In owners_, 0 is the user table and 1 the
// group table.
CTableConfigOptions::CTableConfigOptions() {
    tables_ = {MAdminTableNames::PhysicalName(EAdminTable_Config),
               MAdminTableNames::PhysicalName(EAdminTable_ConfigOptions),
               MAdminTableNames::PhysicalName(EAdminTable_UserConfigOptions),
               MAdminTableNames::PhysicalName(EAdminTable_UserGroupConfigOptions)};
    owners_ = {MAdminTableNames::PhysicalName(EAdminTable_User),
               MAdminTableNames::PhysicalName(EAdminTable_UserGroup)};
}

CTableConfigOptions::~CTableConfigOptions() = default;

void CTableConfigOptions::SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) {
    conn_ = std::move(Conn);
}

// Keeps the plain pointer without owning it, so the settings must outlive their use here. Passing
// null removes the reference but leaves the table names as they are.
void CTableConfigOptions::SetConfigSettingsRef(CConfigSettings* Settings) {
    settings_ = Settings;
    if (!settings_) return;
    const std::string prefix = settings_->DatabaseObjectPrefix();
    // The first table name stands for all of them. When it already begins with the prefix, nothing
    // is added, so lending the same settings a second time does not put the prefix in front twice.
    if (prefix.empty() || tables_[0].compare(0, prefix.size(), prefix) == 0) return;
    for (std::string& name : tables_) name = prefix + name;
    for (std::string& name : owners_) name = prefix + name;
}

bool CTableConfigOptions::IsFixedProperty(const std::string& PropertyName) {
    return FindFixed(PropertyName) != nullptr;
}

// Ignores case, unlike IsFixedProperty, so a system option cannot be reached by spelling its name
// in another case. The names are the archive identity option and those of the id counters.
bool CTableConfigOptions::IsSystemOption(const std::string& PropertyName) {
    const std::string name = vb::UCase(PropertyName);
    if (name == vb::UCase(ArchiveIdentityOption)) return true;
    for (const MIdCounters::IdCounter& counter : MIdCounters::All)
        if (name == vb::UCase(counter.name)) return true;
    return false;
}

bool CTableConfigOptions::IsFixedPropertyAnyCase(const std::string& PropertyName) {
    const auto upper = [](std::string_view text) {
        std::string out(text);
        // The conversion to unsigned char is required: std::toupper has undefined behaviour for
        // negative values, which a plain char can hold for characters beyond ASCII.
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string wanted = upper(PropertyName);
    for (const FixedProperty& p : FixedProperties)
        if (upper(p.name) == wanted) return true;
    return false;
}

bool CTableConfigOptions::CheckConnection() {
    if (conn_) return true;
    lastErrorMessage_ = "The ADO Connection reference has not been set.";
    return false;
}

// Writers need the settings too, because RunWrite asks them for the dialect when the connection
// has reported records. Reading works with the connection alone.
bool CTableConfigOptions::CheckWriter() {
    if (!CheckConnection()) return false;
    if (settings_) return true;
    lastErrorMessage_ = "The Config Settings reference has not been set.";
    return false;
}

// Clears the last message before it checks, so callers run it after the connection check, whose
// text would otherwise be lost. Blanks are trimmed for the test only; the id and the name go into
// the statements as they were passed.
bool CTableConfigOptions::CheckScope(const Scope& scope, const std::string& PropertyName) {
    lastErrorMessage_.clear();
    if (scope.idColumn && vb::Trim(scope.id).empty()) {
        lastErrorMessage_ = scope.blankText;
        return false;
    }
    if (vb::Trim(PropertyName).empty()) {
        lastErrorMessage_ = "PropertyName cannot be blank.";
        return false;
    }
    return true;
}

// Returns false in every case, so that a handler can report and leave in one statement. The
// connection may still be unset here, hence the test before its error records are used.
bool CTableConfigOptions::Fail(const vb::RuntimeError* error) {
    lastErrorMessage_ = MAdoHelper::BuildErrorMessage(error, conn_ ? &conn_->Errors() : nullptr);
    return false;
}

// Only vb::RuntimeError is turned into a message and false. Any other exception passes on to the
// caller, which matters for code that must not throw.
bool CTableConfigOptions::Guarded(const std::function<bool()>& work) {
    try {
        return work();
    } catch (const vb::RuntimeError& e) {
        return Fail(&e);
    }
}

// ---- Existence tests -----------------------------------------------------------

bool CTableConfigOptions::OptionExists(const Scope& scope, const std::string& PropertyName) {
    // Lets run-time errors pass, so it has to be called from code that catches them and has
    // checked the connection. A result without rows counts as "does not exist".
    auto rs = conn_->Execute("SELECT COUNT(PropertyName) AS PropertyNameCount FROM " +
                             tables_[scope.table] + " WHERE PropertyName='" + Quote(PropertyName) +
                             "'" + scope.IdCondition());
    return rs && !rs->Eof() &&
           vb::CLng(MAdoHelper::GetFieldValue(rs->Fields("PropertyNameCount"))) > 0;
}

// Looks for a row in the option table only. Fixed properties are columns of another table and are
// not looked up here; IsFixedProperty answers for them.
bool CTableConfigOptions::ConfigOptionExists(const std::string& PropertyName) {
    if (!CheckConnection() || !CheckScope(Scope::Global(), PropertyName)) return false;
    return Guarded([&] { return OptionExists(Scope::Global(), PropertyName); });
}

bool CTableConfigOptions::UserConfigOptionExists(const std::string& UserId,
                                                 const std::string& PropertyName) {
    const Scope scope = Scope::User(UserId);
    if (!CheckConnection() || !CheckScope(scope, PropertyName)) return false;
    return Guarded([&] { return OptionExists(scope, PropertyName); });
}

bool CTableConfigOptions::UserGroupConfigOptionExists(const std::string& GroupID,
                                                      const std::string& PropertyName) {
    const Scope scope = Scope::Group(GroupID);
    if (!CheckConnection() || !CheckScope(scope, PropertyName)) return false;
    return Guarded([&] { return OptionExists(scope, PropertyName); });
}

// ---- Writers -------------------------------------------------------------------

bool CTableConfigOptions::RunWrite(const std::string& sql, bool inTransaction) {
    if (inTransaction) {
        ado::Transaction tx(*conn_);
        conn_->Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        tx.commit();
    } else {
        conn_->Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
    }
    // Only records reported without a failure need the dialect's judgement.
    if (conn_->Errors().Count() == 0) return true;
    // The records are copied before the settings are asked for the dialect, so the list that is
    // judged is the one the statement left behind.
    const ado::Errors records = conn_->Errors();
    const std::shared_ptr<IDBInfo> dbInfo = settings_->DBInfo();
    return !MAdoHelper::HasAdoErrors(dbInfo.get(), records);
}

// Forms the UPDATE for one fixed column. The name goes into the statement as an identifier without
// quotes, and the lookup result is used without a test, so the caller must have made sure with
// IsFixedProperty that the name is known. There is no WHERE clause: the table is treated as
// holding a single row, just as the readers take its first one.
std::string CTableConfigOptions::FixedPropertyStatement(const std::string& PropertyName,
                                                        const vb::Variant& PropertyValue,
                                                        bool& refused) {
    refused = false;
    const FixedProperty* fixed = FindFixed(PropertyName);
    const std::string head = "UPDATE " + tables_[0] + " SET " + PropertyName + "=";
    switch (fixed->kind) {
        case FixedKind::Text:
            return head + "'" + Quote(ValueText(PropertyValue)) + "'";
        case FixedKind::Number: {
            std::string number;
            // The number is written without quotes, so only the canonical text made by
            // InvariantNumberText may reach the statement. A text such as "abc" is refused before
            // any SQL is formed.
            if (!InvariantNumberText(PropertyValue, number)) {
                lastErrorMessage_ = "Property '" + PropertyName + "' must be numeric; '" +
                                    vb::NzStr(PropertyValue) + "' is not recognized as a numeric.";
                refused = true;
                return "";
            }
            // The comparison is made on the parsed number, so 0, negative values and fractions
            // such as 0.5 are all refused, while 1 is accepted. The caller gets the refusal
            // through the flag.
            if (PropertyName == "SessionTimeoutMinutes" && std::stod(number) < 1) {
                refused = true;
                return "";
            }
            return head + number;
        }
        case FixedKind::Date: {
            vb::Date date;
            if (!DateOf(PropertyValue, date)) {
                lastErrorMessage_ = "Property '" + PropertyName + "' must be a date; '" +
                                    vb::NzStr(PropertyValue) + "' is not recognized as a date.";
                refused = true;
                return "";
            }
            std::shared_ptr<IDBInfo> dialect;
            // The form of a date literal depends on the product, so the dialect is taken from the
            // connection. On SQLite the literal is midnight of the day, such as '2007-03-05
            // 00:00:00', and a time of day in the value is dropped.
            MAdoHelper::GetDBInfoFromADOConnection(conn_, dialect, /*ShowWarning=*/true);
            return head + dialect->FormatDateUS(date);
        }
    }
    refused = true;
    return "";
}

// Checks for the row first and then chooses between UPDATE and INSERT. An existing row gets a new
// value only and keeps its description, type and sequence; a new row gets the defaults of
// InsertOptionStatement.
bool CTableConfigOptions::WriteOption(const Scope& scope, const std::string& PropertyName,
                                      const std::string& valueText) {
    const std::string& table = tables_[scope.table];
    std::string sql;
    if (OptionExists(scope, PropertyName)) {
        sql = "UPDATE " + table + " SET PropertyValue = '" + Quote(valueText) +
              "' WHERE PropertyName='" + Quote(PropertyName) + "'" + scope.IdCondition();
    } else {
        sql = InsertOptionStatement(scope, PropertyName, valueText);
    }
    // Only the global scope asks for a transaction here. User and group writes run without one,
    // which allows AddScopedOption to call this inside the transaction it has already opened.
    return RunWrite(sql, /*inTransaction=*/!scope.idColumn);
}

// A row created by a plain value write has no description of its own, so the property name is
// stored in its place. The id column comes first in both lists or is missing from both, which
// keeps columns and values in step.
std::string CTableConfigOptions::InsertOptionStatement(const Scope& scope,
                                                       const std::string& PropertyName,
                                                       const std::string& valueText) {
    return "INSERT INTO " + tables_[scope.table] + "(" +
           (scope.idColumn ? std::string(scope.idColumn) + ", " : "") +
           "PropertyName, PropertyValue, PropertyDescription, PropertyType, Sequence) VALUES (" +
           (scope.idColumn ? "'" + Quote(scope.id) + "', " : std::string()) + "'" +
           Quote(PropertyName) + "', '" + Quote(valueText) + "', '" + Quote(PropertyName) +
           "', 1, 0)";
}

// Stores a value only where none is held yet, and gives back the one that counts in the end.
// PropertyValue is input and output: if another writer stored "5" first and this call offers "9",
// the UPDATE matches no row, the read returns 5 and the caller continues with 5. The result is
// true in that case too, because it says that a value is held, not who wrote it.
bool CTableConfigOptions::KeepFirstConfigOptionValue(const std::string& PropertyName,
                                                     vb::Variant& PropertyValue) {
    if (!CheckWriter() || !CheckScope(Scope::Global(), PropertyName)) return false;
    // Fixed properties are columns that exist already, so keeping the first row has no meaning for
    // them.
    if (IsFixedProperty(PropertyName)) {
        lastErrorMessage_ = "The property '" + PropertyName + "' is not an option row.";
        return false;
    }
    const Scope global = Scope::Global();
    const std::string text = ValueText(PropertyValue);
    // A row that appears between the check and the insert makes the insert
    // fail on the key, and that row stands. A row stored empty holds no value
    // yet: it is filled only while it is still empty, so that of two writers
    // the second changes nothing.
    const bool written = Guarded([&] {
        if (!OptionExists(global, PropertyName))
            return RunWrite(InsertOptionStatement(global, PropertyName, text),
                            /*inTransaction=*/true);
        return RunWrite("UPDATE " + tables_[global.table] + " SET PropertyValue='" + Quote(text) +
                            "' WHERE PropertyName='" + Quote(PropertyName) +
                            "' AND (PropertyValue IS NULL OR PropertyValue='')",
                        /*inTransaction=*/true);
    });
    // The lookup below clears the last message, so the reason of a failed write has to be saved
    // before it.
    const std::string writeError = lastErrorMessage_;
    // Without this the lookup could be answered from a list read moments before the write, and the
    // new row would seem to be missing.
    cacheTime_ = 0;
    vb::Variant stored;
    // The outcome is judged by what is stored, not by the result of the write. An insert that
    // failed because another writer was quicker still ends well here, with that writer's value.
    if (GetConfigOptionValue(PropertyName, stored) && !stored.IsNull() &&
        !ValueText(stored).empty()) {
        PropertyValue = stored;
        return true;
    }
    // A row still empty holds no value: nothing was stored.
    if (!written)
        lastErrorMessage_ = writeError;
    else if (lastErrorMessage_.empty())
        lastErrorMessage_ = "The option '" + PropertyName + "' holds no value.";
    return false;
}

// Fixed properties become an UPDATE of their column, and all other names go to the global option
// table. The value is checked against a type only on the first path; an option row takes the text
// of any value.
bool CTableConfigOptions::SetConfigOptionValue(const std::string& PropertyName,
                                               const vb::Variant& PropertyValue) {
    if (!CheckWriter() || !CheckScope(Scope::Global(), PropertyName)) return false;
    // Marked as stale before the write, so the next lookup reads afresh whether the write
    // succeeds, is refused or throws.
    cacheTime_ = 0;
    try {
        if (!IsFixedProperty(PropertyName))
            return WriteOption(Scope::Global(), PropertyName, ValueText(PropertyValue));
        bool refused = false;
        const std::string sql = FixedPropertyStatement(PropertyName, PropertyValue, refused);
        if (refused) return false;
        return RunWrite(sql, /*inTransaction=*/true);
    } catch (const vb::RuntimeError& e) {
        return Fail(&e);
    }
}

// Sets the column to its own value, so a real UPDATE is run although nothing changes, and then
// returns what the table holds. The read goes straight to the table instead of through the kept
// list. Stored receives the field as the driver gives it, without the conversion by kind that
// GetConfigOptionInformation makes, and is empty unless the call succeeds.
bool CTableConfigOptions::RewriteFixedProperty(const std::string& PropertyName,
                                               vb::Variant& Stored) {
    Stored = vb::Variant();
    if (!CheckWriter() || !CheckScope(Scope::Global(), PropertyName)) return false;
    // The name is used as a column in both statements, so it must be one of the known fixed names.
    if (!IsFixedProperty(PropertyName)) {
        lastErrorMessage_ = "The property '" + PropertyName + "' is no fixed property.";
        return false;
    }
    cacheTime_ = 0;
    return Guarded([&] {
        if (!RunWrite("UPDATE " + tables_[0] + " SET " + PropertyName + "=" + PropertyName,
                      /*inTransaction=*/true))
            return false;
        auto rs = conn_->Execute("SELECT " + PropertyName + " FROM " + tables_[0]);
        if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) {
            lastErrorMessage_ = "Unable to read " + tables_[0] + " table.";
            return false;
        }
        Stored = MAdoHelper::GetFieldValue(rs->Fields(PropertyName));
        return true;
    });
}

// Fixed and system names get no special treatment in the user and group tables: a user's row may
// carry the same name as a global property and does not touch it.
bool CTableConfigOptions::SetUserConfigOptionValue(const std::string& UserId,
                                                   const std::string& PropertyName,
                                                   const vb::Variant& PropertyValue) {
    const Scope scope = Scope::User(UserId);
    if (!CheckWriter() || !CheckScope(scope, PropertyName)) return false;
    return Guarded([&] { return WriteOption(scope, PropertyName, ValueText(PropertyValue)); });
}

bool CTableConfigOptions::SetUserGroupConfigOptionValue(const std::string& GroupID,
                                                        const std::string& PropertyName,
                                                        const vb::Variant& PropertyValue) {
    const Scope scope = Scope::Group(GroupID);
    if (!CheckWriter() || !CheckScope(scope, PropertyName)) return false;
    return Guarded([&] { return WriteOption(scope, PropertyName, ValueText(PropertyValue)); });
}

// Writes the complete row, value, description, type and sequence, whether or not the row exists.
// The value is formed by the given type, so a text that is no number is stored as "0" for an
// integer option. WriteInformationChanges is the counterpart that keeps to the changed columns and
// to existing rows.
bool CTableConfigOptions::WriteInformation(const Scope& scope, const std::string& PropertyName,
                                           const vb::Variant& PropertyValue,
                                           const std::string& PropertyDescription,
                                           long PropertySequence,
                                           ECONFIGOPTION_PROPTYPES PropertyType) {
    if (!CheckWriter() || !CheckScope(scope, PropertyName)) return false;
    // The protection concerns the global table only. A row of the same name that belongs to a user
    // or a group is an ordinary option.
    if (!scope.idColumn && IsSystemOption(PropertyName)) {
        lastErrorMessage_ = "The system property '" + PropertyName + "' cannot be changed.";
        return false;
    }
    const std::string text = InformationText(PropertyValue, PropertyType);
    const std::string& table = tables_[scope.table];
    try {
        std::string sql;
        if (OptionExists(scope, PropertyName)) {
            sql = "UPDATE " + table + " SET PropertyValue = '" + Quote(text) + "'," +
                  " PropertyDescription='" + Quote(PropertyDescription) + "'," +
                  " PropertyType=" + std::to_string(PropertyType) + "," +
                  " Sequence=" + std::to_string(PropertySequence) + " WHERE PropertyName='" +
                  Quote(PropertyName) + "'" + scope.IdCondition();
        } else {
            sql = "INSERT INTO " + table + "(" +
                  (scope.idColumn ? std::string(scope.idColumn) + ", " : "") +
                  "PropertyName, PropertyValue, PropertyDescription, PropertyType, Sequence) "
                  "VALUES (" +
                  (scope.idColumn ? "'" + Quote(scope.id) + "', " : std::string()) + "'" +
                  Quote(PropertyName) + "', '" + Quote(text) + "', '" + Quote(PropertyDescription) +
                  "', " + std::to_string(PropertyType) + ", " + std::to_string(PropertySequence) +
                  ")";
        }
        const bool ok = RunWrite(sql, /*inTransaction=*/false);
        // Only global options are in the kept list, so user and group writes leave it alone.
        if (!scope.idColumn) cacheTime_ = 0;
        return ok;
    } catch (const vb::RuntimeError& e) {
        return Fail(&e);
    }
}

// Read holds the values as the caller last saw them and Values the wanted ones; the comparison of
// both decides which columns take part in the UPDATE. A column that another program changed in the
// meantime is thus not set back merely because the caller still has its old value. No row is ever
// inserted here.
bool CTableConfigOptions::WriteInformationChanges(const Scope& scope,
                                                  const std::string& PropertyName,
                                                  const OptionInformation& Read,
                                                  const OptionInformation& Values) {
    if (!CheckWriter() || !CheckScope(scope, PropertyName)) return false;
    if (!scope.idColumn && IsSystemOption(PropertyName)) {
        lastErrorMessage_ = "The system property '" + PropertyName + "' cannot be changed.";
        return false;
    }
    const auto literal = [](const std::string& text) { return "'" + Quote(text) + "'"; };
    // Kept outside the lambda because its result only says whether the statement ran. A statement
    // that ran but met no row needs a message of its own.
    long matched = 0;
    const bool done = Guarded([&] {
        CChangedColumns changes;
        // The value is formed again only when the window changed it or its
        // type: a date formed from no date is the time of the write.
        const std::string value = literal(InformationText(Values.Value, Values.Type));
        // If both sides hold the text "abc" with the date type, one literal serves as old and as
        // new and the column counts as unchanged. Formed separately, the two could differ by a
        // second and cause a write that nobody asked for.
        const bool valueChanged =
            Read.Type != Values.Type || ValueText(Read.Value) != ValueText(Values.Value);
        changes.Compare("PropertyValue",
                        valueChanged ? literal(InformationText(Read.Value, Read.Type)) : value,
                        value);
        changes.Compare("PropertyDescription", literal(Read.Description),
                        literal(Values.Description));
        changes.Compare("PropertyType", std::to_string(Read.Type), std::to_string(Values.Type));
        changes.Compare("Sequence", std::to_string(Read.Sequence), std::to_string(Values.Sequence));
        matched = changes.Write(*conn_, tables_[scope.table],
                                "PropertyName=" + literal(PropertyName) + scope.IdCondition());
        // The statement is run by the change list and not by RunWrite, so the judgement of the
        // connection's records has to be made here.
        if (conn_->Errors().Count() == 0) return true;
        return !MAdoHelper::HasAdoErrors(settings_->DBInfo().get(), conn_->Errors());
    });
    if (!scope.idColumn) cacheTime_ = 0;
    if (!done) return false;
    // Only a count of exactly 0 means that the row has gone. Any other count is taken as success.
    if (matched != 0) return true;
    lastErrorMessage_ =
        "The option '" + PropertyName + "'" + scope.OfOwner() + " no longer exists.";
    return false;
}

bool CTableConfigOptions::SetConfigOptionInformationChanges(const std::string& PropertyName,
                                                            const OptionInformation& Read,
                                                            const OptionInformation& Values) {
    return WriteInformationChanges(Scope::Global(), PropertyName, Read, Values);
}

bool CTableConfigOptions::SetUserConfigOptionInformationChanges(const std::string& UserId,
                                                                const std::string& PropertyName,
                                                                const OptionInformation& Read,
                                                                const OptionInformation& Values) {
    return WriteInformationChanges(Scope::User(UserId), PropertyName, Read, Values);
}

bool CTableConfigOptions::SetUserGroupConfigOptionInformationChanges(
    const std::string& GroupID, const std::string& PropertyName, const OptionInformation& Read,
    const OptionInformation& Values) {
    return WriteInformationChanges(Scope::Group(GroupID), PropertyName, Read, Values);
}

// Checks the owner and writes the option in one transaction. Only user and group scopes may be
// passed, because the statement needs an id column and an owner table. Each early return leaves
// the transaction without a commit.
bool CTableConfigOptions::AddScopedOption(const Scope& scope, const std::string& PropertyName) {
    if (!CheckWriter() || !CheckScope(scope, PropertyName)) return false;
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        // The owner tables are searched by the same column name, UserID or GroupID, that the
        // option tables use.
        auto owner = conn_->Execute("SELECT COUNT(*) AS Owners FROM " + owners_[scope.owners] +
                                    " WHERE " + scope.idColumn + "='" + Quote(scope.id) + "'");
        if (!owner || owner->Eof() ||
            vb::CLng(MAdoHelper::GetFieldValue(owner->Fields("Owners"))) == 0) {
            lastErrorMessage_ = std::string(scope.owner) + " '" + scope.id + "' does not exist.";
            return false;
        }
        if (!WriteOption(scope, PropertyName, "")) return false;
        tx.commit();
        return true;
    });
}

bool CTableConfigOptions::AddUserConfigOption(const std::string& UserId,
                                              const std::string& PropertyName) {
    return AddScopedOption(Scope::User(UserId), PropertyName);
}

bool CTableConfigOptions::AddUserGroupConfigOption(const std::string& GroupID,
                                                   const std::string& PropertyName) {
    return AddScopedOption(Scope::Group(GroupID), PropertyName);
}

bool CTableConfigOptions::SetConfigOptionInformation(const std::string& PropertyName,
                                                     const vb::Variant& PropertyValue,
                                                     const std::string& PropertyDescription,
                                                     long PropertySequence,
                                                     ECONFIGOPTION_PROPTYPES PropertyType) {
    return WriteInformation(Scope::Global(), PropertyName, PropertyValue, PropertyDescription,
                            PropertySequence, PropertyType);
}

bool CTableConfigOptions::SetUserConfigOptionInformation(const std::string& UserId,
                                                         const std::string& PropertyName,
                                                         const vb::Variant& PropertyValue,
                                                         const std::string& PropertyDescription,
                                                         long PropertySequence,
                                                         ECONFIGOPTION_PROPTYPES PropertyType) {
    return WriteInformation(Scope::User(UserId), PropertyName, PropertyValue, PropertyDescription,
                            PropertySequence, PropertyType);
}

bool CTableConfigOptions::SetUserGroupConfigOptionInformation(
    const std::string& GroupID, const std::string& PropertyName, const vb::Variant& PropertyValue,
    const std::string& PropertyDescription, long PropertySequence,
    ECONFIGOPTION_PROPTYPES PropertyType) {
    return WriteInformation(Scope::Group(GroupID), PropertyName, PropertyValue, PropertyDescription,
                            PropertySequence, PropertyType);
}

// Fixed properties cannot go because they are columns, and the global system options are kept
// because other code depends on their rows. There is no check that the row exists, so a DELETE
// that matches nothing is no failure.
bool CTableConfigOptions::RemoveOption(const Scope& scope, const std::string& PropertyName) {
    if (!CheckWriter() || !CheckScope(scope, PropertyName)) return false;
    if (!scope.idColumn && (IsFixedProperty(PropertyName) || IsSystemOption(PropertyName))) {
        lastErrorMessage_ = "The system property '" + PropertyName + "' cannot be removed.";
        return false;
    }
    try {
        const bool ok = RunWrite("DELETE FROM " + tables_[scope.table] + " WHERE PropertyName = '" +
                                     Quote(PropertyName) + "'" + scope.IdCondition(),
                                 /*inTransaction=*/false);
        if (!scope.idColumn) cacheTime_ = 0;
        return ok;
    } catch (const vb::RuntimeError& e) {
        return Fail(&e);
    }
}

bool CTableConfigOptions::RemoveConfigOption(const std::string& PropertyName) {
    return RemoveOption(Scope::Global(), PropertyName);
}

bool CTableConfigOptions::RemoveUserConfigOption(const std::string& UserId,
                                                 const std::string& PropertyName) {
    return RemoveOption(Scope::User(UserId), PropertyName);
}

bool CTableConfigOptions::RemoveUserGroupConfigOption(const std::string& GroupID,
                                                      const std::string& PropertyName) {
    return RemoveOption(Scope::Group(GroupID), PropertyName);
}

// ---- Lists ---------------------------------------------------------------------

namespace {

/// Appends one option row of a recordset to a (column, row) list.
void AppendOptionRow(vb::VariantArray& list, long& count, ado::Recordset& rs, bool added) {
    // The counter is raised first and so is both the new size and the 1-based number of the row
    // being filled. The array is laid out as (column, row), so that growing it adds a row and
    // keeps the earlier ones.
    ++count;
    list.RedimPreserve(count);
    list.At(1, count) = MAdoHelper::GetFieldValue(rs.Fields("PropertyName"));
    list.At(2, count) = MAdoHelper::GetFieldValue(rs.Fields("PropertyValue"));
    list.At(3, count) = MAdoHelper::GetFieldValue(rs.Fields("PropertyDescription"));
    list.At(4, count) = MAdoHelper::GetFieldValue(rs.Fields("PropertyType"));
    list.At(5, count) = MAdoHelper::GetFieldValue(rs.Fields("Sequence"));
    list.At(6, count) = added;
}

// Six columns and no rows: the upper bound of the second dimension lies below its lower one. The
// first appended row makes it 1 to 1.
vb::VariantArray EmptyList() {
    return vb::VariantArray({{1, 6}, {1, 0}});
}

}  // namespace

// Returns the fixed properties first and then the rows of the option table, in one list with six
// columns. A false result can still come with a list: if the second table cannot be read, the
// caller gets the fixed part and its count. GetConfigOptionInformation relies on that and can
// still find fixed properties in it.
bool CTableConfigOptions::GetConfigOptionList(vb::Variant& ListRet, long& ListCntRet) {
    ListRet = vb::Variant();
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    lastErrorMessage_.clear();
    vb::VariantArray list = EmptyList();
    long count = 0;
    try {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[0]);
        if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) {
            lastErrorMessage_ = "Unable to read " + tables_[0] + " table.";
            return false;
        }
        list.RedimPreserve(FixedCount);
        for (long i = 0; i < FixedCount; ++i) {
            const FixedProperty& p = FixedProperties[i];
            const long row = i + 1;
            vb::Variant value = MAdoHelper::GetFieldValue(rs->Fields(p.name));
            // Numbers and dates are put into the list as text, in the same form that option rows
            // store. A date becomes "2007-03-05 00:00:00", for example, and the lookup turns it
            // back by kind.
            if (p.kind != FixedKind::Text) value = ValueText(value);
            list.At(1, row) = std::string(p.name);
            list.At(2, row) = value;
            list.At(3, row) = FixedDescription(p.name);
            list.At(4, row) = static_cast<int32_t>(TypeOf(p.kind));
            list.At(5, row) = int16_t{0};
            list.At(6, row) = false;
        }
        // Set only when all fixed rows are filled. An error while reading one of the columns
        // therefore reports a count of 0 and no half-filled list.
        count = FixedCount;
        rs->Close();

        vb::Collection defaults;
        // A problem with the defaults file leaves a message behind but does not stop the list; it
        // only affects the flag in the sixth column.
        GetDefaultOptionValues(defaults);
        auto options = conn_->Execute("SELECT * FROM " + tables_[1]);
        if (!options || options->State() != ado::adStateOpen) {
            ListRet = vb::Variant(std::move(list));
            ListCntRet = count;
            lastErrorMessage_ = "Unable to read " + tables_[1] + " table.";
            return false;
        }
        for (; !options->Eof(); options->MoveNext()) {
            const std::string name = FieldText(*options, "PropertyName");
            // The last column is true for an option that is neither in the defaults file nor a
            // system option, which means that it was added later.
            AppendOptionRow(list, count, *options, !defaults.Exists(name) && !IsSystemOption(name));
        }
        options->Close();
    } catch (const vb::RuntimeError& e) {
        // An error halfway through the option rows keeps what has been read so far, together with
        // its count.
        if (count > 0) ListRet = vb::Variant(std::move(list));
        ListCntRet = count;
        return Fail(&e);
    }
    ListRet = vb::Variant(std::move(list));
    ListCntRet = count;
    return true;
}

// Success with no rows leaves ListRet empty rather than an array without rows, so callers have to
// look at the count before they use the list. Every row is flagged as added, since the defaults
// file is not consulted for users and groups.
bool CTableConfigOptions::ReadScopeList(const Scope& scope, vb::Variant& ListRet,
                                        long& ListCntRet) {
    ListRet = vb::Variant();
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    lastErrorMessage_.clear();
    // The blank test is repeated here because CheckScope would also demand a property name, and a
    // list has none.
    if (vb::Trim(scope.id).empty()) {
        lastErrorMessage_ = scope.blankText;
        return false;
    }
    const std::string& table = tables_[scope.table];
    vb::VariantArray list = EmptyList();
    long count = 0;
    try {
        auto rs = conn_->Execute("SELECT * FROM " + table + " WHERE " + scope.idColumn + "='" +
                                 Quote(scope.id) + "'");
        if (!rs || rs->State() != ado::adStateOpen) {
            lastErrorMessage_ = "Unable to read " + table + " table.";
            return false;
        }
        for (; !rs->Eof(); rs->MoveNext()) AppendOptionRow(list, count, *rs, true);
    } catch (const vb::RuntimeError& e) {
        if (count > 0) ListRet = vb::Variant(std::move(list));
        ListCntRet = count;
        return Fail(&e);
    }
    if (count > 0) ListRet = vb::Variant(std::move(list));
    ListCntRet = count;
    return true;
}

bool CTableConfigOptions::GetUserConfigOptionList(const std::string& UserId, vb::Variant& ListRet,
                                                  long& ListCntRet) {
    return ReadScopeList(Scope::User(UserId), ListRet, ListCntRet);
}

bool CTableConfigOptions::GetUserGroupConfigOptionList(const std::string& GroupID,
                                                       vb::Variant& ListRet, long& ListCntRet) {
    return ReadScopeList(Scope::Group(GroupID), ListRet, ListCntRet);
}

// ---- Lookups -------------------------------------------------------------------

struct CTableConfigOptions::Row {
    std::string name, value, description;
    long type = 0, sequence = 0;
};

// Answers from the kept list and reads it again when it is stale. lookupUnread_ tells two kinds of
// failure apart: it is set when the list could not be read in full, and stays false when a
// complete list simply does not hold the name. The outputs are cleared first, so a failed lookup
// leaves no value behind.
bool CTableConfigOptions::GetConfigOptionInformation(const std::string& PropertyName,
                                                     vb::Variant& PropertyValue,
                                                     std::string& PropertyDescription,
                                                     long& PropertySequence,
                                                     ECONFIGOPTION_PROPTYPES& PropertyType) {
    PropertyValue = vb::Variant();
    PropertyDescription.clear();
    PropertyType = ECONFIGOPTION_PROPTYPES_UNKNOWN;
    lookupUnread_ = false;
    if (!CheckConnection() || !CheckScope(Scope::Global(), PropertyName)) return false;
    try {
        const double now = MVBHelper::HighResMilliseconds().ToDouble();
        // The time is renewed by each lookup, so the limit of 100 ms counts from the last use and
        // not from the read. Lookups at 0, 80 and 160 ms share one read, because each gap is below
        // 100; after a pause of 100 ms or more the list is read again. A time of 0 is the mark of
        // the writers that the list is stale.
        if (cacheTime_ == 0 || now - cacheTime_ >= 100) {
            cacheList_ = vb::Variant();
            cacheCount_ = 0;
            const bool read = GetConfigOptionList(cacheList_, cacheCount_);
            cacheTime_ = MVBHelper::HighResMilliseconds().ToDouble();
            // After a failed read the partial list stays in use for a moment. The flag is
            // remembered with it, so that a name missing from that list is reported as unread and
            // not as unknown.
            cacheUnread_ = !read;
            if (!read) {
                lookupUnread_ = true;
                return false;
            }
        }
        cacheTime_ = MVBHelper::HighResMilliseconds().ToDouble();

        Row row;
        const std::string wanted = vb::UCase(PropertyName);
        bool found = false;
        // Case is ignored and the first match wins. The fixed rows come first in the list, so they
        // take precedence over an option row of the same name.
        for (long i = 1; i <= cacheCount_ && !found; ++i) {
            const vb::VariantArray& list = cacheList_.Array();
            if (vb::UCase(vb::CStr(list.At(1, i))) != wanted) continue;
            // The value may be Null in the database and is therefore read with NzStr, which gives
            // a text in that case as well.
            row = {vb::CStr(list.At(1, i)), vb::NzStr(list.At(2, i)), vb::CStr(list.At(3, i)),
                   vb::CLng(list.At(4, i)), vb::CLng(list.At(5, i))};
            found = true;
        }
        // This test respects case while the search above does not. A name such as "orgname" is
        // found in the list but is not recognised here, and so takes the path of the option rows
        // with the type and description from the list.
        if (const FixedProperty* fixed = FindFixed(PropertyName)) {
            if (!found) {
                lastErrorMessage_ = "The property '" + PropertyName + "' does not exist.";
                lookupUnread_ = cacheUnread_;  // missing from a list read in part
                return false;
            }
            PropertyDescription = FixedDescription(PropertyName);
            PropertySequence = 0;
            PropertyType = TypeOf(fixed->kind);
            switch (fixed->kind) {
                case FixedKind::Number:
                    PropertyValue = vb::CLng(vb::Variant(row.value));
                    break;
                case FixedKind::Date: {
                    vb::Date date;
                    // A fixed date that cannot be read fails the lookup, unlike the date of an
                    // option row, which ConvertByType returns as empty. The handler below clears
                    // the outputs and builds the message.
                    if (!DateOf(vb::Variant(row.value), date))
                        throw vb::RuntimeError(vb::ErrTypeMismatch, "Type mismatch");
                    PropertyValue = date;
                    break;
                }
                case FixedKind::Text:
                    PropertyValue = row.value;
                    break;
            }
            return true;
        }
        if (!found) {
            lastErrorMessage_ = "ConfigOption property '" + PropertyName + "' does not exist.";
            lookupUnread_ = cacheUnread_;
            return false;
        }
        PropertyDescription = row.description;
        PropertySequence = row.sequence;
        PropertyType = static_cast<ECONFIGOPTION_PROPTYPES>(row.type);
        PropertyValue = ConvertByType(row.value, row.type);
        return true;
    } catch (const vb::RuntimeError& e) {
        // Some outputs may have been set before the error occurred, so they are cleared again.
        PropertyValue = vb::Variant();
        PropertyDescription.clear();
        PropertyType = ECONFIGOPTION_PROPTYPES_UNKNOWN;
        return Fail(&e);
    }
}

// Queries the table on each call, so a change made by another program is seen at once. The stored
// type is read before the value because it decides how the text is converted.
bool CTableConfigOptions::ReadScopeInformation(const Scope& scope, const std::string& PropertyName,
                                               vb::Variant& PropertyValue,
                                               std::string& PropertyDescription,
                                               long& PropertySequence,
                                               ECONFIGOPTION_PROPTYPES& PropertyType) {
    PropertyValue = vb::Variant();
    PropertyDescription.clear();
    PropertyType = ECONFIGOPTION_PROPTYPES_UNKNOWN;
    if (!CheckConnection() || !CheckScope(scope, PropertyName)) return false;
    // Table 2 holds the user options and is the only thing that distinguishes the two wordings.
    const std::string missing = scope.table == 2
                                    ? "UserConfigOption property '" + PropertyName +
                                          "' does not exist for user '" + scope.id + "'"
                                    : "UserGroupConfigOption property '" + PropertyName +
                                          "' does not exist for group '" + scope.id + "'";
    try {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[scope.table] + " WHERE PropertyName='" +
                                 Quote(PropertyName) + "'" + scope.IdCondition());
        if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) {
            lastErrorMessage_ = missing;
            return false;
        }
        const long type = vb::CLng(MAdoHelper::GetFieldValue(rs->Fields("PropertyType")));
        PropertyDescription = FieldText(*rs, "PropertyDescription");
        PropertySequence = vb::CLng(MAdoHelper::GetFieldValue(rs->Fields("Sequence")));
        PropertyType = static_cast<ECONFIGOPTION_PROPTYPES>(type);
        PropertyValue = ConvertByType(FieldText(*rs, "PropertyValue"), type);
        return true;
    } catch (const vb::RuntimeError& e) {
        PropertyValue = vb::Variant();
        PropertyDescription.clear();
        PropertyType = ECONFIGOPTION_PROPTYPES_UNKNOWN;
        return Fail(&e);
    }
}

bool CTableConfigOptions::GetUserConfigOptionInformation(const std::string& UserId,
                                                         const std::string& PropertyName,
                                                         vb::Variant& PropertyValue,
                                                         std::string& PropertyDescription,
                                                         long& PropertySequence,
                                                         ECONFIGOPTION_PROPTYPES& PropertyType) {
    return ReadScopeInformation(Scope::User(UserId), PropertyName, PropertyValue,
                                PropertyDescription, PropertySequence, PropertyType);
}

bool CTableConfigOptions::GetUserGroupConfigOptionInformation(
    const std::string& GroupID, const std::string& PropertyName, vb::Variant& PropertyValue,
    std::string& PropertyDescription, long& PropertySequence,
    ECONFIGOPTION_PROPTYPES& PropertyType) {
    return ReadScopeInformation(Scope::Group(GroupID), PropertyName, PropertyValue,
                                PropertyDescription, PropertySequence, PropertyType);
}

// Shares the lookup with its kept list and drops everything but the value. The type needs no
// initial value, because the lookup sets it before its first return.
bool CTableConfigOptions::GetConfigOptionValue(const std::string& PropertyName,
                                               vb::Variant& PropertyValue) {
    std::string description;
    long sequence = 0;
    ECONFIGOPTION_PROPTYPES type;
    return GetConfigOptionInformation(PropertyName, PropertyValue, description, sequence, type);
}

bool CTableConfigOptions::GetUserConfigOptionValue(const std::string& UserId,
                                                   const std::string& PropertyName,
                                                   vb::Variant& PropertyValue) {
    std::string description;
    long sequence = 0;
    ECONFIGOPTION_PROPTYPES type;
    return GetUserConfigOptionInformation(UserId, PropertyName, PropertyValue, description,
                                          sequence, type);
}

bool CTableConfigOptions::GetUserGroupConfigOptionValue(const std::string& GroupID,
                                                        const std::string& PropertyName,
                                                        vb::Variant& PropertyValue) {
    std::string description;
    long sequence = 0;
    ECONFIGOPTION_PROPTYPES type;
    return GetUserGroupConfigOptionInformation(GroupID, PropertyName, PropertyValue, description,
                                               sequence, type);
}

// Gives the stored time-out if there is one and otherwise the time-out the connection already has,
// so the caller always gets a usable number. The handler catches every standard exception because
// shared_from_this throws std::bad_weak_ptr for a connection that no shared_ptr owns, which the
// lookup's own handler does not cover.
long CTableConfigOptions::CommandTimeoutSource::StoredOrOwn(ado::Connection& Conn) {
    CommandTimeoutSource stored;
    long seconds = 0;
    try {
        if (stored.CommandTimeout(Conn, seconds)) return seconds;
    } catch (const std::exception&) {
        // Unreadable: the connection's own time-out stands.
    }
    return Conn.CommandTimeout();
}

// Uses a temporary object for a single lookup, which needs the connection but no settings. Seconds
// is written only on success, so the caller's number survives a failure.
bool CTableConfigOptions::CommandTimeoutSource::CommandTimeout(ado::Connection& Conn,
                                                               long& Seconds) {
    CTableConfigOptions options;
    options.SetAdoConnectionRef(Conn.shared_from_this());
    vb::Variant value;
    if (!options.GetConfigOptionValue("DBConnectionTimeout", value)) return false;
    std::string text;
    if (!InvariantNumberText(value, text)) return false;
    Seconds = vb::CLng(value);
    return true;
}

// ---- Defaults file -------------------------------------------------------------

std::filesystem::path CTableConfigOptions::DefaultsFolder() {
    return std::filesystem::current_path() / "Defaults";
}

std::string CTableConfigOptions::DefaultsFilePath() {
    return (DefaultsFolder() / "TAVOConfigOptions.txt").string();
}

// Fills the collection from a comma-separated file, with the first field as the key and the second
// as the value. The third field must be present but is not used. The line "Size,5,Text" therefore
// gives the key "Size" with the value "5".
void CTableConfigOptions::GetDefaultOptionValues(vb::Collection& colConfigOptions) {
    while (colConfigOptions.Count() > 0) colConfigOptions.Remove(1L);
    // Added before the file is looked at, so the collection holds one entry even when there is no
    // file.
    colConfigOptions.Add(vb::Variant(std::string()), "xyz");
    const std::string path = DefaultsFilePath();
    std::error_code ec;
    // A missing file is no error. GetConfigOptionList then flags nearly every option row as added,
    // since only system options and the entry above are left out. The overload with the error code
    // does not throw.
    if (!std::filesystem::exists(path, ec)) return;
    // Opened in binary mode so that the conversion to UTF-8 gets the bytes unchanged. Line ends
    // are not translated either, which is why a trailing carriage return is removed below.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const vb::RuntimeError error(75, "Path/File access error: " + path);
        lastErrorMessage_ =
            MAdoHelper::BuildErrorMessage(&error, conn_ ? &conn_->Errors() : nullptr);
        return;
    }
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::istringstream lines(vb::FileTextToUtf8(bytes.str()));
    std::string line;
    long number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (number == 1) continue;  // header
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.find(',', start);
            // For the last field the position is npos, and the length computed from it is large
            // enough to take the rest of the line. There is no quoting, so a comma inside a value
            // ends it: "Title,a,b" gives the value "a".
            fields.push_back(line.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // Blank lines have a single empty field and are skipped here together with incomplete
        // ones.
        if (fields.size() < 3) continue;
        // The first definition of a key stays. The message remains in lastErrorMessage_ while
        // reading goes on, so after several duplicates it names the last one.
        if (colConfigOptions.Exists(fields[0])) {
            lastErrorMessage_ = "Line " + std::to_string(number) + " of " + path + ": the key '" +
                                fields[0] + "' is already defined; line skipped.";
            std::cerr << "[" << host::AppTitle << "] " << lastErrorMessage_ << std::endl;
            continue;
        }
        colConfigOptions.Add(vb::Variant(fields[1]), fields[0]);
    }
}

}  // namespace tavo
