#pragma once

#include <memory>

#include "platform/IDBInfo.h"

namespace tavo {

/// What the schema machinery needs of the configuration object it is lent:
/// the dialect object of the administrator's database, and reading and
/// writing the stored settings. The configuration class answers it; tests
/// lend a plain holder (tests/testsupport/DBInfoHolder.h).
class IDBInfoSource {
  public:
    virtual ~IDBInfoSource() = default;
    /// The dialect object; nullptr when there is none.
    virtual std::shared_ptr<IDBInfo> DBInfo() = 0;
    /// Reads the stored settings again, after a table operation changed them.
    virtual void Reload() = 0;
    /// Writes the settings into the database; False when they could not be written.
    virtual bool Save() = 0;
};

}  // namespace tavo
