#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tavo::test {

/// Points the driver manager's system data sources at a file of this test
/// process (ODBCSYSINI) and writes it. The driver list and the data sources
/// that were defined before (the test server's, for one) are kept: the driver
/// list is copied and every written text is followed by the data sources of
/// the original file. The driver manager reads the system folder once per
/// process, so the folder is set before the first test and every test rewrites
/// the same file.
class OdbcIni {
  public:
    OdbcIni();
    ~OdbcIni();
    OdbcIni(const OdbcIni&) = delete;
    OdbcIni& operator=(const OdbcIni&) = delete;

    /// Replaces the system odbc.ini by `text` and the original data sources.
    void WriteSystem(const std::string& text) const;

    /// Points the user data sources (ODBCINI) at a file of this test process
    /// and replaces it by `text`; the variable is restored when this ends.
    void WriteUser(const std::string& text);

  private:
    bool userSet_ = false;
    std::optional<std::string> userBefore_;
};

}  // namespace tavo::test
