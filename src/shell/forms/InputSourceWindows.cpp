#include "WindowOpeners.h"
#include "inputsources/forms/CFInpSrcCatMaint.h"
#include "inputsources/forms/CFInpSrcMachineList.h"
#include "inputsources/forms/CFInpSrcMaint.h"

namespace tavo {

/// Registers the input source windows with the main window. The navigation
/// tree offers none of their keys: a host reaches them through the dispatch
/// (`tavo-admin --open KEY`).
void AddInputSourceWindows(CMainController::Windows& windows) {
    AddWindow<CFInpSrcMaint>(windows, "KEY_INPUTSOURCE_MAINT_SOURCES");
    // The category tree builds itself when the window loads; shown only when
    // the stored categories could be read.
    AddWindow<CFInpSrcCatMaint>(
        windows, "KEY_INPUTSOURCE_MAINT_CATEGORY",
        [](CFInpSrcCatMaint& wrapper, CMainController&) { return wrapper.TreeRead(); });
    AddWindow<CFInpSrcMachineList>(windows, "KEY_INPUTSOURCE_MAINT_MACHINELIST");
}

}  // namespace tavo
