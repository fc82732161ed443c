#include "WindowOpeners.h"
#include "host/Host.h"
#include "tools/forms/CFDBSPExec.h"
#include "tools/forms/CFDatabaseProfiler.h"
#include "tools/forms/CFEventViewer.h"

namespace tavo {

/// The database profiler (no owner, centred on the screen) opens once its
/// tree is built, the stored-procedure runner once its list is read. The
/// event viewer of system administration shows all roots and the
/// message-files tab and opens also when its read fails; the one of
/// processing shows processing entries only and opens after a successful
/// read, or unread while the left Shift key is held.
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
