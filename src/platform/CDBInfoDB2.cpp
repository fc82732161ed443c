/*
 * Answers a dialect's questions for DB2, whose catalogs differ between z/OS and the other servers.
 * Setting the connection decides the platform from the data source and, for one driver, the
 * server's own name; that choice then steers the description, the type identifier and the catalog
 * asked. ObjectExists checks the names and either runs one query per lookup or, on z/OS, goes
 * through ExistsOnZOS, which loads an owner's names of one kind together and answers from that
 * list for a short time. The current schema is kept once it has been read.
 */
#include "platform/CDBInfoDB2.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "host/Host.h"
#include "platform/MAdoHelper.h"
#include "utilities/CODBCDataSource.h"

namespace tavo {
namespace {

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

/// "DBMS Name" of a DB2 server on Linux, Unix or Windows: "DB2/" and the
/// operating system (DB2/NT, DB2/NT64, DB2/LINUXX8664, DB2/AIX64, DB2/HPUX,
/// DB2/SUN64, ...). A z/OS server reports "DB2" alone.
bool IsLinuxUnixWindowsServer(const std::string& dbmsName) {
    const std::string upper = Upper(dbmsName);
    // rfind with position 0 tests the start only. "DB2/LINUXX8664" leaves "LINUXX8664", which
    // begins with "LINUX" and gives true; "DB2" alone has no slash and gives false.
    if (upper.rfind("DB2/", 0) != 0) return false;
    const std::string system = upper.substr(4);
    for (const char* head : {"NT", "LINUX", "AIX", "HP", "SUN"})
        if (system.rfind(head, 0) == 0) return true;
    return false;
}

// How long a z/OS name list answers lookups; an object created or dropped meanwhile may go
// unnoticed until the list is reloaded.
constexpr double ListLifetimeMs = 750;

}  // namespace

std::string CDBInfoDB2::Description() const {
    return platform_ == EDBPlatform_Windows ? "DB2 for Windows/Linux" : "DB2 for zOS";
}

std::string CDBInfoDB2::DBTypeIdentifier() const {
    return platform_ == EDBPlatform_Windows ? "DB2LUW" : "DB2ZOS";
}

bool CDBInfoDB2::IsSysAdmin(std::string&) {
    return true;
}

std::string CDBInfoDB2::TypeDecimal(long p, long s) const {
    return TypeWithScale("DECIMAL", p, s);
}

std::string CDBInfoDB2::FormatDateUS(vb::Date DateValue) const {
    // The format stops after the day and carries a fixed midnight: 5 March 2024 14:07 gives
    // '2024-03-05-00.00.00', apostrophes included.
    return DateText(DateValue, "'%04d-%02d-%02d-00.00.00'");
}

std::string CDBInfoDB2::FormatDateTimeUS(vb::Date DateValue) const {
    return DateText(DateValue, "'%04d-%02d-%02d-%02d.%02d.%02d'");
}

std::string CDBInfoDB2::FormatReservedWord(const std::string& Value) const {
    // DB2 folds unquoted names to upper case but takes quoted ones literally, so the name is
    // upper-cased to still match an object created without quotes.
    return "\"" + Upper(Value) + "\"";
}

void CDBInfoDB2::SetAdoConnectionRef(std::shared_ptr<ado::Connection> conn) {
    // Stored before the platform is decided, since DecidePlatform reads conn_, and kept even when
    // that decision fails.
    conn_ = std::move(conn);
    if (!conn_) return;
    try {
        DecidePlatform();
    } catch (const std::exception&) {
        // The platform stays as it was when the entry or the server's name cannot be read.
    }
}

// Each test either settles the platform or leaves the earlier value standing; missing credentials
// change nothing.
void CDBInfoDB2::DecidePlatform() {
    std::string dsn, uid, pwd;
    if (!MAdoHelper::GetConnectionCredentials(*conn_, dsn, uid, pwd)) return;
    CODBCDataSource source;
    source.SetName(dsn);
    source.RefreshResolved();
    const std::string driver = Upper(source.Driver());
    if (driver == "MICROSOFT ODBC DRIVER FOR DB2") {
        platform_ = EDBPlatform_ZOS;
        return;
    }
    if (driver == "IBM DB2 ODBC DRIVER") {
        // This driver reaches both kinds of server, so the server's name decides; one that is not
        // recognised counts as z/OS.
        platform_ = IsLinuxUnixWindowsServer(MAdoHelper::GetDBMSName(*conn_)) ? EDBPlatform_Windows
                                                                              : EDBPlatform_ZOS;
        return;
    }
    long count = 0;
    std::vector<ODBCDataSourceProperty> properties;
    source.GetPropertyList(count, properties);
    // With any other driver, a filled LOCATION property means z/OS. Its absence proves nothing, so
    // platform_ is then left alone rather than set to Windows.
    for (const auto& p : properties) {
        if (Upper(p.Name) == "LOCATION" && !p.Value.empty()) {
            platform_ = EDBPlatform_ZOS;
            return;
        }
    }
}

std::string CDBInfoDB2::CurrentSchema() {
    // An empty answer is not remembered: the next call asks the database again.
    if (currentSchema_.empty() && HasOpenConnection())
        currentSchema_ = MAdoHelper::GetCurrentSchemaName(*conn_);
    return currentSchema_;
}

std::string CDBInfoDB2::ObjectOwner(const std::string&, EDBObjectTypes) {
    try {
        return CurrentSchema();
    } catch (const std::exception&) {
        return "";
    }
}

bool CDBInfoDB2::ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) {
    if (!HasOpenConnection()) return false;
    // The kind indexes the query tables here and in ExistsOnZOS, so their entries must stay in the
    // order of ListKind. Object types without a kind answer false before any query.
    ListKind kind;
    switch (ObjectType) {
        case EDBObjectTypes_Index:
            kind = ListIndex;
            break;
        case EDBObjectTypes_StoredProcedure:
            kind = ListRoutine;
            break;
        case EDBObjectTypes_Table:
            kind = ListTable;
            break;
        case EDBObjectTypes_View:
            kind = ListView;
            break;
        case EDBObjectTypes_Trigger:
            kind = ListTrigger;
            break;
        default:
            return false;
    }
    try {
        const std::string owner = Upper(LookupOwner([&] { return CurrentSchema(); }));
        const std::string name = MAdoHelper::RemoveOwnerPrefix(ObjectName, owner);
        const double now = host::Milliseconds();
        // Both names end up inside SQL text, so they are checked before either branch builds a
        // query; an empty owner is let through.
        if (!IsCatalogName(ObjectName) || (!owner.empty() && !IsCatalogName(owner))) return false;
        if (platform_ == EDBPlatform_ZOS) return ExistsOnZOS(kind, owner, name, now);

        // Each text ends inside an open apostrophe, which the call below closes after the name.
        static constexpr const char* Windows[ListCount] = {
            "SELECT indname FROM syscat.indexes WHERE UPPER(indname)='",
            "SELECT routinename FROM syscat.routines WHERE UPPER(routinename)='",
            "SELECT tabname FROM syscat.tables WHERE UPPER(tabname)='",
            "SELECT viewname FROM syscat.views WHERE UPPER(viewname)='",
            "SELECT trigname FROM syscat.triggers WHERE UPPER(trigname)='",
        };
        return !QueryRows(Windows[kind] + CatalogText(ObjectName) + "'").empty();
    } catch (const std::exception&) {
        return false;
    }
}

bool CDBInfoDB2::ExistsOnZOS(ListKind kind, const std::string& owner, const std::string& name,
                             double now) {
    NameList& list = lists_[kind];
    // Each kind holds the names of one owner at a time, so a lookup for another owner reloads the
    // list even when it is fresh.
    if (!list.loaded || list.owner != owner || now - list.loadedAt >= ListLifetimeMs) {
        // Head and tail go around the owner's name. SYSTABLES also lists views and aliases, hence
        // TYPE='T'; a view's text can span several SYSVIEWS rows, and SEQNO=1 takes one of them.
        static constexpr const char* ZOS[ListCount][2] = {
            {"SELECT NAME FROM SYSIBM.SYSINDEXES WHERE UPPER(CREATOR)='", "'"},
            {"SELECT NAME FROM SYSIBM.SYSROUTINES WHERE UPPER(CREATOR)='", "'"},
            {"SELECT NAME FROM SYSIBM.SYSTABLES WHERE UPPER(CREATOR)='", "' AND TYPE='T'"},
            {"SELECT NAME FROM SYSIBM.SYSVIEWS WHERE UPPER(CREATOR)='", "' AND SEQNO=1"},
            {"SELECT NAME FROM SYSIBM.SYSTRIGGERS WHERE UPPER(CREATOR)='", "'"},
        };
        list.loaded = false;
        list.names.clear();
        list.owner = owner;
        // A failed load leaves the list unloaded, so the next lookup asks again.
        for (const auto& row : QueryRows(ZOS[kind][0] + CatalogText(owner) + ZOS[kind][1]))
            if (!row.empty()) list.names.insert(Upper(vb::NzStr(row.front())));
        list.loaded = true;
        // The clock is read again so that the query's own time does not shorten the list's life:
        // started at 1000 and loaded at 1600, it serves until 2350.
        list.loadedAt = host::Milliseconds();
    }
    return list.names.count(Upper(name)) > 0;
}

}  // namespace tavo
