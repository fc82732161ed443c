/*
 * Checks how archive runs tell leftovers of ended runs from files still in use, and how they
 * reserve archive names. A leftover is recognised by the process id in a folder's name and by
 * whether a lock is held, so the tests build both states from EndedPid and HeldLock. The first two
 * tests call MArchiveRunFiles directly on temporary folders. The last goes through a whole archive
 * run and compares the messages it sends with what remains on disk.
 */
#include "archive/MArchiveRunFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveRunFixture.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Names;

/// The id of a process that has ended.
long EndedPid() {
    // The child leaves through _exit, so it runs none of the test program's exit handlers. Waiting
    // for it reaps it, so not even a zombie process still holds the id.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

/// Holds a lock on a file the way a living run does.
struct HeldLock {
    // A flock lock belongs to the open file, not to the process, so this lock also conflicts with
    // a second open in the same test program. LOCK_NB makes a lock held elsewhere fail at once
    // instead of hanging, and closing the descriptor releases it.
    explicit HeldLock(const fs::path& path, int flags = O_RDWR | O_CREAT) {
        fd = ::open(path.c_str(), flags, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(fd); }
    int fd = -1;
};

TEST(ArchiveRunFiles, RemovesOnlyWhatRunsThatEndedLeft) {
    test::TempDir work, archive;
    const std::string dead = "tavo-archive-" + std::to_string(EndedPid());
    const std::string alive = "tavo-archive-" + std::to_string(::getpid());
    fs::create_directory(work / (dead + "-aaaaaa"));
    work.Write(dead + "-aaaaaa/1.txt", "rows");
    fs::create_directory(work / (dead + "-bbbbbb"));  // an ended id, but held: a reused id
    fs::create_directory(work / (alive + "-cccccc"));
    fs::create_directory(work / "other-folder");
    // A directory cannot be opened for writing, hence the read-only flags in place of the default
    // ones.
    HeldLock heldFolder(work / (dead + "-bbbbbb"), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(MArchiveRunFiles::RemoveStaleRunFolders(work.path().string()),
              std::vector<std::string>{(work / (dead + "-aaaaaa")).string()});
    std::vector<std::string> kept = {dead + "-bbbbbb", alive + "-cccccc", "other-folder"};
    // The two process ids differ from run to run, so which name sorts first is not known
    // beforehand.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Names(work.path()), kept);

    const std::string base = "TAVOArchive_20050101_20050131_";
    archive.Write(base + "1.zip.partial", "no lock file");
    archive.Write(base + "1.zip.partial.Ab12Cd", "the zip library's temporary file");
    archive.Write(base + "2.zip.partial", "lock not held");
    archive.Write(base + "2.zip.partial.lock", "");
    archive.Write(base + "3.ZIP.PARTIAL", "held");
    archive.Write(base + "3.ZIP.PARTIAL.xYz789", "temporary file of a living run");
    // The default flags include O_CREAT, so this also creates the lock file. Lock and partial are
    // in capitals, which shows that the match ignores case.
    HeldLock held(archive / (base + "3.ZIP.PARTIAL.lock"));
    archive.Write(base + "4.zip.partial.lock", "");  // a lock file alone
    archive.Write(base + "5.zip", "final");
    auto removed = MArchiveRunFiles::RemoveStalePartials(archive.path().string());
    std::sort(removed.begin(), removed.end());
    // Only partials and temporary files are reported. The lock files of numbers 2 and 4 vanish
    // too, as the next check shows, but are not in the returned list.
    EXPECT_EQ(removed, (std::vector<std::string>{base + "1.zip.partial",
                                                 base + "1.zip.partial.Ab12Cd",
                                                 base + "2.zip.partial"}));
    EXPECT_EQ(Names(archive.path()),
              (std::vector<std::string>{base + "3.ZIP.PARTIAL", base + "3.ZIP.PARTIAL.lock",
                                        base + "3.ZIP.PARTIAL.xYz789", base + "5.zip"}));
}

TEST(ArchiveRunFiles, AReservationSkipsNamesHeldOrTakenAndReleasesItsFiles) {
    test::TempDir archive;
    const std::string base = "TAVOArchive_20050101_20050131_";
    archive.Write("tavoarchive_20050101_20050131_1.ZIP", "final");
    {
        // The inner block matters: both reservations give up their files when it ends, and the
        // check after it relies on that.
        MArchiveRunFiles::Reservation first, second;
        std::string error;
        ASSERT_TRUE(first.Reserve(archive.path().string(), base, error)) << error;
        // Number 1 is taken by a final archive whose name differs only in case, so the first free
        // number is 2. The second reservation then finds 2 held and gets 3.
        EXPECT_EQ(first.FinalName(), base + "2.zip");
        ASSERT_TRUE(second.Reserve(archive.path().string(), base, error)) << error;
        EXPECT_EQ(second.FinalName(), base + "3.zip");
        // A living reservation is not stale.
        EXPECT_TRUE(MArchiveRunFiles::RemoveStalePartials(archive.path().string()).empty());
        // One final archive plus a partial and a lock file for each of the two reservations: 1 + 2
        // * 2 = 5.
        EXPECT_EQ(Names(archive.path()).size(), 5u);
        first.RemovePartial();
        EXPECT_FALSE(fs::exists(archive / (base + "2.zip.partial")));
    }
    EXPECT_EQ(Names(archive.path()), std::vector<std::string>{"tavoarchive_20050101_20050131_1.ZIP"});
}

class ArchiveRunCleanUp : public test::ArchiveRunTest {};

TEST_P(ArchiveRunCleanUp, ARunRemovesWhatEndedRunsLeftAndTellsItsOwnCleanUp) {
    const std::string stale = "tavo-archive-" + std::to_string(EndedPid()) + "-zzzzzz";
    fs::create_directory(work / stale);
    archive.Write("TAVOArchive_20050101_20050128_1.zip.partial", "");
    // The load runs from January 1 to 28, so the new archive gets the very name, number 1, that
    // the stale partial above was made for.
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2, 1)};
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, false)) << run.LastErrorMessage();
    EXPECT_TRUE(Names(work.path()).empty());
    EXPECT_EQ(Names(archive.path()), std::vector<std::string>{"TAVOArchive_20050101_20050128_1.zip"});
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{
                  "Removed the run folder '" + (work / stale).string() + "' of a run that ended.",
                  "Removed the partial archive 'TAVOArchive_20050101_20050128_1.zip.partial' of a "
                  "run that ended.",
                  "", "Removing temporary work files...", "Removing contents file...", ""}));

    // A failed run removes its partial archive and says so.
    recorder = test::RunRecorder{};
    // A load without rows makes the run fail. The recorder was reset by assignment, so the pointer
    // the run holds still leads to it.
    std::vector<CLoadArchiveEntry> empty = {AddLoad(2, "Detail", 0, 1)};
    EXPECT_FALSE(run.ArchiveLoadsByEntryList(empty, false));
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{"Removing temporary work files...",
                                        "Removing contents file...", "Removing archive file...",
                                        ""}));
    EXPECT_EQ(Names(archive.path()), std::vector<std::string>{"TAVOArchive_20050101_20050128_1.zip"});
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveRunCleanUp);

}  // namespace
}  // namespace tavo
