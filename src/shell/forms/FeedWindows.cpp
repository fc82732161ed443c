/*
 * Fills the window table with one opener for each feed key. An opener runs only when its key is
 * dispatched; it then builds a wrapper, hands it the connection and settings, and shows it with
 * the registered owner.
 */
#include "CFeedProcessLoader.h"
#include "WindowOpeners.h"
#include "feeds/forms/CFTAVOCBSLoad.h"
#include "feeds/forms/CFTAVODesktopLoad.h"
#include "feeds/forms/CFTAVOMVSLoad.h"

namespace tavo {

/// Registers the feed windows with the main window, and lends processing
/// runs the server feed loader.
void AddFeedWindows(CMainController::Windows& windows) {
    CFeedProcessLoader::Install();
    // Connection, settings and owner are asked of the controller at each opening, not captured at
    // registration, so a later change of them is seen. The wrapper is a local and ends with the
    // call.
    windows.byKey["KEY_DATALOAD_TAVOCBS"] = [](CMainController& main) {
        CFTAVOCBSLoad wrapper;
        wrapper.AdoConnectionRef(main.AdoConnection());
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        wrapper.ShowForm(1, main.RegisteredWindows().owner);
    };
    windows.byKey["KEY_DATALOAD_TAVODT"] = [](CMainController& main) {
        CFTAVODesktopLoad wrapper;
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        wrapper.AdoConnectionRef(main.AdoConnection());
        wrapper.ShowForm(1, main.RegisteredWindows().owner);
    };
    windows.byKey["KEY_DATALOAD_TAVOMVS"] = [](CMainController& main) {
        CFTAVOMVSLoad wrapper;
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        wrapper.AdoConnectionRef(main.AdoConnection());
        wrapper.ShowForm(1, main.RegisteredWindows().owner);
    };
}

}  // namespace tavo
