#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CLoadArchiveEntry.h"
#include "usage/CTableLoadTracking.h"

/// How the archives of the archive folder stand to the load registry: whether
/// an archive's entry is the registered load of its id, and whether it is an
/// older copy of a load that was archived again.
namespace tavo {
namespace ado {
class Connection;
}
class CConfigSettings;
}  // namespace tavo

namespace tavo::MArchivedLoads {

using Marks = std::map<int32_t, CTableLoadTracking::ArchiveMark>;

/// True when an archive's entry and a registry row are the same load: id
/// aside, every field the contents file keeps of it agrees (the type without
/// regard to case and blanks, the dates as the contents file writes them:
/// the load date to the second, the usage dates by day).
bool SameLoad(const CLoadArchiveEntry& entry, const CTableLoadTracking::ArchiveMark& row);

inline constexpr const char* kWrittenByAnotherDatabase = "the archive was written by another database";
inline constexpr const char* kNotTheSameLoad = "its file, dates or record count differ";

/// The identity of this database that its archives carry, as its option
/// "ArchiveDatabaseIdentity" stores it, never written, in `identity` (""
/// when the database has none). False, with the reason in `failure`, when
/// the option could not be read (another program's lock, a session the
/// server ended): that tells nothing of which archives are this database's.
bool StoredIdentity(const std::shared_ptr<ado::Connection>& conn, CConfigSettings* settings,
                    std::string& identity, std::string& failure);

/// Why a restore does not take `entry`, a load of the archive `archive`
/// whose contents file names the identity `written`, into this database,
/// whose identity option holds `stored`; "" when it takes it. The archive
/// must be this database's: it names `stored`, or none (an archive of a build
/// before the identity), or the load's registry row records that very
/// archive and the identity it names (which holds also where the option was
/// lost or changed): else kWrittenByAnotherDatabase. And the id must be free
/// here, or its registry row the archive's load (SameLoad): else kNotTheSameLoad.
std::string RestoreRefusal(const CLoadArchiveEntry& entry, const std::string& archive,
                           const std::string& written, const std::string& stored,
                           const Marks& marks);

/// What one archive holds: the database identity its contents file names and
/// the ids of its loads.
struct Holdings {
    std::string identity;
    std::set<int32_t> ids;
};

/// The archives of one folder, each read once, when first asked for.
class Folder {
  public:
    explicit Folder(std::string path) : path_(std::move(path)) {}
    /// What the archive `name` holds; nullptr when the name is no bare file
    /// name, or no archive of the folder under that name can be read.
    const Holdings* Find(const std::string& name);
    /// Keeps what a caller has read of the archive `name` already.
    void Keep(const std::string& name, const std::string& identity,
              const std::vector<CLoadArchiveEntry>& entries);

  private:
    std::string path_;
    std::map<std::string, std::optional<Holdings>> read_;  // by upper-cased name
};

/// True when `entry`, a load of the archive `archive` whose contents file
/// names `identity`, is an older copy: the registry row of its id is the same
/// load, was marked archived when or after the entry was written, and names
/// another archive of the folder that holds the load and names the same
/// identity (an archive the same database wrote later).
bool Superseded(const CLoadArchiveEntry& entry, const std::string& archive,
                const std::string& identity, const Marks& marks, Folder& folder);

}  // namespace tavo::MArchivedLoads
