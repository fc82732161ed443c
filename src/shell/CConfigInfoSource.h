#pragma once

#include <memory>

#include "schema/IDBInfoSource.h"

namespace tavo {
class CConfigSettings;

/// The configuration object as the schema machinery sees it: its dialect
/// object, Load for a reload and its Save.
class CConfigInfoSource : public IDBInfoSource {
  public:
    explicit CConfigInfoSource(std::shared_ptr<CConfigSettings> settings);
    std::shared_ptr<IDBInfo> DBInfo() override;
    void Reload() override;
    bool Save() override;

  private:
    std::shared_ptr<CConfigSettings> settings_;
};

}  // namespace tavo
