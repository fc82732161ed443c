/*
 * Inspects the open database and, depending on what it holds, offers its initialization, offers an
 * upgrade or fails the step. Run makes the decision, and the two offer methods ask the user and
 * open the window set for them, or say that there is none. Declining an offer is no failure, so
 * start-up goes on.
 */
#include "shell/CStartupDbUpgrade.h"

#include <exception>

#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "schema/CDatabaseInitialize.h"
#include "schema/CDatabaseUpgrade.h"
#include "shell/CMainController.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

// The list may be asked for only after Initialize has succeeded. If it fails, the answer is false
// as well, and Run then offers nothing.
bool UpgradePending(const std::shared_ptr<ado::Connection>& connection,
                    const std::shared_ptr<IDBInfoSource>& settings) {
    CDatabaseUpgrade upgrade;
    upgrade.SetAdoConnectionRef(connection);
    upgrade.SetConfigSettingsRef(settings);
    return upgrade.Initialize() && !upgrade.GetUpgradeList().empty();
}

}  // namespace

std::string CStartupDbUpgrade::DatabaseText() const {
    std::string name;
    try {
        name = vb::CStr(connection_->Properties().Item("Current Catalog").Value());
    } catch (const std::exception&) {
        // named by the words alone
    }
    return name.empty() ? std::string("The database") : "The database " + name;
}

bool CStartupDbUpgrade::Run() {
    // Cleared at the start of each run, so that an earlier incomplete result does not stop
    // start-up again.
    stopsStartup_ = false;
    if (!MAdoHelper::IsConnectionOpen(connection_)) return true;
    try {
        CDatabaseInitialize inspection;
        inspection.SetAdoConnectionRef(connection_);
        inspection.SetConfigSettingsRef(settings_);
        EDatabaseContents contents = EDatabaseContents_Empty;
        // A database that cannot be inspected fails the step but leaves stopsStartup_ false; only
        // the incomplete case below sets it.
        if (!inspection.InspectDatabase(contents)) {
            lastErrorMessage_ = DatabaseText() + ": " + inspection.LastErrorMessage();
            return false;
        }
        switch (contents) {
            case EDatabaseContents_Empty:
                OfferInitialization();
                return true;
            case EDatabaseContents_Incomplete:
                lastErrorMessage_ = CDatabaseInitialize::IncompleteDatabaseText;
                stopsStartup_ = true;
                return false;
            case EDatabaseContents_Initialized:
                // Only an initialized database goes on to the check for upgrade steps; the other
                // two cases have returned.
                break;
        }
        if (!UpgradePending(connection_, settings_)) return true;
    } catch (const std::exception& e) {
        lastErrorMessage_ = DatabaseText() + ": " + e.what();
        return false;
    }
    // Called outside the try block, so an exception from the upgrade window leaves Run instead of
    // becoming the step's message.
    OfferUpgrade();
    return true;
}

// The answer is not handed back: Run returns true after a Yes and after a No.
void CStartupDbUpgrade::OfferInitialization() {
    if (host::MsgBox(DatabaseText() + " holds none of the product's tables.\r\n\r\nWould you "
                                      "like to open Database Initialization now?",
                     host::vbYesNo | host::vbQuestion) != host::vbYes)
        return;
    if (initializeWindow_)
        initializeWindow_();
    else
        host::MsgBox(CMainController::NotAvailableText, host::vbInformation | host::vbOKOnly);
}

void CStartupDbUpgrade::OfferUpgrade() {
    if (host::MsgBox("A database upgrade is available.\r\n\r\nWould you like to upgrade the "
                     "database now?",
                     host::vbYesNo | host::vbQuestion) != host::vbYes)
        return;
    if (window_)
        window_(connection_, settings_);
    else
        host::MsgBox(CMainController::NotAvailableText, host::vbInformation | host::vbOKOnly);
}

}  // namespace tavo
