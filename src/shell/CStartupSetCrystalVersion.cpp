/*
 * Lets the administrator choose the web report release and stores it with the three report folders
 * that belong to it. Run first passes a series of conditions, each of which ends the step quietly
 * with success, and only then calls the chooser. The static helpers turn the chosen code and the
 * database type into folder names. Choose takes the same path through Startup, but with the
 * question forced.
 */
#include "shell/CStartupSetCrystalVersion.h"

#include <exception>
#include <system_error>

#include "platform/CConfigSettings.h"
#include "platform/CTableConfigOptions.h"
#include "platform/EAdminTables.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "schema/CTableManager.h"

namespace tavo {
namespace {

bool OptionTableExists(const std::shared_ptr<ado::Connection>& connection,
                       const std::shared_ptr<CConfigSettings>& settings) {
    try {
        CTableManager tables;
        tables.SetAdoConnectionRef(connection);
        tables.SetConfigSettingsRef(settings);
        return tables.TableExists(tables.GetTableName(EAdminTable_ConfigOptions));
    } catch (const std::exception&) {
        // A failed lookup counts as "no table", so Run ends with success and asks nothing.
        return false;
    }
}

bool ReleaseRecorded(const std::shared_ptr<ado::Connection>& connection,
                     CConfigSettings& settings) {
    try {
        CTableConfigOptions options;
        options.SetAdoConnectionRef(connection);
        options.SetConfigSettingsRef(&settings);
        return options.ConfigOptionExists("CrystalRelease");
    } catch (const std::exception&) {
        // Here a failure counts as "not recorded", so Run goes on to ask.
        return false;
    }
}

}  // namespace

std::string CStartupSetCrystalVersion::DatabaseCode(long dbType) {
    switch (dbType) {
        case EDBType_DB2:
            return "DB2";
        case EDBType_Oracle:
            return "ORA";
        case EDBType_SQLServer:
            return "SQL";
        default:
            return "UNK";
    }
}

std::string CStartupSetCrystalVersion::FolderTree(const std::string& code,
                                                  const std::string& databaseCode) {
    if (code == "85") return "Reports85";
    if (code == "RS") return "ReportsMSRS";
    // Only these two codes depend on the database: "90" on Oracle gives "ReportsORA", while "85"
    // gives "Reports85" on any database.
    if (code == "90" || code == "10") return "Reports" + databaseCode;
    return "";
}

std::filesystem::path CStartupSetCrystalVersion::BaseFolder(const std::filesystem::path& current) {
    const std::filesystem::path parent =
        current == current.root_path() ? current : current.parent_path();
    // The empty last part adds the closing separator: "/opt/tavo/Admin" gives "/opt/tavo/Server/".
    return parent / "Server" / "";
}

bool CStartupSetCrystalVersion::Choose(std::string& ReportVersion, std::string& Error) {
    // Must be set before Startup, because Run reads it. Going through Startup also clears the old
    // error and checks the references.
    forceAsk_ = true;
    const bool ok = Startup();
    ReportVersion = reportVersion_;
    Error = LastErrorMessage();
    return ok;
}

bool CStartupSetCrystalVersion::Run() {
    if (!MAdoHelper::IsConnectionOpen(connection_)) return true;
    // Stays unknown when the information is missing or throws; DatabaseCode then gives "UNK".
    long dbType = EDBType_Unknown;
    try {
        if (const auto dbInfo = settings_->DBInfo()) dbType = dbInfo->DBType();
    } catch (const std::exception&) {
    }
    if (!OptionTableExists(connection_, settings_)) return true;
    std::error_code ec;
    const std::filesystem::path base = BaseFolder(std::filesystem::current_path(ec));
    if (ReleaseRecorded(connection_, *settings_) && !forceAsk_) return true;
    if (!chooser_) return true;

    const std::string code = chooser_();
    const std::string tree = FolderTree(code, DatabaseCode(dbType));
    {
        // The release and the folders are stored together by one Save, whose
        // failure the step reports: the administrator's answer is not lost
        // without a word.
        const CConfigSettings::SaveHold hold(*settings_);
        // "RS" is stored as release "85"; the difference survives in the folders ("ReportsMSRS")
        // and in reportVersion_, which keeps "RS".
        settings_->SetWebCrystalRelease(code == "RS" ? "85" : code);
        if (!tree.empty()) {
            reportVersion_ = code;
            // For code "10" on SQL Server and base "/opt/tavo/Server/" this gives
            // "/opt/tavo/Server/ReportsSQL/Custom/".
            settings_->SetReportCustomPath((base / tree / "Custom" / "").string());
            settings_->SetReportPublishedPath((base / tree / "Published" / "").string());
            settings_->SetReportStandardPath((base / tree / "Standard" / "").string());
        }
    }
    // Called after the block above has ended the hold, so that this one call's result covers all
    // the values set there.
    if (settings_->Save()) return true;
    lastErrorMessage_ = "Unable to save configuration settings: " + settings_->LastErrorMessage();
    return false;
}

}  // namespace tavo
