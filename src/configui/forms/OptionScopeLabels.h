#pragma once

#include <QLabel>

#include "configui/CConfigOptionScope.h"

namespace tavo {

/// Shows "User:" or "Group:" and names the id label (`lblUserID`,
/// `lblGroupID`) for the scope; hides both labels at global scope.
inline void ShowScopeLabels(const CConfigOptionScope& scope, QLabel& scopeLabel, QLabel& idLabel) {
    if (scope.Scope() == EConfigOptionScope::Global) {
        scopeLabel.hide();
        idLabel.hide();
        return;
    }
    scopeLabel.setText(scope.ScopeLabel());
    idLabel.setObjectName(scope.IdLabelName());
}

}  // namespace tavo
