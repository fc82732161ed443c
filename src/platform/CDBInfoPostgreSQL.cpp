/*
 * Builds PostgreSQL literals, cursor and array statements, and asks pg_catalog about objects and
 * rights. ObjectExists and IsSysAdmin each wrap an "OrRaise" method that does the work: the
 * wrapper turns errors into False, the other lets them reach the caller. Both lookups take the
 * schema from the prefix, else from the connection, and test the names before these enter a query.
 */
#include "platform/CDBInfoPostgreSQL.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "ado/Field.h"
#include "platform/MAdoHelper.h"

namespace tavo {

std::string CDBInfoPostgreSQL::TypeDecimal(long p, long s) const {
    return TypeWithScale("NUMERIC", p, s);
}

std::string CDBInfoPostgreSQL::FormatDateUS(vb::Date DateValue) const {
    // The type name in front makes this a typed constant, and the order year, month, day is read
    // alike under every DateStyle setting.
    return DateText(DateValue, "DATE '%04d-%02d-%02d'");
}

std::string CDBInfoPostgreSQL::FormatDateTimeUS(vb::Date DateValue) const {
    return DateText(DateValue, "TIMESTAMP '%04d-%02d-%02d %02d:%02d:%02d'");
}

std::string CDBInfoPostgreSQL::FormatReservedWord(const std::string& Value) const {
    std::string lower = Value;
    // The parameter is unsigned because std::tolower is undefined for negative values, which bytes
    // above 127 become where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "\"" + lower + "\"";
}

namespace {
/// The first dollar-quote tag "$<letter><n>$" (n = 1, 2, ...) that `text` does
/// not hold, so a string quoted with it ends only where it is meant to.
std::string FreeDollarTag(const std::string& text, char letter) {
    // The loop ends because a finite text can hold only so many tags: a text with $q1$ but without
    // $q2$ gets $q2$.
    for (int n = 1;; ++n) {
        std::string tag = "$" + std::string(1, letter) + std::to_string(n) + "$";
        if (text.find(tag) == std::string::npos) return tag;
    }
}
}  // namespace

std::string CDBInfoPostgreSQL::FormatOpenCursor(const std::string& Cursor,
                                                const std::string& Query) const {
    // The query reaches the server's parser only inside EXECUTE, whose cursor
    // opening refuses a text of several statements; the line break ends a
    // closing line comment of the query before the tag.
    const std::string inner = FreeDollarTag(Query, 'q');
    // The different letters keep the outer and the inner tag apart even when both have the number
    // 1; with equal tags the inner quote would end the whole body.
    const std::string body = FreeDollarTag(Query, 'b');
    // The variable's value becomes the name of the opened cursor, so the caller can fetch by that
    // name after the block has ended. Such a cursor lives only until its transaction ends.
    return "DO " + body + " DECLARE c refcursor := '" + Cursor +
           "'; BEGIN OPEN c NO SCROLL FOR EXECUTE " + inner + Query + "\n" + inner + "; END " +
           body;
}

std::string CDBInfoPostgreSQL::FormatArrayInsert(
    const std::string& Table, const std::vector<ArrayInsertColumn>& Columns) const {
    std::string names, arrays;
    for (const ArrayInsertColumn& column : Columns) {
        const char* element = nullptr;
        switch (column.Type) {
            case ado::adInteger:
                element = "int4";
                break;
            case ado::adDouble:
                element = "float8";
                break;
            case ado::adDBTimeStamp:
                element = "timestamp";
                break;
            case ado::adChar:
            case ado::adVarChar:
                element = "text";
                break;
            default:
                // One column of another type gives up the whole statement, so a caller must be
                // ready for "" and insert in another way.
                return {};
        }
        if (!names.empty()) {
            names += ",";
            arrays += ",";
        }
        names += column.Name;
        // Several unnest calls in one select list advance together, so the n-th elements of all
        // arrays form row n. The arrays must therefore be of equal length, bound in the order of
        // the columns.
        arrays += std::string("unnest(?::") + element + "[])";
    }
    if (names.empty()) return {};
    return "INSERT INTO " + Table + " (" + names + ") SELECT " + arrays;
}

}  // namespace tavo

namespace tavo {

bool CDBInfoPostgreSQL::ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) {
    if (!HasOpenConnection()) return false;
    try {
        // False can thus also mean that the question could not be asked; callers who must tell the
        // difference use the raising method.
        return ObjectExistsOrRaise(ObjectName, ObjectType);
    } catch (const std::exception&) {
        return false;
    }
}

bool CDBInfoPostgreSQL::ObjectExistsOrRaise(const std::string& ObjectName,
                                            EDBObjectTypes ObjectType) {
    RequireConnection();
    static constexpr const char* Relations =
        "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
        "c.relnamespace "
        "WHERE c.relkind IN ";
    std::string head;
    std::string nameColumn = "c.relname";
    switch (ObjectType) {
        case EDBObjectTypes_Index:
            // The second letter of each pair takes in the related kind: partitioned indexes here,
            // partitioned tables and materialized views below.
            head = std::string(Relations) + "('i', 'I') AND ";
            break;
        case EDBObjectTypes_Table:
            head = std::string(Relations) + "('r', 'p') AND ";
            break;
        case EDBObjectTypes_View:
            head = std::string(Relations) + "('v', 'm') AND ";
            break;
        case EDBObjectTypes_StoredProcedure:
            // pg_proc holds functions as well as procedures, and an overloaded name has a row for
            // each signature, so only the presence of rows counts.
            head =
                "SELECT p.proname FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON "
                "n.oid = "
                "p.pronamespace WHERE ";
            nameColumn = "p.proname";
            break;
        case EDBObjectTypes_Trigger:
            // A trigger has no schema of its own and is found through that of its table. Internal
            // triggers, such as those the server makes for foreign keys, are left out.
            head =
                "SELECT t.tgname FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid "
                "= t.tgrelid "
                "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE NOT t.tgisinternal "
                "AND ";
            nameColumn = "t.tgname";
            break;
        default:
            return false;  // 0, 16, -1 and combinations name no single kind
    }
    const std::string owner = LookupOwner([&] { return MAdoHelper::GetCurrentSchemaName(*conn_); });
    const std::string name = MAdoHelper::RemoveOwnerPrefix(ObjectName, owner);
    if (!IsCatalogName(ObjectName) || !IsCatalogName(owner)) return false;
    // Each head names the schema table n and ends where a condition may follow, so this one ending
    // fits them all. A new head must keep both rules.
    return !QueryRows(head + "UPPER(n.nspname)='" + CatalogText(owner) + "' AND UPPER(" +
                      nameColumn + ")='" + CatalogText(name) + "'")
                .empty();
}

std::string CDBInfoPostgreSQL::ObjectOwner(const std::string&, EDBObjectTypes) {
    return CurrentSchemaOrEmpty();
}

bool CDBInfoPostgreSQL::IsSysAdmin(std::string& CurrentUserId) {
    CurrentUserId.clear();
    if (!HasOpenConnection()) return false;
    try {
        return IsSysAdminOrRaise(CurrentUserId);
    } catch (const std::exception&) {
        return false;
    }
}

bool CDBInfoPostgreSQL::IsSysAdminOrRaise(std::string& CurrentUserId) {
    // Clearing comes before the connection check, so the caller's text is already "" if that check
    // raises.
    CurrentUserId.clear();
    RequireConnection();
    try {
        const std::string schema =
            LookupOwner([&] { return MAdoHelper::GetCurrentSchemaName(*conn_); });
        if (!IsCatalogName(schema)) return false;
        // The left join keeps the user's row when no schema matches: the privilege test then gives
        // NULL, which counts as 0, and a superuser is still recognised.
        auto rows = QueryRows(
            "SELECT current_user AS UserId, CASE WHEN r.rolsuper THEN 1 ELSE 0 END AS IsSuper, "
            "CASE WHEN has_schema_privilege(n.oid, 'CREATE') THEN 1 ELSE 0 END AS CanCreate "
            "FROM pg_catalog.pg_roles r LEFT JOIN pg_catalog.pg_namespace n ON UPPER(n.nspname)='" +
            CatalogText(schema) + "' WHERE r.rolname = current_user");
        bool admin = false;
        // Schemas that differ only in letter case, such as "app" and "App", each give a row; the
        // right to create in one of them is enough.
        for (const auto& row : rows) {
            if (row.size() < 3) continue;
            CurrentUserId = vb::NzStr(row[0]);
            admin = admin || IsOne(row[1]) || IsOne(row[2]);
        }
        return admin;
    } catch (const std::exception&) {
        // A row may have set the name before the error came. IsSysAdmin relies on this clearing,
        // as its own handler only returns False.
        CurrentUserId.clear();
        throw;
    }
}

}  // namespace tavo
