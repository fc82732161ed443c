/*
 * Checks a step's references before Run, the connection first, so its text wins when both are
 * missing.
 */
#include "shell/CStartupStep.h"

namespace tavo {

bool CStartupStep::Startup() {
    lastErrorMessage_.clear();
    if (usesConnection_ && !connection_) {
        lastErrorMessage_ = NoConnectionText;
        return false;
    }
    if (!settings_) {
        lastErrorMessage_ = NoSettingsText;
        return false;
    }
    return Run();
}

}  // namespace tavo
