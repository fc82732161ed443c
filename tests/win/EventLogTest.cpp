/*
 * Exercises the event log through its public calls: records are reported to a named log, read back
 * through a reader, and checked byte by byte in packed form. Each test runs against a fresh
 * machine folder set by the fixture, so the store starts out missing and record counts are exact.
 * Reporting comes first, then opening a reader, then reading until the end-of-log code; the
 * helpers at the top build records and walk the returned buffers.
 */
#include "win/EventLog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "win/MachineDirFixture.h"

namespace tavo::win {
namespace {

// Copies the bytes instead of casting the pointer, so the offset need not be aligned; the value is
// taken in the host's byte order.
uint32_t U32(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t U16(const uint8_t* p) {
    uint16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

// Leaves the record number, written time, computer, user and data unset; a test that checks those
// fills them in itself.
EventRecord Record(const std::string& source, std::vector<std::string> strings) {
    EventRecord r;
    r.source = source;
    r.eventType = 4;
    r.category = 2;
    r.eventId = 0x60000001;
    r.timeGenerated = 1700000000;
    r.strings = std::move(strings);
    return r;
}

/// The first insertion string of each record a reader gives, reading with
/// buffers of `size` bytes in one direction.
std::vector<std::string> FirstStrings(IEventLogReader& reader, bool backwards,
                                      uint32_t size = 65536) {
    std::vector<std::string> firsts;
    std::vector<uint8_t> buf(size);
    while (true) {
        uint32_t read = 0, needed = 0;
        long rc = reader.Read(backwards, buf.data(), size, read, needed);
        if (rc == EvtEndOfLog) break;
        EXPECT_EQ(rc, EvtOk);
        // EXPECT_EQ only records a failure, so this break is what stops a persistent error from
        // looping forever.
        if (rc != EvtOk) break;
        // One read may return several packed records back to back; each starts with its own total
        // length, which gives the step to the next.
        for (uint32_t at = 0; at < read; at += U32(buf.data() + at)) {
            const uint8_t* rec = buf.data() + at;
            // The field at 36 is the strings' offset from the start of the record, and the copy
            // stops at the first NUL, so later strings are ignored.
            firsts.emplace_back(reinterpret_cast<const char*>(rec + U32(rec + 36)));
        }
    }
    return firsts;
}

class EventLogTest : public test::MachineDirFixture {};

TEST_F(EventLogTest, StoreFileIsMadeWithModeRwR) {
    ASSERT_EQ(EventLog::Report(EventLog::Application, Record("TAVO", {"x"})), EvtOk);
    struct stat st {};
    ASSERT_EQ(::stat(EventLog::StorePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The event log may be the first to make the machine folder: it is private
// to the user (0700) like the hives' folder, and so are the parents it makes.
TEST_F(EventLogTest, MachineFolderMadeByTheEventLogIsPrivate) {
    const std::filesystem::path machine = machineDir_.path() / "new" / "machine";
    // Overrides the fixture's folder with one two levels deep, so both levels have to be created;
    // TearDown sets the variable again afterwards.
    setenv("TAVO_MACHINE_DIR", machine.c_str(), 1);
    ASSERT_EQ(EventLog::Report(EventLog::Application, Record("TAVO", {"x"})), EvtOk);
    for (const std::filesystem::path& dir : {machine, machine.parent_path()}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
}

TEST_F(EventLogTest, PackedRecordFollowsTheSystemLayout) {
    EventRecord r = Record("TAVO", {"first", "", "third"});
    r.recordNumber = 7;
    r.timeWritten = 1700000100;
    r.computer = "host1";
    r.user = "ann";
    r.data = {1, 2, 3};
    auto b = EventLog::Pack(r);
    const uint8_t* p = b.data();
    ASSERT_EQ(U32(p), b.size());
    EXPECT_EQ(b.size() % 4, 0u);
    // The length is repeated in the last four bytes, which lets a log be walked from its end.
    EXPECT_EQ(U32(p + b.size() - 4), b.size());
    EXPECT_EQ(U32(p + 8), 7u);
    EXPECT_EQ(U32(p + 12), 1700000000u);
    EXPECT_EQ(U32(p + 16), 1700000100u);
    EXPECT_EQ(U32(p + 20), 0x60000001u);
    EXPECT_EQ(U16(p + 24), 4);
    // The empty middle string counts too, hence 3.
    EXPECT_EQ(U16(p + 26), 3);
    EXPECT_EQ(U16(p + 28), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 56), "TAVO");
    // The computer name directly follows the source: 56 plus the five bytes of "TAVO" with its NUL
    // is 61.
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 61), "host1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + U32(p + 44)), U32(p + 40)), "ann");
    const char* s = reinterpret_cast<const char*>(p + U32(p + 36));
    EXPECT_STREQ(s, "first");
    // "first" and its NUL take six bytes, the empty string is a lone NUL at 6, and "third" starts
    // at 7.
    EXPECT_STREQ(s + 6, "");
    EXPECT_STREQ(s + 7, "third");
    EXPECT_EQ(U32(p + 48), 3u);
    EXPECT_EQ(p[U32(p + 52) + 2], 3);
}

TEST_F(EventLogTest, ReadsBothDirectionsAndEndsWithEndOfLog) {
    for (const char* text : {"one", "two", "three"})
        ASSERT_EQ(EventLog::Report(EventLog::Application, Record("TAVO", {text})), EvtOk);
    std::unique_ptr<IEventLogReader> reader;
    ASSERT_EQ(EventLog::Open("", EventLog::Application, reader), EvtOk);
    uint32_t count = 0;
    ASSERT_EQ(reader->NumberOfRecords(count), EvtOk);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(FirstStrings(*reader, /*backwards=*/true),
              (std::vector<std::string>{"three", "two", "one"}));

    // Opens anew because the first reader has reached its end; "localhost" must count as this
    // machine.
    ASSERT_EQ(EventLog::Open("localhost", EventLog::Application, reader), EvtOk);
    // Three records take over 200 bytes even with an empty computer name, so this needs more than
    // one read and checks that the position carries over.
    EXPECT_EQ(FirstStrings(*reader, /*backwards=*/false, /*size=*/200),
              (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(EventLogTest, ReadGivesWholeRecordsAndTheSizeNeededWhenNoneFits) {
    ASSERT_EQ(EventLog::Report(EventLog::Application, Record("TAVO", {std::string(500, 'a')})),
              EvtOk);
    std::unique_ptr<IEventLogReader> reader;
    ASSERT_EQ(EventLog::Open("", EventLog::Application, reader), EvtOk);
    std::vector<uint8_t> buf(1024);
    uint32_t read = 0, needed = 0;
    EXPECT_EQ(reader->Read(true, buf.data(), 384, read, needed), EvtBufferTooSmall);
    EXPECT_EQ(read, 0u);
    EXPECT_GT(needed, 500u);
    // Gets the same record the failed read reported, so a buffer that is too small must not move
    // the position.
    EXPECT_EQ(reader->Read(true, buf.data(), needed, read, needed), EvtOk);
    EXPECT_EQ(read, U32(buf.data()));
    EXPECT_EQ(reader->Read(true, buf.data(), 1024, read, needed), EvtEndOfLog);
}

TEST_F(EventLogTest, NeverWrittenLogIsEmpty) {
    std::unique_ptr<IEventLogReader> reader;
    ASSERT_EQ(EventLog::Open("", EventLog::Application, reader), EvtOk);
    // Starts nonzero so that a count left unwritten would show.
    uint32_t count = 9;
    EXPECT_EQ(reader->NumberOfRecords(count), EvtOk);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(FirstStrings(*reader, true).empty());
    EXPECT_FALSE(std::filesystem::exists(EventLog::StorePath())) << "reading creates nothing";
}

TEST_F(EventLogTest, AnotherMachineIsUnavailable) {
    std::unique_ptr<IEventLogReader> reader;
    EXPECT_EQ(EventLog::Open("SOMEOTHERHOST", EventLog::Application, reader),
              EvtMachineUnavailable);
    EXPECT_EQ(reader, nullptr);
}

TEST_F(EventLogTest, LogsAreKeptApart) {
    ASSERT_EQ(EventLog::Report("System", Record("kernel", {"sys"})), EvtOk);
    ASSERT_EQ(EventLog::Report(EventLog::Application, Record("TAVO", {"app"})), EvtOk);
    std::unique_ptr<IEventLogReader> reader;
    ASSERT_EQ(EventLog::Open("", EventLog::Application, reader), EvtOk);
    EXPECT_EQ(FirstStrings(*reader, false), std::vector<std::string>{"app"});
}

TEST_F(EventLogTest, UnusableMachineFolderFailsTheReport) {
    // The machine folder's name is taken by a file, so no store can be made there.
    machineDir_.Write("machine", "not a folder");
    // Starts true so that the check below proves Report cleared it.
    bool opened = true;
    EXPECT_EQ(EventLog::Report(EventLog::Application, Record("TAVO", {"x"}), &opened), ENOTDIR);
    EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace tavo::win
