/*
 * Keeps one process-wide RegionalSettings, built on first use; references from Regional() see
 * later SetRegional() changes.
 */
#include "vb/Regional.h"

namespace tavo::vb {

namespace {
RegionalSettings& Current() {
    static RegionalSettings settings;
    return settings;
}
}  // namespace

const RegionalSettings& Regional() {
    return Current();
}

void SetRegional(const RegionalSettings& settings) {
    Current() = settings;
}

}  // namespace tavo::vb
