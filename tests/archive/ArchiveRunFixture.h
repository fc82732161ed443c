/*
 * Supplies the common ground for tests that archive, restore and purge loads against a database.
 * ArchiveRunTest lends one run object a connection, settings, an archive folder and a RunRecorder;
 * a test registers loads with AddLoad, calls the run, then reads back the database, the zip files
 * and the recorder. The recorder also steers the run, since its cancel and skip answers go back
 * through reference parameters. StartRunChild instead drives a run in a separate process, whose
 * outcome the test learns from the exit status.
 */
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../usage/UsageFixture.h"
#include "archive/CLoadArchiveFileEntry.h"
#include "archive/CLoadArchiveMgrDB.h"
#include "archive/CLoadArchiveMgrZip.h"
#include "archive/CLoadArchiveRestorePurge.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

extern char** environ;

namespace tavo::test {

// The result is the raw status of std::system: 0 means success, but an exit code of 1 comes back
// as 256 on Linux. The redirection is appended as text, so when several commands are joined it
// binds to the last one only.
inline int ShellStatus(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

/// Starts archive_run_child with `args` (its mode, connection string,
/// folders and load ids); its standard output goes nowhere (its exit status
/// tells), its standard error to the file `errors` when one is named. The
/// pid.
inline pid_t StartRunChild(const std::vector<std::string>& args, const std::string& errors = {}) {
    const std::string child = TAVO_BINARY_DIR "/tests/archive/archive_run_child";
    std::vector<std::string> all = {child};
    all.insert(all.end(), args.begin(), args.end());
    // posix_spawn wants mutable char pointers ending in a null. They point into the strings of
    // `all`, so `all` must stay alive and unchanged until the spawn returns.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno. A failure is recorded
    // without stopping the test; after a success the caller has to wait for the pid to collect the
    // exit status.
    EXPECT_EQ(::posix_spawn(&pid, child.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// The entries of one archive file of a folder.
inline std::vector<CLoadArchiveEntry> EntriesOf(const std::filesystem::path& folder,
                                                const std::string& name) {
    CLoadArchiveFileEntry file;
    EXPECT_TRUE(file.InitializeFromFilename(folder.string(), name)) << name;
    std::vector<CLoadArchiveEntry> entries;
    EXPECT_TRUE(file.ArchiveEntries(entries)) << file.LastErrorMessage();
    return entries;
}

/// Records the progress of a run and cancels at the n-th event when asked.
struct RunRecorder : ILoadArchiveRunEvents {
    void EventArchiveProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry*,
                              int32_t, int32_t, int64_t, bool& cancel) override {
        // One counter serves archive and restore events alike. It goes up before the comparison,
        // so cancelAt = 3 cancels at the third event and the default of -1 never matches.
        ++events;
        if (msg == "Unloading from database...") unloadPercents.push_back(pct);
        if (events == cancelAt) cancel = true;
    }
    void EventRestoreProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry*,
                              int32_t, int32_t, bool& cancel) override {
        // Returning before the count keeps these events out of the numbering that cancelAt refers
        // to.
        if (pct < 0) return;  // the load's own progress
        ++events;
        restoreEvents.push_back(std::to_string(pct) + " " + msg);
        if (events == cancelAt) cancel = true;
    }
    void EventRestoreAlreadyLoaded(const CLoadArchiveEntry& entry, bool& skip,
                                   bool& cancel) override {
        alreadyLoaded.push_back(entry.LoadTrackingUID());
        // `skip` is touched only when answerRestore is set; otherwise the value the run passed in
        // stands.
        if (answerRestore) skip = false;
        if (cancelWhenLoaded) cancel = true;
    }
    void EventMessage(const std::string& msg) override { messages.push_back(msg); }
    int events = 0;
    int cancelAt = -1;
    bool answerRestore = false;
    bool cancelWhenLoaded = false;
    std::vector<int32_t> unloadPercents;
    std::vector<std::string> restoreEvents;
    std::vector<int32_t> alreadyLoaded;
    std::vector<std::string> messages;
};

/// A database with the usage tables, an archive folder and a work folder
/// (TEMP), the shipped administration folder as the current folder (the runs
/// take the format files from there), and a run object lent both.
class ArchiveRunTest : public UsageTest {
  protected:
    void SetUp() override {
        UsageTest::SetUp();
        // When the base set-up skipped the test, the run stays unconnected and neither the
        // settings nor the environment are touched.
        if (IsSkipped()) return;
        ::setenv("TEMP", work.path().c_str(), 1);
        settings->SetArchivePath(archive.path().string());
        run.SetAdoConnectionRef(conn);
        run.SetConfigSettingsRef(settings.get());
        run.SetEvents(&recorder);
    }
    void TearDown() override {
        ::unsetenv("TEMP");
        UsageTest::TearDown();
    }
    /// Registers a load of `type` ("Detail" or "Summary" rows) with `rows` usage rows.
    CLoadArchiveEntry AddLoad(int32_t id, const std::string& type, int rows, int month) {
        // The entry gets the same values as the row inserted below, so a test can hand it straight
        // to the run without reading the registry first.
        CLoadArchiveEntry e;
        e.SetLoadTrackingUID(id);
        e.SetLoadGroupUID(1);
        e.SetFileType(type);
        e.SetFileName("/srv/P1/" + std::to_string(id) + ".txt");
        e.SetSourceSystem("S");
        e.SetStartDate(vb::MakeDate(2005, month, 1));
        // The 28th exists in every month, so months 1 to 12 all give a valid range: month 2 gives
        // 2005-02-01 to 2005-02-28.
        e.SetEndDate(vb::MakeDate(2005, month, 28));
        conn->Execute("INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, "
                      "FileName, SourceSystem, StartDate, EndDate) VALUES (" +
                      std::to_string(id) + ", 1, '" + type + "', '" + e.FileName() +
                      "', 'S', '2005-" + Two(month) + "-01 00:00:00', '2005-" + Two(month) +
                      "-28 00:00:00')");
        // Detail rows are numbered from 0 and carry a quote in RateCode: with rows = 2 the values
        // are R'0 and R'1, the doubled quote being SQL's escape. A type other than "Detail" puts
        // its rows into TAVOSummary.
        for (int i = 0; i < rows; ++i) {
            if (type == "Detail")
                conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, "
                              "RateCode) VALUES (" + std::to_string(id) + ", " +
                              std::to_string(i) + ", 1, 'R''" + std::to_string(i) + "')");
            else
                conn->Execute("INSERT INTO TAVOSummary (LoadTrackingUID) VALUES (" +
                              std::to_string(id) + ")");
        }
        return e;
    }
    static std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    // Adding both tables works for either type, because AddLoad fills just one of them for a load.
    long Rows(int32_t id) {
        return Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=" +
                     std::to_string(id)) +
               Count("SELECT COUNT(*) FROM TAVOSummary WHERE LoadTrackingUID=" +
                     std::to_string(id));
    }
    /// The registry's entry of a load, as the window lists it (archived
    /// loads shown).
    CLoadArchiveEntry Entry(int32_t id) {
        CLoadArchiveMgrDB mgr;
        mgr.SetAdoConnectionRef(conn);
        mgr.SetConfigSettingsRef(settings.get());
        std::vector<CLoadArchiveEntry> listed;
        EXPECT_TRUE(mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                            true, true, true, listed))
            << mgr.LastErrorMessage();
        for (const auto& e : listed)
            if (e.LoadTrackingUID() == id) return e;
        // Reached when no listed entry has the id. The test is marked as failed, and a default
        // entry, whose LoadTrackingUID is -1, lets the caller go on.
        ADD_FAILURE() << "load " << id << " is not listed";
        return {};
    }
    /// The archived loads the Restore tab offers, as "id archive", sorted.
    std::vector<std::string> Restorable() {
        CLoadArchiveMgrZip zip;
        zip.SetAdoConnectionRef(conn);
        zip.SetConfigSettingsRef(settings.get());
        std::vector<CLoadArchiveEntry> listed;
        EXPECT_TRUE(zip.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                            true, true, listed));
        std::vector<std::string> rows;
        for (const auto& e : listed)
            if (!e.ExistsInDatabase())
                rows.push_back(std::to_string(e.LoadTrackingUID()) + " " + e.ArchiveLocation());
        // The order is that of text, so "10 x.zip" comes before "2 x.zip"; expected lists have to
        // follow it.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The column name goes into the SQL as it stands, so it must be a column of TAVOLoadTracking.
    long Marked(const std::string& column) {
        return Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE " + column + " IS NOT NULL");
    }
    // Members are destroyed in reverse order, so `run` goes first, while the recorder and the
    // folders it was lent still exist. Keep it last.
    InFolder admin;
    TempDir work, archive;
    RunRecorder recorder;
    CLoadArchiveRestorePurge run;
};

}  // namespace tavo::test
