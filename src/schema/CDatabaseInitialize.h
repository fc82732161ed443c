#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/IDBInfo.h"
#include "schema/CDatabaseUpgrade.h"
#include "schema/CTableManager.h"

namespace tavo::ado {
class Connection;
}

namespace tavo {

class ICalendarYears;
class IDBInfoSource;
class IReportServer;
class IWebReportsVersion;

/// What a database holds of the product's tables.
enum EDatabaseContents {
    /// None of the product's tables.
    EDatabaseContents_Empty = 0,
    /// Some of the product's tables but no recorded database version: an
    /// initialisation that did not finish.
    EDatabaseContents_Incomplete = 1,
    /// The configuration table with a recorded database version.
    EDatabaseContents_Initialized = 2,
};

/// Turns the database of the connection into a new server database holding
/// only the default data: drops every table and schema object the library
/// knows, creates all tables, loads the default data of "Defaults" below the
/// current folder, creates the standard indexes, stored procedures, views
/// and triggers, runs the database upgrade, deploys the reports when
/// Reporting Services is the web report version and, on SQL Server, gives the
/// web site's service accounts access to the database.
///
/// Every step returns False with its reason in LastErrorMessage;
/// DatabaseInitialize stops at the first step that fails. The database
/// version is recorded only once the tables, the default data, the objects and
/// the upgrade steps are all in place, so a run that stops early leaves a
/// database without a version, which InspectDatabase calls incomplete. The
/// report deployment comes after that: its failure is a warning.
class CDatabaseInitialize {
  public:
    /// How a database that is not completely initialised is finished; shown
    /// wherever one is met.
    static constexpr const char* IncompleteDatabaseText =
        "The database was not completely initialised: it records no database version. "
        "Finish it by initialising it again, which drops its tables; for the embedded default "
        "database: tavo-admin --initialize-database --replace-existing";

    /// ProgressMessage(Msg, StartNewGroup).
    using ProgressHandler = std::function<void(const std::string& Msg, bool StartNewGroup)>;

    CDatabaseInitialize();

    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    void SetConfigSettingsRef(std::shared_ptr<IDBInfoSource> Config) {
        config_ = std::move(Config);
    }
    /// The calendar that fills the new calendar table (CTableManager::SetCalendarRef).
    void SetCalendarRef(std::shared_ptr<ICalendarYears> Calendar) {
        calendar_ = std::move(Calendar);
    }
    /// The web report version chooser; without one no version is chosen.
    void SetWebReportsVersion(std::shared_ptr<IWebReportsVersion> Chooser) {
        reportsVersion_ = std::move(Chooser);
    }
    /// The report server of a Reporting Services deployment.
    void SetReportServer(std::shared_ptr<IReportServer> Server) {
        reportServer_ = std::move(Server);
    }
    void OnProgressMessage(ProgressHandler Handler) { progress_ = std::move(Handler); }

    const std::string& LastErrorMessage() const { return lastError_; }

    /// Looks at what the database holds of the product's tables. False when
    /// the database cannot be read at all (a file that is not a database),
    /// with the reason in LastErrorMessage.
    bool InspectDatabase(EDatabaseContents& Contents);
    /// Drops every table the library knows, after checking that the database
    /// can be read: an unreadable one is reported and nothing is dropped.
    bool DropAllTables();
    /// Drops every standard and custom object but the upgrade steps. Never
    /// fails: the text of the last object that could not be dropped stays in
    /// LastErrorMessage.
    bool DropAllDBObjects();
    bool LoadConfigTable();
    bool LoadTables();
    bool DatabaseInitialize();

    /// Every table id but 30, ascending.
    static std::vector<long> AllTables();
    /// The ids of the default data, in load order; 30 in place of 29 when
    /// `ReportVersion` is "RS".
    static std::vector<long> DefaultDataTables(const std::string& ReportVersion);

  private:
    void Progress(const std::string& Msg, bool Group = false) const;
    bool HasReferences();
    void PrepareTableManager(CTableManager& Manager);
    bool CreateAllTables();
    bool CreateOneTable(CTableManager& Manager, long Id);
    bool LoadDefaults(const std::vector<long>& Ids, const std::string& Start);
    bool CreateObjects(EDBObjectTypes Kind);
    void DropObjects(const char* Folder, const std::string& Which);
    bool ChooseWebReportsVersion();
    /// Reads the version that the new configuration row was made with and
    /// clears it until the initialisation has succeeded.
    bool HoldBackDatabaseVersion();
    bool RunDatabaseUpgrade();
    /// Records the version of the new tables, or of the last upgrade step.
    bool RecordDatabaseVersion();
    bool DeployReportingServices();
    /// The steps of the deployment after its start; may raise.
    bool DeployToReportServer();
    void ConfigureSqlSecurity();
    bool GrantWebLogin(const std::string& Login);

    std::shared_ptr<ado::Connection> conn_;
    std::shared_ptr<IDBInfoSource> config_;
    std::shared_ptr<ICalendarYears> calendar_;
    std::shared_ptr<IWebReportsVersion> reportsVersion_;
    std::shared_ptr<IReportServer> reportServer_;
    ProgressHandler progress_;
    std::string lastError_;
    std::string reportVersion_;
    std::string newTablesVersion_;
    std::vector<std::string> droppedCustom_;
    /// Whether the header of the object drops has been shown in this run.
    bool dropHeaderShown_ = false;
    CTableManager tableManager_;
    CDatabaseUpgrade upgrade_;
};

}  // namespace tavo
