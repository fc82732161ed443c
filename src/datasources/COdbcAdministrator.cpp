#include "datasources/COdbcAdministrator.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <odbcinst.h>

#include "utilities/CODBCDataSource.h"
#include "utilities/CODBCDataSourceList.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

constexpr const char* DataSourcesSection = "ODBC Data Sources";

/// The file the driver manager reads: named by its path where the
/// environment names it, else "odbc.ini" in the configuration mode.
std::string IniFile(bool system) {
    const char* named = system ? std::getenv("ODBCSYSINI") : std::getenv("ODBCINI");
    if (named == nullptr || *named == '\0') return "odbc.ini";
    return system ? (std::filesystem::path(named) / "odbc.ini").string() : std::string(named);
}

std::string InstallerError() {
    DWORD code = 0;
    char text[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    if (SQLInstallerError(1, &code, text, sizeof text, &length) == SQL_NO_DATA) return "";
    return text;
}

bool SameName(const std::string& a, const std::string& b) {
    return vb::UCase(a) == vb::UCase(b);
}

}  // namespace

bool COdbcAdministrator::Write(bool system, const char* section, const char* key,
                               const char* value) {
    const std::string file = IniFile(system);
    UWORD previous = ODBC_BOTH_DSN;
    SQLGetConfigMode(&previous);
    SQLSetConfigMode(system ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
    const BOOL ok = SQLWritePrivateProfileString(section, key, value, file.c_str());
    const std::string error = ok ? std::string() : InstallerError();
    SQLSetConfigMode(previous);
    if (!ok)
        lastError_ = "Unable to write the " + std::string(system ? "system" : "user") +
                     " ODBC data sources (" + file +
                     "): " + (error.empty() ? std::string("the file cannot be written") : error);
    return ok != 0;
}

std::vector<TOdbcSource> COdbcAdministrator::DataSources() {
    std::vector<TOdbcSource> sources;
    CODBCDataSourceList systemList;
    systemList.Refresh();
    for (long i = 1; i <= systemList.SystemCount(); ++i)
        sources.push_back(
            {systemList.SystemListEntry(i)->Name(), systemList.SystemListEntry(i)->Driver(), true});
    CODBCDataSourceList resolved;
    resolved.SetIncludeUserSources(true);
    resolved.Refresh();
    for (long i = 1; i <= resolved.SystemCount(); ++i) {
        const CODBCDataSource& entry = *resolved.SystemListEntry(i);
        if (!entry.UseMachineSources()) sources.push_back({entry.Name(), entry.Driver(), false});
    }
    return sources;
}

std::vector<std::string> COdbcAdministrator::Drivers() {
    std::string buffer(1 << 16, '\0');
    WORD length = 0;
    std::vector<std::string> drivers;
    if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size() - 2), &length))
        return drivers;
    for (std::size_t pos = 0; pos < buffer.size() && buffer[pos] != '\0';) {
        const std::size_t end = buffer.find('\0', pos);
        drivers.push_back(buffer.substr(pos, end - pos));
        pos = end + 1;
    }
    return drivers;
}

bool COdbcAdministrator::Exists(bool system, const std::string& name) {
    const std::vector<TOdbcSource> sources = DataSources();
    return std::any_of(sources.begin(), sources.end(), [&](const TOdbcSource& s) {
        return s.system == system && SameName(s.name, name);
    });
}

bool COdbcAdministrator::AddDataSource(bool system, const std::string& name,
                                       const std::string& driver) {
    lastError_.clear();
    if (vb::Trim(name).empty() || name.find_first_of("[]=;") != std::string::npos) {
        lastError_ = "A data source name may not be empty or hold \"[\", \"]\", \"=\" or \";\".";
        return false;
    }
    const std::vector<std::string> drivers = Drivers();
    if (std::none_of(drivers.begin(), drivers.end(),
                     [&](const std::string& d) { return d == driver; })) {
        lastError_ = "The ODBC driver '" + driver + "' is not installed.";
        return false;
    }
    if (Exists(system, name)) {
        lastError_ = "The data source '" + name + "' already exists.";
        return false;
    }
    return Write(system, DataSourcesSection, name.c_str(), driver.c_str()) &&
           Write(system, name.c_str(), "Driver", driver.c_str());
}

bool COdbcAdministrator::RemoveDataSource(bool system, const std::string& name) {
    lastError_.clear();
    if (!Exists(system, name)) {
        lastError_ = "The data source '" + name + "' does not exist.";
        return false;
    }
    return Write(system, name.c_str(), nullptr, nullptr) &&
           Write(system, DataSourcesSection, name.c_str(), nullptr);
}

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

bool COdbcAdministrator::SetAttributes(
    bool system, const std::string& name,
    const std::vector<std::pair<std::string, std::string>>& values) {
    lastError_.clear();
    if (!Exists(system, name)) {
        lastError_ = "The data source '" + name + "' does not exist.";
        return false;
    }
    for (const auto& [key, value] : values) {
        if (vb::Trim(key).empty() || key.find_first_of("[]=;") != std::string::npos) {
            lastError_ = "An attribute name may not be empty or hold \"[\", \"]\", \"=\" or \";\".";
            return false;
        }
    }
    // The first write shows whether the file may be written at all.
    if (!Write(system, name.c_str(), nullptr, nullptr)) return false;
    for (const auto& [key, value] : values)
        if (!Write(system, name.c_str(), key.c_str(), value.c_str())) return false;
    return true;
}

bool COdbcAdministrator::ConfigureDataSource(int request, const std::string& driver,
                                             const std::string& attributes) {
    lastError_.clear();
    std::string dsn;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& part : vb::Split(attributes, ";")) {
        const std::size_t eq = part.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = vb::Trim(part.substr(0, eq));
        const std::string value = part.substr(eq + 1);
        if (vb::UCase(key) == "DSN")
            dsn = value;
        else
            pairs.emplace_back(key, value);
    }
    if (dsn.empty()) {
        lastError_ = "The attributes name no data source (\"DSN=\").";
        return false;
    }
    switch (request) {
        case AddSystemDsn:
            if (!AddDataSource(true, dsn, driver)) return false;
            break;
        case ConfigSystemDsn:
            if (!Exists(true, dsn)) {
                lastError_ = "The data source '" + dsn + "' does not exist.";
                return false;
            }
            break;
        case RemoveSystemDsn:
            return RemoveDataSource(true, dsn);
        default:
            lastError_ = "Unknown installer request " + std::to_string(request) + ".";
            return false;
    }
    for (const auto& [key, value] : pairs)
        if (!Write(true, dsn.c_str(), key.c_str(), value.c_str())) return false;
    return true;
}

}  // namespace tavo
