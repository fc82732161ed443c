#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "ado/FakeProvider.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/DBInfoHolder.h"

namespace tavo::test {

/// The definition of an upgrade step to `version` running `statements` on
/// SQLite and PostgreSQL.
inline std::string UpgradeStepXml(const std::string& version,
                                  const std::vector<std::string>& statements) {
    std::string lists;
    for (const char* id : {"SQLITE", "POSTGRESQL"}) {
        lists += std::string("<CreateStatements Id=\"") + id + "\">";
        for (const std::string& s : statements) lists += "<Statement>" + s + "</Statement>";
        lists += "</CreateStatements>";
    }
    return "<TAVODbObject ObjectType=\"DBUPGRADE\"><Name>Upgrade to " + version +
           "</Name><Version VersionNumber=\"" + version + "\"/>" + lists + "</TAVODbObject>";
}

/// The definition of a table `name` (A INTEGER) on SQLite and PostgreSQL.
inline std::string TableXml(const std::string& name) {
    std::string lists;
    for (const char* id : {"SQLITE", "POSTGRESQL"})
        lists += std::string("<CreateStatements Id=\"") + id + "\"><Statement>CREATE TABLE " +
                 name + " (A INTEGER)</Statement></CreateStatements>";
    return "<TAVODbObject ObjectType=\"TABLE\"><Name>" + name +
           "</Name><Version VersionNumber=\"1\"/>" + lists + "</TAVODbObject>";
}

/// A configuration holder with the dialect of an open connection, which it
/// also hands that connection.
inline std::shared_ptr<CDBInfoHolder> DialectOf(const std::shared_ptr<ado::Connection>& conn) {
    std::shared_ptr<IDBInfo> dbInfo;
    MAdoHelper::GetDBInfoFromADOConnection(conn, dbInfo, /*ShowWarning=*/false);
    dbInfo->SetAdoConnectionRef(conn);
    return std::make_shared<CDBInfoHolder>(dbInfo);
}

/// A connection on the recording fake provider with the dialect its "DBMS
/// Name" selects, for the products that do not run here.
struct FakeSchemaDatabase {
    explicit FakeSchemaDatabase(const std::string& dbmsName,
                                const std::string& connectionString = "DSN=FakeDsn")
        : fake(std::make_shared<ado::FakeProvider>(dbmsName)),
          conn(std::make_shared<ado::Connection>()) {
        conn->OpenWithProvider(fake, connectionString);
        config = DialectOf(conn);
    }

    IDBInfo& DBInfo() const { return *config->DBInfo(); }
    /// The statements that reached the provider, without the catalog queries
    /// (every statement that begins with SELECT).
    std::vector<std::string> Executed() const {
        std::vector<std::string> out;
        for (const std::string& s : fake->Statements())
            if (s.rfind("SELECT", 0) != 0) out.push_back(s);
        return out;
    }

    std::shared_ptr<ado::FakeProvider> fake;
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<CDBInfoHolder> config;
};

}  // namespace tavo::test
