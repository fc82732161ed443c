/*
 * Writes Oracle literals and type texts, and answers catalog and user questions through the open
 * connection. The existence test turns the object type into Oracle's own word for it, then finds
 * the owner and sends one query on ALL_OBJECTS. Errors of the existence and user queries end here
 * as False.
 */
#include "platform/CDBInfoOracle.h"

#include <exception>

#include "platform/MAdoHelper.h"

namespace tavo {

std::string CDBInfoOracle::TypeDecimal(long p, long s) const {
    return TypeWithScale("NUMBER", p, s);
}

std::string CDBInfoOracle::FormatDateUS(vb::Date DateValue) const {
    // The mask is written out so that the session's NLS_DATE_FORMAT has no say in how the text is
    // read.
    return DateText(DateValue, "to_date('%04d-%02d-%02d', 'YYYY-MM-DD')");
}

std::string CDBInfoOracle::FormatDateTimeUS(vb::Date DateValue) const {
    return DateText(DateValue, "to_date('%04d-%02d-%02d %02d:%02d:%02d', 'YYYY-MM-DD HH24:MI:SS')");
}

}  // namespace tavo

namespace tavo {

bool CDBInfoOracle::ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) {
    if (!HasOpenConnection()) return false;
    std::string typeTest;
    switch (ObjectType) {
        case EDBObjectTypes_Index:
            typeTest = "INDEX";
            break;
        case EDBObjectTypes_StoredProcedure:
            // ALL_OBJECTS lists functions under a type of their own, so this finds standalone
            // procedures only.
            typeTest = "PROCEDURE";
            break;
        case EDBObjectTypes_Table:
            typeTest = "TABLE";
            break;
        case EDBObjectTypes_View:
            typeTest = "VIEW";
            break;
        case EDBObjectTypes_Trigger:
            typeTest = "TRIGGER";
            break;
        default:
            return false;
    }
    try {
        // Finding the schema may itself fail, so it stands inside the try block; conn_ may be
        // dereferenced because the connection was checked above.
        const std::string owner =
            LookupOwner([&] { return MAdoHelper::GetCurrentSchemaName(*conn_); });
        const std::string name = MAdoHelper::RemoveOwnerPrefix(ObjectName, owner);
        if (!IsCatalogName(ObjectName) || !IsCatalogName(owner)) return false;
        return QueryHasRow("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE UPPER(OBJECT_NAME)='" +
                           CatalogText(name) + "' AND UPPER(OWNER)='" + CatalogText(owner) +
                           "' AND UPPER(OBJECT_TYPE) = '" + typeTest + "'");
    } catch (const std::exception&) {
        return false;
    }
}

std::string CDBInfoOracle::ObjectOwner(const std::string&, EDBObjectTypes) {
    return CurrentSchemaOrEmpty();
}

bool CDBInfoOracle::IsSysAdmin(std::string& CurrentUserId) {
    CurrentUserId.clear();
    if (!HasOpenConnection()) return false;
    try {
        // DUAL has one row and every user may read it, so the query needs no special rights.
        auto rows = QueryRows("SELECT SYS_CONTEXT('USERENV', 'CURRENT_USER') AS UserId FROM DUAL");
        if (!rows.empty() && !rows.front().empty()) CurrentUserId = vb::NzStr(rows.front().front());
        return true;
    } catch (const std::exception&) {
        CurrentUserId.clear();
        return false;
    }
}

}  // namespace tavo
