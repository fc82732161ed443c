#include "shell/CStartupDbUpgrade.h"

#include <exception>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "schema/CDatabaseInitialize.h"
#include "schema/CDatabaseUpgrade.h"
#include "shell/CMainController.h"

namespace tavo {
namespace {

bool UpgradePending(const std::shared_ptr<ado::Connection>& connection,
                    const std::shared_ptr<IDBInfoSource>& settings) {
    CDatabaseUpgrade upgrade;
    upgrade.SetAdoConnectionRef(connection);
    upgrade.SetConfigSettingsRef(settings);
    return upgrade.Initialize() && !upgrade.GetUpgradeList().empty();
}

}  // namespace

bool CStartupDbUpgrade::Run() {
    if (!MAdoHelper::IsConnectionOpen(connection_)) return true;
    try {
        CDatabaseInitialize inspection;
        inspection.SetAdoConnectionRef(connection_);
        inspection.SetConfigSettingsRef(settings_);
        EDatabaseContents contents = EDatabaseContents_Empty;
        // A database that cannot be read, or holds none of the product's
        // tables, offers nothing here.
        if (!inspection.InspectDatabase(contents) || contents == EDatabaseContents_Empty)
            return true;
        if (contents == EDatabaseContents_Incomplete) {
            lastErrorMessage_ = CDatabaseInitialize::IncompleteDatabaseText;
            return false;
        }
        if (!UpgradePending(connection_, settings_)) return true;
    } catch (const std::exception&) {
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
