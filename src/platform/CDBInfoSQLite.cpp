#include "platform/CDBInfoSQLite.h"

#include "ado/Field.h"
#include "platform/MAdoHelper.h"

namespace tavo {

bool CDBInfoSQLite::IsSysAdmin(std::string&) {
    return true;
}

std::string CDBInfoSQLite::TypeDecimal(long p, long s) const {
    return TypeWithScale("DECIMAL", p, s);
}

std::string CDBInfoSQLite::FormatDateUS(vb::Date DateValue) const {
    // The text of a stored midnight, so that equality and ranges compare with
    // stored dates as dates.
    return DateText(DateValue, "'%04d-%02d-%02d 00:00:00'");
}

std::string CDBInfoSQLite::FormatDateTimeUS(vb::Date DateValue) const {
    return DateText(DateValue, "'%04d-%02d-%02d %02d:%02d:%02d'");
}

std::string CDBInfoSQLite::FormatKeysetPage(const std::string& Table, const std::string& Where,
                                            std::optional<int64_t> AfterKey, long Rows,
                                            const std::vector<std::string>& MoreColumns) const {
    std::string sql = "SELECT CAST(rowid AS TEXT), *";
    for (const std::string& column : MoreColumns) sql += ", " + column;
    sql += " FROM " + Table + " WHERE (" + Where + ")";
    if (AfterKey) sql += " AND rowid>" + std::to_string(*AfterKey);
    return SelectWithLimit(sql + " ORDER BY rowid", Rows);
}

std::string CDBInfoSQLite::FormatStoredValueMisfit(const std::string& Column, int AdoType) const {
    const std::string& c = Column;
    const std::string type = "typeof(" + c + ")";
    const auto integer = [&](const char* low, const char* high) {
        return type + "='integer' AND " + c + " BETWEEN " + low + " AND " + high;
    };
    std::string fits;
    switch (AdoType) {
        case ado::adTinyInt:
        case ado::adSmallInt:
            fits = integer("-32768", "32767");
            break;
        case ado::adInteger:
            fits = integer("-2147483648", "2147483647");
            break;
        case ado::adBigInt:
            fits = type + "='integer'";
            break;
        case ado::adBoolean:
            fits = integer("0", "1");
            break;
        case ado::adSingle:
        case ado::adDouble:
            fits = type + "='real'";
            break;
        case ado::adCurrency:
        case ado::adDecimal:
        case ado::adNumeric:
            fits = type + " IN ('integer','real')";
            break;
        case ado::adDBTimeStamp: {
            // "+0 days" makes SQLite compute the date, so that an hour 24 or a
            // day the month lacks does not come back as written.
            const std::string seconds = "strftime('%Y-%m-%d %H:%M:%S'," + c + ",'+0 days')";
            fits = type + "='text' AND (" + c + "=" + seconds + " OR " + c + "=" + seconds +
                   "||'.000')";
            break;
        }
        case ado::adDBDate:
            fits = type + "='text' AND " + c + "=date(" + c + ",'+0 days')";
            break;
        case ado::adDBTime:
            fits = type + "='text' AND " + c + "=time(" + c + ",'+0 days')";
            break;
        case ado::adBinary:
        case ado::adVarBinary:
        case ado::adLongVarBinary:
            fits = type + " IN ('blob','text')";
            break;
        default:
            fits = type + "='text'";
            break;
    }
    return "CASE WHEN " + c + " IS NULL OR (" + fits + ") THEN NULL ELSE quote(" + c + ") END";
}

std::string CDBInfoSQLite::FormatStoredValueSuspect(const std::string& Column, int AdoType) const {
    const std::string& c = Column;
    const auto integer = [&](const char* low, const char* high) {
        return c + " IS NOT NULL AND NOT (" + c + " BETWEEN " + low + " AND " + high + " AND " + c +
               "=CAST(" + c + " AS INTEGER))";
    };
    // A text equal to its own form of the date function is a text: a number
    // or a blob never equals a text.
    const auto date = [&](const std::string& form, const char* more) {
        std::string test = "CASE WHEN " + c + " IS NULL OR " + c + "=" + form + " THEN 0";
        if (*more != '\0') test += " WHEN " + c + "=" + form + "||'" + more + "' THEN 0";
        return test + " ELSE 1 END";
    };
    switch (AdoType) {
        case ado::adTinyInt:
        case ado::adSmallInt:
            return integer("-32768", "32767");
        case ado::adInteger:
            return integer("-2147483648", "2147483647");
        case ado::adBigInt:
            return integer("-9223372036854775808", "9223372036854775807");
        case ado::adBoolean:
            return integer("0", "1");
        case ado::adSingle:
        case ado::adDouble:
        case ado::adCurrency:
        case ado::adDecimal:
        case ado::adNumeric:
            return c + ">=''";
        case ado::adDBTimeStamp:
            return date("datetime(" + c + ",'+0 days')", ".000");
        case ado::adDBDate:
            return date("date(" + c + ",'+0 days')", "");
        case ado::adDBTime:
            return date("time(" + c + ",'+0 days')", "");
        case ado::adBinary:
        case ado::adVarBinary:
        case ado::adLongVarBinary:
            return c + "<''";
        default:
            return "(" + c + "<'' OR " + c + ">=x'')";
    }
}

std::string CDBInfoSQLite::ObjectOwner(const std::string&, EDBObjectTypes) {
    return "";
}

}  // namespace tavo

namespace tavo {

bool CDBInfoSQLite::ObjectExists(const std::string& ObjectName, EDBObjectTypes ObjectType) {
    if (!HasOpenConnection()) return false;
    try {
        return ObjectExistsOrRaise(ObjectName, ObjectType);
    } catch (const std::exception&) {
        return false;
    }
}

bool CDBInfoSQLite::ObjectExistsOrRaise(const std::string& ObjectName, EDBObjectTypes ObjectType) {
    RequireConnection();
    const char* type = nullptr;
    switch (ObjectType) {
        case EDBObjectTypes_Index:
            type = "index";
            break;
        case EDBObjectTypes_Table:
            type = "table";
            break;
        case EDBObjectTypes_View:
            type = "view";
            break;
        case EDBObjectTypes_Trigger:
            type = "trigger";
            break;
        default:
            return false;  // no stored procedures; 0, 16, -1 and combinations name no single kind
    }
    const std::string owner = LookupOwner([] { return std::string(); });
    const std::string name = MAdoHelper::RemoveOwnerPrefix(ObjectName, owner);
    if (!IsCatalogName(ObjectName) || (!owner.empty() && !IsCatalogName(owner))) return false;
    return !QueryRows("SELECT name FROM sqlite_master WHERE UPPER(name)='" + CatalogText(name) +
                      "' AND type='" + type + "'")
                .empty();
}

}  // namespace tavo
