#include "archive/CLoadArchiveRestorePurge.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ZipMembers.h"
#include "ado/Connection.h"
#include "archive/CArchiveFileWriter.h"
#include "archive/CLoadArchiveFileEntry.h"
#include "archive/CLoadArchiveMgrDB.h"
#include "archive/CZipArchiver.h"
#include "archive/MArchiveText.h"
#include "configui/CConfigOptionScope.h"
#include "platform/CBCPFormatFile.h"
#include "platform/CTableConfigOptions.h"
#include "schema/CDatabaseInitialize.h"
#include "schema/CDatabaseUpgrade.h"
#include "testsupport/StartNice.h"
#include "testsupport/TempDir.h"
#include "utilities/CLoadPriorityGuard.h"
#include "utilities/CWin32Process.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

using test::EntriesOf;
using test::Names;

constexpr const char* kIdentityRow = " WHERE PropertyName='ArchiveDatabaseIdentity'";
using test::ShellStatus;

class ArchiveRun : public test::ArchiveRunTest {};

TEST_P(ArchiveRun, ArchivesVerifiesMarksAndPurges) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 1), AddLoad(2, "Summary", 2, 2)};
    for (int uid = 1; uid <= 2; ++uid)
        conn->Execute("INSERT INTO TAVOSummaryToDetail (SummaryLoadTrackingUID, DetailUID) VALUES (2, " +
                      std::to_string(uid) + ")");
    const auto before = test::Rows(conn, "SELECT * FROM TAVODetail WHERE LoadTrackingUID=1");
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, true)) << run.LastErrorMessage();
    const std::string name = "TAVOArchive_20050101_20050228_1.zip";
    EXPECT_EQ(Names(archive.path()), std::vector<std::string>{name});
    EXPECT_TRUE(Names(work.path()).empty());  // the run folder is gone
    EXPECT_EQ(ShellStatus("unzip -tq " + (archive / name).string()), 0);
    // The summary load's link rows are in the archive, and purged with it.
    EXPECT_EQ(ShellStatus("unzip -l " + (archive / name).string() + " 2_SummaryToDetail.txt"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummaryToDetail"), 0);
    EXPECT_EQ(list[0].ArchiveLocation(), name);
    EXPECT_EQ(Rows(1) + Rows(2), 0);
    EXPECT_EQ(Marked("DateArchived"), 2);
    EXPECT_EQ(Marked("DateDeleted"), 2);

    // The archive lists both loads and gives the detail rows back.
    CLoadArchiveFileEntry file;
    ASSERT_TRUE(file.InitializeFromFilename(archive.path().string(), name));
    std::vector<CLoadArchiveEntry> entries;
    ASSERT_TRUE(file.ArchiveEntries(entries));
    ASSERT_EQ(entries.size(), 2u);
    std::string format, data;
    ASSERT_TRUE(file.ExtractLoad(entries[0], work.path().string(), format, data));
    CLoadArchiveMgrDB mgr;
    mgr.SetAdoConnectionRef(conn);
    mgr.SetConfigSettingsRef(settings.get());
    long rows = 0;
    ASSERT_TRUE(mgr.RestoreLoadByEntry(entries[0], (work / format).string(), (work / data).string(),
                                       rows))
        << mgr.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn, "SELECT * FROM TAVODetail WHERE LoadTrackingUID=1"), before);

    // A second run over the same dates takes the next free number; a name
    // whose partial twin a living run holds is taken too.
    archive.Write("tavoarchive_20050101_20050228_2.ZIP.partial", "");
    const int held = ::open((archive / "tavoarchive_20050101_20050228_2.ZIP.partial.lock").c_str(),
                            O_RDWR | O_CREAT, 0644);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::vector<CLoadArchiveEntry> again = {list[0]};
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(again, false)) << run.LastErrorMessage();
    EXPECT_EQ(again[0].ArchiveLocation(), "TAVOArchive_20050101_20050128_1.zip");
    std::vector<CLoadArchiveEntry> third = {list[0], list[1]};
    conn->Execute("INSERT INTO TAVOSummary (LoadTrackingUID) VALUES (2)");
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(third, false)) << run.LastErrorMessage();
    EXPECT_EQ(third[0].ArchiveLocation(), "TAVOArchive_20050101_20050228_3.zip");
    ::close(held);
}

// The archive, the mode of each file in it (which an unzip gives the file)
// and the work folder the run makes in the archive folder are their owner's
// alone.
TEST_P(ArchiveRun, ArchivesAreReadableByTheirOwnerOnlyWhateverTheMask) {
    const char* tmp = std::getenv("TMP");
    const std::optional<std::string> tmpBefore =
        tmp ? std::optional<std::string>(tmp) : std::nullopt;
    ::unsetenv("TEMP");
    ::unsetenv("TMP");
    const mode_t mask = ::umask(0);
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1), AddLoad(2, "Summary", 1, 1)};
    conn->Execute(
        "INSERT INTO TAVOSummaryToDetail (SummaryLoadTrackingUID, DetailUID) VALUES (2, 1)");
    const bool archived = run.ArchiveLoadsByEntryList(list, false);
    ::umask(mask);
    if (tmpBefore) ::setenv("TMP", tmpBefore->c_str(), 1);
    ASSERT_TRUE(archived) << run.LastErrorMessage();
    struct stat st {};
    const fs::path zip = archive / list[0].ArchiveLocation();
    ASSERT_EQ(::stat(zip.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The contents file, the format files, the loads' data and the links.
    const std::vector<std::string> members = test::MemberModes(zip.string());
    EXPECT_EQ(members.size(), 10u);
    for (const std::string& member : members)
        EXPECT_EQ(member.substr(member.find(' ') + 1), "100600") << member;
    for (const char* written :
         {"Contents.xml", "SSFormat_Detail.txt", "1.txt", "2.txt", "2_SummaryToDetail.txt"})
        EXPECT_NE(std::find(members.begin(), members.end(), written + std::string(" 100600")),
                  members.end())
            << written;
    ASSERT_EQ(::stat((archive / "Work").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_P(ArchiveRun, ProgressOfEightLoads) {
    std::vector<CLoadArchiveEntry> list;
    for (int id = 1; id <= 8; ++id) list.push_back(AddLoad(id, "Detail", 1, 1));
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, false)) << run.LastErrorMessage();
    EXPECT_EQ(recorder.unloadPercents, (std::vector<int32_t>{0, 12, 25, 38, 50, 62, 75, 88}));
}

TEST_P(ArchiveRun, AFailedUnloadLeavesEveryLoadInTheDatabase) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1), AddLoad(2, "Detail", 0, 1),
                                           AddLoad(3, "Detail", 2, 1)};
    EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, true));
    EXPECT_NE(run.LastErrorMessage().find("Bulk unload failed write any data"), std::string::npos)
        << run.LastErrorMessage();
    EXPECT_TRUE(Names(archive.path()).empty());  // no final and no partial archive
    EXPECT_TRUE(Names(work.path()).empty());
    EXPECT_EQ(Rows(1) + Rows(3), 4);
    EXPECT_EQ(Marked("DateArchived"), 0);
}

TEST_P(ArchiveRun, ACancelAtEachEvent) {
    // Events of a one-load run with purge: contents (2), unload, compress,
    // remove, 100, verify, marking, final, purge, purge end.
    for (int at = 1; at <= 11; ++at) {
        SCOPED_TRACE(at);
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        for (const auto& name : Names(archive.path())) fs::remove(archive / name);
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1)};
        recorder = test::RunRecorder{};
        recorder.cancelAt = at;
        const bool ok = run.ArchiveLoadsByEntryList(list, true);
        EXPECT_TRUE(Names(work.path()).empty());
        const auto names = Names(archive.path());
        for (const auto& n : names) EXPECT_EQ(n.find(".partial"), std::string::npos) << n;
        if (names.empty()) {
            // Cancelled before the rename: nothing archived, nothing touched.
            EXPECT_FALSE(ok);
            EXPECT_EQ(run.LastErrorMessage(), "User cancelled archiving.");
            EXPECT_EQ(Rows(1), 2);
            EXPECT_EQ(Marked("DateArchived"), 0);
        } else {
            // A complete archive: the load is in it, and either still in the
            // database or purged.
            EXPECT_EQ(ShellStatus("unzip -tq " + (archive / names[0]).string()), 0);
            EXPECT_EQ(Marked("DateArchived"), 1);
            EXPECT_TRUE(Rows(1) == 2 || (Rows(1) == 0 && Marked("DateDeleted") == 1));
        }
    }
}

TEST_P(ArchiveRun, AMarkingFailureLeavesTheArchiveAndNoMark) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1), AddLoad(2, "Detail", 2, 1)};
    test::RefuseStatements(GetParam(), *conn, "TAVOLoadTracking", "UPDATE");
    EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, true));
    EXPECT_EQ(Names(archive.path()), std::vector<std::string>{"TAVOArchive_20050101_20050128_1.zip"});
    EXPECT_EQ(Marked("DateArchived"), 0);
    EXPECT_EQ(Rows(1) + Rows(2), 4);
}

TEST_P(ArchiveRun, AnArchiveARunLeftUnrecordedIsRecordedByTheNextRunAndNeverMadeTwice) {
    const auto refuseMarks = [this](bool refuse) {
        if (refuse) return test::RefuseStatements(GetParam(), *conn, "TAVOLoadTracking", "UPDATE");
        conn->Execute(GetParam() == test::DbKind::SQLite
                          ? "DROP TRIGGER refuse_TAVOLoadTracking_UPDATE"
                          : "DROP TRIGGER refuse_TAVOLoadTracking_UPDATE ON TAVOLoadTracking");
    };
    const std::string january = "TAVOArchive_20050101_20050128_1.zip";
    const std::string february = "TAVOArchive_20050201_20050228_1.zip";
    const std::string march = "TAVOArchive_20050301_20050328_1.zip";
    // A complete archive that no load names: what a run ended between the
    // archive's final name and the registry update leaves.
    std::vector<CLoadArchiveEntry> left = {AddLoad(1, "Detail", 2, 1), AddLoad(2, "Detail", 3, 1)};
    refuseMarks(true);
    EXPECT_FALSE(run.ArchiveLoadsByEntryList(left, true));
    refuseMarks(false);
    ASSERT_EQ(Names(archive.path()), std::vector<std::string>{january});
    ASSERT_EQ(Marked("DateArchived"), 0);

    // A run of other loads records it, and writes its own.
    std::vector<CLoadArchiveEntry> other = {AddLoad(3, "Detail", 1, 2)};
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(other, false)) << run.LastErrorMessage();
    EXPECT_EQ(Names(archive.path()), (std::vector<std::string>{january, february}));
    EXPECT_EQ(test::Rows(conn, "SELECT LoadTrackingUID, ArchiveLocation FROM TAVOLoadTracking"),
              (std::vector<std::string>{"1|" + january + "|", "2|" + january + "|",
                                        "3|" + february + "|"}));
    EXPECT_NE(std::find(recorder.messages.begin(), recorder.messages.end(),
                        "Recorded the archive '" + january +
                            "' of a run that ended before recording it."),
              recorder.messages.end());

    // The same loads again: their archive is recorded and used, and they are
    // purged, as the first run was asked to.
    std::vector<CLoadArchiveEntry> again = {AddLoad(4, "Detail", 2, 3)};
    refuseMarks(true);
    EXPECT_FALSE(run.ArchiveLoadsByEntryList(again, true));
    refuseMarks(false);
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(again, true)) << run.LastErrorMessage();
    EXPECT_EQ(Names(archive.path()), (std::vector<std::string>{january, february, march}));
    EXPECT_EQ(again[0].ArchiveLocation(), march);
    EXPECT_EQ(Rows(4), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=4 AND "
                    "DateDeleted IS NOT NULL AND ArchiveLocation='" + march + "'"),
              1);
    EXPECT_EQ(Rows(1) + Rows(2) + Rows(3), 6) << "the other loads stay";
}

TEST_P(ArchiveRun, TheWorkFolderFallsBackFromTempToTmpToTheArchiveFolder) {
    std::string path;
    ::unsetenv("TEMP");
    ::setenv("TAVO_TEST_WORK", work.path().c_str(), 1);
    ::setenv("TMP", "%TAVO_TEST_WORK%", 1);
    ASSERT_TRUE(run.GetArchiveWorkPath(path)) << run.LastErrorMessage();
    EXPECT_EQ(path, work.path().string());
    ::unsetenv("TMP");
    ASSERT_TRUE(run.GetArchiveWorkPath(path)) << run.LastErrorMessage();
    EXPECT_EQ(path, (archive / "Work").string());
    EXPECT_TRUE(fs::is_directory(archive / "Work"));
    ::setenv("TEMP", (work / "missing").c_str(), 1);
    EXPECT_FALSE(run.GetArchiveWorkPath(path));
    EXPECT_EQ(run.LastErrorMessage(),
              "Archive work path '" + (work / "missing").string() + "' does not exist.");
    ::unsetenv("TAVO_TEST_WORK");
}

/// Adds a row to a load when its purge is about to begin.
struct AddRowBeforePurge : test::RunRecorder {
    void EventArchiveProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry,
                              int32_t n, int32_t k, int64_t bytes, bool& cancel) override {
        test::RunRecorder::EventArchiveProgress(pct, msg, entry, n, k, bytes, cancel);
        if (msg == "Purging from database..." && entry && entry->LoadTrackingUID() == target)
            conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine) VALUES (" +
                          std::to_string(target) + ", 99, 1)");
    }
    std::shared_ptr<ado::Connection> conn;
    int32_t target = 0;
};

TEST_P(ArchiveRun, ALoadThatChangedAfterItWasArchivedIsNotPurged) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1), AddLoad(2, "Detail", 2, 1)};
    AddRowBeforePurge events;
    events.conn = conn;
    events.target = 2;
    run.SetEvents(&events);
    EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, true));
    EXPECT_EQ(run.LastErrorMessage(), "Load #2 changed after it was archived: 2 rows archived, 3 in "
                                      "the database; it was not purged.");
    EXPECT_EQ(Rows(1), 0);
    EXPECT_EQ(Rows(2), 3);
    EXPECT_EQ(Marked("DateArchived"), 2);
    EXPECT_EQ(Marked("DateDeleted"), 1);
    EXPECT_EQ(Names(archive.path()), std::vector<std::string>{"TAVOArchive_20050101_20050128_1.zip"});
}

/// Flips a byte inside the compressed data of the member `name` of the zip
/// file `file` of `folder`.
void FlipByteInMember(const test::TempDir& folder, const std::string& file,
                      const std::string& name) {
    std::string bytes = test::ReadFile(folder / file);
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos;
         at = bytes.find("PK\x03\x04", at + 4)) {
        const auto word = [&](std::size_t i) {
            return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + i])) |
                   static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + i + 1])) << 8;
        };
        const std::size_t size = word(18) | word(20) << 16, nameLength = word(26);
        if (bytes.compare(at + 30, nameLength, name) != 0 || size < 2) continue;
        const std::size_t data = at + 30 + nameLength + word(28);
        bytes[data + size / 2] = static_cast<char>(bytes[data + size / 2] ^ 0x55);
        folder.Write(file, bytes);
        return;
    }
    ADD_FAILURE() << name << " is not a member of " << file;
}

// A purge leaves a load that no known, sound archive holds, with a plain
// sentence: a registry row with an archive date but no archive named (an
// archive that is not known), an archive cut short, and one whose rows of
// the load are damaged. The load before it in the list, never archived, was
// purged, and the run names it; the load after it is not tried.
TEST_P(ArchiveRun, APurgeLeavesALoadWithoutAKnownSoundArchiveAndSaysWhyPlainly) {
    const std::string name = "TAVOArchive_20050101_20050128_1.zip";
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"an archive date without an archive",
         [&] {
             conn->Execute(
                 "UPDATE TAVOLoadTracking SET ArchiveLocation=NULL WHERE LoadTrackingUID=2");
         },
         "Load #2 is marked archived, but its registry row names no archive, so nothing shows "
         "that an archive holds its rows; it was not purged."},
        {"an archive cut short",
         [&] {
             const std::string bytes = test::ReadFile(archive / name);
             archive.Write(name, bytes.substr(0, bytes.size() / 2));
         },
         "Load #2 cannot be read back from its archive '" + name +
             "', which is damaged; it was not purged."},
        {"a damaged byte in the load's rows", [&] { FlipByteInMember(archive, name, "2.txt"); },
         "Load #2 cannot be read back from its archive '" + name +
             "', which is damaged; it was not purged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        for (const auto& file : fs::directory_iterator(archive.path())) fs::remove(file.path());
        std::vector<CLoadArchiveEntry> archived = {AddLoad(2, "Detail", 300, 1),
                                                   AddLoad(3, "Detail", 5, 1)};
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(archived, false)) << run.LastErrorMessage();
        ASSERT_EQ(archived[0].ArchiveLocation(), name);
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 4, 1), archived[0],
                                               archived[1]};
        c.damage();

        EXPECT_FALSE(run.PurgeLoadsByEntryList(list));
        EXPECT_EQ(run.LastErrorMessage(), c.reason);
        EXPECT_EQ(run.PurgedLoads(), std::vector<int32_t>{1});
        EXPECT_EQ(Rows(1), 0);
        EXPECT_EQ(Rows(2), 300);
        EXPECT_EQ(Rows(3), 5) << "the run stops at the load it leaves";
    }
}

TEST_P(ArchiveRun, AValueADataFileCannotHoldFailsTheLoad) {
    for (const char* value : {"a\tb", "Omega \u03a9"}) {
        SCOPED_TRACE(value);
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1)};
        conn->Execute(std::string("UPDATE TAVODetail SET AuditCode='") + value +
                      "' WHERE DetailUID=1");
        EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, true));
        // The load, the row and the column (its name as the database spells it).
        EXPECT_EQ(run.LastErrorMessage().rfind("Load #1: Row 2, field 9 (", 0), 0u)
            << run.LastErrorMessage();
        EXPECT_NE(MArchiveText::Upper(run.LastErrorMessage()).find("(AUDITCODE)"),
                  std::string::npos);
        EXPECT_TRUE(Names(archive.path()).empty());
        EXPECT_TRUE(Names(work.path()).empty());
        EXPECT_EQ(Rows(1), 2);
        EXPECT_EQ(Marked("DateArchived") + Marked("DateDeleted"), 0);
    }
}

/// A zip component whose n-th call of the run fails with a write error.
struct FailingZip : CZipArchiver {
    FailingZip(int& calls, int failAt) : calls(calls), failAt(failAt) {}
    int32_t Zip() override { return ++calls == failAt ? ZipResult::WriteFailed : CZipArchiver::Zip(); }
    int32_t ZipStream(const std::string& name,
                      const std::function<bool(std::ostream&)>& produce) override {
        return ++calls == failAt ? ZipResult::WriteFailed : CZipArchiver::ZipStream(name, produce);
    }
    int32_t Unzip() override {
        return ++calls == failAt ? ZipResult::WriteFailed : CZipArchiver::Unzip();
    }
    int32_t ListContents(std::vector<std::string>& names) override {
        return ++calls == failAt ? ZipResult::WriteFailed : CZipArchiver::ListContents(names);
    }
    int32_t AddMembersOf(const std::vector<std::string>& zipFiles) override {
        return ++calls == failAt ? ZipResult::WriteFailed : CZipArchiver::AddMembersOf(zipFiles);
    }
    int32_t ReadMember(const std::string& name, std::string& bytes) override {
        return ++calls == failAt ? ZipResult::WriteFailed : CZipArchiver::ReadMember(name, bytes);
    }
    int32_t ReadMemberStream(const std::string& name,
                             const std::function<bool(std::istream&)>& consume) override {
        return ++calls == failAt ? ZipResult::WriteFailed
                                 : CZipArchiver::ReadMemberStream(name, consume);
    }
    int& calls;
    int failAt;
};

/// A file writer whose n-th call of the run fails.
struct FailingWriter : CArchiveFileWriter {
    FailingWriter(int& calls, int failAt) : calls(calls), failAt(failAt) {}
    bool WriteNewFile(const fs::path& path, const std::string& bytes) override {
        return ++calls != failAt && CArchiveFileWriter::WriteNewFile(path, bytes);
    }
    int& calls;
    int failAt;
};

/// One failure of an archive run: the n-th call of the file writer or of
/// the zip component fails, or the run works in an administration folder
/// that lacks format files.
struct RunFailure {
    const char* what;
    int writeFailAt;
    int zipFailAt;
    fs::path adminFolder;  ///< empty: the shipped one
    std::string text;      ///< the start of LastErrorMessage
};

TEST_P(ArchiveRun, AFailureAtAnyStepBeforeTheRenameLeavesNothingBehind) {
    test::TempDir bareAdmin;  // an administration folder without format files
    fs::create_directories(bareAdmin / "DBObjects/FormatFiles");
    bareAdmin.Write("DBObjects/FormatFiles/Format_Detail.txt", "not a format file's name");
    test::TempDir partAdmin;  // one without the detail loads' format file
    fs::create_directories(partAdmin / "DBObjects");
    fs::copy(CLoadArchiveRestorePurge::FormatFilesFolder(), partAdmin / "DBObjects/FormatFiles");
    fs::remove(partAdmin / "DBObjects/FormatFiles/SSFormat_Detail.txt");
    // The calls of a two-load run: the contents file is the writer's only
    // file; the zip component: the contents and format files, one zip per
    // load, the loads into the archive, the listing, the contents read back,
    // per load the extraction of its format file and the reading of its rows.
    const std::vector<RunFailure> rows = {
        {"contents file", 1, 0, {}, "Unable to create Contents.xml file."},
        {"no format files", 0, 0, bareAdmin.path(),
         "No format files are available in '" + (bareAdmin / "DBObjects/FormatFiles").string() +
             "'"},
        {"no format file of the load type", 0, 0, partAdmin.path(), "Unable to open format file '"},
        {"contents zip", 0, 1, {}, "Compression failed: "},
        {"zip of load 1", 0, 2, {}, "Compression of load failed: "},
        {"zip of load 2", 0, 3, {}, "Compression of load failed: "},
        {"loads into the archive", 0, 4, {}, "Compression of load failed: "},
        {"listing", 0, 5, {}, "Unable to get a list of files in the archive"},
        {"contents read back", 0, 6, {}, "Verification of the contents file failed"},
        {"format file of load 1", 0, 7, {}, "Verification of load #1 failed: "},
        {"rows of load 1", 0, 8, {}, "Verification of load #1 failed: "},
        {"format file of load 2", 0, 9, {}, "Verification of load #2 failed: "},
        {"rows of load 2", 0, 10, {}, "Verification of load #2 failed: "}};
    for (const RunFailure& row : rows) {
        SCOPED_TRACE(row.what);
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1),
                                               AddLoad(2, "Detail", 3, 1)};
        int writes = 0, zips = 0;
        run.FileWriterFactory = [&] { return std::make_unique<FailingWriter>(writes, row.writeFailAt); };
        run.ZipArchiverFactory = [&] { return std::make_unique<FailingZip>(zips, row.zipFailAt); };
        std::optional<test::InFolder> elsewhere;
        if (!row.adminFolder.empty()) elsewhere.emplace(row.adminFolder);
        EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, true));
        elsewhere.reset();
        EXPECT_EQ(run.LastErrorMessage().rfind(row.text, 0), 0u) << run.LastErrorMessage();
        EXPECT_TRUE(Names(archive.path()).empty());  // no final and no partial archive
        EXPECT_TRUE(Names(work.path()).empty());     // the run folder is gone
        EXPECT_EQ(Rows(1) + Rows(2), 5);
        EXPECT_EQ(Marked("DateArchived") + Marked("DateDeleted"), 0);
    }
    run.ZipArchiverFactory = nullptr;
    run.FileWriterFactory = nullptr;
}

/// The usage table of each shipped format file.
const std::vector<std::pair<std::string, std::string>> kFormatTables = {
    {"SSFormat_Detail.txt", "TAVODetail"},
    {"SSFormat_Ident.txt", "TAVODetailIdent"},
    {"SSFormat_IdentNames.txt", "TAVOIdent"},
    {"SSFormat_ResUtil.txt", "TAVOResourceUtilization"},
    {"SSFormat_Summary.txt", "TAVOSummary"},
    {"SSFormat_SummaryToDetail.txt", "TAVOSummaryToDetail"}};

TEST_P(ArchiveRun, ShippedFormatFilesNameEveryColumnOfTheirTablesInOrder) {
    const fs::path folder = CLoadArchiveRestorePurge::FormatFilesFolder();
    EXPECT_EQ(folder, test::ShippedAdminFolder() / "DBObjects/FormatFiles");
    std::vector<std::string> shipped;
    for (const auto& [name, table] : kFormatTables) shipped.push_back(name);
    EXPECT_EQ(Names(folder), shipped);
    for (const auto& [name, table] : kFormatTables) {
        SCOPED_TRACE(name);
        CBCPFormatFile format;
        ASSERT_TRUE(format.Read(folder / name)) << format.LastErrorMessage();
        // The bulk copy writes the file back byte for byte.
        test::TempDir copy;
        ASSERT_TRUE(format.Write(copy / name)) << format.LastErrorMessage();
        EXPECT_EQ(test::ReadFile(copy / name), test::ReadFile(folder / name));
        // One field per column of the table, in table order.
        auto shape = conn->Execute("SELECT * FROM " + table + " WHERE 1=0");
        std::vector<std::string> columns, fields;
        for (long i = 0; i < shape->Fields().Count(); ++i)
            columns.push_back(MArchiveText::Upper(shape->Fields(i).Name()));
        for (const auto& f : format.Fields) {
            fields.push_back(MArchiveText::Upper(f.Name));
            EXPECT_EQ(f.ServerOrder, f.HostOrder);
            EXPECT_EQ(f.Terminator, f.HostOrder == static_cast<long>(format.Fields.size()) ? "\r\n" : "\t");
        }
        EXPECT_EQ(fields, columns);
    }
}

TEST_P(ArchiveRun, TheArchiveHoldsTheShippedFormatFilesAndAFormatFileMissingAColumnIsRefused) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1)};
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, false)) << run.LastErrorMessage();
    const fs::path zip = archive / list[0].ArchiveLocation();
    CZipArchiver reader;
    reader.SetZipFilename(zip.string());
    for (const auto& [name, table] : kFormatTables) {
        std::string bytes;
        ASSERT_EQ(reader.ReadMember(name, bytes), 0) << name;
        EXPECT_EQ(bytes, test::ReadFile(CLoadArchiveRestorePurge::FormatFilesFolder() / name));
    }
    fs::remove(zip);

    // A format file that lost a column of its table would drop its values
    // from the archive: the load is not archived.
    test::TempDir admin2;
    fs::create_directories(admin2 / "DBObjects");
    fs::copy(CLoadArchiveRestorePurge::FormatFilesFolder(), admin2 / "DBObjects/FormatFiles");
    CBCPFormatFile detail;
    ASSERT_TRUE(detail.Read(admin2 / "DBObjects/FormatFiles/SSFormat_Detail.txt"));
    detail.Fields.pop_back();
    detail.Fields.back().Terminator = "\r\n";
    ASSERT_TRUE(detail.Write(admin2 / "DBObjects/FormatFiles/SSFormat_Detail.txt"));
    const test::InFolder elsewhere(admin2.path());
    EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, true));
    EXPECT_EQ(MArchiveText::Upper(run.LastErrorMessage()),
              MArchiveText::Upper("The format file '" +
                                  (fs::current_path() / "DBObjects/FormatFiles/SSFormat_Detail.txt")
                                      .string() +
                                  "' has no field for column 14 (AccountingEndDate) of "
                                  "TAVODetail; load #1 was not archived."));
    EXPECT_TRUE(Names(archive.path()).empty());
    EXPECT_TRUE(Names(work.path()).empty());
    EXPECT_EQ(Rows(1), 2);
    EXPECT_EQ(Marked("DateDeleted"), 0);
}

/// Records the nice value of the process at every event of a run.
struct NiceRecorder : test::RunRecorder {
    void EventArchiveProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry,
                              int32_t n, int32_t k, int64_t bytes, bool& cancel) override {
        test::RunRecorder::EventArchiveProgress(pct, msg, entry, n, k, bytes, cancel);
        errno = 0;
        nices.insert(::getpriority(PRIO_PROCESS, 0));
    }
    std::set<int> nices;
};

TEST_P(ArchiveRun, TheArchiveRunWorksAtTheArchivePriorityAndEndsAtNormal) {
    // Going back to Normal from a lower class needs the right to lower the
    // nice value; without it the run leaves the priority alone.
    test::StartNice nice0;
    for (const auto& [option, cls] :
         std::vector<std::pair<std::string, long>>{{"Idle", EPriorityClass_Idle},
                                                   {"", EPriorityClass_BelowNormal},
                                                   {"no such class", EPriorityClass_BelowNormal}}) {
        SCOPED_TRACE(option);
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        conn->Execute("DELETE FROM TAVOConfigOptions WHERE PropertyName='ProcessPriorityClassArchive'");
        if (!option.empty())
            conn->Execute("INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, "
                          "PropertyDescription, PropertyType, Sequence) VALUES "
                          "('ProcessPriorityClassArchive', '" + option + "', 'Archive', 1, 0)");
        host.clock->Advance(200);
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1)};
        NiceRecorder nice;
        run.SetEvents(&nice);
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, true)) << run.LastErrorMessage();
        // From the contents file to the purge's last event.
        EXPECT_EQ(nice.nices, std::set<int>{nice0.During(cls)});
        EXPECT_EQ(test::StartNice::Now(), nice0.After());
        // Purge and restore runs never raise it, and end at Normal.
        nice.nices.clear();
        ASSERT_TRUE(run.RestoreLoadsByEntryList(list)) << run.LastErrorMessage();
        EXPECT_TRUE(run.PurgeLoadsByEntryList(list)) << run.LastErrorMessage();
        EXPECT_EQ(nice.nices, std::set<int>{nice0.After()});
        EXPECT_EQ(test::StartNice::Now(), nice0.After());
    }
}

// The database is made again on the same data source (the archive folder
// stays) and loads of the same ids and sizes come in: the archive of the
// loads of before is neither taken over nor restored over the new loads.
TEST_P(ArchiveRun, AnArchiveOfAnotherDatabaseOrOtherLoadsIsNeverTakenOver) {
    struct Case {
        const char* name;
        bool newDatabase;      // made again: it has no identity of its own yet
        bool otherFileNames;   // the new loads come from other files
    };
    const std::string first = "TAVOArchive_20050101_20050128_1.zip";
    const std::string second = "TAVOArchive_20050101_20050128_2.zip";
    for (const Case c : {Case{"made again, same files", true, false},
                         Case{"same identity, other files", false, true}}) {
        SCOPED_TRACE(c.name);
        for (const auto& name : Names(archive.path())) fs::remove(archive / name);
        conn->Execute("DELETE FROM TAVOConfigOptions WHERE PropertyName='ArchiveDatabaseIdentity'");
        std::vector<CLoadArchiveEntry> old = {AddLoad(1, "Detail", 2, 1), AddLoad(2, "Detail", 3, 1),
                                              AddLoad(3, "Detail", 1, 1)};
        conn->Execute("UPDATE TAVODetail SET RateCode = 'OLD'");
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(old, true)) << run.LastErrorMessage();
        ASSERT_EQ(Names(archive.path()), std::vector<std::string>{first});

        conn->Execute("DELETE FROM TAVOLoadTracking");
        conn->Execute("DELETE FROM TAVODetail");
        if (c.newDatabase)
            conn->Execute(
                "DELETE FROM TAVOConfigOptions WHERE PropertyName='ArchiveDatabaseIdentity'");
        std::vector<CLoadArchiveEntry> fresh = {AddLoad(1, "Detail", 2, 1),
                                                AddLoad(2, "Detail", 3, 1),
                                                AddLoad(3, "Detail", 1, 1)};
        if (c.otherFileNames) {
            conn->Execute("UPDATE TAVOLoadTracking SET FileName = '/srv/P2/new.txt'");
            for (auto& e : fresh) e.SetFileName("/srv/P2/new.txt");
        }
        const auto freshRows = test::Rows(
            conn, "SELECT LoadTrackingUID, DetailUID, RateCode FROM TAVODetail ORDER BY 1, 2");
        ASSERT_EQ(freshRows.size(), 6u);

        recorder.messages.clear();
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(fresh, true)) << run.LastErrorMessage();
        for (const auto& m : recorder.messages)
            EXPECT_EQ(m.find("Recorded the archive"), std::string::npos) << m;
        EXPECT_EQ(Names(archive.path()), (std::vector<std::string>{first, second}));
        EXPECT_EQ(fresh[0].ArchiveLocation(), second);
        EXPECT_EQ(Rows(1) + Rows(2) + Rows(3), 0);

        // The old archive's loads are not restored over the new ones...
        std::vector<CLoadArchiveEntry> oldEntries = EntriesOf(archive.path(), first);
        EXPECT_FALSE(run.RestoreLoadsByEntryList(oldEntries));
        EXPECT_EQ(run.LastErrorMessage().rfind("Load #1 of the archive '" + first +
                                                   "' is not the load #1 of this database (",
                                               0),
                  0u)
            << run.LastErrorMessage();
        EXPECT_EQ(Rows(1) + Rows(2) + Rows(3), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE DateDeleted IS NULL"), 0);

        // ...and the new archive gives every new row back.
        std::vector<CLoadArchiveEntry> newEntries = EntriesOf(archive.path(), second);
        ASSERT_TRUE(run.RestoreLoadsByEntryList(newEntries)) << run.LastErrorMessage();
        EXPECT_EQ(test::Rows(conn, "SELECT LoadTrackingUID, DetailUID, RateCode FROM TAVODetail "
                                   "ORDER BY 1, 2"),
                  freshRows);
        conn->Execute("DELETE FROM TAVOLoadTracking");
        conn->Execute("DELETE FROM TAVODetail");
    }
}

// Another database archived loads 1 and 2 into the folder and was made again;
// this one archived its own loads 1 and 2, of the same files and sizes. Then
// the identity option is handled as a user or another program might: the
// option windows' removal is refused, and a database whose option is gone or
// was changed meanwhile still restores its own archive, never the other's.
TEST_P(ArchiveRun, ADatabaseRestoresItsOwnArchiveWhateverBecameOfItsIdentityOption) {
    const std::string identityRow = " WHERE PropertyName='ArchiveDatabaseIdentity'";
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    const std::vector<Case> cases{
        {"removed through the option windows",
         [&] {
             CTableConfigOptions options;
             options.SetAdoConnectionRef(conn);
             options.SetConfigSettingsRef(settings.get());
             const CConfigOptionScope& global = CConfigOptionScope::Of(EConfigOptionScope::Global);
             EXPECT_FALSE(global.Remove(options, "", "ArchiveDatabaseIdentity"));
             EXPECT_EQ(options.LastErrorMessage(),
                       "The system property 'ArchiveDatabaseIdentity' cannot be removed.");
             EXPECT_FALSE(global.SetInformation(options, "", "ArchiveDatabaseIdentity",
                                                vb::Variant(std::string("0123abcd")), "", 0,
                                                ECONFIGOPTION_PROPTYPES_STRING));
             EXPECT_EQ(options.LastErrorMessage(),
                       "The system property 'ArchiveDatabaseIdentity' cannot be changed.");
         }},
        {"gone from the option table",
         [&] { conn->Execute("DELETE FROM TAVOConfigOptions" + identityRow); }},
        {"changed in the option table",
         [&] {
             conn->Execute("UPDATE TAVOConfigOptions SET PropertyValue='0123abcd'" + identityRow);
         }},
    };
    const std::string other = "TAVOArchive_20050101_20050128_1.zip";
    const std::string own = "TAVOArchive_20050101_20050128_2.zip";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : Names(archive.path())) fs::remove(archive / name);
        const auto makeDatabaseAgain = [&] {
            conn->Execute("DELETE FROM TAVOLoadTracking");
            conn->Execute("DELETE FROM TAVODetail");
            conn->Execute("DELETE FROM TAVOConfigOptions" + identityRow);
        };
        makeDatabaseAgain();
        std::vector<CLoadArchiveEntry> theirs = {AddLoad(1, "Detail", 2, 1),
                                                 AddLoad(2, "Detail", 3, 1)};
        conn->Execute("UPDATE TAVODetail SET RateCode = 'OTHER'");
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(theirs, true)) << run.LastErrorMessage();
        makeDatabaseAgain();
        std::vector<CLoadArchiveEntry> ours = {AddLoad(1, "Detail", 2, 1),
                                               AddLoad(2, "Detail", 3, 1)};
        const auto ourRows = test::Rows(
            conn, "SELECT LoadTrackingUID, DetailUID, RateCode FROM TAVODetail ORDER BY 1, 2");
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(ours, true)) << run.LastErrorMessage();
        ASSERT_EQ(Names(archive.path()), (std::vector<std::string>{other, own}));
        ASSERT_EQ(Rows(1) + Rows(2), 0);

        c.meanwhile();

        std::vector<CLoadArchiveEntry> foreign = EntriesOf(archive.path(), other);
        EXPECT_FALSE(run.RestoreLoadsByEntryList(foreign));
        EXPECT_EQ(run.LastErrorMessage(),
                  "Load #1 of the archive '" + other +
                      "' is not the load #1 of this database (the archive was written by "
                      "another database); it was not restored, so that neither load's rows are "
                      "mixed with the other's.");
        EXPECT_EQ(Rows(1) + Rows(2), 0);

        std::vector<CLoadArchiveEntry> mine = EntriesOf(archive.path(), own);
        ASSERT_TRUE(run.RestoreLoadsByEntryList(mine)) << run.LastErrorMessage();
        EXPECT_EQ(test::Rows(conn,
                             "SELECT LoadTrackingUID, DetailUID, RateCode FROM TAVODetail "
                             "ORDER BY 1, 2"),
                  ourRows);
    }
}

// A load restored and archived again: the archive it came from is removed
// once every load it holds is in a later archive; until then the Restore
// tab offers each load from its latest archive only.
TEST_P(ArchiveRun, ALoadArchivedAgainLeavesNoOlderCopyBehind) {
    const std::string first = "TAVOArchive_20050101_20050128_1.zip";
    const std::string second = "TAVOArchive_20050101_20050128_2.zip";
    const std::string third = "TAVOArchive_20050101_20050128_3.zip";
    const char* detail =
        "SELECT LoadTrackingUID, DetailUID, RateCode FROM TAVODetail ORDER BY 1, 2";
    std::vector<CLoadArchiveEntry> both = {AddLoad(1, "Detail", 600, 1),
                                           AddLoad(2, "Detail", 2, 1)};
    const auto rows = test::Rows(conn, detail);
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(both, true)) << run.LastErrorMessage();
    const auto restoreAndArchiveAgain = [&](int32_t id, bool purge) {
        std::vector<CLoadArchiveEntry> back;
        const auto location =
            test::Rows(conn, "SELECT ArchiveLocation FROM TAVOLoadTracking WHERE LoadTrackingUID=" +
                                 std::to_string(id));
        ASSERT_EQ(location.size(), 1u);
        const std::string name = location[0].substr(0, location[0].size() - 1);
        for (const auto& e : EntriesOf(archive.path(), name))
            if (e.LoadTrackingUID() == id) back.push_back(e);
        ASSERT_EQ(back.size(), 1u);
        ASSERT_TRUE(run.RestoreLoadsByEntryList(back)) << run.LastErrorMessage();
        std::vector<CLoadArchiveEntry> again = {Entry(id)};
        recorder.messages.clear();
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(again, purge)) << run.LastErrorMessage();
    };

    // The first archive still holds load 2: it stays, and offers load 2 only.
    restoreAndArchiveAgain(1, true);
    EXPECT_EQ(Names(archive.path()), (std::vector<std::string>{first, second}));
    EXPECT_EQ(Restorable(), (std::vector<std::string>{"1 " + second, "2 " + first}));

    // Load 2 too: no load is left that the first archive alone holds.
    restoreAndArchiveAgain(2, true);
    EXPECT_EQ(Names(archive.path()), (std::vector<std::string>{second, third}));
    EXPECT_NE(
        std::find(recorder.messages.begin(), recorder.messages.end(),
                  "Removed the archive '" + first + "': each of its loads is in a later archive."),
        recorder.messages.end());
    EXPECT_EQ(Restorable(), (std::vector<std::string>{"1 " + second, "2 " + third}));

    // Archived again without a purge: the older archive goes all the same.
    restoreAndArchiveAgain(1, false);
    EXPECT_EQ(Names(archive.path()), (std::vector<std::string>{first, third}));
    EXPECT_EQ(Entry(1).ArchiveLocation(), first) << "the free name is taken again";
    conn->Execute("DELETE FROM TAVODetail WHERE LoadTrackingUID = 1");
    conn->Execute("UPDATE TAVOLoadTracking SET DateDeleted = '2005-06-01 00:00:00'");
    EXPECT_EQ(Restorable(), (std::vector<std::string>{"1 " + first, "2 " + third}));
    std::vector<CLoadArchiveEntry> latest = {EntriesOf(archive.path(), first)[0],
                                             EntriesOf(archive.path(), third)[0]};
    ASSERT_TRUE(run.RestoreLoadsByEntryList(latest)) << run.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn, detail), rows);
}

// A database of the release before the identity proof (004.200): its
// registry has no ArchiveDatabaseIdentity, and archives and restores as
// before; the upgrade adds the column, and the next marks record the proof.
TEST_P(ArchiveRun, ARegistryOfTheReleaseBeforeArchivesRestoresAndUpgrades) {
    test::TestDatabase older(GetParam());
    ASSERT_TRUE(older.Available()) << older.SkipReason();
    const auto oldConn = older.Open();
    auto oldSettings = std::make_shared<CConfigSettings>();
    oldSettings->SetConnectionString(older.ConnectionString());
    {
        CDatabaseInitialize init;
        init.SetAdoConnectionRef(oldConn);
        init.SetConfigSettingsRef(oldSettings);
        ASSERT_TRUE(init.DatabaseInitialize()) << init.LastErrorMessage();
    }
    // After the tables: the settings read the database's values then.
    oldSettings->SetArchivePath(archive.path().string());
    ASSERT_EQ(oldSettings->ArchivePath(), archive.path().string());
    oldConn->Execute("ALTER TABLE TAVOLoadTracking DROP COLUMN ArchiveDatabaseIdentity");
    oldConn->Execute("UPDATE TAVOConfig SET DatabaseVersion = '004.200'");
    oldConn->Execute(
        "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
        "SourceSystem, StartDate, EndDate) VALUES (1, 1, 'Detail', '/srv/P1/1.txt', 'S', "
        "'2005-01-01 00:00:00', '2005-01-28 00:00:00')");
    oldConn->Execute(
        "INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine) VALUES (1, 1, 1)");
    const auto listed = [&] {
        CLoadArchiveMgrDB mgr;
        mgr.SetAdoConnectionRef(oldConn);
        mgr.SetConfigSettingsRef(oldSettings.get());
        std::vector<CLoadArchiveEntry> list;
        EXPECT_TRUE(mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                            true, true, true, list));
        return list;
    };
    CLoadArchiveRestorePurge oldRun;
    oldRun.SetAdoConnectionRef(oldConn);
    oldRun.SetConfigSettingsRef(oldSettings.get());
    std::vector<CLoadArchiveEntry> list = listed();
    ASSERT_TRUE(oldRun.ArchiveLoadsByEntryList(list, true)) << oldRun.LastErrorMessage();
    std::vector<CLoadArchiveEntry> entries = EntriesOf(archive.path(), list[0].ArchiveLocation());
    ASSERT_TRUE(oldRun.RestoreLoadsByEntryList(entries)) << oldRun.LastErrorMessage();
    EXPECT_EQ(test::Rows(oldConn, "SELECT COUNT(*) FROM TAVODetail"),
              std::vector<std::string>{"1|"});

    CDatabaseUpgrade upgrade;
    upgrade.SetAdoConnectionRef(oldConn);
    upgrade.SetConfigSettingsRef(oldSettings);
    ASSERT_TRUE(upgrade.Initialize()) << upgrade.LastErrorMessage();
    EXPECT_EQ(upgrade.GetUpgradeList(), std::vector<std::string>{"004.300"});
    ASSERT_TRUE(upgrade.UpgradeDatabase()) << upgrade.LastErrorMessage();

    list = listed();
    ASSERT_TRUE(oldRun.ArchiveLoadsByEntryList(list, true)) << oldRun.LastErrorMessage();
    const auto identity = test::Rows(
        oldConn, "SELECT PropertyValue FROM TAVOConfigOptions" + std::string(kIdentityRow));
    ASSERT_EQ(identity.size(), 1u);
    EXPECT_EQ(test::Rows(oldConn,
                         "SELECT ArchiveLocation, ArchiveDatabaseIdentity FROM "
                         "TAVOLoadTracking"),
              std::vector<std::string>{list[0].ArchiveLocation() + "|" + identity[0]});
    EXPECT_EQ(Names(archive.path()), std::vector<std::string>{list[0].ArchiveLocation()})
        << "the archive of before is an older copy now";
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveRun);

}  // namespace
}  // namespace tavo
