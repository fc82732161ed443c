#include "WindowOpeners.h"
#include "inputsources/forms/CFInpSrcScheduler.h"

namespace tavo {

/// Registers the task scheduler windows with the main window. The navigation
/// tree offers no entry with their key: a host reaches them through the
/// dispatch (`tavo-admin --open KEY`).
void AddTaskSchedulerWindows(CMainController::Windows& windows) {
    AddWindow<CFInpSrcScheduler>(windows, "KEY_INPUTSOURCE_SCHED");
}

}  // namespace tavo
