#include "OdbcIni.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "testsupport/TempDir.h"

namespace tavo::test {

OdbcIni::OdbcIni() : folder_(TestRoot() / "odbc") {
    std::filesystem::create_directories(folder_);
    std::error_code ec;
    if (!std::filesystem::exists(folder_ / "odbcinst.ini"))
        std::filesystem::copy_file("/etc/odbcinst.ini", folder_ / "odbcinst.ini", ec);
    setenv("ODBCSYSINI", folder_.c_str(), 1);
    setenv("ODBCINI", (folder_ / "user-odbc.ini").c_str(), 1);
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
