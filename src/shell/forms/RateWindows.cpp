#include "WindowOpeners.h"

#include "rates/CTableRateIdentifiers.h"
#include "rates/forms/CFCpuNormLstMaint.h"
#include "rates/forms/CFRateCodeLstMaint.h"
#include "rates/forms/CFRateGroupMaint.h"

namespace tavo {

/// Registers the rate windows with the main window.
void AddRateWindows(CMainController::Windows& windows) {
    windows.rebuildRateIdentifiers = [](const std::shared_ptr<ado::Connection>& conn,
                                        const std::shared_ptr<CConfigSettings>& settings,
                                        std::string& error) {
        CTableRateIdentifiers identifiers;
        identifiers.SetAdoConnectionRef(conn);
        identifiers.SetConfigSettingsRef(settings.get());
        const bool rebuilt = identifiers.Rebuild();
        error = identifiers.LastErrorMessage();
        return rebuilt;
    };
    // "Rate Codes": every rate table; a list that cannot be read is not shown.
    AddWindow<CFRateCodeLstMaint>(
        windows, "KEY_MAINT_RATE",
        [](CFRateCodeLstMaint& wrapper, CMainController&) { return wrapper.RefreshList(""); });
    // "Rate Groups": the tree builds itself when the window loads.
    AddWindow<CFRateGroupMaint>(windows, "KEY_MAINT_RATEGROUP");
    // "CPU Normalization": a list that cannot be read is not shown.
    AddWindow<CFCpuNormLstMaint>(
        windows, "KEY_PROCESS_CPUNORM",
        [](CFCpuNormLstMaint& wrapper, CMainController&) { return wrapper.RefreshList(); });
}

}  // namespace tavo
