/*
 * Gives the main window its stored data sources, settings objects, connections, start-up steps and
 * an external program. Work on the data-source store or on an ODBC entry goes through an object
 * built for that one call, so no copy of either is kept here between calls. What does last is the
 * text of the latest connection failure, filled by OpenConnection, and the chooser that decides
 * whether NewStartupSteps adds the report version step. Expected failures come back as false, an
 * empty string or a message, not as a new exception type.
 */
#include "shell/CMainEnvironment.h"

#include <filesystem>

#include "ado/Connection.h"
#include "ado/Errors.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CLockWaitInAll.h"
#include "platform/CTableConfigOptions.h"
#include "platform/CWebDSN.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "schema/CDatabaseInitialize.h"
#include "shell/CStartupCopyCrystalFiles.h"
#include "shell/CStartupDbUpgrade.h"
#include "shell/CStartupOracleCheck.h"
#include "usage/CTableCalendar.h"
#include "utilities/CODBCDataSource.h"
#include "utilities/COdbcIniFile.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"
#include "win/Components.h"
#include "win/Process.h"

namespace tavo {
namespace {

/// The main window's configuration object: a CConfigSettings, whose getters
/// give the program's data source as it holds it (CWebDSN::DefaultAdminWebSiteUID).
class CMainSettings : public IMainSettings {
  public:
    // The calendar is handed a plain pointer and the settings a shared one, so the two do not hold
    // each other in a cycle of shared ownership. Both objects must exist before either reference
    // is set, which is why the wiring is done in the body.
    CMainSettings()
        : settings_(std::make_shared<CConfigSettings>()),
          calendar_(std::make_shared<CTableCalendar>()) {
        calendar_->SetConfigSettingsRef(settings_.get());
        settings_->SetCalendarRef(calendar_);
    }
    std::shared_ptr<CConfigSettings> Object() const override { return settings_; }
    std::shared_ptr<IDBInfoSource> InfoSource() override { return settings_; }
    DataSourceInfo DataSource() override {
        return {settings_->DataSourceName(), settings_->DataSourceUserID(),
                settings_->DataSourcePassword(), settings_->DataSourceParams(),
                settings_->DatabaseObjectPrefix()};
    }
    void Load() override { settings_->Load(); }
    long DBType() override {
        const auto dbInfo = settings_->DBInfo();
        // Raised instead of returning a number, because a caller could take any number for a real
        // database type.
        if (!dbInfo) throw vb::RuntimeError(91, "The database type is not known.");
        return static_cast<long>(dbInfo->DBType());
    }
    void TakeStoredTimeout(const std::shared_ptr<ado::Connection>& connection) override {
        connection->CommandTimeout(
            CTableConfigOptions::CommandTimeoutSource::StoredOrOwn(*connection));
        // The settings read on a connection of their own, which takes it too.
        settings_->TakeStoredTimeout();
    }
    // The database info object is pointed at the new connection before its type is asked for. The
    // time-out is set whether or not such an object exists.
    void PrepareConnection(const std::shared_ptr<ado::Connection>& connection,
                           bool reopened) override {
        const auto dbInfo = settings_->DBInfo();
        if (dbInfo) dbInfo->SetAdoConnectionRef(connection);
        connection->CommandTimeout(settings_->DatabaseConnectionTimeout());
        // ARITHABORT belongs to a SQL Server session, and a reopened connection is a new session
        // that starts again from the defaults. Other products do not know the statement, hence the
        // test of the type.
        if (reopened && dbInfo && dbInfo->DBType() == EDBType_SQLServer)
            connection->Execute("SET ARITHABORT ON");
    }

  private:
    std::shared_ptr<CConfigSettings> settings_;
    /// Re-dated when the close-date setting is saved.
    std::shared_ptr<CTableCalendar> calendar_;
};

}  // namespace

std::string CMainEnvironment::DefaultAdminWebSiteUID() {
    return CWebDSN().DefaultAdminWebSiteUID();
}

void CMainEnvironment::DefaultAdminWebSiteUID(const std::string& id) {
    CWebDSN().SetDefaultAdminWebSiteUID(id);
}

void CMainEnvironment::KeepDataSource(const std::string& id, const DataSourceInfo& values) {
    // The values are passed by position: name, user, password, parameters, prefix. A changed order
    // would still compile, since all are handed over as plain values.
    CWebDSN().RestoreDefaultAdminWebSiteUID(
        id, {values.name, values.userId, values.password, values.parameters, values.objectPrefix});
}

// The list is emptied first, so after a failure the caller holds no ids from an earlier call, only
// the error text. An empty store is a success with an empty list.
bool CMainEnvironment::DataSourceIds(std::vector<std::string>& ids, std::string& error) {
    ids.clear();
    CWebDSN store;
    vb::Variant list;
    long count = 0;
    if (!store.GetDSNList(list, count)) {
        error = store.LastErrorMessage();
        return false;
    }
    // The list is a two-dimensional array with the column first and rows counted from 1. With a
    // count of 3 the ids are read from (1,1), (1,2) and (1,3).
    for (long row = 1; row <= count; ++row) ids.push_back(vb::CStr(list.Array().At(1, row)));
    return true;
}

bool CMainEnvironment::DataSourceEntry(const std::string& id, DataSourceInfo& entry) {
    return CWebDSN().GetDSNEntry(id, entry.name, entry.userId, entry.password, entry.parameters,
                                 entry.objectPrefix);
}

bool CMainEnvironment::RestoreDataSourceEntry(const std::string& id, const DataSourceInfo& entry,
                                              std::string& error) {
    // The store is kept in a variable because the error text has to be read from the same object
    // whose update failed.
    CWebDSN store;
    if (store.UpdateDataSource(id, entry.name, entry.userId, entry.password, entry.parameters,
                               entry.objectPrefix))
        return true;
    error = store.LastErrorMessage();
    return false;
}

std::unique_ptr<IMainSettings> CMainEnvironment::NewSettings() {
    return std::make_unique<CMainSettings>();
}

std::string CMainEnvironment::ConnectionString(const DataSourceInfo& source) {
    return MAdoHelper::MakeConnectionString(source.name, source.userId, source.password,
                                            source.parameters, source.objectPrefix);
}

std::shared_ptr<ado::Connection> CMainEnvironment::OpenConnection(const DataSourceInfo& source) {
    // The ODBC entry as odbc.ini holds it now, also when another program has
    // just corrected it: not the values the driver manager read before.
    COdbcIniFile::ForgetValuesRead();
    std::shared_ptr<ado::Connection> connection = std::make_shared<ado::Connection>();
    // The helper receives the address of lastConnectionFailure_, the text that
    // LastConnectionFailure hands out, so each call works on the same single text.
    MAdoHelper::OpenAdoConnectionFor(source.name, source.userId, source.password, source.parameters,
                                     source.objectPrefix, connection, nullptr,
                                     &lastConnectionFailure_);
    return connection;
}

std::string CMainEnvironment::DriverOf(const std::string& dsn) {
    CODBCDataSource entry;
    entry.SetName(dsn);
    // The name has to be set before the refresh, which looks the entry up by it.
    entry.RefreshResolved();
    return entry.Driver();
}

// Gives a path only when the entry's "Database" value names an existing regular file. A value that
// is just a database name on a server normally yields an empty string, which callers take as "not
// a file database".
std::string CMainEnvironment::DatabaseFileOf(const std::string& dsn) {
    if (dsn.empty()) return {};
    CODBCDataSource entry;
    entry.SetName(dsn);
    entry.RefreshResolved();
    const std::string database = entry.GetPropertyValue("Database");
    std::error_code ec;
    if (database.empty() || !std::filesystem::is_regular_file(database, ec)) return {};
    // The path is tidied by its text alone, without resolving symbolic links:
    // "/data/old/../main.db" becomes "/data/main.db".
    return std::filesystem::absolute(database, ec).lexically_normal().string();
}

// An empty result means the database could be read, or that a reference is missing and nothing was
// tested. The reason is taken from the first source that has one: the connection's errors, the
// exception, then the inspection's own message.
std::string CMainEnvironment::UnreadableDatabase(const std::shared_ptr<ado::Connection>& connection,
                                                 const std::shared_ptr<CConfigSettings>& settings) {
    if (!connection || !settings) return {};
    CDatabaseInitialize inspection;
    inspection.SetAdoConnectionRef(connection);
    inspection.SetConfigSettingsRef(settings);
    EDatabaseContents contents = EDatabaseContents_Empty;
    std::string reason;
    try {
        // Only whether the inspection succeeds matters here. A readable database without tables is
        // no failure, so the contents are not looked at.
        if (inspection.InspectDatabase(contents)) return {};
    } catch (const std::exception& e) {
        reason = e.what();
    }
    // The driver's own words, without the "[driver]" marks in front.
    for (const ado::Error& error : connection->Errors()) {
        std::string text = error.Description();
        // Strips one mark per turn: "[A][B]disk error" becomes "[B]disk error", then "disk error".
        // The search for "]" is also what ends the loop on an unclosed bracket, where the erase
        // would remove nothing and the loop would never finish.
        while (text.starts_with('[') && text.find(']') != std::string::npos)
            text.erase(0, text.find(']') + 1);
        // An error that consists of marks alone is passed over, so that the next one can supply
        // the reason.
        if (!text.empty()) {
            reason = text;
            break;
        }
    }
    if (reason.empty()) reason = inspection.LastErrorMessage();
    // The name is looked for from the most exact to the least: the file's path, the catalog the
    // driver reports, and last the data source name.
    std::string database = DatabaseFileOf(settings->DataSourceName());
    if (database.empty()) {
        try {
            database = vb::CStr(connection->Properties().Item("Current Catalog").Value());
        } catch (const std::exception&) {
            // named by its data source
        }
    }
    if (database.empty()) database = settings->DataSourceName();
    return "The database " + database + " cannot be read: " + reason;
}

long CMainEnvironment::StartupLockWait(const std::shared_ptr<ado::Connection>& connection,
                                       std::string& waitName) {
    return CLockWaitInAll::LockWaitOf(connection, waitName);
}

std::string CMainEnvironment::OtherProgramsLock(
    const std::shared_ptr<ado::Connection>& connection) {
    if (!CLockWaitInAll::OnSqlite(connection)) return {};
    std::string reason;
    try {
        // Reading the schema table needs SQLite's shared lock on the file, so a program that shuts
        // out readers makes even this small query fail. The rows are of no interest, only whether
        // the statement runs.
        connection->Execute("SELECT COUNT(*) FROM sqlite_master", nullptr,
                            ado::adCmdText | ado::adExecuteNoRecords);
    } catch (const vb::RuntimeError& e) {
        // This exception type is passed on to the message builder. Other exceptions cannot be, so
        // their own text is used when the connection lists no errors.
        reason = MAdoHelper::BuildErrorMessage(&e, &connection->Errors());
    } catch (const std::exception& e) {
        reason = MAdoHelper::BuildErrorMessage(nullptr, &connection->Errors());
        if (reason.empty()) reason = e.what();
    }
    // Any other failure is told by the read of the database that follows.
    return MAdoHelper::SaysDatabaseIsBusy(reason) ? reason : std::string();
}

// Every call builds new step objects, which the caller owns. With a chooser there are five,
// without one four.
std::vector<std::unique_ptr<IStartupProcess>> CMainEnvironment::NewStartupSteps() {
    std::vector<std::unique_ptr<IStartupProcess>> steps;
    // The upgrade check has to come first, because its StopsStartup can tell that the later steps
    // have nothing to work on.
    steps.push_back(std::make_unique<CStartupDbUpgrade>());
    if (reportVersionChooser_)
        steps.push_back(std::make_unique<CStartupSetCrystalVersion>(reportVersionChooser_));
    steps.push_back(std::make_unique<CStartupCopyCrystal9Files>());
    steps.push_back(std::make_unique<CStartupCopyCrystal10Files>());
    steps.push_back(std::make_unique<CStartupOracleCheck>());
    return steps;
}

bool CMainEnvironment::RunConversionBuilder() {
    win::Component component;
    std::string error;
    if (!win::Components::Find("TavoCeGuiLib.CFMain", component, error)) return false;
    // A relative path would depend on the current folder, so it is refused like a component that
    // is not a program.
    if (component.kind != win::ComponentKind::Program || !component.file.is_absolute())
        return false;
    pid_t pid = 0;
    if (win::Process::Start({component.file.string()}, pid) != 0) return false;
    // The builder is shown as a modal window over the main window: the main
    // window takes no input meanwhile (its busy state), but it draws and
    // runs its events.
    win::Process::Wait(pid, [] { host::Yield(); });
    // True means that the program was started and has been waited for. Its exit status plays no
    // part.
    return true;
}

}  // namespace tavo
