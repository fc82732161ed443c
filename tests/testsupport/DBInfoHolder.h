#pragma once

#include <memory>
#include <utility>

#include "platform/IDBInfo.h"
#include "platform/IDBInfoSource.h"

namespace tavo {

/// An IDBInfoSource that hands out one dialect object: what tests lend the
/// schema machinery in place of the configuration object.
class CDBInfoHolder : public IDBInfoSource {
  public:
    explicit CDBInfoHolder(std::shared_ptr<IDBInfo> dbInfo) : dbInfo_(std::move(dbInfo)) {}
    std::shared_ptr<IDBInfo> DBInfo() override { return dbInfo_; }
    /// The holder keeps no stored settings.
    void Reload() override {}
    bool Save() override { return true; }

  private:
    std::shared_ptr<IDBInfo> dbInfo_;
};

}  // namespace tavo
