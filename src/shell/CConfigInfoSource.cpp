/*
 * Forwards each call to the shared settings object and tolerates a null one.
 */
#include "shell/CConfigInfoSource.h"

#include "platform/CConfigSettings.h"

namespace tavo {

CConfigInfoSource::CConfigInfoSource(std::shared_ptr<CConfigSettings> settings)
    : settings_(std::move(settings)) {}

std::shared_ptr<IDBInfo> CConfigInfoSource::DBInfo() {
    return settings_ ? settings_->DBInfo() : nullptr;
}

void CConfigInfoSource::Reload() {
    if (settings_) settings_->Load();
}

bool CConfigInfoSource::Save() {
    // Without settings this returns False, just as a failed save does.
    return settings_ && settings_->Save();
}

}  // namespace tavo
