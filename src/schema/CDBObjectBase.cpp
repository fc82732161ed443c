/*
 * Runs the create, drop and alter lists of a schema object against a lent connection and decides
 * which provider errors may be ignored. The connection, the configuration and Initialize must come
 * before a run. Each statement gets its object prefix, is executed, and on failure goes to
 * JudgeFailure, which looks at the connection's first real error and asks PassesOver. Derived
 * kinds change single steps through the virtual hooks. The outcome is a bool, with the reason kept
 * in lastError_, which every run clears at its start.
 */
#include "schema/CDBObjectBase.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/IDBInfoSource.h"
#include "platform/MAdoHelper.h"
#include "schema/MSchemaHelper.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

// OLE DB DB_S_ERRORSOCCURRED: a success code that Oracle's provider reports
// with warnings.
constexpr long kErrorsOccurred = 265946;

// Native errors that say the object to be made is there already.
// SQL Server: an object, a column in a table, a procedure, an index name.
constexpr long kSqlServerAlreadyThere[] = {2714, 2705, 2729, 1913};
// Oracle: name used by an object (ORA-00955), column being added (01430),
// column list already indexed (01408), unique or primary key (02261),
// referential constraint (02275).
constexpr long kOracleAlreadyThere[] = {955, 1430, 1408, 2261, 2275};
// DB2 SQLCODEs: object name (-601), column name (-612), primary key (-624).
constexpr long kDb2AlreadyThere[] = {-601, -612, -624};

// SQLSTATEs of an object that is there already: base table or view, index,
// column (ODBC); relation, column, object, schema, function (PostgreSQL).
constexpr std::string_view kAlreadyThereStates[] = {"42S01", "42S11", "42S21", "42P07",
                                                    "42701", "42710", "42P06", "42723"};

// Native errors that say a column named by the statement is not there.
constexpr long kSqlServerColumnMissing[] = {207, 4924};
constexpr long kOracleColumnMissing[] = {904};
constexpr long kDb2ColumnMissing[] = {-205, -206};

// The array is taken by reference so that its length is deduced; a code list can grow without a
// change here.
template <std::size_t N>
bool IsOneOf(long Value, const long (&List)[N]) {
    return std::find(std::begin(List), std::end(List), Value) != std::end(List);
}

// The states a driver gives for any error it does not classify.
bool IsGeneralState(const std::string& State) {
    return State.empty() || State == "HY000" || State == "S1000" || State == "00000";
}

}  // namespace

CDBObjectBase::CDBObjectBase(EDBObjectTypes Type, std::string TypeDescription)
    : type_(Type), typeDescription_(std::move(TypeDescription)) {}

void CDBObjectBase::SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) {
    conn_ = std::move(Conn);
}

void CDBObjectBase::SetConfigSettingsRef(std::shared_ptr<IDBInfoSource> Config) {
    config_ = std::move(Config);
}

// Lends this object's connection to the dialect only when the dialect has none, so one set earlier
// stays in use. The result is null without a configuration or without its dialect, and callers
// must either test it or have passed HasReferences first.
std::shared_ptr<IDBInfo> CDBObjectBase::Dialect() const {
    if (!config_) return nullptr;
    std::shared_ptr<IDBInfo> db = config_->DBInfo();
    if (db && !db->AdoConnectionRef() && conn_) db->SetAdoConnectionRef(conn_);
    return db;
}

// False means either that the object is absent or that there is no dialect to ask; the two cannot
// be told apart from the result.
bool CDBObjectBase::ObjectExists() {
    std::shared_ptr<IDBInfo> db = Dialect();
    return db && db->ObjectExists(name_, type_);
}

bool CDBObjectBase::ObjectExistsOrRaise() {
    std::shared_ptr<IDBInfo> db = Dialect();
    return db && db->ObjectExistsOrRaise(name_, type_);
}

std::string CDBObjectBase::ObjectOwner() {
    std::shared_ptr<IDBInfo> db = Dialect();
    return db ? db->ObjectOwner(name_, type_) : std::string();
}

// The three lists have the same type, so a call with them in the wrong order still compiles: the
// order is create, drop, alter.
void CDBObjectBase::Initialize(const std::string& ObjectName, const std::string& ObjectDescription,
                               const std::string& ObjectVersion,
                               DBObjectStatements CreateStatements,
                               DBObjectStatements DropStatements,
                               DBObjectStatements AlterStatements) {
    lastError_.clear();
    name_ = ObjectName;
    description_ = ObjectDescription;
    version_ = ObjectVersion;
    alter_ = std::move(AlterStatements);
    create_ = std::move(CreateStatements);
    drop_ = std::move(DropStatements);
}

bool CDBObjectBase::HasReferences() {
    const std::string missing = MSchemaHelper::MissingReference(conn_, config_);
    // lastError_ is written only when something is missing, so a successful test leaves an earlier
    // message alone.
    if (!missing.empty()) lastError_ = missing;
    return missing.empty();
}

std::string CDBObjectBase::PrefixFor(EList, const std::string& Prefix) const {
    return Prefix;
}

bool CDBObjectBase::PassesOverMissingTable(EList) const {
    return true;
}

// Dereferences the dialect without a test, so HasReferences must have succeeded before this is
// called.
std::string CDBObjectBase::PlacePrefix(const std::string& Sql, EList List) const {
    return vb::Replace(Sql, "%DBOBJECTPREFIX%", PrefixFor(List, Dialect()->ObjectPrefix()));
}

void CDBObjectBase::RaiseProgress(long Number, const CDBObjectStatement& Statement) {
    if (!progress_) return;
    std::string msg = Statement.Description();
    if (msg.empty()) msg = "Statement #" + std::to_string(Number);
    progress_(Number, msg);
}

// The returned pointer refers into the connection's own error list; use it before that list is
// cleared or another statement runs.
const ado::Error* CDBObjectBase::FirstFailure() const {
    for (const ado::Error& e : conn_->Errors())
        if (e.Number() != 0) return &e;
    return nullptr;
}

namespace {

// The first line of an error text in lower case, without the names that the
// driver manager and the driver put first ("[SQLite]...").
std::string FirstLineOf(const std::string& Text) {
    // Without a line break the search yields npos and the whole text is kept.
    std::string first = vb::LCase(Text.substr(0, Text.find_first_of("\r\n")));
    // Leading bracketed names are removed one by one: "[A][B]no such column: X" ends as "no such
    // column: x". An opening bracket without a closing one stops the loop, which could otherwise
    // not go on.
    while (!first.empty() && first.front() == '[' && first.find(']') != std::string::npos)
        first.erase(0, first.find(']') + 1);
    return first;
}

}  // namespace

bool CDBObjectBase::SaysColumnIsMissing(const ado::Error& Item, EDBType Type) {
    // For these three databases the native error alone decides, and neither the state nor the text
    // is looked at.
    switch (Type) {
        case EDBType_SQLServer:
            return IsOneOf(Item.NativeError(), kSqlServerColumnMissing);
        case EDBType_Oracle:
            return IsOneOf(Item.NativeError(), kOracleColumnMissing);
        case EDBType_DB2:
            return IsOneOf(Item.NativeError(), kDb2ColumnMissing);
        default:
            break;
    }
    const std::string& state = Item.SQLState();
    // A specific state settles the question; the text is read only when the state says nothing.
    if (!IsGeneralState(state)) return state == "42S22" || state == "42703";
    return FirstLineOf(Item.Description()).rfind("no such column", 0) == 0;
}

bool CDBObjectBase::SaysAlreadyExists(const ado::Error& Item, EDBType Type) {
    switch (Type) {
        case EDBType_SQLServer:
            return IsOneOf(Item.NativeError(), kSqlServerAlreadyThere);
        case EDBType_Oracle:
            return IsOneOf(Item.NativeError(), kOracleAlreadyThere);
        case EDBType_DB2:
            return IsOneOf(Item.NativeError(), kDb2AlreadyThere);
        default:
            break;
    }
    // Only databases outside the switch's named cases get here, and again a specific state
    // outranks the text.
    const std::string& state = Item.SQLState();
    if (!IsGeneralState(state))
        return std::find(std::begin(kAlreadyThereStates), std::end(kAlreadyThereStates), state) !=
               std::end(kAlreadyThereStates);
    // A driver without its own states (SQLite): the first line of the text
    // names the object that is there, e.g. "table T already exists (1)".
    const std::string first = FirstLineOf(Item.Description());
    if (first.rfind("duplicate column name", 0) == 0) return true;
    // The kind must open the line, so a message that merely mentions an existing table further on
    // does not match.
    for (const char* kind : {"table ", "index ", "view ", "trigger "})
        if (first.rfind(kind, 0) == 0 && first.find(" already exists") != std::string::npos)
            return true;
    return false;
}

// Works on one error and needs a dialect. An object that is already there is tolerated only while
// creating; the missing table rule is left to the derived kind.
bool CDBObjectBase::PassesOver(EList List, const ado::Error& Item) const {
    switch (Item.Number()) {
        case ado::DB_E_ERRORSINCOMMAND:
            return List == EList::Create && SaysAlreadyExists(Item, Dialect()->DBType());
        case ado::DB_E_NOTABLE:
            return PassesOverMissingTable(List);
        case kErrorsOccurred:
            return Dialect()->DBType() == EDBType_Oracle;
        default:
            return false;
    }
}

// Only the first entry with a number other than 0 is judged, so later entries cannot turn a
// tolerated failure into a real one.
bool CDBObjectBase::JudgeFailure(EList List, const vb::RuntimeError* Raised) {
    const ado::Error* item = FirstFailure();
    if (item && PassesOver(List, *item)) return true;
    lastError_ = MAdoHelper::BuildErrorMessage(Raised, &conn_->Errors());
    // Guarantees that a False result comes with a text, even when the provider supplied none.
    if (lastError_.empty()) lastError_ = "The statement failed without an error text.";
    return false;
}

bool CDBObjectBase::RunStatement(const std::string& Sql, EList List) {
    // Old entries must go first, or FirstFailure could judge this call by an error of an earlier
    // one.
    conn_->Errors().Clear();
    try {
        conn_->Execute(Sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        // A call that does not raise counts as success, whatever warnings it left in the error
        // list.
        return true;
    } catch (const vb::RuntimeError& e) {
        return JudgeFailure(List, &e);
    }
}

// The default ignores the number and the statement record; they are passed for kinds that override
// this step.
bool CDBObjectBase::RunCreateStatement(long, const CDBObjectStatement&, const std::string& Sql) {
    return RunStatement(Sql, EList::Create);
}

// Stops at the first failure that is not passed over. Statements already run are not undone here.
bool CDBObjectBase::RunList(const DBObjectStatements& List, EList Which) {
    for (const CDBObjectStatement& s : List)
        if (!RunStatement(PlacePrefix(s.SQLStatement(), Which), Which)) return false;
    return true;
}

bool CDBObjectBase::CreateObjectInDB(bool DropIfExists) {
    lastError_.clear();
    if (DropIfExists) {
        // This part runs before HasReferences, which is why both the dialect and the connection
        // are tested here.
        if (std::shared_ptr<IDBInfo> db = Dialect()) {
            // Unlike Dialect, this replaces a connection the dialect already holds, so the lookup
            // uses the same one as the statements.
            if (conn_) db->SetAdoConnectionRef(conn_);
            if (db->ObjectExists(name_, type_)) {
                DropObjectInDB();
            }
        }
    }
    if (!HasReferences()) return false;
    BeginCreate();
    for (std::size_t i = 0; i < create_.size(); ++i) {
        const long number = static_cast<long>(i) + 1;
        // Cleared here as well, because an overriding RunCreateStatement need not go through
        // RunStatement.
        conn_->Errors().Clear();
        RaiseProgress(number, create_[i]);
        // The prefix is placed first, so PrepareCreateStatement sees the text with its prefix
        // already in it.
        const std::string sql =
            PrepareCreateStatement(PlacePrefix(create_[i].SQLStatement(), EList::Create));
        if (!RunCreateStatement(number, create_[i], sql)) return false;
    }
    // An empty create list still reaches BeginCreate and AfterCreate, so the derived kind has the
    // last word on the result.
    return AfterCreate();
}

bool CDBObjectBase::DropObjectInDB() {
    lastError_.clear();
    if (!HasReferences()) return false;
    if (DropTestsExistence()) {
        // Only an object the catalog does not hold counts as dropped; one
        // that could not be looked up is not.
        conn_->Errors().Clear();
        try {
            // The raising form of the lookup is needed here: ObjectExists returns a plain bool,
            // which leaves no room for the reason of a failed lookup.
            if (!Dialect()->ObjectExistsOrRaise(name_, type_)) return true;
        } catch (const vb::RuntimeError& e) {
            lastError_ = MAdoHelper::BuildErrorMessage(&e, &conn_->Errors());
            if (lastError_.empty()) lastError_ = e.what();
            return false;
        } catch (const std::exception& e) {
            lastError_ = e.what();
            return false;
        }
    }
    return RunList(drop_, EList::Drop);
}

// No catalog lookup takes place here, unlike in a drop; a missing object shows up through the
// errors of the statements.
bool CDBObjectBase::AlterObjectInDB() {
    lastError_.clear();
    if (!HasReferences()) return false;
    return RunList(alter_, EList::Alter);
}

bool CDBObjectBase::OracleValidityTest(const std::string& OracleObjectType) {
    // Databases other than Oracle pass without a query.
    if (Dialect()->DBType() != EDBType_Oracle) return true;
    bool valid = true;
    try {
        const std::string owner = MAdoHelper::GetCurrentSchemaName(*conn_);
        ado::Recordset rs;
        rs.Open("SELECT STATUS FROM ALL_OBJECTS WHERE UPPER(OBJECT_NAME)='" +
                    MAdoHelper::QuoteSqlString(vb::UCase(name_)) + "' AND UPPER(OWNER)='" +
                    MAdoHelper::QuoteSqlString(owner) + "' AND UPPER(OBJECT_TYPE) = '" +
                    OracleObjectType + "'",
                conn_);
        // When no row comes back, valid keeps its initial True, so only a status that was read and
        // differs from VALID fails the test.
        if (rs.State() == ado::adStateOpen && !rs.Eof())
            valid = vb::UCase(vb::CStr(MAdoHelper::GetFieldValue(rs.Fields("STATUS")))) == "VALID";
        rs.Close();
    } catch (const vb::RuntimeError&) {
        return true;  // a validity query that does not open lets the object count as valid
    }
    if (valid) return true;
    DropObjectInDB();
    // The message must be set after the drop, because DropObjectInDB clears lastError_ at its
    // start.
    lastError_ = "Database object '" + name_ +
                 "' is not valid. It may have a syntax or other internal error.";
    return false;
}

}  // namespace tavo
