#pragma once

#include <string>
#include <vector>

/// Reading of the driver manager's `odbc.ini` files through the odbcinst API,
/// shared by CODBCDataSource and CODBCDataSourceList.
namespace tavo::odbcini {

/// Compares two names without regard to ASCII letter case.
bool EqualsNoCase(const std::string& a, const std::string& b);
/// The section names of the system (`system` true) or user `odbc.ini`, in file
/// order, without "ODBC Data Sources".
std::vector<std::string> Sections(bool system);
/// The value names of one section, in file order; none when it is missing.
std::vector<std::string> Keys(bool system, const std::string& section);
/// One value; "" when the section or the value is missing.
std::string Value(bool system, const std::string& section, const std::string& key);
/// The name of the installed driver whose driver file is `file` (same path, or
/// same file name); "" when none is.
std::string InstalledDriverOfFile(const std::string& file);

}  // namespace tavo::odbcini
