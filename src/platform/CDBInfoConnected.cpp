/*
 * Gives the dialects that read a database catalog their shared steps: testing the connection,
 * checking and quoting a name, and running the query into memory. CatalogText only upper-cases and
 * quotes, so a name passes IsCatalogName before its text goes into SQL. QueryRows and
 * RequireConnection let failures reach the caller, while QueryHasRow and CurrentSchemaOrEmpty turn
 * a standard exception into false or "".
 */
#include "platform/CDBInfoConnected.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "platform/MAdoHelper.h"

namespace tavo {

bool CDBInfoConnected::HasOpenConnection() const {
    return MAdoHelper::IsConnectionOpen(conn_);
}

std::string CDBInfoConnected::LookupOwner(const std::function<std::string()>& currentSchema) const {
    std::string owner = MAdoHelper::RemoveTrailingDot(prefix_);
    if (owner.empty()) owner = MAdoHelper::RemoveTrailingDot(currentSchema());
    return owner;
}

bool CDBInfoConnected::IsCatalogName(const std::string& name) {
    // Only the first dot splits: in "A.B.C" the rest is "B.C", whose dot no identifier may hold,
    // so it is refused, as is ".T" with its empty owner.
    auto dot = name.find('.');
    if (dot == std::string::npos) return MAdoHelper::IsSqlIdentifier(name);
    return MAdoHelper::IsSqlIdentifier(name.substr(0, dot)) &&
           MAdoHelper::IsSqlIdentifier(name.substr(dot + 1));
}

std::string CDBInfoConnected::CatalogText(const std::string& name) {
    std::string upper = name;
    // std::toupper is undefined for negative values, hence the unsigned char parameter.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return MAdoHelper::QuoteSqlString(upper);
}

std::string CDBInfoConnected::DateText(vb::Date d, const char* format) {
    const vb::DateParts p = vb::SplitDate(d);
    char buffer[96];
    // A format that stops early leaves the remaining arguments unused, which printf allows; text
    // beyond 95 characters is cut.
    std::snprintf(buffer, sizeof buffer, format, p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return buffer;
}

std::vector<std::vector<vb::Variant>> CDBInfoConnected::QueryRows(const std::string& sql) const {
    std::vector<std::vector<vb::Variant>> rows;
    auto records = conn_->Execute(sql);
    // A statement that yields no open recordset counts as having no rows. conn_ must already be
    // set here.
    if (!records || records->State() != ado::adStateOpen) return rows;
    for (; !records->Eof(); records->MoveNext()) {
        std::vector<vb::Variant> row;
        for (const auto& field : records->Fields()) row.push_back(MAdoHelper::GetFieldValue(field));
        rows.push_back(std::move(row));
    }
    records->Close();
    return rows;
}

bool CDBInfoConnected::QueryHasRow(const std::string& sql) const {
    try {
        return !QueryRows(sql).empty();
    } catch (const std::exception&) {
        return false;
    }
}

void CDBInfoConnected::RequireConnection() const {
    if (!conn_ || conn_->State() != ado::adStateOpen)
        throw ado::ComError(ado::adErrObjectClosed, "The connection to the database is not open.",
                            "IDBInfo");
}

std::string CDBInfoConnected::CurrentSchemaOrEmpty() const {
    if (!HasOpenConnection()) return "";
    try {
        return MAdoHelper::GetCurrentSchemaName(*conn_);
    } catch (const std::exception&) {
        return "";
    }
}

std::string CDBInfoConnected::TypeWithScale(const char* typeName, long p, long s) {
    return std::string(typeName) + "(" + std::to_string(p) + "," + std::to_string(s) + ")";
}

bool CDBInfoConnected::IsOne(const vb::Variant& value) {
    try {
        // A comparison that raises counts as "not 1".
        return vb::VariantEquals(value, vb::Variant(int32_t{1}));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace tavo
