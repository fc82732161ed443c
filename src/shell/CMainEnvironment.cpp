#include "shell/CMainEnvironment.h"

#include "ado/Connection.h"
#include "platform/CWebDSN.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "utilities/CODBCDataSource.h"
#include "vb/RuntimeError.h"
#include "win/Components.h"
#include "win/Process.h"

namespace tavo {
namespace {

/// A configuration object of the main window that holds the administrator's
/// data source as the store gave it, and the dialect of its connection.
class CStoreSettings : public IMainSettings {
  public:
    CStoreSettings() {
        CWebDSN().GetConfigSettingsDSNInfo(source_.name, source_.userId, source_.password,
                                           source_.parameters, source_.objectPrefix);
    }
    std::shared_ptr<CConfigSettings> Object() const override { return nullptr; }
    DataSourceInfo DataSource() override { return source_; }
    void Load() override { ReadDialect(); }
    long DBType() override {
        if (!dbInfo_) throw vb::RuntimeError(91, "The database type is not known yet.");
        return static_cast<long>(dbInfo_->DBType());
    }
    void PrepareConnection(const std::shared_ptr<ado::Connection>& connection, bool) override {
        connection_ = connection;
        ReadDialect();
    }

  private:
    void ReadDialect() {
        if (MAdoHelper::IsConnectionOpen(connection_))
            MAdoHelper::GetDBInfoFromADOConnection(connection_, dbInfo_, /*ShowWarning=*/false);
    }
    DataSourceInfo source_;
    std::shared_ptr<ado::Connection> connection_;
    std::shared_ptr<IDBInfo> dbInfo_;
};

}  // namespace

std::string CMainEnvironment::DefaultAdminWebSiteUID() {
    return CWebDSN().DefaultAdminWebSiteUID();
}

void CMainEnvironment::DefaultAdminWebSiteUID(const std::string& id) {
    CWebDSN().SetDefaultAdminWebSiteUID(id);
}

bool CMainEnvironment::DataSourceIds(std::vector<std::string>& ids, std::string& error) {
    ids.clear();
    CWebDSN store;
    vb::Variant list;
    long count = 0;
    if (!store.GetDSNList(list, count)) {
        error = store.LastErrorMessage();
        return false;
    }
    for (long row = 1; row <= count; ++row) ids.push_back(vb::CStr(list.Array().At(1, row)));
    return true;
}

std::unique_ptr<IMainSettings> CMainEnvironment::NewSettings() {
    return std::make_unique<CStoreSettings>();
}

std::string CMainEnvironment::ConnectionString(const DataSourceInfo& source) {
    return MAdoHelper::MakeConnectionString(source.name, source.userId, source.password,
                                            source.parameters, source.objectPrefix);
}

std::shared_ptr<ado::Connection> CMainEnvironment::OpenConnection(const DataSourceInfo& source) {
    std::shared_ptr<ado::Connection> connection = std::make_shared<ado::Connection>();
    MAdoHelper::OpenAdoConnectionFor(source.name, source.userId, source.password, source.parameters,
                                     source.objectPrefix, connection);
    return connection;
}

std::string CMainEnvironment::DriverOf(const std::string& dsn) {
    CODBCDataSource entry;
    entry.SetName(dsn);
    for (const bool machine : {true, false}) {
        entry.SetUseMachineSources(machine);
        entry.Refresh();
        if (!entry.Driver().empty()) return entry.Driver();
    }
    return "";
}

std::vector<std::unique_ptr<IStartupProcess>> CMainEnvironment::NewStartupSteps() {
    return {};
}

bool CMainEnvironment::RunConversionBuilder() {
    win::Component component;
    std::string error;
    if (!win::Components::Find("TavoCeGuiLib.CFMain", component, error)) return false;
    if (component.kind != win::ComponentKind::Program || !component.file.is_absolute())
        return false;
    pid_t pid = 0;
    if (win::Process::Start({component.file.string()}, pid) != 0) return false;
    win::Process::Wait(pid);
    return true;
}

}  // namespace tavo
