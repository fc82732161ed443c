#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/CMainController.h"

namespace tavo {

/// One openers file: its name and the function that registers its windows.
struct WindowOpener {
    const char* name;
    void (*add)(CMainController::Windows& windows);
};

/// The openers of every area in one list, called once where the main window
/// makes its controller. Each area fills only its own `Add…Windows` (in
/// `<Area>Windows.cpp`); an entry that no opener registers says
/// CMainController::NotAvailableText when it is chosen.
const std::vector<WindowOpener>& WindowOpeners();
/// Runs `openers` on `windows`, in their order.
void AddWindows(CMainController::Windows& windows,
                const std::vector<WindowOpener>& openers = WindowOpeners());

void AddRateWindows(CMainController::Windows& windows);
void AddClientWindows(CMainController::Windows& windows);
void AddUsageWindows(CMainController::Windows& windows);
void AddFeedWindows(CMainController::Windows& windows);
void AddDataSourceWindows(CMainController::Windows& windows);
void AddToolsWindows(CMainController::Windows& windows);
void AddInspectionWindows(CMainController::Windows& windows);
void AddReportCatalogueWindows(CMainController::Windows& windows);
void AddReportDistributionWindows(CMainController::Windows& windows);
void AddTaskSchedulerWindows(CMainController::Windows& windows);
void AddInputSourceWindows(CMainController::Windows& windows);
void AddConfigWindows(CMainController::Windows& windows);
void AddProcessingWindows(CMainController::Windows& windows);
void AddUserWindows(CMainController::Windows& windows);
void AddArchiveWindows(CMainController::Windows& windows);

/// Registers `key` to open the window of `Wrapper` as every tree entry does:
/// a fresh wrapper gets the main window's connection and configuration
/// object, `prepare` (when given) lends it whatever else it needs and runs its
/// refresh member (False leaves the window unshown), and the window is shown
/// modally over the main window (centred on the screen for an ownerless entry
/// of CMainController::WindowEntries). The wrapper is released when the window
/// closes.
template <class Wrapper>
void AddWindow(CMainController::Windows& windows, const std::string& key,
               std::function<bool(Wrapper&, CMainController&)> prepare = {}) {
    windows.byKey[key] = [key, prepare = std::move(prepare)](CMainController& main) {
        Wrapper wrapper;
        wrapper.AdoConnectionRef(main.AdoConnection());
        wrapper.ConfigSettingsRef(main.ConfigSettings());
        if (prepare && !prepare(wrapper, main)) return;
        wrapper.ShowForm(
            1, CMainController::IsOwnerless(key) ? nullptr : main.RegisteredWindows().owner);
    };
}

}  // namespace tavo
