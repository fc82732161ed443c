#include "feeds/CFeedLoadGroup.h"

#include "usage/CTableLoadTracking.h"

namespace tavo {

bool CFeedLoadGroup::Begin(CConfigSettings* Settings, std::string& Error) {
    CTableLoadTracking registry;
    registry.SetConfigSettingsRef(Settings);
    int32_t group = -1;
    if (!registry.AddLoadGroup(group)) {
        Error = registry.LastErrorMessage();
        return false;
    }
    id_ = group;
    return true;
}

}  // namespace tavo
