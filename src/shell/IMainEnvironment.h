#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/IStartupProcess.h"

namespace tavo {

/// The five values that make a data source's connection.
struct DataSourceInfo {
    std::string name;  ///< the ODBC DSN
    std::string userId;
    std::string password;
    std::string parameters;
    std::string objectPrefix;
};

class IDBInfoSource;

/// The main window's use of one configuration object (CConfigSettings).
class IMainSettings {
  public:
    virtual ~IMainSettings() = default;
    /// The object itself, lent to the windows and steps (may be nullptr in tests).
    virtual std::shared_ptr<CConfigSettings> Object() const = 0;
    /// The object as the schema machinery sees it (may be nullptr in tests).
    virtual std::shared_ptr<IDBInfoSource> InfoSource() = 0;
    /// The administrator's data source as this object read it.
    virtual DataSourceInfo DataSource() = 0;
    /// Loads every setting from the database.
    virtual void Load() = 0;
    /// The dialect's EDBType; throws vb::RuntimeError when it cannot be read.
    virtual long DBType() = 0;
    /// Prepares an open connection: the dialect's connection reference and the
    /// command time-out; after a reconnection (`reopened`) also "SET ARITHABORT
    /// ON" on SQL Server. Failures are ignored.
    virtual void PrepareConnection(const std::shared_ptr<ado::Connection>& connection,
                                   bool reopened) = 0;
    /// Gives an open connection the command time-out stored now ("Connection
    /// Timeout (seconds)", read again from the database), as a connection
    /// opened now takes it; one that cannot be read leaves the connection's.
    virtual void TakeStoredTimeout(const std::shared_ptr<ado::Connection>& connection) = 0;
};

/// The main window's outside world: the data-source store, configuration
/// objects, connections, the start-up steps and the conversion builder.
class IMainEnvironment {
  public:
    virtual ~IMainEnvironment() = default;

    /// The administrator's data source of this program ("" when none): the
    /// one it took from the store's "AdminDefaultWebSiteUID" or its user last
    /// chose, whatever another program stored since.
    virtual std::string DefaultAdminWebSiteUID() = 0;
    /// Makes `id` this program's data source and the store's default, which
    /// the next program to start takes.
    virtual void DefaultAdminWebSiteUID(const std::string& id) = 0;
    /// Makes `id` this program's data source and the store's default again
    /// with `values`, the values the program held it with, not its entry as
    /// stored now: the way back from a choice that could not be opened.
    virtual void KeepDataSource(const std::string& id, const DataSourceInfo& values) = 0;
    /// The data-source ids in the store's order; False with the store's text.
    virtual bool DataSourceIds(std::vector<std::string>& ids, std::string& error) = 0;
    /// The five stored values of the data source `id` itself (no fallback to
    /// another one); False when the store has no such data source.
    virtual bool DataSourceEntry(const std::string& id, DataSourceInfo& entry) = 0;
    /// Writes the five values of the data source `id` back into the store;
    /// False with the store's text.
    virtual bool RestoreDataSourceEntry(const std::string& id, const DataSourceInfo& entry,
                                        std::string& error) = 0;

    /// A new configuration object that reads the store as it is now.
    virtual std::unique_ptr<IMainSettings> NewSettings() = 0;
    /// The connection string of a data source (MAdoHelper.MakeConnectionString).
    virtual std::string ConnectionString(const DataSourceInfo& source) = 0;
    /// Opens a connection (MAdoHelper.OpenAdoConnectionFor) with the ODBC
    /// data source's entry as odbc.ini holds it at this moment: nullptr when
    /// the open failed, or a connection that is not open.
    virtual std::shared_ptr<ado::Connection> OpenConnection(const DataSourceInfo& source) = 0;
    /// Why the last OpenConnection that returned nullptr failed, in lines for
    /// the user (the data source and the driver manager's reason, never the
    /// password); "" when unknown.
    virtual std::string LastConnectionFailure() const { return {}; }
    /// The ODBC driver of a DSN; "" when unknown.
    virtual std::string DriverOf(const std::string& dsn) = 0;
    /// The database file the data source reaches (its "Database" value when
    /// that names an existing file, as an absolute path); "" for a database
    /// server or a data source that is not there.
    virtual std::string DatabaseFileOf(const std::string& dsn) = 0;

    /// Why the database of an open connection cannot be read (a file that is
    /// no database): the database named, with the driver's reason; "" when it
    /// can be read.
    virtual std::string UnreadableDatabase(const std::shared_ptr<ado::Connection>& /*connection*/,
                                           const std::shared_ptr<CConfigSettings>& /*settings*/) {
        return {};
    }

    /// How long the start-up of a connection just opened waits for other
    /// programs' locks in all (every read and step of it together), in
    /// milliseconds; -1 when its database locks no reader out (each statement
    /// then waits as the database has it). `waitName` gets what the user is
    /// told was waited ("the data source's timeout", "the command time-out of
    /// 30 seconds").
    virtual long StartupLockWait(const std::shared_ptr<ado::Connection>& /*connection*/,
                                 std::string& /*waitName*/) {
        return -1;
    }

    /// The start-up's first read of the database of a connection just opened,
    /// which waits for another program's lock under the start-up's wait
    /// (StartupLockWait): "" once it has read, or when it fails for another
    /// reason (UnreadableDatabase tells that); the driver's text when it gave
    /// up waiting for the other program.
    virtual std::string OtherProgramsLock(const std::shared_ptr<ado::Connection>& /*connection*/) {
        return {};
    }

    /// New start-up steps, in the order they run.
    virtual std::vector<std::unique_ptr<IStartupProcess>> NewStartupSteps() = 0;

    /// Starts the conversion builder and waits for it to end; False when it is
    /// not configured or cannot be started.
    virtual bool RunConversionBuilder() = 0;
};

}  // namespace tavo
