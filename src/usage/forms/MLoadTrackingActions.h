#pragma once

#include <memory>
#include <string>

#include "usage/forms/MLoadTrackingMaint.h"

namespace tavo {
namespace ado {
class Connection;
}
class CConfigSettings;
class CTableLoadTracking;
}  // namespace tavo

/// The database side of the load tracking window's actions.
namespace tavo::MLoadTrackingActions {

/// Removes the rows a load wrote, through the remove member of its kind's
/// data class (a fresh instance lent `Connection` and `Settings`), and marks
/// the load deleted in `Registry`, both in one transaction (a savepoint when
/// the connection is inside one; the members' own transactions nest in it):
/// the load is either gone and marked deleted, or untouched. False with the
/// reason in `Error` (the data class's or the registry's text).
bool DeleteLoad(MLoadTrackingMaint::ELoadKind Kind, long LoadTrackingUID,
                const std::shared_ptr<ado::Connection>& Connection, CConfigSettings* Settings,
                CTableLoadTracking& Registry, std::string& Error);

/// The query of View Load: every column of the rows of the load in its
/// kind's table, the table named with `ObjectPrefix`.
std::string ViewQuery(MLoadTrackingMaint::ELoadKind Kind, long LoadTrackingUID,
                      const std::string& ObjectPrefix);

}  // namespace tavo::MLoadTrackingActions
