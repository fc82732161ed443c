#include "shell/CStartupDbUpgrade.h"

#include <exception>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "platform/MAdoHelper.h"
#include "schema/CDatabaseUpgrade.h"
#include "schema/CTableManager.h"
#include "shell/CMainController.h"

namespace tavo {
namespace {

bool UpgradePending(const std::shared_ptr<ado::Connection>& connection,
                    const std::shared_ptr<IDBInfoSource>& settings) {
    CTableManager tables;
    tables.SetAdoConnectionRef(connection);
    tables.SetConfigSettingsRef(settings);
    if (!tables.TableExists(tables.GetTableName(EAdminTable_Config))) return false;
    CDatabaseUpgrade upgrade;
    upgrade.SetAdoConnectionRef(connection);
    upgrade.SetConfigSettingsRef(settings);
    return upgrade.Initialize() && !upgrade.GetUpgradeList().empty();
}

}  // namespace

bool CStartupDbUpgrade::Run() {
    if (!MAdoHelper::IsConnectionOpen(connection_)) return true;
    try {
        if (!UpgradePending(connection_, settings_)) return true;
    } catch (const std::exception&) {
        // A configuration table or version that cannot be read offers nothing.
        return true;
    }
    if (host::MsgBox("A database upgrade is available.\r\n\r\nWould you like to upgrade the "
                     "database now?",
                     host::vbYesNo | host::vbQuestion) != host::vbYes)
        return true;
    if (window_)
        window_(connection_, settings_);
    else
        host::MsgBox(CMainController::NotAvailableText, host::vbInformation | host::vbOKOnly);
    return true;
}

}  // namespace tavo
