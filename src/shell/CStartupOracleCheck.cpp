/*
 * Confirms that the Oracle automation class can be found, then compares the configured schema with
 * the one the session works in. Run takes the prefix from the settings and passes the schema query
 * as a callback, so the database is asked only after the class was found.
 */
#include "shell/CStartupOracleCheck.h"

#include <exception>

#include "platform/CConfigSettings.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "win/Components.h"

namespace tavo {

bool CStartupOracleCheck::CheckSession(const std::string& objectPrefix,
                                       const std::function<std::string()>& currentSchema,
                                       std::string& error) {
    error.clear();
    win::Component client;
    std::string reason;
    if (!win::Components::Find("OracleInProcServer.XOraSession", client, reason)) {
        error = std::string(NotAvailableText) + ":" + reason;
        return false;
    }
    std::string expected = objectPrefix;
    // Only one dot goes: "TAVO." becomes "TAVO", but "TAVO.." becomes "TAVO.". An empty prefix
    // stays empty, as ends_with keeps pop_back off it.
    if (expected.ends_with('.')) expected.pop_back();
    const std::string current = currentSchema();
    if (expected == current) return true;
    error = "The datasource schema name '" + expected +
            "' does not match the current session schema '" + current + "'";
    return false;
}

bool CStartupOracleCheck::Run() {
    try {
        const auto dbInfo = settings_->DBInfo();
        // Missing database information counts as "not Oracle", so the step succeeds.
        if (!dbInfo || dbInfo->DBType() != EDBType_Oracle) return true;
        return CheckSession(
            settings_->DatabaseObjectPrefix(),
            [this] { return MAdoHelper::GetCurrentSchemaName(*connection_); }, lastErrorMessage_);
    } catch (const std::exception& e) {
        lastErrorMessage_ = std::string(NotAvailableText) + ":" + e.what();
        return false;
    }
}

}  // namespace tavo
