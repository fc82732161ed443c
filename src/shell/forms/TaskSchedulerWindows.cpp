#include "WindowOpeners.h"

namespace tavo {

/// Registers the task scheduler windows with the main window.
void AddTaskSchedulerWindows(CMainController::Windows& /*windows*/) {}

}  // namespace tavo
