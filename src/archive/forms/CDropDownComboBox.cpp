/*
 * Signals before opening, so directly connected handlers finish refilling first.
 */
#include "archive/forms/CDropDownComboBox.h"

namespace tavo {

void CDropDownComboBox::showPopup() {
    emit droppingDown();
    QComboBox::showPopup();
}

}  // namespace tavo
