#include "OdbcIni.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace tavo::test {
namespace {

std::filesystem::path Folder() { return TestRoot() / "odbc"; }

/// The folder is set before any test runs: the driver manager reads
/// ODBCSYSINI once, at the first connection of the process.
void PointDriverManagerAtFolder() {
    std::filesystem::create_directories(Folder());
    std::error_code ec;
    if (!std::filesystem::exists(Folder() / "odbcinst.ini"))
        std::filesystem::copy_file("/etc/odbcinst.ini", Folder() / "odbcinst.ini", ec);
    setenv("ODBCSYSINI", Folder().c_str(), 1);
    setenv("ODBCINI", (Folder() / "user-odbc.ini").c_str(), 1);
}

class OdbcIniEnvironment : public testing::Environment {
public:
    void SetUp() override { PointDriverManagerAtFolder(); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new OdbcIniEnvironment);

}  // namespace

OdbcIni::OdbcIni() : folder_(Folder()) {
    PointDriverManagerAtFolder();
    WriteSystem("");
}

OdbcIni::~OdbcIni() {
    std::error_code ec;
    std::filesystem::remove(folder_ / "odbc.ini", ec);
}

void OdbcIni::WriteSystem(const std::string& text) const {
    std::ofstream(folder_ / "odbc.ini", std::ios::binary | std::ios::trunc) << text;
}

}  // namespace tavo::test
