#pragma once

#include "users/forms/FGroupListMaint.h"

namespace tavo {

/// The report and client windows the group tree opens: the pickers with
/// several choices, the editors and the lists, each lent the tree's
/// connection and configuration object; the pickers and editors are centred
/// on the screen, the lists shown over the tree.
FGroupListMaint::OtherWindows GroupTreeWindows();

}  // namespace tavo
