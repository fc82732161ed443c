/*
 * Writes SQL Server literals and type texts, and asks the server's system tables about objects,
 * their owners and the user's rights. The two catalog methods work alike: check the connection,
 * take the owner from the prefix, strip it from the name, test the names and only then build the
 * statement. The owner never becomes a condition of the query. Dates pass through one lower limit
 * before they are formatted.
 */
#include "platform/CDBInfoMSSQLServer.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "platform/MAdoHelper.h"

namespace tavo {
namespace {

/// Years before 1899 are written as the first day of 1899.
vb::Date Clamped(vb::Date d) {
    // Only the year is tested, so 30 December 1899, the zero of VB dates, passes unchanged, while
    // 1850-06-15 14:05:09 loses its time too and is written as '18990101 00:00:00'.
    if (vb::SplitDate(d).year < 1899) return vb::MakeDate(1899, 1, 1);
    return d;
}

}  // namespace

std::string CDBInfoMSSQLServer::TypeDecimal(long p, long s) const {
    return TypeWithScale("DECIMAL", p, s);
}

std::string CDBInfoMSSQLServer::FormatDateUS(vb::Date DateValue) const {
    // SQL Server reads eight digits without separators as year, month, day whatever the session's
    // language or DATEFORMAT; a form with hyphens could swap day and month.
    return DateText(Clamped(DateValue), "'%04d%02d%02d'");
}

std::string CDBInfoMSSQLServer::FormatDateTimeUS(vb::Date DateValue) const {
    return DateText(Clamped(DateValue), "'%04d%02d%02d %02d:%02d:%02d'");
}

}  // namespace tavo

namespace tavo {
namespace {

/// The owner of SQL Server lookups: the prefix only (the current schema of a
/// SQL Server connection is always "").
std::string NoSchema() {
    return {};
}

}  // namespace

bool CDBInfoMSSQLServer::ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) {
    if (!HasOpenConnection()) return false;
    const std::string owner = LookupOwner(NoSchema);
    const std::string name = MAdoHelper::RemoveOwnerPrefix(ObjectName, owner);
    // The name is tested as it was passed, with its prefix. The owner may rightly be empty here,
    // since NoSchema supplies nothing, so it is tested only when there is one.
    if (!IsCatalogName(ObjectName) || (!owner.empty() && !IsCatalogName(owner))) return false;
    const std::string where = "WHERE UPPER(name)='" + CatalogText(name) + "'";
    switch (ObjectType) {
        case EDBObjectTypes_Index:
            // Indexes have a table of their own; the other kinds share sysobjects and are told
            // apart by the type letters. That column is two characters wide, but SQL Server
            // ignores trailing blanks when comparing, so 'P' matches.
            return QueryHasRow("SELECT name FROM sysindexes " + where);
        case EDBObjectTypes_StoredProcedure:
            return QueryHasRow("SELECT name FROM sysobjects " + where + " AND type='P'");
        case EDBObjectTypes_Table:
            return QueryHasRow("SELECT name FROM sysobjects " + where + " AND type='U'");
        case EDBObjectTypes_View:
            return QueryHasRow("SELECT name FROM sysobjects " + where + " AND type='V'");
        case EDBObjectTypes_Trigger:
            return QueryHasRow("SELECT name FROM sysobjects " + where + " AND type='TR'");
        default:
            return false;  // 0, 16, -1 and combinations name no single kind
    }
}

std::string CDBInfoMSSQLServer::ObjectOwner(const std::string& ObjectName,
                                            EDBObjectTypes ObjectType) {
    if (!HasOpenConnection()) return "";
    if (ObjectType == EDBObjectTypes_Index) return "N/A";
    const std::string owner = LookupOwner(NoSchema);
    const std::string name = MAdoHelper::RemoveOwnerPrefix(ObjectName, owner);
    std::string closing;
    switch (ObjectType) {
        case EDBObjectTypes_StoredProcedure:
            // Each closing text ends the name's literal and the two brackets the query below
            // leaves open, so a new kind must keep the same ending.
            closing = "' AND type='P'))";
            break;
        case EDBObjectTypes_Table:
            closing = "'))";
            break;
        case EDBObjectTypes_View:
            closing = "' AND type='V'))";
            break;
        case EDBObjectTypes_Trigger:
            closing = "' AND type='TR'))";
            break;
        default:
            return "";
    }
    if (!IsCatalogName(ObjectName) || (!owner.empty() && !IsCatalogName(owner))) return "";
    try {
        // The inner query finds the owner ids of the objects with this name, the outer one turns
        // them into user names; the first row is the answer.
        auto rows = QueryRows(
            "SELECT name FROM sysusers WHERE (uid IN (SELECT uid FROM sysobjects WHERE "
            "UPPER(sysobjects.name) = '" +
            CatalogText(name) + closing);
        return rows.empty() || rows.front().empty() ? "" : vb::NzStr(rows.front().front());
    } catch (const std::exception&) {
        return "";
    }
}

bool CDBInfoMSSQLServer::IsSysAdmin(std::string& CurrentUserId) {
    if (!HasOpenConnection()) return false;
    try {
        std::string user, login;
        auto who = QueryRows("SELECT CURRENT_USER AS UserId, SYSTEM_USER AS SystemId");
        if (!who.empty() && who.front().size() >= 2) {
            user = vb::NzStr(who.front()[0]);
            login = vb::NzStr(who.front()[1]);
        }
        if (!user.empty()) CurrentUserId = user;
        // The user "app" with the login "app_login" gives "app;app_login".
        if (!login.empty()) CurrentUserId += (CurrentUserId.empty() ? "" : ";") + login;
        if (user == "dbo") return true;

        auto anyOne = [](const std::vector<std::vector<vb::Variant>>& rows) {
            // One column holding 1 is enough. The role functions give NULL for a name or role they
            // do not know, so the test is for 1 and not for "other than 0".
            return !rows.empty() && std::any_of(rows.front().begin(), rows.front().end(), IsOne);
        };
        // Server roles belong to logins, and the user name may differ from the login name, so both
        // are asked in one statement.
        if (anyOne(QueryRows("SELECT   IS_SRVROLEMEMBER('sysadmin','" +
                             MAdoHelper::QuoteSqlString(user) +
                             "') AS IsSA_UserId, IS_SRVROLEMEMBER('sysadmin','" +
                             MAdoHelper::QuoteSqlString(login) + "') AS IsSA_SystemId")))
            return true;
        return anyOne(QueryRows("SELECT IS_MEMBER('db_owner') AS IsMemberDBO"));
    } catch (const std::exception&) {
        // The names may already have been stored when a later role query fails, so they are taken
        // back.
        CurrentUserId.clear();
        return false;
    }
}

std::string CDBInfoMSSQLServer::FormatFirstRows(const std::string& Select, long Rows) const {
    // The blank belongs to the prefix: "SELECT a FROM t" with 5 rows becomes "SELECT TOP 5 a FROM
    // t". The assert is gone in builds with NDEBUG, so callers must pass upper-case SELECT and one
    // blank themselves.
    const std::string select = "SELECT ";
    assert(Select.compare(0, select.size(), select) == 0 && "a statement beginning SELECT");
    return select + "TOP " + std::to_string(Rows) + " " + Select.substr(select.size());
}

}  // namespace tavo
