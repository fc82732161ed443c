#pragma once

#include <cstdint>
#include <string>

namespace tavo {

class CConfigSettings;

/// The load group of the mainframe and desktop loaders: ids taken from the
/// configuration's group counter, -1 while none is open.
class CFeedLoadGroup {
  public:
    int32_t Id() const { return id_; }
    /// Opens a new group. False with the reason in `Error` without a
    /// configuration or when no id can be taken.
    bool Begin(CConfigSettings* Settings, std::string& Error);
    void End() { id_ = -1; }
    /// Runs `Load` in the open group, or in a group of its own when none is open.
    template <class Load>
    bool Run(CConfigSettings* Settings, std::string& Error, Load&& load) {
        const bool own = id_ == -1;
        if (own) Begin(Settings, Error);
        const bool loaded = load();
        if (own) End();
        return loaded;
    }

  private:
    int32_t id_ = -1;
};

}  // namespace tavo
