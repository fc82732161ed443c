#include "WindowOpeners.h"
#include "host/Host.h"
#include "tools/forms/CFDBSPExec.h"
#include "tools/forms/CFDatabaseProfiler.h"
#include "tools/forms/CFEventViewer.h"

namespace tavo {

/// Registers the inspection windows with the main window: the database
/// profiler (no owner: centred on the screen; loading builds its tree, and a
/// tree that could not be built is not shown), the
/// stored-procedure runner (shown once its list was read), the event viewer
/// of the system-administration entry (all roots and the message-files tab,
/// shown whatever its read gave) and of the processing entry (processing
/// entries only; with the left Shift held it opens without reading, else only
/// after a read that succeeded).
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
