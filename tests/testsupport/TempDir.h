#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavo::test {

/// A fresh folder under the process's test root, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// path() / name.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    /// Writes `bytes` to path()/name and returns the full path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

/// Reads a whole file as bytes.
std::string ReadFile(const std::filesystem::path& file);

/// The names in a folder, hidden ones included, sorted; none for a folder
/// that cannot be read.
std::vector<std::string> Names(const std::filesystem::path& folder);

/// The root folder of this test process (made by IsolateEnvironment).
const std::filesystem::path& TestRoot();

/// Makes a temporary root for this process and points the machine hive
/// (TAVO_MACHINE_DIR), the user hive, data and cache folders
/// (XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME) into it, and the user's
/// ODBC data sources (ODBCINI) when no test environment names them, so no
/// test touches the real ones. Called by the test main before any test runs;
/// the root is removed at exit. The root is named in TAVO_TEST_ROOT, and the
/// test processes a test starts make theirs inside it.
void IsolateEnvironment();

}  // namespace tavo::test
