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
    std::vector<std::string> columns = {"*"};
    columns.insert(columns.end(), MoreColumns.begin(), MoreColumns.end());
    return FormatKeysetColumns(Table, Where, AfterKey, Rows, columns);
}

std::string CDBInfoSQLite::FormatKeysetColumns(const std::string& Table, const std::string& Where,
                                               std::optional<int64_t> AfterKey, long Rows,
                                               const std::vector<std::string>& Columns) const {
    std::string sql = "SELECT CAST(rowid AS TEXT)";
    for (const std::string& column : Columns) sql += ", " + column;
    sql += " FROM " + Table + " WHERE (" + Where + ")";
    if (AfterKey) sql += " AND rowid>" + std::to_string(*AfterKey);
    return SelectWithLimit(sql + " ORDER BY rowid", Rows);
}

namespace {

/// SQLite's condition that `c` (a text) holds a NUL character, up to which
/// the driver reads a text.
std::string HoldsNul(const std::string& c) {
    return "instr(" + c + ",char(0))>0";
}

/// The condition that the text `c` comes before the first year the
/// program's dates hold (the year 100). The unary "+" keeps the column's
/// affinity from making the text a number.
std::string BeforeFirstYear(const std::string& c) {
    return "+" + c + "<'0100'";
}

}  // namespace

std::string CDBInfoSQLite::FormatStoredValueMisfit(const std::string& Column, int AdoType) const {
    const std::string& c = Column;
    const std::string type = "typeof(" + c + ")";
    const auto integer = [&](const char* low, const char* high) {
        return type + "='integer' AND " + c + " BETWEEN " + low + " AND " + high;
    };
    const std::string text = type + "='text' AND NOT " + HoldsNul(c);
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
            fits = type + "='text' AND NOT " + BeforeFirstYear(c) + " AND (" + c + "=" + seconds +
                   " OR " + c + "=" + seconds + "||'.000')";
            break;
        }
        case ado::adDBDate:
            fits = type + "='text' AND NOT " + BeforeFirstYear(c) + " AND " + c + "=date(" + c +
                   ",'+0 days')";
            break;
        case ado::adDBTime:
            fits = type + "='text' AND " + c + "=time(" + c + ",'+0 days')";
            break;
        case ado::adBinary:
        case ado::adVarBinary:
        case ado::adLongVarBinary:
            fits = type + "='blob' OR (" + text + ")";
            break;
        default:
            fits = text;
            break;
    }
    // quote() writes a text only up to a NUL character: such a text is
    // written as the bytes it holds.
    return "CASE WHEN " + c + " IS NULL OR (" + fits + ") THEN NULL WHEN " + type + "='text' AND " +
           HoldsNul(c) + " THEN 'CAST(X'''||hex(" + c + ")||''' AS TEXT)' ELSE quote(" + c +
           ") END";
}

std::string CDBInfoSQLite::FormatStoredValueSuspect(const std::string& Column, int AdoType) const {
    const std::string& c = Column;
    const auto integer = [&](const char* low, const char* high) {
        return c + " IS NOT NULL AND NOT (" + c + " BETWEEN " + low + " AND " + high + " AND " + c +
               "=CAST(" + c + " AS INTEGER))";
    };
    // A text equal to its own form of the date function is a text: a number
    // or a blob never equals a text. A date before the first year the
    // program's dates hold is flagged before it is computed.
    const auto date = [&](const std::string& form, const char* more, bool years) {
        std::string test = "CASE WHEN " + c + " IS NULL THEN 0";
        if (years) test += " WHEN " + BeforeFirstYear(c) + " THEN 1";
        test += " WHEN " + c + "=" + form + " THEN 0";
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
            // The smallest 64-bit integer equals the floating-point number of
            // its value, which such a column does not hold as stored: both
            // are flagged, and the exact test tells them apart.
            return integer("-9223372036854775807", "9223372036854775807");
        case ado::adBoolean:
            return integer("0", "1");
        case ado::adSingle:
        case ado::adDouble:
        case ado::adCurrency:
        case ado::adDecimal:
        case ado::adNumeric:
            return c + ">=''";
        case ado::adDBTimeStamp:
            return date("datetime(" + c + ",'+0 days')", ".000", true);
        case ado::adDBDate:
            return date("date(" + c + ",'+0 days')", "", true);
        case ado::adDBTime:
            return date("time(" + c + ",'+0 days')", "", false);
        case ado::adBinary:
        case ado::adVarBinary:
        case ado::adLongVarBinary:
            // Texts sort before blobs.
            return "(" + c + "<'' OR (" + c + "<x'' AND " + HoldsNul(c) + "))";
        default:
            return "(" + c + "<'' OR " + c + ">=x'' OR " + HoldsNul(c) + ")";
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
