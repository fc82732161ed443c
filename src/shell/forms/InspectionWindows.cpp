#include "WindowOpeners.h"
#include "host/Host.h"
#include "tools/forms/CFDBSPExec.h"
#include "tools/forms/CFDatabaseProfiler.h"
#include "tools/forms/CFEventViewer.h"

namespace tavo {

/// Registers the inspection windows with the main window. The database
/// profiler has no owner and is centred on the screen; it opens once its tree
/// is built. The stored-procedure runner opens once its list is read. The
/// system-administration event viewer shows every root and the message-files
/// tab and opens whatever its read gave; the processing event viewer shows
/// processing entries only and opens after a read that succeeded, or without
/// reading while the left Shift key is held.
void AddInspectionWindows(CMainController::Windows& windows) {
    AddWindow<CFDatabaseProfiler>(
        windows, "KEY_DATABASE_PROFILER",
        [](CFDatabaseProfiler& profiler, CMainController&) { return profiler.LoadForm(); });
    AddWindow<CFDBSPExec>(windows, "KEY_MAINT_DBSPEXEC", [](CFDBSPExec& runner, CMainController&) {
        return runner.RefreshList();
    });
    AddWindow<CFEventViewer>(windows, "KEY_MAINT_EVENTVIEWER",
                             [](CFEventViewer& viewer, CMainController&) {
                                 viewer.ShowAdminOptions(true);
                                 viewer.RefreshFilter();
                                 viewer.RefreshForm();
                                 return true;
                             });
    AddWindow<CFEventViewer>(windows, "KEY_PROCESS_EVENTVIEWER",
                             [](CFEventViewer& viewer, CMainController&) {
                                 viewer.ShowAdminOptions(false);
                                 viewer.ShowAdministration(false);
                                 viewer.ShowReporting(false);
                                 if (!viewer.RefreshFilter()) return false;
                                 if (host::KeyboardService().LeftShiftDown()) return true;
                                 return viewer.RefreshForm();
                             });
}

}  // namespace tavo
