/*
 * Lists, adds, removes and edits ODBC data sources by changing the system or the user ini file.
 * Each writing method clears lastError_, checks names and values, loads the file through Open,
 * changes it in memory and writes it through Save. A refusal on the way returns false before Save,
 * so the stored file stays as it was and lastError_ holds the reason. Edits of single keys are
 * matched against the file as it is now, because it may have changed since the user was shown it.
 */
#include "datasources/COdbcAdministrator.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <odbcinst.h>

#include "utilities/CODBCDataSource.h"
#include "utilities/CODBCDataSourceList.h"
#include "utilities/COdbcIniFile.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

constexpr const char* DataSourcesSection = COdbcIniFile::DataSourcesSection;

// Compares names without regard to letter case by upper-casing both sides.
bool SameName(const std::string& a, const std::string& b) {
    return vb::UCase(a) == vb::UCase(b);
}

/// Whether the file defines the data source: for the system file a name
/// listed under "ODBC Data Sources" or a section; for the user's a section
/// (the driver manager takes a user data source only by its section).
bool Defines(const COdbcIniFile& file, bool system, const std::string& name) {
    if (file.HasSection(name)) return true;
    if (!system) return false;
    // Reached for the system file only: a source that is merely listed, with no section of its
    // own, still counts as defined there.
    const COdbcIniFile::Entries listed = file.Section(DataSourcesSection);
    return std::any_of(listed.begin(), listed.end(),
                       [&](const auto& entry) { return SameName(entry.first, name); });
}

/// Where the key a user was shown stands in `entries`, the section's keys as
/// the file holds them now (see TOdbcAttributeChanges::removed).
constexpr long KeyGone = -1;     ///< the section holds no key of its name
constexpr long KeyUnknown = -2;  ///< it holds some, but none can be told for it

// Returns an index into `entries`, or one of the two negative marks above. The tests run from the
// surest to the weakest: same position and value, then same value elsewhere, then position alone.
long PlaceOf(const COdbcIniFile::Entries& entries, const TOdbcKeyAsRead& row) {
    std::vector<long> named;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].first == row.key) named.push_back(static_cast<long>(i));
    // Other letter cases are tried only when no key has the exact spelling, so `UID` is not
    // mistaken for `uid` while both exist.
    if (named.empty())
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (SameName(entries[i].first, row.key)) named.push_back(static_cast<long>(i));
    if (named.empty()) return KeyGone;
    const auto holdsRead = [&](long at) {
        return entries[static_cast<std::size_t>(at)].second == row.value;
    };
    const std::size_t place = static_cast<std::size_t>(row.occurrence);
    // `occurrence` counts among keys of the same name, not among all entries. The second of two
    // keys X has occurrence 1 and is looked up as named[1].
    if (place < named.size() && holdsRead(named[place])) return named[place];
    // The key may have moved. If X=1 and X=2 were shown and only X=2 is left, the row with
    // occurrence 1 has no named[1], but its value finds the remaining key.
    const auto same = std::find_if(named.begin(), named.end(), holdsRead);
    if (same != named.end()) return *same;
    // No key holds the value that was read, so only the position can tell. It is trusted when the
    // number of keys is unchanged: X=1, X=2 now stored as X=1, X=9 still gives the second. With
    // three keys X the answer would be KeyUnknown.
    if (named.size() == static_cast<std::size_t>(row.count) && place < named.size())
        return named[place];
    return KeyUnknown;
}

}  // namespace

// Records a shown key together with what PlaceOf needs to find it later. For the keys A, B, A and
// index 2 the result has occurrence 1 and count 2. Names are compared exactly, and `index` must
// lie within `read`.
TOdbcKeyAsRead OdbcKeyAsRead(const std::vector<std::pair<std::string, std::string>>& read,
                             std::size_t index) {
    TOdbcKeyAsRead row{read[index].first, read[index].second, 0, 0};
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (read[i].first != row.key) continue;
        if (i < index) ++row.occurrence;
        ++row.count;
    }
    return row;
}

bool COdbcAdministrator::Open(bool system, COdbcIniFile& file) {
    if (file.Load(COdbcIniFile::PathOf(system))) return true;
    return WriteFailed(system, file);
}

bool COdbcAdministrator::Save(bool system, COdbcIniFile& file) {
    // The user's own file is private to the user once it holds a password.
    if (file.Save(/*ownerOnlyWithPassword=*/!system)) return true;
    return WriteFailed(system, file);
}

// The result is false in every case, so Open and Save can return it directly as their own.
bool COdbcAdministrator::WriteFailed(bool system, const COdbcIniFile& file) {
    lastError_ = "Unable to write the " + std::string(system ? "system" : "user") +
                 " ODBC data sources (" + file.Path() + "): " + file.LastErrorMessage();
    return false;
}

namespace {

/// Whether a name begins or ends with a blank, which the driver manager drops.
bool HasOuterBlanks(const std::string& name) {
    // The casts matter: std::isspace is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    return !name.empty() && (std::isspace(static_cast<unsigned char>(name.front())) != 0 ||
                             std::isspace(static_cast<unsigned char>(name.back())) != 0);
}

}  // namespace

// Returns true when the name must not be used, with the reason in lastError_. The checks run in
// order and the first that applies gives the message.
bool COdbcAdministrator::NameRefused(const std::string& name) {
    if (vb::Trim(name).empty() || name.find_first_of("[]=;") != std::string::npos) {
        lastError_ = "A data source name may not be empty or hold \"[\", \"]\", \"=\" or \";\".";
        return true;
    }
    if (HasOuterBlanks(name)) {
        lastError_ = "A data source name may not begin or end with a blank.";
        return true;
    }
    if (ListRefused(name)) return true;
    // An empty text from RefusalOf means the name is accepted, and it also leaves lastError_
    // empty.
    lastError_ = COdbcIniFile::RefusalOf("A data source name", name);
    return !lastError_.empty();
}

// Keeps the section that lists the data sources from being handled as a data source itself.
// Without this check, removing a source of that name would remove the whole list.
bool COdbcAdministrator::ListRefused(const std::string& name) {
    if (!SameName(name, DataSourcesSection)) return false;
    lastError_ = "'" + name + "' is the list of the data sources; it cannot be a data source.";
    return true;
}

// Checks the pairs in order and stops at the first one refused. The character rules here apply to
// keys; a value is judged by RefusalOf alone, so it may hold "=" as far as this method is
// concerned.
bool COdbcAdministrator::EntriesRefused(
    const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values) {
        if (vb::Trim(key).empty() || key.find_first_of("[]=;") != std::string::npos) {
            lastError_ = "An attribute name may not be empty or hold \"[\", \"]\", \"=\" or \";\".";
            return true;
        }
        if (HasOuterBlanks(key)) {
            lastError_ = "The attribute name '" + key + "' may not begin or end with a blank.";
            return true;
        }
        // front() needs a key that is not empty, which the first check of the loop has ensured.
        if (key.front() == '#') {
            lastError_ = "The attribute name '" + key +
                         "' may not begin with \"#\": the ODBC driver manager reads such a line "
                         "as a comment.";
            return true;
        }
        lastError_ = COdbcIniFile::RefusalOf("An attribute name", key);
        // The value is examined only when the key passed, so that its result does not overwrite
        // the key's message.
        if (lastError_.empty())
            lastError_ = COdbcIniFile::RefusalOf("The value of '" + key + "'", value);
        if (!lastError_.empty()) return true;
    }
    return false;
}

// Returns the system sources first, then the user's, each marked with the file it belongs to.
std::vector<TOdbcSource> COdbcAdministrator::DataSources() {
    // Each file is read once for the whole list.
    const COdbcIniFile systemFile = COdbcIniFile::Read(/*system=*/true);
    const COdbcIniFile userFile = COdbcIniFile::Read(/*system=*/false);
    std::vector<TOdbcSource> sources;
    CODBCDataSourceList systemList;
    systemList.RefreshFrom(systemFile, userFile);
    for (long i = 1; i <= systemList.SystemCount(); ++i)
        sources.push_back(
            {systemList.SystemListEntry(i)->Name(), systemList.SystemListEntry(i)->Driver(), true});
    CODBCDataSourceList resolved;
    resolved.SetIncludeUserSources(true);
    resolved.RefreshFrom(systemFile, userFile);
    for (long i = 1; i <= resolved.SystemCount(); ++i) {
        const CODBCDataSource& entry = *resolved.SystemListEntry(i);
        // The second list can hold system sources too; they were added above, so only entries that
        // do not use the machine sources are taken.
        if (!entry.UseMachineSources()) sources.push_back({entry.Name(), entry.Driver(), false});
    }
    return sources;
}

std::vector<std::string> COdbcAdministrator::Drivers() {
    // The size passed on is 65536 - 2 = 65534, which still fits the 16-bit WORD. The bytes held
    // back stay zero, so the list is terminated even when it fills the buffer.
    std::string buffer(1 << 16, '\0');
    WORD length = 0;
    std::vector<std::string> drivers;
    if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size() - 2), &length))
        return drivers;
    // The names stand one after another, each closed by a zero, with an empty name as the end. For
    // "A\0B\0\0" the loop reads at 0 and 2 and stops at 4.
    for (std::size_t pos = 0; pos < buffer.size() && buffer[pos] != '\0';) {
        const std::size_t end = buffer.find('\0', pos);
        drivers.push_back(buffer.substr(pos, end - pos));
        pos = end + 1;
    }
    return drivers;
}

// Changes only the loaded file; the caller has to save it. The name is checked here as well
// because ConfigureDataSource comes here directly, while the driver must match an installed one in
// exact letter case.
bool COdbcAdministrator::Add(COdbcIniFile& file, bool system, const std::string& name,
                             const std::string& driver) {
    if (NameRefused(name)) return false;
    const std::vector<std::string> drivers = Drivers();
    if (std::none_of(drivers.begin(), drivers.end(),
                     [&](const std::string& d) { return d == driver; })) {
        lastError_ = "The ODBC driver '" + driver + "' is not installed.";
        return false;
    }
    if (Defines(file, system, name)) {
        lastError_ = "The data source '" + name + "' already exists.";
        return false;
    }
    // The source is entered twice, in the list and as a section of its own, because a user source
    // counts as defined only by its section.
    file.SetValue(DataSourcesSection, name, driver);
    file.SetValue(name, "Driver", driver);
    return true;
}

bool COdbcAdministrator::AddDataSource(bool system, const std::string& name,
                                       const std::string& driver) {
    lastError_.clear();
    COdbcIniFile file;
    // Each step runs only if the one before succeeded; a bad name is refused before the file is
    // read.
    return !NameRefused(name) && Open(system, file) && Add(file, system, name, driver) &&
           Save(system, file);
}

bool COdbcAdministrator::RemoveDataSource(bool system, const std::string& name) {
    lastError_.clear();
    COdbcIniFile file;
    // Only the list's own name is refused, so a source whose name Add would not accept can still
    // be removed.
    if (ListRefused(name) || !Open(system, file)) return false;
    if (!Defines(file, system, name)) {
        lastError_ = "The data source '" + name + "' does not exist.";
        return false;
    }
    // Both traces have to go: a system source left in the list alone would still count as defined.
    file.RemoveSection(name);
    file.RemoveValue(DataSourcesSection, name);
    return Save(system, file);
}

// Leaves lastError_ untouched, so an empty result comes without a reason.
std::vector<std::pair<std::string, std::string>> COdbcAdministrator::Attributes(
    bool system, const std::string& name) {
    CODBCDataSource source;
    source.SetUseMachineSources(system);
    source.SetName(name);
    source.Refresh();
    long count = 0;
    std::vector<ODBCDataSourceProperty> properties;
    source.GetPropertyList(count, properties);
    std::vector<std::pair<std::string, std::string>> values;
    for (const ODBCDataSourceProperty& p : properties) values.emplace_back(p.Name, p.Value);
    return values;
}

// Hands over the full set of keys without comparing it with what the file holds, and saves even
// when nothing differs. ChangeAttributes is the way to change single keys.
bool COdbcAdministrator::SetAttributes(
    bool system, const std::string& name,
    const std::vector<std::pair<std::string, std::string>>& values) {
    lastError_.clear();
    if (ListRefused(name) || EntriesRefused(values)) return false;
    COdbcIniFile file;
    if (!Open(system, file)) return false;
    if (!Defines(file, system, name)) {
        lastError_ = "The data source '" + name + "' does not exist.";
        return false;
    }
    file.ReplaceSection(name, values);
    return Save(system, file);
}

// Works in two phases: first each changed or removed key is given its place, and one that cannot
// be told ends the call; only then is the loaded file altered. Removed rows skip the entry checks,
// so a key with a refused name can still be deleted.
bool COdbcAdministrator::ChangeAttributes(bool system, const std::string& name,
                                          const TOdbcAttributeChanges& changes) {
    lastError_.clear();
    std::vector<std::pair<std::string, std::string>> newValues;
    for (const auto& [row, value] : changes.changed) newValues.emplace_back(row.key, value);
    if (ListRefused(name) || EntriesRefused(newValues) || EntriesRefused(changes.set) ||
        EntriesRefused(changes.defaults) || EntriesRefused(changes.added))
        return false;
    COdbcIniFile file;
    if (!Open(system, file)) return false;
    if (!Defines(file, system, name)) {
        lastError_ = "The data source '" + name + "' does not exist.";
        return false;
    }
    // Decided on the section as the file holds it now: the value of the key of
    // exactly that name, else of the first of that name in any letter case.
    const auto exact = [&](const std::string& key) -> std::optional<std::string> {
        for (const auto& [k, v] : file.Section(name))
            if (k == key) return v;
        return std::nullopt;
    };
    // Reads the section anew at each call, so it sees the changes and removals already made below,
    // unlike `entries`, which stays as loaded.
    const auto stored = [&](const std::string& key) -> std::optional<std::string> {
        if (std::optional<std::string> value = exact(key)) return value;
        for (const auto& [k, v] : file.Section(name))
            if (SameName(k, key)) return v;
        return std::nullopt;
    };
    // Each key the user was shown and changed or removed is found again in
    // the section as the file holds it now, each in a place of its own.
    const COdbcIniFile::Entries entries = file.Section(name);
    std::vector<long> places;
    const auto place = [&](const TOdbcKeyAsRead& row) {
        const long at = PlaceOf(entries, row);
        if (at == KeyGone) return at;
        // Two rows that lead to the same place are refused as well, since one key cannot take two
        // changes, or a change and a removal.
        if (at == KeyUnknown || std::find(places.begin(), places.end(), at) != places.end()) {
            lastError_ = "The key '" + row.key + "' of the data source '" + name +
                         "' has changed in the file since it was shown; nothing was saved.";
            return KeyUnknown;
        }
        places.push_back(at);
        return at;
    };
    std::vector<std::pair<long, const std::pair<TOdbcKeyAsRead, std::string>*>> placed;
    for (const auto& change : changes.changed) {
        const long at = place(change.first);
        if (at == KeyUnknown) return false;
        placed.emplace_back(at, &change);
    }
    std::vector<long> removals;
    for (const TOdbcKeyAsRead& row : changes.removed) {
        const long at = place(row);
        if (at == KeyUnknown) return false;
        // A key that is already gone needs no removal, so it is passed over without an error.
        if (at != KeyGone) removals.push_back(at);
    }

    bool changed = false;
    // Values of keys that stand first, by their places, then the removals,
    // last place first, so that no place moves before it is reached: a key
    // renamed is removed here and added below.
    for (const auto& [at, change] : placed) {
        // Values that already stand as wanted are skipped, so they do not cause a save by
        // themselves. Keys that are gone wait for the loop after the removals.
        if (at == KeyGone || entries[static_cast<std::size_t>(at)].second == change->second)
            continue;
        file.SetEntryValue(name, static_cast<std::size_t>(at), change->second);
        changed = true;
    }
    // Sorting through reverse iterators gives descending order: places 1 and 3 are removed as 3,
    // then 1, because removing 1 first would turn 3 into 2.
    std::sort(removals.rbegin(), removals.rend());
    for (const long at : removals) {
        file.RemoveEntry(name, static_cast<std::size_t>(at));
        changed = true;
    }
    // A changed key that has vanished from the file is written again by name, so the user's new
    // value is kept.
    for (const auto& [at, change] : placed) {
        if (at != KeyGone) continue;
        file.SetValue(name, change->first.key, change->second);
        changed = true;
    }
    for (const auto& [key, value] : changes.set) {
        // A missing key gives no value at all, which differs even from an empty text, so a key set
        // to "" is still written.
        if (stored(key) == value) continue;
        file.SetValue(name, key, value);
        changed = true;
    }
    for (const auto& [key, value] : changes.defaults) {
        // Any stored value stops the default, an empty one included, and so does a key in another
        // letter case.
        if (stored(key)) continue;
        file.SetValue(name, key, value);
        changed = true;
    }
    for (const auto& [key, value] : changes.added) {
        // Only the exact spelling counts here, so an existing `UID` does not stop `uid` from being
        // added.
        if (exact(key) == value) continue;  // another administrator added the same meanwhile
        file.AddValue(name, key, value);
        changed = true;
    }
    // When nothing differed the call succeeds without writing the file.
    return !changed || Save(system, file);
}

// Carries out an add, configure or remove request on the system file from a text such as
// "DSN=Sales;Server=db1". `driver` is used only when adding.
bool COdbcAdministrator::ConfigureDataSource(int request, const std::string& driver,
                                             const std::string& attributes) {
    lastError_.clear();
    std::string dsn;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& part : vb::Split(attributes, ";")) {
        // Only the first "=" divides a part, so "Key=a=b" gives the value "a=b". Parts without
        // one, such as the empty rest after a closing ";", are skipped, and a value cannot contain
        // ";".
        const std::size_t eq = part.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = vb::Trim(part.substr(0, eq));
        const std::string value = part.substr(eq + 1);
        // The data source name is kept apart from the pairs, so it is not written as a key; if it
        // is given twice, the last one counts.
        if (vb::UCase(key) == "DSN")
            dsn = value;
        else
            pairs.emplace_back(key, value);
    }
    if (dsn.empty()) {
        lastError_ = "The attributes name no data source (\"DSN=\").";
        return false;
    }
    if (ListRefused(dsn)) return false;
    // Removal needs only the name, so the other pairs are neither checked nor used.
    if (request == RemoveSystemDsn) return RemoveDataSource(true, dsn);
    if (request != AddSystemDsn && request != ConfigSystemDsn) {
        lastError_ = "Unknown installer request " + std::to_string(request) + ".";
        return false;
    }
    if (EntriesRefused(pairs)) return false;
    COdbcIniFile file;
    if (!Open(/*system=*/true, file)) return false;
    if (request == AddSystemDsn && !Add(file, /*system=*/true, dsn, driver)) return false;
    if (request == ConfigSystemDsn && !Defines(file, /*system=*/true, dsn)) {
        lastError_ = "The data source '" + dsn + "' does not exist.";
        return false;
    }
    // Runs after Add, so a "Driver" pair among the attributes is set after the driver that Add
    // entered. A new source and its keys reach the file in one save.
    for (const auto& [key, value] : pairs) file.SetValue(dsn, key, value);
    return Save(/*system=*/true, file);
}

}  // namespace tavo
