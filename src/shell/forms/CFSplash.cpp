/*
 * Loads the splash window on demand to show a text.
 */
#include "CFSplash.h"

namespace tavo {

void CFSplash::ActionDescription(const std::string& text) {
    if (FSplash* window = Loaded()) window->ActionDescription(text);
}

}  // namespace tavo
