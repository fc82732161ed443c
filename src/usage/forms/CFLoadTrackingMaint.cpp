/*
 * Passes each call straight on to the load tracking window. The three setters get it from Window()
 * and the two list calls from Loaded(); when either gives null the call does nothing, and
 * RefreshFilter then returns False.
 */
#include "usage/forms/CFLoadTrackingMaint.h"

#include <utility>

namespace tavo {

void CFLoadTrackingMaint::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    if (FLoadTrackingMaint* window = Window()) window->AdoConnectionRef(std::move(connection));
}

void CFLoadTrackingMaint::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    if (FLoadTrackingMaint* window = Window()) window->ConfigSettingsRef(std::move(settings));
}

void CFLoadTrackingMaint::TableViewer(FLoadTrackingMaint::TableViewerHook viewer) {
    if (FLoadTrackingMaint* window = Window()) window->TableViewer(std::move(viewer));
}

bool CFLoadTrackingMaint::RefreshFilter() {
    FLoadTrackingMaint* window = Loaded();
    return window != nullptr && window->RefreshFilter();
}

void CFLoadTrackingMaint::LoadInitialList() {
    if (FLoadTrackingMaint* window = Loaded()) window->LoadInitialList();
}

}  // namespace tavo
