/*
 * Reads one data source from the driver manager's ini files and works out its driver description.
 * RefreshResolved picks the user or system file and calls Refresh, which reads that file and hands
 * it to RefreshFrom, where the driver and properties are filled. Name, machine name and source
 * kind must be set before a refresh, because changing them later leaves the old results in place.
 * GetPropertyValue bypasses those stored results and reads the file anew.
 */
#include "utilities/CODBCDataSource.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include <odbcinst.h>

#include "utilities/CODBCDataSource_p.h"
#include "utilities/COdbcIniFile.h"

namespace tavo {
namespace odbcini {

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

namespace {

constexpr int ValueBufferSize = 4096;

// Splits names that each end in a zero, stopping at an empty one: "A\0B\0\0" gives A and B. The
// last name must have its zero inside the buffer, because the next start is computed from the
// position found.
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

std::string InstalledDriverOfFile(const std::string& file) {
    constexpr WORD DriverListSize = 32000;
    // The two extra zeros lie beyond the size passed to the call, so SplitList finds an end even
    // when the list fills the buffer.
    std::string names(DriverListSize + 2, '\0');
    WORD used = 0;
    if (!SQLGetInstalledDrivers(names.data(), DriverListSize, &used)) return {};
    const std::string fileName = std::filesystem::path(file).filename().string();
    for (const auto& driver : SplitList(names)) {
        std::string path(ValueBufferSize + 2, '\0');
        int n = SQLGetPrivateProfileString(driver.c_str(), "Driver", "", path.data(),
                                           ValueBufferSize, "odbcinst.ini");
        if (n <= 0) continue;
        // Cuts the zero padding, without which the comparison with `file` could not match.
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
    if (!machineName_.empty() || name_.empty() || PropertyName.empty()) return {};
    return COdbcIniFile::Read(useMachineSources_).Value(name_, PropertyName);
}

void CODBCDataSource::Refresh() {
    // RefreshFrom returns before any lookup in these cases, so an empty file object is enough and
    // no file is read.
    if (name_.empty() || !machineName_.empty()) {
        RefreshFrom(COdbcIniFile());
        return;
    }
    RefreshFrom(COdbcIniFile::Read(useMachineSources_));
}

void CODBCDataSource::RefreshFrom(const COdbcIniFile& file) {
    driver_.clear();
    if (name_.empty()) return;
    properties_.clear();
    if (!machineName_.empty()) return;

    driver_ = file.Value(COdbcIniFile::DataSourcesSection, name_);
    for (const auto& [key, value] : file.Section(name_)) properties_.push_back({key, value});
    if (!driver_.empty()) return;

    // No description listed: the section's own driver, by its installed name.
    driver_ = file.Value(name_, "Driver");
    // A value without a slash is kept as a driver name. A path is mapped to its installed driver,
    // and stays as the path when none is found.
    if (driver_.find('/') == std::string::npos) return;
    std::string installed = odbcini::InstalledDriverOfFile(driver_);
    if (!installed.empty()) driver_ = installed;
}

void CODBCDataSource::RefreshResolved() {
    if (!name_.empty() && machineName_.empty()) {
        const auto userSources = COdbcIniFile::Read(/*system=*/false).SectionNames();
        // An empty section list also gives true, so a user file that is missing or cannot be read
        // selects the system sources.
        useMachineSources_ =
            std::none_of(userSources.begin(), userSources.end(),
                         [this](const std::string& n) { return odbcini::EqualsNoCase(n, name_); });
    }
    Refresh();
}

}  // namespace tavo
