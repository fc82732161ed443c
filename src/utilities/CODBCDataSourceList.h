#pragma once

#include <memory>
#include <string>
#include <vector>

#include "utilities/CODBCDataSource.h"

namespace tavo {

/// The system data sources of a machine, one CODBCDataSource per name, in the
/// order of the system `odbc.ini` ("ODBC Data Sources" first, then the other
/// sections). User data sources are listed only when IncludeUserSources is
/// set. A named (remote) machine has no data sources here and gives an empty
/// list, like an unreachable machine.
class CODBCDataSourceList {
  public:
    /// "" is the local machine; setting "(LOCAL)" in any letter case stores "".
    const std::string& MachineName() const { return machineName_; }
    void SetMachineName(const std::string& name);

    /// False (the default): system data sources only. True: the data sources
    /// as the driver manager resolves a name: the user's `odbc.ini` first, so
    /// a user data source takes the place of a system one of the same name
    /// (any letter case); user data sources of other names follow the system
    /// ones in the user file's order.
    bool IncludeUserSources() const { return includeUserSources_; }
    void SetIncludeUserSources(bool value) { includeUserSources_ = value; }

    /// Number of entries found by the last Refresh.
    long SystemCount() const { return static_cast<long>(entries_.size()); }

    /// The entry with 1-based index `Idx`; nullptr outside 1 to SystemCount.
    const CODBCDataSource* SystemListEntry(long Idx) const;

    /// Rebuilds the entries; each one is refreshed. Each file is read once.
    void Refresh();
    /// Refresh from the system and user files already read.
    void RefreshFrom(const COdbcIniFile& systemFile, const COdbcIniFile& userFile);

  private:
    std::string machineName_;
    bool includeUserSources_ = false;
    std::vector<std::unique_ptr<CODBCDataSource>> entries_;
};

}  // namespace tavo
