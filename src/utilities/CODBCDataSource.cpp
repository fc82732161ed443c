#include "utilities/CODBCDataSource.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <odbcinst.h>

#include "utilities/CODBCDataSource_p.h"

namespace tavo {
namespace odbcini {

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

namespace {

constexpr const char* DataSourcesSection = "ODBC Data Sources";
constexpr int ListBufferSize = 1 << 16;
constexpr int ValueBufferSize = 4096;

/// The file to read. unixODBC reads ODBCSYSINI only once per process, so where
/// the variable is set the file is named by its absolute path, which the
/// library then opens as it stands; otherwise the configuration mode chooses it.
/// nullopt: the named file does not exist (reading it would create it).
std::optional<std::string> IniFile(bool system) {
    const char* folder = system ? std::getenv("ODBCSYSINI") : nullptr;
    const char* userFile = system ? nullptr : std::getenv("ODBCINI");
    std::string path;
    if (folder != nullptr && *folder != '\0')
        path = (std::filesystem::path(folder) / "odbc.ini").string();
    if (userFile != nullptr && *userFile != '\0') path = userFile;
    if (path.empty()) return std::string("odbc.ini");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

/// The default text of one value read. The odbcinst library keeps every value
/// it has read for 20 seconds, keyed by the arguments of the call, the default
/// included; a default of its own per read makes each read go to the file, so a
/// changed entry is seen at once. The text cannot occur in an ini file.
std::string FreshReadDefault() {
    static std::atomic<unsigned long> counter{0};
    return "\x01" + std::to_string(++counter) + "\x01";
}

/// Runs one read of the odbcinst API in the configuration mode of the chosen
/// file and restores the mode that was set before.
std::string Read(bool system, const char* section, const char* key, int bufferSize, int& length) {
    length = 0;
    auto file = IniFile(system);
    if (!file) return {};
    const std::string missing = key != nullptr ? FreshReadDefault() : std::string();
    UWORD previous = ODBC_BOTH_DSN;
    SQLGetConfigMode(&previous);
    SQLSetConfigMode(system ? ODBC_SYSTEM_DSN : ODBC_USER_DSN);
    std::string buffer(static_cast<std::size_t>(bufferSize) + 2, '\0');
    int n = SQLGetPrivateProfileString(section, key, missing.c_str(), buffer.data(), bufferSize,
                                       file->c_str());
    SQLSetConfigMode(previous);
    if (n <= 0) return {};
    length = std::min(n, bufferSize);
    if (key != nullptr &&
        buffer.compare(0, missing.size() + 1, missing.c_str(), missing.size() + 1) == 0) {
        length = 0;
        return {};
    }
    return buffer;
}

std::vector<std::string> SplitList(const std::string& buffer) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    while (pos < buffer.size() && buffer[pos] != '\0') {
        std::size_t end = buffer.find('\0', pos);
        items.push_back(buffer.substr(pos, end - pos));
        pos = end + 1;
    }
    return items;
}

}  // namespace

std::vector<std::string> Sections(bool system) {
    int length = 0;
    auto names = SplitList(Read(system, nullptr, nullptr, ListBufferSize, length));
    std::erase_if(names, [](const std::string& n) { return EqualsNoCase(n, DataSourcesSection); });
    return names;
}

std::vector<std::string> Keys(bool system, const std::string& section) {
    if (section.empty()) return {};
    int length = 0;
    return SplitList(Read(system, section.c_str(), nullptr, ListBufferSize, length));
}

std::string Value(bool system, const std::string& section, const std::string& key) {
    if (section.empty() || key.empty()) return {};
    int length = 0;
    std::string buffer = Read(system, section.c_str(), key.c_str(), ValueBufferSize, length);
    return buffer.substr(0, static_cast<std::size_t>(length));
}

std::string InstalledDriverOfFile(const std::string& file) {
    constexpr WORD DriverListSize = 32000;
    std::string names(DriverListSize + 2, '\0');
    WORD used = 0;
    if (!SQLGetInstalledDrivers(names.data(), DriverListSize, &used)) return {};
    const std::string fileName = std::filesystem::path(file).filename().string();
    for (const auto& driver : SplitList(names)) {
        std::string path(ValueBufferSize + 2, '\0');
        int n = SQLGetPrivateProfileString(driver.c_str(), "Driver", "", path.data(),
                                           ValueBufferSize, "odbcinst.ini");
        if (n <= 0) continue;
        path.resize(static_cast<std::size_t>(std::min(n, ValueBufferSize)));
        if (path == file || std::filesystem::path(path).filename().string() == fileName)
            return driver;
    }
    return {};
}

}  // namespace odbcini

std::string NormalizeODBCMachineName(const std::string& name) {
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper == "(LOCAL)" ? std::string() : name;
}

void CODBCDataSource::SetMachineName(const std::string& name) {
    machineName_ = NormalizeODBCMachineName(name);
}

void CODBCDataSource::GetPropertyList(long& PropertyCount,
                                      std::vector<ODBCDataSourceProperty>& PropertyList) const {
    PropertyList.clear();
    PropertyCount = static_cast<long>(properties_.size());
    PropertyList = properties_;
}

std::string CODBCDataSource::GetPropertyValue(const std::string& PropertyName) const {
    if (!machineName_.empty()) return {};
    return odbcini::Value(useMachineSources_, name_, PropertyName);
}

void CODBCDataSource::Refresh() {
    driver_.clear();
    if (name_.empty()) return;
    properties_.clear();
    if (!machineName_.empty()) return;

    driver_ = odbcini::Value(useMachineSources_, "ODBC Data Sources", name_);
    for (const auto& key : odbcini::Keys(useMachineSources_, name_))
        properties_.push_back({key, odbcini::Value(useMachineSources_, name_, key)});
    if (!driver_.empty()) return;

    // No description listed: the section's own driver, by its installed name.
    auto it = std::find_if(
        properties_.begin(), properties_.end(),
        [](const ODBCDataSourceProperty& p) { return odbcini::EqualsNoCase(p.Name, "Driver"); });
    if (it == properties_.end()) return;
    driver_ = it->Value;
    if (driver_.find('/') == std::string::npos) return;
    std::string installed = odbcini::InstalledDriverOfFile(driver_);
    if (!installed.empty()) driver_ = installed;
}

void CODBCDataSource::RefreshResolved() {
    if (!name_.empty() && machineName_.empty()) {
        const auto userSources = odbcini::Sections(/*system=*/false);
        useMachineSources_ =
            std::none_of(userSources.begin(), userSources.end(),
                         [this](const std::string& n) { return odbcini::EqualsNoCase(n, name_); });
    }
    Refresh();
}

}  // namespace tavo
