#pragma once

#include <string>

#include <gtest/gtest.h>

#include "../platform/ConfigTestSupport.h"
#include "../platform/OdbcIni.h"
#include "platform/CWebDSN.h"

namespace tavo::test {

/// System data sources of three products and a store of fresh hives.
inline constexpr const char* ThreeProductsIni =
    "[ODBC Data Sources]\n"
    "LiteDSN=SQLite3\n"
    "PgDSN=PostgreSQL ANSI\n"
    "MssqlDSN=SQL Server\n"
    "\n"
    "[LiteDSN]\n"
    "Driver=SQLite3\n"
    "Database=/tmp/none.db\n"
    "\n"
    "[PgDSN]\n"
    "Driver=PostgreSQL ANSI\n"
    "Servername=localhost\n"
    "\n"
    "[MssqlDSN]\n"
    "Driver=/opt/none/sqlsrv.so\n";

class DataSourceStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { odbc.WriteSystem(ThreeProductsIni); }

    /// The three entries of the fixture: one without a DSN, one with a prefix
    /// without its ".", one on PostgreSQL.
    void AddThreeEntries() {
        ASSERT_TRUE(store.UpdateDataSource("Blank", "", "", "", "", ""));
        ASSERT_TRUE(store.UpdateDataSource("Lite", "LiteDSN", "", "", "", "main"));
        ASSERT_TRUE(
            store.UpdateDataSource("Pg", "PgDSN", "tavo", "secret", "SSLmode=disable", "tavo."));
    }

    ScopedHives hives;
    OdbcIni odbc;
    CWebDSN store;
};

}  // namespace tavo::test
