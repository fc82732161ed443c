/*
 * Forwards RefreshList with its rate group, or returns false without a window.
 */
#include "rates/forms/CFRateGroupSequence.h"

namespace tavo {

bool CFRateGroupSequence::RefreshList(long RateGroup) {
    FRateGroupSequence* window = Loaded();
    return window != nullptr && window->RefreshList(RateGroup);
}

}  // namespace tavo
