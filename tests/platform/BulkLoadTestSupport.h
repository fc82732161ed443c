/*
 * Gives the bulk-load tests one detail table in three matching forms: the SQL that creates it, the
 * column declarations for a loader, and generated rows. A test creates the table, declares the
 * columns, sends rows through the loader and counts what arrived with a query. Row values carry no
 * column names, so the three lists must keep the same order; a column added to one belongs at the
 * same place in the others.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "platform/IDBBulkLoad.h"
#include "vb/Variant.h"

namespace tavo::test {

/// The detail table's shape: 14 columns of every type a loader takes.
inline std::string DetailTableSql(const std::string& table) {
    return "CREATE TABLE " + table +
           " (LoadTrackingUID INTEGER NOT NULL, DetailUID INTEGER NOT NULL, "
           "DetailLine INTEGER NOT NULL, AccountCode CHAR(128), Aggregate INTEGER, "
           "StartDate TIMESTAMP, EndDate TIMESTAMP, ShiftCode CHAR(1), AuditCode VARCHAR(255), "
           "SourceSystem CHAR(8), RateCode CHAR(8), ResourceUnits FLOAT, "
           "AccountingStartDate TIMESTAMP, AccountingEndDate TIMESTAMP)";
}

/// Declares the detail table's 14 columns on `loader`; false at the first refusal.
inline bool DeclareDetailColumns(IDBBulkLoad& loader) {
    struct Col {
        const char* name;
        ado::DataTypeEnum type;
        long size;
    };
    // The character sizes repeat the widths in DetailTableSql, such as 128 for AccountCode; types
    // without a text width pass -1.
    static const Col cols[] = {
        {"LoadTrackingUID", ado::adInteger, -1},
        {"DetailUID", ado::adInteger, -1},
        {"DetailLine", ado::adInteger, -1},
        {"AccountCode", ado::adChar, 128},
        {"Aggregate", ado::adInteger, -1},
        {"StartDate", ado::adDBTimeStamp, -1},
        {"EndDate", ado::adDBTimeStamp, -1},
        {"ShiftCode", ado::adChar, 1},
        {"AuditCode", ado::adVarChar, 255},
        {"SourceSystem", ado::adChar, 8},
        {"RateCode", ado::adChar, 8},
        {"ResourceUnits", ado::adDouble, -1},
        {"AccountingStartDate", ado::adDBTimeStamp, -1},
        {"AccountingEndDate", ado::adDBTimeStamp, -1},
    };
    for (const Col& c : cols)
        if (!loader.AddColumnDefinition(c.name, c.type, c.size)) return false;
    return true;
}

/// The values of detail row `line` (1-based) of load 7.
inline std::vector<vb::Variant> DetailRow(long line) {
    const vb::Date start = vb::MakeDate(2004, 2, 29, 13, 5, 9);
    return {vb::Variant(int32_t{7}),
            vb::Variant(static_cast<int32_t>(1000 + line)),
            vb::Variant(static_cast<int32_t>(line)),
            vb::Variant("ACCT" + std::to_string(line % 97)),
            vb::Variant(int32_t{1}),
            vb::Variant(start),
            vb::Variant(vb::MakeDate(2004, 3, 1, 0, 0, 0)),
            vb::Variant("A"),
            vb::Variant("audit " + std::to_string(line)),
            vb::Variant("SRC"),
            vb::Variant("RATE" + std::to_string(line % 10)),
            vb::Variant(line * 0.25),
            vb::Variant(vb::MakeDate(2004, 2, 1)),
            vb::Variant(vb::MakeDate(2004, 2, 29))};
}

/// Sends one row through the loader; the result of CommitRow.
inline bool SendRow(IDBBulkLoad& loader, const std::vector<vb::Variant>& values) {
    loader.StartNewRow();
    // Values go in by position, so a Null must still be passed to keep later values in their
    // columns.
    for (const vb::Variant& v : values) loader.AddRowValue(v);
    return loader.CommitRow();
}

/// The single number a query gives.
inline long CountOf(ado::Connection& conn, const std::string& sql) {
    auto rs = conn.Execute(sql);
    // Going through CDbl accepts whichever numeric type the driver returns for a count.
    return static_cast<long>(vb::CDbl(rs->Fields(0L).Value()));
}

}  // namespace tavo::test
