/*
 * Gives the test process its own ODBC system folder, so that tests can define data sources without
 * changing the machine's odbc.ini. The first call of PointDriverManagerAtFolder creates the
 * folder, keeps the original data sources in memory and redirects ODBCSYSINI. Each OdbcIni then
 * rewrites odbc.ini in that folder, and its destructor leaves the original data sources there for
 * the next test.
 */
#include "OdbcIni.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace tavo::test {
namespace {

std::filesystem::path Folder() {
    return TestRoot() / "odbc";
}

/// The data sources of the system odbc.ini that was in effect at start.
std::string& OriginalDataSources() {
    static std::string text;
    return text;
}

void PointDriverManagerAtFolder() {
    // The existing folder marks the setup as done. A second pass would find ODBCSYSINI pointing
    // here and take a test's own text for the original data sources.
    if (std::filesystem::exists(Folder())) return;
    const char* before = std::getenv("ODBCSYSINI");
    const std::filesystem::path original = before != nullptr && *before != '\0' ? before : "/etc";
    std::filesystem::create_directories(Folder());
    std::error_code ec;
    std::filesystem::copy_file(original / "odbcinst.ini", Folder() / "odbcinst.ini", ec);
    std::ifstream in(original / "odbc.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    OriginalDataSources() = text.str();
    setenv("ODBCSYSINI", Folder().c_str(), 1);
    std::ofstream(Folder() / "odbc.ini", std::ios::binary | std::ios::trunc)
        << OriginalDataSources();
}

class OdbcIniEnvironment : public testing::Environment {
  public:
    void SetUp() override { PointDriverManagerAtFolder(); }
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new OdbcIniEnvironment);

}  // namespace

OdbcIni::OdbcIni() {
    PointDriverManagerAtFolder();
    WriteSystem("");
}

OdbcIni::~OdbcIni() {
    WriteSystem("");
    if (!userSet_) return;
    if (userBefore_)
        setenv("ODBCINI", userBefore_->c_str(), 1);
    else
        unsetenv("ODBCINI");
}

void OdbcIni::WriteSystem(const std::string& text) const {
    std::ofstream(Folder() / "odbc.ini", std::ios::binary | std::ios::trunc)
        << text << "\n"
        << OriginalDataSources();
}

void OdbcIni::WriteUser(const std::string& text) {
    // The value is saved on the first call alone, since later ones would save the test's own path.
    // When userSet_ is true and userBefore_ is empty, ODBCINI was not set before.
    if (!userSet_) {
        const char* before = std::getenv("ODBCINI");
        if (before != nullptr) userBefore_ = before;
        userSet_ = true;
    }
    const auto file = Folder() / "user-odbc.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    setenv("ODBCINI", file.c_str(), 1);
}

}  // namespace tavo::test
