#pragma once

#include <filesystem>
#include <string>

namespace tavo::test {

/// Points the driver manager's system and user data sources at files of this
/// test process (ODBCSYSINI, ODBCINI) and writes them. The driver list is a
/// copy of the installed one, so drivers still load; the driver manager reads
/// the system folder once per process, so every test rewrites the same files.
class OdbcIni {
public:
    OdbcIni();
    ~OdbcIni();
    OdbcIni(const OdbcIni&) = delete;
    OdbcIni& operator=(const OdbcIni&) = delete;

    /// Replaces the system odbc.ini.
    void WriteSystem(const std::string& text) const;

private:
    std::filesystem::path folder_;
};

}  // namespace tavo::test
