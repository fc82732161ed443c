#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "testsupport/SchemaTables.h"

namespace tavo::test {

/// Every row of a table as "a|b|...|", sorted: the stored state to compare.
inline std::vector<std::string> TableRows(const std::shared_ptr<ado::Connection>& conn,
                                          const std::string& name) {
    return Rows(conn, "SELECT * FROM " + name);
}

/// The client, budget, contact and load-tracking tables.
inline std::vector<std::vector<std::string>> ClientTables(
    const std::shared_ptr<ado::Connection>& conn) {
    return {TableRows(conn, "TAVOClient"), TableRows(conn, "TAVOClientBudget"),
            TableRows(conn, "TAVOClientContact"), TableRows(conn, "TAVOLoadTracking")};
}

/// The rate, rate group, rate link and load-tracking tables.
inline std::vector<std::vector<std::string>> RateTables(
    const std::shared_ptr<ado::Connection>& conn) {
    return {TableRows(conn, "TAVORate"), TableRows(conn, "TAVORateGroup"),
            TableRows(conn, "TAVORateToRateGroup"), TableRows(conn, "TAVOLoadTracking")};
}

}  // namespace tavo::test
