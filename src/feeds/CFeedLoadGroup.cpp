#include "feeds/CFeedLoadGroup.h"

#include "feeds/CFeedLoadSteps.h"
#include "usage/CTableLoadTracking.h"

namespace tavo {

bool CFeedLoadGroup::Take(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
                          IFeedLoadProgress* Events, int32_t& Id, std::string& Error) {
    CTableLoadTracking registry;
    if (Conn) registry.SetAdoConnectionRef(Conn);
    registry.SetConfigSettingsRef(Settings);
    if (Conn) CFeedLoadSteps::NoticeOtherWriter(registry, Events);
    Id = -1;
    // On a connection the database has ended the counter's connection of its
    // own is not tried: a server that stopped answering would hold it for its
    // login time-out, and the load cannot run anyway.
    Error = CFeedLoadSteps::LostConnectionReason(Conn, registry.LastErrorMessage());
    if (!Error.empty()) return false;
    if (registry.AddLoadGroup(Id)) return true;
    Error = CFeedLoadSteps::LockReason(registry.LastErrorMessage());
    return false;
}

bool CFeedLoadGroup::Begin(const std::shared_ptr<ado::Connection>& Conn,
                           CConfigSettings* Settings, IFeedLoadProgress* Events,
                           std::string& Error) {
    int32_t group = -1;
    if (!Take(Conn, Settings, Events, group, Error)) return false;
    id_ = group;
    return true;
}

}  // namespace tavo
