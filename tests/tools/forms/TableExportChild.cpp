// An export in a program of its own whose files may not grow beyond a limit:
// the system ends it (SIGXFSZ) halfway, as it ends a program that meets the
// file size limit of its shell, and what it wrote so far stays behind.
//
//   table_export_child <connection string> <folder> <limit in bytes> <table id>...
//
// Exit status 0 when the export ran to its end, 1 when it failed.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "platform/CConfigSettings.h"
#include "schema/CTableManager.h"

int main(int argc, char** argv) {
    using namespace tavo;
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s connection folder limit id...\n", argv[0]);
        return 2;
    }
    const std::string connection = argv[1];
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(connection);
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(connection);
    CTableManager manager;
    manager.SetAdoConnectionRef(conn);
    manager.SetConfigSettingsRef(settings);
    std::vector<long> ids;
    for (int i = 4; i < argc; ++i) ids.push_back(std::atol(argv[i]));
    const rlim_t limit = static_cast<rlim_t>(std::atoll(argv[3]));
    const rlimit size{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) return 2;
    if (manager.UnloadTables(ids, argv[2])) return 0;
    std::fprintf(stderr, "%s\n", manager.LastErrorMessage().c_str());
    return 1;
}
