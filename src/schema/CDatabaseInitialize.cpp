/*
 * Rebuilds a database in a fixed order: drop, create tables, load defaults, create objects,
 * upgrade, record the version. The steps share the connection, the configuration and lastError_,
 * and tell what they do through Progress. The version found in the new configuration table is held
 * in newTablesVersion_ while its column stays blank, and is written back after the upgrade, so an
 * interrupted run can be told from a finished one. reportVersion_ decides both which report table
 * gets default data and whether reports are deployed, so it has to be chosen before either.
 */
#include "schema/CDatabaseInitialize.h"

#include <filesystem>

#include "ado/Connection.h"
#include "platform/IDBInfoSource.h"
#include "platform/CTableConfigOptions.h"
#include "platform/MAdoHelper.h"
#include "schema/CDBObjectFactory.h"
#include "schema/IDBObject.h"
#include "schema/IReportServer.h"
#include "schema/IWebReportsVersion.h"
#include "schema/MSchemaHelper.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

// A provider error of a grant that is not one of SQL Server's "already done" answers.
bool IsSqlError(const ado::Errors& errors) {
    // Only the first entry decides. An empty collection, a zero number or one of the listed native
    // codes counts as no error, so a first entry with 15023 lets the grant go on and one with an
    // unlisted code ends it.
    if (errors.Count() == 0 || errors.Item(0).Number() == 0) return false;
    switch (errors.Item(0).NativeError()) {
        case 0:
        case 15023:
        case 15024:
        case 15341:
        case 15481:
        case 15486:
        case 15488:
            return false;
        default:
            return true;
    }
}

// Scans the whole collection rather than the first entry, so the missing-table code is found at
// any position. An empty collection gives false.
bool MissingTable(const ado::Errors& errors) {
    for (long i = 0; i < errors.Count(); ++i)
        if (errors.Item(i).Number() == ado::DB_E_NOTABLE) return true;
    return false;
}

// Message pieces of CreateObjects for one kind of object. The object name goes between each and
// eachEnd; failure has to end with an opening quote because the caller adds the name and the
// closing one; end starts with a space because it follows a number.
struct CreationTexts {
    const char* start;
    const char* list;
    const char* each;
    const char* eachEnd;
    const char* failure;
    const char* end;
};

// Any kind without a case of its own gets the trigger texts, so a further kind passed to
// CreateObjects needs a case here.
CreationTexts TextsOf(EDBObjectTypes kind) {
    switch (kind) {
        case EDBObjectTypes_Index:
            return {"Creating indexes...",      "Unable to get a list of indexes: ",
                    "Creating index '",         "'",
                    "Unable to create index '", " indexes created."};
        case EDBObjectTypes_StoredProcedure:
            return {"Creating stored procedures...",
                    "Unable to get a list of stored procedures: ",
                    "Creating stored procedure '",
                    "'...",
                    "Unable to create stored procedure '",
                    " stored procedures created."};
        case EDBObjectTypes_View:
            return {"Creating views...",       "Unable to get a list of views: ",
                    "Creating view '",         "'",
                    "Unable to create view '", " views created."};
        default:
            return {"Creating Triggers...",       "Unable to get a list of Triggers: ",
                    "Creating trigger '",         "'",
                    "Unable to create trigger '", " Triggers created."};
    }
}

}  // namespace

// Both handlers capture this, so the object has to stay at its address while tableManager_ or
// upgrade_ can report. The two flags of an upgrade message are dropped: its headings and errors
// arrive as ordinary lines.
CDatabaseInitialize::CDatabaseInitialize() {
    tableManager_.OnStatusMessage([this](const std::string& m) { Progress(m); });
    upgrade_.OnProgressMessage([this](const std::string& m, bool, bool) { Progress(m); });
}

// Inspection, drop and creation all walk this list, so an id added to the range is looked for,
// dropped and created alike.
std::vector<long> CDatabaseInitialize::AllTables() {
    std::vector<long> ids;
    for (long id = EAdminTable_First; id <= EAdminTable_Last; ++id)
        if (id != EAdminTable_ReportReportingServices) ids.push_back(id);
    return ids;
}

// The sequence is handed to the load as it stands, with 12 after 47 and 52 before 50, so sorting
// it would change the load order. Any version but exactly "RS", an empty one included, selects
// EAdminTable_Report.
std::vector<long> CDatabaseInitialize::DefaultDataTables(const std::string& ReportVersion) {
    const long report =
        ReportVersion == "RS" ? EAdminTable_ReportReportingServices : EAdminTable_Report;
    return {7, 22, 24, 25, 27, report, 31, 32, 33, 40, 43, 45, 46, 47, 12, 48, 52, 50, 49, 51};
}

void CDatabaseInitialize::Progress(const std::string& Msg, bool Group) const {
    if (progress_) progress_(Msg, Group);
}

// Overwrites lastError_ either way: an empty answer means nothing is missing and also wipes an
// earlier message.
bool CDatabaseInitialize::HasReferences() {
    lastError_ = MSchemaHelper::MissingReference(conn_, config_);
    return lastError_.empty();
}

// Called for each local manager and again before each load, so a connection or calendar set after
// construction is the one used.
void CDatabaseInitialize::PrepareTableManager(CTableManager& Manager) {
    Manager.SetAdoConnectionRef(conn_);
    Manager.SetConfigSettingsRef(config_);
    Manager.SetCalendarRef(calendar_);
}

// Reads the version first and looks for single tables only when that read failed on a missing
// table. A configuration table with a blank version, or any known table without a configuration
// table, gives Incomplete. After a false return Contents is still Empty and says nothing about the
// database.
bool CDatabaseInitialize::InspectDatabase(EDatabaseContents& Contents) {
    lastError_.clear();
    Contents = EDatabaseContents_Empty;
    if (!HasReferences()) return false;
    upgrade_.SetAdoConnectionRef(conn_);
    upgrade_.SetConfigSettingsRef(config_);
    std::string version;
    if (upgrade_.ReadDatabaseVersion(version)) {
        Contents = version.empty() ? EDatabaseContents_Incomplete : EDatabaseContents_Initialized;
        return true;
    }
    // Only a missing configuration table lets the look go on: any other
    // failure means the database itself cannot be read.
    if (!MissingTable(conn_->Errors())) {
        // upgrade_ still holds the text of its failed read, as nothing has called it since.
        lastError_ = "The database cannot be read: " + upgrade_.LastErrorMessage();
        return false;
    }
    const std::shared_ptr<IDBInfo> db = config_->DBInfo();
    for (long id : AllTables()) {
        if (db->ObjectExists(CTableManager::PhysicalName(id), EDBObjectTypes_Table)) {
            // One table is enough to show an unfinished run, so the search ends at the first hit.
            Contents = EDatabaseContents_Incomplete;
            break;
        }
    }
    return true;
}

bool CDatabaseInitialize::DropAllTables() {
    lastError_.clear();
    if (!HasReferences()) return false;
    CTableManager manager;
    PrepareTableManager(manager);
    EDatabaseContents contents;
    if (!InspectDatabase(contents)) {
        Progress("Dropping all tables...", true);
        // InspectDatabase has put the reason into lastError_; the note is added on a new line so
        // that the reason stays first.
        lastError_ += "\r\nNothing was dropped.";
        Progress("Error dropping tables.");
        return false;
    }
    // A new database has no table to drop, and no line says otherwise.
    if (contents == EDatabaseContents_Empty) return true;
    Progress("Dropping all tables...", true);
    std::vector<long> ids = AllTables();
    if (manager.DropTables(ids)) {
        Progress("Tables dropped.");
        return true;
    }
    Progress("Error dropping tables.");
    lastError_ = manager.LastErrorMessage();
    return false;
}

// Goes on after a failed drop, so lastError_ ends up with the last failure; a folder whose
// definitions cannot be loaded is given up as a whole. Which is more than wording: the exact text
// "custom" makes the dropped names be remembered.
void CDatabaseInitialize::DropObjects(const char* Folder, const std::string& Which) {
    CDBObjectFactory factory;
    factory.SetAdoConnectionRef(conn_);
    factory.SetConfigSettingsRef(config_);
    std::vector<std::shared_ptr<IDBObject>> objects;
    if (!factory.LoadFromXMLPath(config_->DBInfo()->DBTypeIdentifier(),
                                 MSchemaHelper::DefinitionFolder(Folder), EDBObjectTypes_All,
                                 objects)) {
        lastError_ = "Error dropping " + Which + " database objects: " + factory.LastErrorMessage();
        return;
    }
    for (auto& object : objects) {
        if (object->ObjectType() == EDBObjectTypes_DBUpgrade) continue;
        const std::string name = object->ObjectName();
        // Only what is there is reported: a new database has none of them.
        const bool existed = object->ObjectExists();
        if (existed && !dropHeaderShown_) {
            Progress("Dropping all database objects...", true);
            dropHeaderShown_ = true;
        }
        if (existed) Progress("Dropping " + Which + " DB object '" + name + "'");
        // The drop is asked for even when the object was not found; existed governs only the
        // messages and the list of custom names.
        if (!object->DropObjectInDB()) {
            lastError_ = "Unable to drop " + Which + " db object '" + name +
                         "': " + object->LastErrorMessage();
            continue;
        }
        // Remembered only after a successful drop. CreateObjects reads the Standard folder alone,
        // so DatabaseInitialize names these objects in a warning.
        if (existed && Which == "custom") droppedCustom_.push_back(name);
    }
}

// The header flag and the name list are reset once for both folders, so a single heading covers
// them. Missing references also return true, with the reason left in lastError_.
bool CDatabaseInitialize::DropAllDBObjects() {
    lastError_.clear();
    if (!HasReferences()) return true;
    dropHeaderShown_ = false;
    droppedCustom_.clear();
    DropObjects("Standard", "standard");
    DropObjects("Custom", "custom");
    return true;
}

// Passes the manager a list of one id, so that the progress line precedes the work on that table
// and a failure can name it.
bool CDatabaseInitialize::CreateOneTable(CTableManager& Manager, long Id) {
    std::vector<long> list{Id};
    std::string name = Manager.TableListDescriptive(list);
    // The description can run over several lines; the messages take what stands before the first
    // break, so "A\r\nB" becomes "A".
    if (const std::size_t crlf = name.find("\r\n"); crlf != std::string::npos) name.resize(crlf);
    Progress("Creating table '" + name + "'...");
    if (Manager.CreateTables(list)) return true;
    lastError_ = Manager.LastErrorMessage();
    Progress("Failed to create table '" + name + "': " + lastError_);
    return false;
}

// Stops at the first table that fails and leaves the earlier ones in place; the next
// DatabaseInitialize drops them.
bool CDatabaseInitialize::CreateAllTables() {
    lastError_.clear();
    CTableManager manager;
    PrepareTableManager(manager);
    Progress("Creating tables...", true);
    for (long id : AllTables()) {
        if (!CreateOneTable(manager, id)) return false;
        // The version is blanked as soon as its table exists, not after the loop, so that a
        // failure in a later table already leaves a database that records no version.
        if (id == EAdminTable_Config && !HoldBackDatabaseVersion()) return false;
    }
    Progress("Tables created.");
    return true;
}

// Works with the member tableManager_ and not with a local one, because only the member relays its
// status messages to Progress.
bool CDatabaseInitialize::LoadDefaults(const std::vector<long>& Ids, const std::string& Start) {
    lastError_.clear();
    if (!HasReferences()) return false;
    PrepareTableManager(tableManager_);
    Progress(Start, true);
    std::vector<long> list = Ids;
    if (tableManager_.LoadTables(list, CTableConfigOptions::DefaultsFolder().string() + "/")) return true;
    lastError_ = tableManager_.LastErrorMessage();
    Progress(lastError_);
    return false;
}

bool CDatabaseInitialize::LoadConfigTable() {
    return LoadDefaults({EAdminTable_ConfigOptions}, "Loading Configuration table...");
}

// Depends on reportVersion_, so ChooseWebReportsVersion has to run first; without a choice the
// plain report table is loaded.
bool CDatabaseInitialize::LoadTables() {
    return LoadDefaults(DefaultDataTables(reportVersion_), "Loading tables...");
}

// Creates the standard objects of one kind and stops at the first failure, leaving those already
// created. For a view named X the lines read "Creating views...", "Creating view 'X'" and finally
// "1 views created."
bool CDatabaseInitialize::CreateObjects(EDBObjectTypes Kind) {
    lastError_.clear();
    const CreationTexts texts = TextsOf(Kind);
    CDBObjectFactory factory;
    factory.SetAdoConnectionRef(conn_);
    factory.SetConfigSettingsRef(config_);
    Progress(texts.start, true);
    std::vector<std::shared_ptr<IDBObject>> objects;
    if (!factory.LoadFromXMLPath(config_->DBInfo()->DBTypeIdentifier(),
                                 MSchemaHelper::DefinitionFolder("Standard"), Kind, objects)) {
        lastError_ = texts.list + factory.LastErrorMessage();
        return false;
    }
    for (auto& object : objects) {
        Progress(texts.each + object->ObjectName() + texts.eachEnd);
        object->SetAdoConnectionRef(conn_);
        object->SetConfigSettingsRef(config_);
        // No drop is asked for, because DatabaseInitialize has DropAllDBObjects run before any
        // object is created.
        if (!object->CreateObjectInDB(/*DropIfExists=*/false)) {
            lastError_ = texts.failure + object->ObjectName() + "': " + object->LastErrorMessage();
            return false;
        }
    }
    // Reached only when no creation failed, so the size of the list is the number created; an
    // empty list succeeds and reports 0.
    Progress(std::to_string(objects.size()) + texts.end);
    return true;
}

// Forgets an earlier choice first. Without a chooser the version stays empty, which later means
// the plain report table and no report deployment.
bool CDatabaseInitialize::ChooseWebReportsVersion() {
    lastError_.clear();
    Progress("Setting Web Reports version...", true);
    reportVersion_.clear();
    if (!reportsVersion_) return true;
    std::string error;
    if (reportsVersion_->Choose(reportVersion_, error)) return true;
    lastError_ = "Set Web Reports version failed: " + error;
    Progress(lastError_, true);
    return false;
}

// Keeps the version in newTablesVersion_, which RunDatabaseUpgrade starts from and
// RecordDatabaseVersion may write back. The read has to come before the write, and && sees to it
// that a failed read leaves the column untouched.
bool CDatabaseInitialize::HoldBackDatabaseVersion() {
    upgrade_.SetAdoConnectionRef(conn_);
    upgrade_.SetConfigSettingsRef(config_);
    if (upgrade_.ReadDatabaseVersion(newTablesVersion_) && upgrade_.SetDatabaseVersion(""))
        return true;
    lastError_ = upgrade_.LastErrorMessage();
    Progress(lastError_);
    return false;
}

// Prefers the version the upgrade reports: with "5.1" held back and "5.3" reported, "5.3" is
// written; with none reported, "5.1" is. When both are empty nothing is written and the call still
// succeeds.
bool CDatabaseInitialize::RecordDatabaseVersion() {
    const std::string& upgraded = upgrade_.LatestDatabaseVersion();
    const std::string version = upgraded.empty() ? newTablesVersion_ : upgraded;
    if (version.empty() || upgrade_.SetDatabaseVersion(version)) return true;
    lastError_ = upgrade_.LastErrorMessage();
    Progress(lastError_);
    return false;
}

bool CDatabaseInitialize::RunDatabaseUpgrade() {
    lastError_.clear();
    upgrade_.SetAdoConnectionRef(conn_);
    upgrade_.SetConfigSettingsRef(config_);
    Progress("Upgrading database...", true);
    // The starting version is passed in because its column is blank at this point. Steps that
    // cannot be listed are reported without stopping the initialisation, whereas a step that fails
    // does stop it.
    if (!upgrade_.InitializeFrom(newTablesVersion_)) {
        lastError_ = upgrade_.LastErrorMessage();
        Progress(lastError_);
        return true;
    }
    if (upgrade_.UpgradeDatabase()) return true;
    lastError_ = upgrade_.LastErrorMessage();
    return false;
}

// Any web report version but "RS" is a success with nothing done. Errors raised during the
// deployment end here as a false return with their text in lastError_, which the caller turns into
// a warning.
bool CDatabaseInitialize::DeployReportingServices() {
    lastError_.clear();
    if (reportVersion_ != "RS") return true;
    Progress("Deploying Reporting Services Reports...", true);
    if (!reportServer_) {
        lastError_ = "No report server is available for the deployment.";
        Progress(lastError_);
        return false;
    }
    // Each report file's status message is a progress message of this run,
    // for as long as the deployment lasts.
    reportServer_->SetStatusMessageHandler(
        [this](const std::string& Msg, bool&) { Progress(Msg); });
    // Takes the handler away on each way out, by return or by exception. The handler captures
    // this, and the server is shared, so it can outlive this object.
    struct Unrelay {
        IReportServer& server;
        ~Unrelay() { server.SetStatusMessageHandler({}); }
    } unrelay{*reportServer_};
    try {
        return DeployToReportServer();
    } catch (const vb::RuntimeError& e) {
        lastError_ = e.Description;
    } catch (const std::exception& e) {
        lastError_ = e.what();
    }
    Progress(lastError_);
    return false;
}

bool CDatabaseInitialize::DeployToReportServer() {
    // Receives the result of a call already made, so a text such as "Creating folder structure"
    // appears once that work has succeeded. The failure text ends in spaces because the server's
    // message is appended to it.
    auto step = [&](bool ok, const std::string& done, const std::string& failed) {
        if (ok) {
            Progress(done);
            return true;
        }
        lastError_ = reportServer_->LastErrorMessage();
        Progress(failed + lastError_);
        return false;
    };
    if (!step(reportServer_->CreateFolderStructure(), "Creating folder structure",
              "Not able to create folder structure.  "))
        return false;
    if (!step(reportServer_->CreateDataSource(), "Creating data source",
              "Not able to create data source.  "))
        return false;
    // The image is sought from the parent of the current folder: started in /opt/app/bin, the path
    // is /opt/app/Server/Web/images/ReportLogo.JPG.
    const fs::path logo =
        fs::current_path().parent_path() / "Server" / "Web" / "images" / "ReportLogo.JPG";
    if (!fs::exists(logo)) {
        Progress("Report image file is missing: " + logo.string());
        return false;
    }
    if (!step(reportServer_->DeployReportLogoImage(logo.string()), "Deploying report image",
              "Not able to deploy report image.  "))
        return false;
    if (!reportServer_->DeployReports()) {
        lastError_ = reportServer_->LastErrorMessage();
        Progress(lastError_);
        return false;
    }
    // A successful deployment can leave this note in LastErrorMessage. It is compared word for
    // word, so a change of the text on one side alone would report an empty deployment as
    // completed.
    const std::string none = "No reporting service reports were found to be deployed";
    Progress(reportServer_->LastErrorMessage() == none
                 ? none
                 : "Reporting Services reports deployment succesfully completed");
    return true;
}

// The order matters: the login has to be known to the server before it gets access to the
// database, and has to be a user there before it can join the two roles. The first statement that
// fails ends the sequence.
bool CDatabaseInitialize::GrantWebLogin(const std::string& Login) {
    const std::string login = "'" + MAdoHelper::QuoteSqlString(Login) + "'";
    const std::string database =
        MAdoHelper::GetConnectionStringValue(conn_->ConnectionString(), "Database");
    std::vector<std::string> statements{"sp_grantlogin " + login, "sp_grantdbaccess " + login};
    // Without a Database entry in the connection string there is no name to set, and the login
    // keeps its default database.
    if (!database.empty())
        statements.push_back("sp_defaultdb " + login + ", '" +
                             MAdoHelper::QuoteSqlString(database) + "'");
    statements.push_back("sp_addrolemember 'db_datareader', " + login);
    statements.push_back("sp_addrolemember 'db_datawriter', " + login);
    for (const std::string& sql : statements) {
        // Emptied before each statement, so that the check after it judges this statement and not
        // an earlier one.
        conn_->Errors().Clear();
        try {
            conn_->Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
        } catch (const vb::RuntimeError&) {
            // judged by the errors below
        }
        if (IsSqlError(conn_->Errors())) return false;
    }
    return true;
}

// Gives no result, because the database is already complete: a login that cannot be granted access
// merely gets no success line.
void CDatabaseInitialize::ConfigureSqlSecurity() {
    if (config_->DBInfo()->DBType() != EDBType_SQLServer) return;
    Progress("Configuring SQL security database...", true);
    const std::string server =
        MAdoHelper::GetConnectionStringValue(conn_->ConnectionString(), "Server");
    // The accounts need a machine name, not an instance. "(local)" in any case becomes the
    // computer's name, and "HOST1\SQL" is cut at the backslash to "HOST1", which gives the login
    // "HOST1\ASPNET".
    std::string machine = vb::UCase(server) == "(LOCAL)" ? MSchemaHelper::ComputerName() : server;
    if (const std::size_t slash = machine.find('\\'); slash != std::string::npos)
        machine.resize(slash);
    for (const std::string& login :
         {machine + "\\ASPNET", std::string("NT AUTHORITY\\Network Service")})
        if (GrantWebLogin(login)) Progress(login + " user successfully configured");
}

bool CDatabaseInitialize::DatabaseInitialize() {
    lastError_.clear();
    // Cleared so that the version of an earlier run cannot be recorded for this one.
    newTablesVersion_.clear();
    if (!HasReferences()) return false;
    if (!DropAllTables()) return false;
    // The result is not tested, as it is true on every path; an object that could not be dropped
    // does not stop the run.
    DropAllDBObjects();
    if (!CreateAllTables()) return false;
    if (!LoadConfigTable()) return false;
    // The options in the database have just been replaced, so the settings are read again before
    // the later steps use them and before Save.
    config_->Reload();
    if (!ChooseWebReportsVersion()) return false;
    if (!LoadTables()) return false;
    if (!config_->Save()) {
        lastError_.clear();
        return false;
    }
    for (EDBObjectTypes kind : {EDBObjectTypes_Index, EDBObjectTypes_StoredProcedure,
                                EDBObjectTypes_View, EDBObjectTypes_Trigger})
        if (!CreateObjects(kind)) return false;
    if (!droppedCustom_.empty())
        Progress("WARNING: Custom database objects were dropped and are not re-created: " +
                 vb::Join(droppedCustom_, ", "));
    if (!RunDatabaseUpgrade()) return false;
    // This write turns the database from incomplete to initialised, so it has to follow each step
    // that can still stop the run.
    if (!RecordDatabaseVersion()) return false;
    // The database is complete from here on: reports that cannot be deployed
    // (no report server yet) are deployed later and do not undo it.
    if (!DeployReportingServices())
        Progress(
            "WARNING: The Reporting Services reports were not deployed; the database is "
            "complete.",
            true);
    ConfigureSqlSecurity();
    Progress("Database initialization completed.", true);
    return true;
}

}  // namespace tavo
