#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tavo {

class CConfigSettings;
class IFeedLoadProgress;
namespace ado {
class Connection;
}

/// The load group of the mainframe and desktop loaders: ids taken from the
/// configuration's group counter, -1 while none is open.
class CFeedLoadGroup {
  public:
    int32_t Id() const { return id_; }
    /// A new id from the configuration's group counter. While another
    /// program writes to the database (`Conn`'s), `Events` hears that the
    /// load waits. False with the reason in `Error` (CFeedLoadSteps::LockReason)
    /// without a configuration or when no id can be taken; on a connection
    /// the database has ended, no id is taken and `Error` says why
    /// (CFeedLoadSteps::LostConnectionReason).
    static bool Take(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
                     IFeedLoadProgress* Events, int32_t& Id, std::string& Error);
    /// Opens a new group (`Take`).
    bool Begin(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
               IFeedLoadProgress* Events, std::string& Error);
    void End() { id_ = -1; }
    /// Runs `Load` in the open group, or in a group of its own when none is open.
    template <class Load>
    bool Run(const std::shared_ptr<ado::Connection>& Conn, CConfigSettings* Settings,
             IFeedLoadProgress* Events, std::string& Error, Load&& load) {
        const bool own = id_ == -1;
        if (own) Begin(Conn, Settings, Events, Error);
        const bool loaded = load();
        if (own) End();
        return loaded;
    }

  private:
    int32_t id_ = -1;
};

}  // namespace tavo
