// A process that runs one archive (with purge), purge or restore run, for the
// tests that kill it at each of its steps or run it beside another program:
//   archive_run_child [--stop-at=<n>] archive|purge|restore <connection string> <archive folder>
//   <work folder> <id>...
// Archive: the listed loads, from the registry. Purge: the listed loads, from
// the registry (archived ones too). Restore: the listed loads, from the
// archives of the archive folder. With --stop-at the process stops itself
// (SIGSTOP) at the n-th event of its run (n from 1), for its parent to kill
// it there. Exit status 0 when the run succeeded, 1 when it failed (its text
// on stderr), 2 for a wrong call.
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "archive/CLoadArchiveFileEntry.h"
#include "archive/CLoadArchiveMgrDB.h"
#include "archive/CLoadArchiveRestorePurge.h"
#include "platform/CConfigSettings.h"
#include "utilities/CFileSystemFileList.h"
#include "vb/OleDate.h"

using namespace tavo;

namespace {

/// Counts the events of a run and stops the process at the `stopAt`-th.
struct StopAtEvent : ILoadArchiveRunEvents {
    explicit StopAtEvent(long stopAt) : stopAt_(stopAt) {}
    void EventArchiveProgress(int32_t, const std::string&, const CLoadArchiveEntry*, int32_t,
                              int32_t, int64_t, bool&) override {
        Count();
    }
    void EventRestoreProgress(int32_t, const std::string&, const CLoadArchiveEntry*, int32_t,
                              int32_t, bool&) override {
        Count();
    }
    void EventRestoreAlreadyLoaded(const CLoadArchiveEntry&, bool&, bool&) override { Count(); }
    void EventMessage(const std::string&) override { Count(); }

  private:
    void Count() {
        if (++events_ == stopAt_) ::raise(SIGSTOP);
    }
    long stopAt_;
    long events_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    long stopAt = 0;
    if (argc > 1 && std::string(argv[1]).rfind("--stop-at=", 0) == 0) {
        stopAt = std::atol(argv[1] + 10);
        ++argv;
        --argc;
    }
    if (argc < 6) return 2;
    const std::string mode = argv[1], connection = argv[2], archive = argv[3];
    ::setenv("TEMP", argv[4], 1);
    std::set<int32_t> ids;
    for (int i = 5; i < argc; ++i) ids.insert(std::atoi(argv[i]));
    try {
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(connection);
        CConfigSettings settings;
        settings.SetConnectionString(connection);
        settings.SetArchivePath(archive);
        std::vector<CLoadArchiveEntry> list;
        if (mode == "archive" || mode == "purge") {
            CLoadArchiveMgrDB mgr;
            mgr.SetAdoConnectionRef(conn);
            mgr.SetConfigSettingsRef(&settings);
            std::vector<CLoadArchiveEntry> listed;
            if (!mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                         true, true, mode == "purge", listed)) {
                std::fprintf(stderr, "%s\n", mgr.LastErrorMessage().c_str());
                return 1;
            }
            for (const auto& e : listed)
                if (ids.count(e.LoadTrackingUID())) list.push_back(e);
        } else if (mode == "restore") {
            CFileSystemFileList files;
            files.Initialize(archive + "/*.zip");
            for (long i = 1; i <= files.FileCount(); ++i) {
                CLoadArchiveFileEntry file;
                if (!file.InitializeFromFilename(archive, files.FileAt(i).FileName)) continue;
                std::vector<CLoadArchiveEntry> entries;
                file.ArchiveEntries(entries);
                for (const auto& e : entries)
                    if (ids.count(e.LoadTrackingUID())) list.push_back(e);
            }
        } else {
            return 2;
        }
        if (list.empty()) return 2;
        CLoadArchiveRestorePurge run;
        run.SetAdoConnectionRef(conn);
        run.SetConfigSettingsRef(&settings);
        StopAtEvent events(stopAt);
        run.SetEvents(&events);
        const bool ok = mode == "archive" ? run.ArchiveLoadsByEntryList(list, true)
                        : mode == "purge" ? run.PurgeLoadsByEntryList(list)
                                          : run.RestoreLoadsByEntryList(list);
        if (!ok) std::fprintf(stderr, "%s\n", run.LastErrorMessage().c_str());
        std::printf("%s\n", ok ? "done" : "failed");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
