#pragma once

#include <string>
#include <vector>

/// Reading of the driver manager's `odbc.ini` files and driver list,
/// shared by CODBCDataSource and CODBCDataSourceList.
namespace tavo::odbcini {

/// Compares two names without regard to ASCII letter case.
bool EqualsNoCase(const std::string& a, const std::string& b);
/// The name of the installed driver whose driver file is `file` (same path, or
/// same file name); "" when none is.
std::string InstalledDriverOfFile(const std::string& file);

}  // namespace tavo::odbcini
