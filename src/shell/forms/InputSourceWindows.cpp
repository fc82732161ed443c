#include "WindowOpeners.h"
#include "inputsources/forms/CFInpSrcMachineList.h"

namespace tavo {

/// Registers the input source windows with the main window. The navigation
/// tree offers none of their keys: a host reaches them through the dispatch
/// (`tavo-admin --open KEY`).
void AddInputSourceWindows(CMainController::Windows& windows) {
    AddWindow<CFInpSrcMachineList>(windows, "KEY_INPUTSOURCE_MAINT_MACHINELIST");
}

}  // namespace tavo
