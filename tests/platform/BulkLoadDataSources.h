#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "testsupport/TempDir.h"

namespace tavo::test {

/// A data source of this test process's own on a SQLite file ("TavoBulkCopy"),
/// for the code that names its database by DSN. It is the only entry of a
/// user odbc.ini of this process (ODBCINI), written once: test processes that
/// run side by side never share the file, and the driver manager never sees
/// the entry change. The system data sources (the test server's) stay.
inline std::string SqliteDsn() {
    static const std::string dsn = [] {
        const auto ini = TestRoot() / "bulk-odbc.ini";
        std::ofstream(ini, std::ios::binary | std::ios::trunc)
            << "[ODBC Data Sources]\nTavoBulkCopy=SQLite3\n\n[TavoBulkCopy]\nDriver=SQLite3\n"
            << "Database=" << (TestRoot() / "bulkcopy.sqlite").string() << "\n";
        setenv("ODBCINI", ini.c_str(), 1);
        return std::string("TavoBulkCopy");
    }();
    return dsn;
}

/// The test server's data source; "" when scripts/test-env has not started it.
inline std::string PostgresDsn() {
    const char* dsn = std::getenv("TAVO_TEST_PG_DSN");
    return dsn != nullptr ? dsn : "";
}

}  // namespace tavo::test
