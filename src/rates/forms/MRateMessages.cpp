/*
 * Passes the errors of the rate windows on to MErrorBox for display.
 */
#include "rates/forms/MRateMessages.h"

#include "utilities/forms/MErrorBox.h"

namespace tavo::MRateMessages {

void ShowRunTimeError(const std::exception& error) {
    MErrorBox::ShowRunTimeError(error);
}

}  // namespace tavo::MRateMessages
