#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/CConfigSettings.h"
#include "schema/CDatabaseInitialize.h"
#include "schema/CTableManager.h"
#include "testsupport/Database.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

/// Helpers of the tests of data classes: the shipped tables on a test
/// database, statements refused on purpose, and rows read back as text. Header
/// only: the test executables that include it link the schema and platform
/// targets.
namespace tavo::test {

/// Creates tables from the shipped definition files of the administration
/// folder, as the database initialisation does.
inline void CreateTables(const std::shared_ptr<ado::Connection>& conn,
                         const std::shared_ptr<CConfigSettings>& settings, std::vector<long> ids) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(TAVO_SOURCE_DIR) / "product/Admin");
    CTableManager manager;
    manager.SetAdoConnectionRef(conn);
    manager.SetConfigSettingsRef(settings);
    const bool created = manager.CreateTables(ids);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(created) << manager.LastErrorMessage();
}

/// Initialises the database that `connectionString` reaches as the database
/// initialisation does (every table with its default data), from the
/// definition files below the current folder; "" when it succeeds, else the
/// reason.
inline std::string InitializeDatabase(const std::string& connectionString) {
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(connectionString);
    auto connection = std::make_shared<ado::Connection>();
    connection->Open(connectionString);
    CDatabaseInitialize initialize;
    initialize.SetAdoConnectionRef(connection);
    initialize.SetConfigSettingsRef(settings);
    const bool initialized = initialize.DatabaseInitialize();
    connection->Close();
    return initialized ? "" : initialize.LastErrorMessage();
}

/// Makes every `event` (INSERT, UPDATE or DELETE) statement on `table` fail
/// from now on with the trigger's `message` (no quotes), so tests can show
/// what a failing statement leaves behind.
inline void RefuseStatements(DbKind kind, ado::Connection& conn, const std::string& table,
                             const std::string& event,
                             const std::string& message = "refused by the test") {
    const std::string name = "refuse_" + table + "_" + event;
    if (kind == DbKind::SQLite) {
        conn.Execute("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table +
                     " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
        return;
    }
    conn.Execute("CREATE OR REPLACE FUNCTION " + name +
                 "() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RAISE EXCEPTION ''" + message +
                 "''; END'");
    conn.Execute("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table +
                 " FOR EACH STATEMENT EXECUTE FUNCTION " + name + "()");
}

/// Every row of a query as "a|b|c|", NULL as <NULL>, dates as "YYYY-MM-DD HH:MM:SS",
/// texts right-trimmed, sorted.
inline std::vector<std::string> Rows(const std::shared_ptr<ado::Connection>& conn,
                                     const std::string& sql) {
    ado::Recordset rs;
    rs.Open(sql, conn);
    std::vector<std::string> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        std::string row;
        for (long f = 0; f < rs.Fields().Count(); ++f) {
            const vb::Variant v = rs.Fields().Item(f).Value();
            row += (v.IsNull()                      ? std::string("<NULL>")
                    : v.Type() == vb::VarType::Date ? vb::ToIsoDateTime(vb::CDate(v))
                                                    : vb::RTrim(vb::CStr(v))) +
                   "|";
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

/// Row `row` of a (column, row) list as "a|b|c|".
inline std::string ListRow(const vb::Variant& list, long row) {
    const vb::VariantArray& a = list.Array();
    std::string out;
    for (long c = a.LBound(1); c <= a.UBound(1); ++c) out += vb::CStr(a.At(c, row)) + "|";
    return out;
}

/// Every row of a (column, row) list, in order.
inline std::vector<std::string> ListRows(const vb::Variant& list, long count) {
    std::vector<std::string> rows;
    for (long r = 1; r <= count; ++r) rows.push_back(ListRow(list, r));
    return rows;
}

}  // namespace tavo::test
