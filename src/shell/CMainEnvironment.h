#pragma once

#include "shell/CStartupSetCrystalVersion.h"
#include "shell/IMainEnvironment.h"

namespace tavo {

/// The main window's outside world on this machine: the data-source store of
/// the machine hive (CWebDSN), connections through MAdoHelper, the ODBC data
/// sources, and the conversion builder registered as a program under the
/// ProgID "TavoCeGuiLib.CFMain". Its configuration objects are CConfigSettings.
class CMainEnvironment : public IMainEnvironment {
  public:
    /// The question of the web reports version step (the window's dialog);
    /// without one that step is left out.
    void ReportVersionChooser(CStartupSetCrystalVersion::Chooser chooser) {
        reportVersionChooser_ = std::move(chooser);
    }
    std::string DefaultAdminWebSiteUID() override;
    void DefaultAdminWebSiteUID(const std::string& id) override;
    void KeepDataSource(const std::string& id, const DataSourceInfo& values) override;
    bool DataSourceIds(std::vector<std::string>& ids, std::string& error) override;
    bool DataSourceEntry(const std::string& id, DataSourceInfo& entry) override;
    bool RestoreDataSourceEntry(const std::string& id, const DataSourceInfo& entry,
                                std::string& error) override;
    std::unique_ptr<IMainSettings> NewSettings() override;
    std::string ConnectionString(const DataSourceInfo& source) override;
    std::shared_ptr<ado::Connection> OpenConnection(const DataSourceInfo& source) override;
    std::string LastConnectionFailure() const override { return lastConnectionFailure_; }
    /// The driver of a system data source, else of a user data source.
    std::string DriverOf(const std::string& dsn) override;
    std::string DatabaseFileOf(const std::string& dsn) override;
    std::string UnreadableDatabase(const std::shared_ptr<ado::Connection>& connection,
                                   const std::shared_ptr<CConfigSettings>& settings) override;
    /// On SQLite, whose writer may lock out readers of the whole database
    /// (BEGIN EXCLUSIVE, or a write that outgrew its cache): the data
    /// source's time-out, or the command time-out when that is shorter (or
    /// the data source waits without end). Other products lock rows and
    /// tables, not the database: -1.
    long StartupLockWait(const std::shared_ptr<ado::Connection>& connection,
                         std::string& waitName) override;
    /// On SQLite one read of the schema; other products: "" at once.
    std::string OtherProgramsLock(const std::shared_ptr<ado::Connection>& connection) override;
    /// The five start-up steps in their order (the web reports version only
    /// with a chooser).
    std::vector<std::unique_ptr<IStartupProcess>> NewStartupSteps() override;
    /// Starts the registered program (an absolute path, without a shell) and
    /// waits for it, yielding to the host about every 50 ms meanwhile; False
    /// when none is registered or it cannot start.
    bool RunConversionBuilder() override;

  private:
    CStartupSetCrystalVersion::Chooser reportVersionChooser_;
    std::string lastConnectionFailure_;
};

}  // namespace tavo
