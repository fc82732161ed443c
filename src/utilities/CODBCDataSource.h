#pragma once

#include <string>
#include <vector>

namespace tavo {

class COdbcIniFile;

/// One value of a data source's entry: its name and its data as text.
struct ODBCDataSourceProperty {
    std::string Name;
    std::string Value;
};

/// One ODBC data source (DSN) as the driver manager's `odbc.ini` defines it:
/// the description of its driver and every value of its section.
///
/// System data sources are read from the system `odbc.ini`, user data sources
/// from the user's, the files the driver manager reads
/// (COdbcIniFile::PathOf). The driver description is the entry
/// of the data source under "ODBC Data Sources" when that section lists it,
/// else the driver named by its "Driver" value (a driver file is mapped back to
/// the name of the installed driver that uses it). Only the local machine has
/// data sources here: a named machine reads as one without any. Nothing is
/// written, nothing is kept open between calls and nothing is reported: what
/// cannot be read reads as "" or as no values.
class CODBCDataSource {
  public:
    /// The driver description read by the last Refresh; "" before.
    const std::string& Driver() const { return driver_; }

    /// "" is the local machine; setting "(LOCAL)" in any letter case stores "".
    const std::string& MachineName() const { return machineName_; }
    void SetMachineName(const std::string& name);

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

    /// True (the default): system data sources; False: user data sources.
    bool UseMachineSources() const { return useMachineSources_; }
    void SetUseMachineSources(bool value) { useMachineSources_ = value; }

    /// The values read by the last Refresh, in file order. `PropertyCount` is
    /// their number; `PropertyList` is emptied and then holds them.
    void GetPropertyList(long& PropertyCount,
                         std::vector<ODBCDataSourceProperty>& PropertyList) const;

    /// Reads one value of the data source's section now; "" when the data source
    /// or the value is missing.
    std::string GetPropertyValue(const std::string& PropertyName) const;

    /// Reads the driver description and the values. With Name "" only the
    /// driver description is cleared (the values of the previous Refresh stay).
    void Refresh();
    /// Refresh from `file`, the system or user file (as UseMachineSources
    /// says) already read, so that a list of data sources reads it once.
    void RefreshFrom(const COdbcIniFile& file);

    /// Refresh of the data source the driver manager connects to by this name:
    /// the user data source when the user's `odbc.ini` has a section of that
    /// name (in any letter case), else the system one. UseMachineSources is set
    /// to the kind that was read. With Name "" or a named machine it is Refresh.
    void RefreshResolved();

  private:
    std::string name_;
    std::string machineName_;
    bool useMachineSources_ = true;
    std::string driver_;
    std::vector<ODBCDataSourceProperty> properties_;
};

/// Normalises a machine name: "(LOCAL)" in any letter case is the local machine "".
std::string NormalizeODBCMachineName(const std::string& name);

}  // namespace tavo
