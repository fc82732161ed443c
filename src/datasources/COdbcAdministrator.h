#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tavo {

class COdbcIniFile;

/// One ODBC data source as the administration dialog lists it.
struct TOdbcSource {
    std::string name;
    std::string driver;
    bool system = false;  ///< false: the user's own data source
};

/// One key of a data source's section as a user was shown it: its name and
/// value, and which of the keys of exactly its name it was (0: the first) of
/// how many, so that a change or removal of it reaches that key alone where
/// the section holds its name twice.
struct TOdbcKeyAsRead {
    std::string key;
    std::string value;
    int occurrence = 0;
    int count = 1;
};

/// The key at `index` of `read` (a section's keys in file order, as
/// IOdbcAdministrator::Attributes gives them).
TOdbcKeyAsRead OdbcKeyAsRead(const std::vector<std::pair<std::string, std::string>>& read,
                             std::size_t index);

/// What a user changed in the attributes of a data source, to be written over
/// its section as the file holds it when saved.
struct TOdbcAttributeChanges {
    /// New values of keys the user was shown, each written into exactly the
    /// key it was read from (see `removed` for how it is found again); one
    /// removed meanwhile is added again.
    std::vector<std::pair<TOdbcKeyAsRead, std::string>> changed;
    /// Values written whatever the section holds, each into the key of
    /// exactly its name, else the key of its name in any letter case (see
    /// COdbcIniFile::SetValue).
    std::vector<std::pair<std::string, std::string>> set;
    /// Values written only where the section has no value of that name: the
    /// defaults a window offered and its user left as they were.
    std::vector<std::pair<std::string, std::string>> defaults;
    /// Values added as keys of their own, after the section's keys; one the
    /// section holds already in another letter case (or with another value)
    /// is added beside it, so the save refuses the two as one key to the
    /// driver manager rather than take the new one for a change of the other.
    std::vector<std::pair<std::string, std::string>> added;
    /// Keys removed from the section. Each is found again in the section as
    /// the file holds it when saved: among its keys of exactly that name
    /// (letter case included; where it holds none, of that name in any
    /// letter case), the one that holds the value read, the one at the place
    /// read first; else, when as many keys of that name stand as were read,
    /// the one at the place read (another user changed its value). A key
    /// gone meanwhile is left gone.
    std::vector<TOdbcKeyAsRead> removed;
};

/// The ODBC installer as the data-source editor uses it: the data sources
/// and installed drivers, adding, removing and editing a data source's
/// attributes, and the installer's configure request on one data source.
/// Failures return false with the reason in LastErrorMessage.
class IOdbcAdministrator {
  public:
    /// Requests of ConfigureDataSource (the installer's numbers).
    static constexpr int AddSystemDsn = 4;
    static constexpr int ConfigSystemDsn = 5;
    static constexpr int RemoveSystemDsn = 6;

    virtual ~IOdbcAdministrator() = default;
    /// The system data sources, then the user's (a user data source of the
    /// same name as a system one listed as the user's).
    virtual std::vector<TOdbcSource> DataSources() = 0;
    /// The installed drivers' names.
    virtual std::vector<std::string> Drivers() = 0;
    virtual bool AddDataSource(bool system, const std::string& name, const std::string& driver) = 0;
    virtual bool RemoveDataSource(bool system, const std::string& name) = 0;
    /// The values of the data source's section, in file order.
    virtual std::vector<std::pair<std::string, std::string>> Attributes(
        bool system, const std::string& name) = 0;
    /// Replaces the values of the data source's section.
    virtual bool SetAttributes(bool system, const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& values) = 0;
    /// Writes only `changes` into the data source's section as the file holds
    /// it now, so a value another user changed, added or removed since the
    /// section was read and that `changes` leave alone stays as he left it.
    /// "The data source '<name>' does not exist." (nothing written, nor made
    /// again) when it was removed; a key read that can no longer be told
    /// among the keys of its name (or two read keys that are found as one) is
    /// refused with its text, nothing written; a file that `changes` would
    /// not change is not written.
    virtual bool ChangeAttributes(bool system, const std::string& name,
                                  const TOdbcAttributeChanges& changes) = 0;
    /// The installer's request on a system data source: `attributes` are
    /// "KEY=value" pairs separated by ";" and must name the "DSN". Add needs
    /// `driver`; Config writes the further pairs into an existing data source;
    /// Remove removes it.
    virtual bool ConfigureDataSource(int request, const std::string& driver,
                                     const std::string& attributes) = 0;
    virtual const std::string& LastErrorMessage() const = 0;
};

/// The installer over the driver manager's files: the system `odbc.ini` and
/// the user's, where the driver manager finds them (COdbcIniFile::PathOf), and the
/// installed drivers of unixODBC's odbcinst API. A list reads each file once;
/// a change reads its file once and replaces it whole in one step
/// (COdbcIniFile::Save), so a kill leaves the old file or the new one, and
/// only when the new text reads back through the driver manager as written. A
/// name, attribute name or value with a line feed or a carriage return is
/// refused, and so are names with a blank at either end and an attribute name
/// starting with "#". "ODBC Data Sources", in any letter case, is the list of
/// the data sources: every request that names it as a data source (add,
/// remove, set, change, configure) is refused. A write the file or its folder
/// refuses (the system file needs root) fails with the reason and changes
/// nothing.
class COdbcAdministrator : public IOdbcAdministrator {
  public:
    std::vector<TOdbcSource> DataSources() override;
    std::vector<std::string> Drivers() override;
    bool AddDataSource(bool system, const std::string& name, const std::string& driver) override;
    bool RemoveDataSource(bool system, const std::string& name) override;
    std::vector<std::pair<std::string, std::string>> Attributes(bool system,
                                                                const std::string& name) override;
    bool SetAttributes(bool system, const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& values) override;
    bool ChangeAttributes(bool system, const std::string& name,
                          const TOdbcAttributeChanges& changes) override;
    bool ConfigureDataSource(int request, const std::string& driver,
                             const std::string& attributes) override;
    const std::string& LastErrorMessage() const override { return lastError_; }

  private:
    /// Reads the file of a write; false with the reason when it cannot be read.
    bool Open(bool system, COdbcIniFile& file);
    bool Save(bool system, COdbcIniFile& file);
    bool WriteFailed(bool system, const COdbcIniFile& file);
    bool NameRefused(const std::string& name);
    /// Whether `name` is the list of the data sources, which no request may
    /// take for a data source.
    bool ListRefused(const std::string& name);
    bool EntriesRefused(const std::vector<std::pair<std::string, std::string>>& values);
    /// Adds the data source to `file` (not yet saved).
    bool Add(COdbcIniFile& file, bool system, const std::string& name, const std::string& driver);

    std::string lastError_;
};

}  // namespace tavo
