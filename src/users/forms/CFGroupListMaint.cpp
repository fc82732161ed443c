/*
 * Passes the lent windows on to the wrapped window; without one they are dropped.
 */
#include "users/forms/CFGroupListMaint.h"

#include <utility>

namespace tavo {

void CFGroupListMaint::LendWindows(FGroupListMaint::OtherWindows windows) {
    if (FGroupListMaint* window = Window()) window->LendWindows(std::move(windows));
}

}  // namespace tavo
