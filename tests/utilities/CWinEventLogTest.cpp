/*
 * Exercises CWinEventLog from both ends: entries go in through LogEvent and LogStrings, or through
 * Append where a test has to choose the source or the times, and come back through ReadEvents. The
 * Read helper wraps ReadEvents and leaves its result in ok, so a test can tell an empty result
 * from a failed read. A scripted host and a fixed time zone make the read sizes and local dates
 * repeatable. The registration tests write through the class and then check the stored values
 * through win::Registry.
 */
#include "utilities/CWinEventLog.h"

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "utilities/EventLogTestSupport.h"
#include "win/MachineDirFixture.h"
#include "win/Registry.h"

namespace tavo {
namespace {

using test::Append;
using test::Utc;

// The top bits of an event id carry its severity, so these are full 32-bit ids and not small
// numbers. ErrorId has the highest bit set and becomes negative (-536870909) once cast to int32_t,
// the form in which records report it.
constexpr uint32_t InfoId = 0x60000001;
constexpr uint32_t ErrorId = 0xE0000003;

class CWinEventLogTest : public test::MachineDirFixture {
  protected:
    /// Reads with the given filters; `ok` is the result.
    std::vector<WinEventLogRecord> Read(long category, long type, long id, bool reverse,
                                        vb::Date oldest = vb::Date::NoDate()) {
        std::vector<WinEventLogRecord> list;
        // Starts at -1 so that a ReadEvents that never sets the count fails the size check below,
        // even when the list is empty.
        long count = -1;
        ok = log.ReadEvents(category, type, id, reverse, oldest, list, count);
        EXPECT_EQ(count, static_cast<long>(list.size()));
        return list;
    }
    static std::vector<std::string> Texts(const std::vector<WinEventLogRecord>& list) {
        std::vector<std::string> texts;
        // A record without strings becomes "-", which keeps it visible in the comparison and
        // distinct from a record whose string is empty.
        for (const auto& r : list) texts.push_back(r.StringList.empty() ? "-" : r.StringList[0]);
        return texts;
    }

    // Declared before log, as is tz_, so both are in place when log is constructed and outlive it.
    host::ScopedScriptedHost host_;
    // Five hours behind UTC in winter and four in summer, changing on the second Sunday of March
    // and the first Sunday of November. Expected local times in the tests depend on this rule.
    test::ScopedTimeZone tz_{"EST5EDT,M3.2.0,M11.1.0"};
    CWinEventLog log;
    bool ok = false;
};

TEST_F(CWinEventLogTest, LogStringsJoinsTheLinesIntoOneInsertionString) {
    log.ApplicationName("TAVO");
    log.AddString("a");
    // The blank line must survive the join: "a", "" and "b" give "a\r\n\r\nb", with two line
    // breaks in a row.
    log.AddString("");
    log.AddString("b");
    ASSERT_TRUE(log.LogStrings(2, WINEVENTLOG_INFORMATION, InfoId)) << log.LastErrorMessage();
    ASSERT_TRUE(log.LogStrings(3, WINEVENTLOG_WARNING, 0xA0000002)) << log.LastErrorMessage();

    auto list = Read(-1, -1, -1, /*reverse=*/false);
    ASSERT_TRUE(ok) << log.LastErrorMessage();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].NumStrings, 1);
    EXPECT_EQ(list[0].StringList, std::vector<std::string>{"a\r\n\r\nb"});
    EXPECT_EQ(list[0].EventCategory, 2);
    EXPECT_EQ(list[0].EventType, WINEVENTLOG_INFORMATION);
    EXPECT_EQ(list[0].EventID, static_cast<int32_t>(InfoId));
    // The lines stay for the next entry.
    EXPECT_EQ(list[1].StringList, std::vector<std::string>{"a\r\n\r\nb"});
    EXPECT_EQ(list[1].EventID, static_cast<int32_t>(0xA0000002u));
}

TEST_F(CWinEventLogTest, WritingRefusesNothingToLogAndOutOfRangeNumbers) {
    log.ApplicationName("TAVO");
    // Nothing has been added yet, which is refused; further down, one added empty string is enough
    // for LogStrings to succeed.
    EXPECT_FALSE(log.LogStrings(1, WINEVENTLOG_ERROR, 1));
    EXPECT_EQ(log.LastErrorMessage(), "There are no strings to log.");
    EXPECT_FALSE(log.LogEvent("", 1, WINEVENTLOG_ERROR, 1));
    EXPECT_EQ(log.LastErrorMessage(), "The message string is empty.");
    // 40000 is above 32767, the largest signed 16-bit value, so the category is reported as an
    // overflow and is not cut down to fit.
    EXPECT_FALSE(log.LogEvent("x", 40000, WINEVENTLOG_ERROR, 1));
    EXPECT_EQ(log.LastErrorMessage(), "Error #6: Overflow");

    log.AddString("");
    ASSERT_TRUE(log.LogStrings(1, WINEVENTLOG_ERROR, 1));
    auto list = Read(-1, -1, -1, false);
    // Just one record: the three refused calls above left nothing in the log.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].StringList, std::vector<std::string>{""});
}

TEST_F(CWinEventLogTest, WritesLocallyWhateverTheMachineName) {
    log.ApplicationName("TAVO");
    log.MachineName("FARAWAY");
    ASSERT_TRUE(log.LogEvent("here", 1, WINEVENTLOG_INFORMATION, 1)) << log.LastErrorMessage();
    // Reading does follow the machine name and would fail for "FARAWAY", so the name is cleared
    // before the entry is looked up.
    log.MachineName("");
    EXPECT_EQ(Texts(Read(-1, -1, -1, false)), std::vector<std::string>{"here"});
}

// Covers where a masked value ends. An unquoted value runs to the next semicolon or line break, so
// "cret" remains as text of its own. A value in braces or quotes runs to its closing mark,
// semicolons included, and "}}" inside braces does not close it. The key matches in either case,
// with spaces around the equals sign and as the end of a longer name such as TAVOPWD; the key and
// its spacing are kept.
TEST_F(CWinEventLogTest, PasswordsInEventTextsAreMasked) {
    log.ApplicationName("TAVO");
    ASSERT_TRUE(log.LogEvent(
        "Connect failed: Provider=MSDASQL;DSN=x;User ID=sa;Password=se;cret;TAVOPWD={a;b}}c};"
        "PWD = p1\r\npwd=p2",
        1, WINEVENTLOG_ERROR, 3));
    log.AddString("Process: Detail File Load");
    log.AddString("Loading failed: UID=u;PWD=\"q;q\";DSN=d");
    ASSERT_TRUE(log.LogStrings(1, WINEVENTLOG_ERROR, 3));
    auto texts = Texts(Read(-1, -1, -1, false));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "Connect failed: Provider=MSDASQL;DSN=x;User ID=sa;Password=********;cret;"
              "TAVOPWD=********;PWD = ********\r\npwd=********");
    EXPECT_EQ(texts[1], "Process: Detail File Load\r\nLoading failed: UID=u;PWD=********;DSN=d");
}

// A filter of -1 accepts everything, and the other filters must all hold at once. An empty
// application name reads all sources, while a given one is compared with regard to case, so "tavo"
// is not found under "TAVO".
TEST_F(CWinEventLogTest, FiltersBySourceCategoryTypeAndFullEventId) {
    Append("TAVO", 4, 2, InfoId, "info");
    Append("TAVO", 1, 2, ErrorId, "error");
    Append("TAVO", 1, 3, ErrorId, "error cat 3");
    Append("tavo", 4, 2, InfoId, "lower-case source");
    Append("Other", 4, 2, InfoId, "other source");

    log.ApplicationName("");
    EXPECT_EQ(Read(-1, -1, -1, false).size(), 5u);
    log.ApplicationName("TAVO");
    EXPECT_EQ(Texts(Read(-1, -1, -1, false)),
              (std::vector<std::string>{"info", "error", "error cat 3"}));
    EXPECT_EQ(Texts(Read(3, -1, -1, false)), std::vector<std::string>{"error cat 3"});
    EXPECT_EQ(Texts(Read(-1, 4, -1, false)), std::vector<std::string>{"info"});
    EXPECT_EQ(Texts(Read(2, 1, static_cast<int32_t>(ErrorId), false)),
              std::vector<std::string>{"error"});
    EXPECT_TRUE(Read(-1, -1, 3, false).empty()) << "the severity bits are part of the id";
    // Finding no match is still a successful read.
    EXPECT_TRUE(ok);
}

TEST_F(CWinEventLogTest, SortsByTimeGeneratedInBothDirections) {
    // Written in this order, generated at other times.
    Append("TAVO", 4, 2, InfoId, "b", Utc(2026, 1, 2), Utc(2026, 1, 10));
    Append("TAVO", 4, 2, InfoId, "c", Utc(2026, 1, 3), Utc(2026, 1, 11));
    Append("TAVO", 4, 2, InfoId, "a", Utc(2026, 1, 1), Utc(2026, 1, 12));
    log.ApplicationName("TAVO");

    auto forward = Read(-1, -1, -1, /*reverse=*/false);
    EXPECT_EQ(Texts(forward), (std::vector<std::string>{"a", "b", "c"}));
    // RecordNumber is the order of matching and travels with the record.
    EXPECT_EQ(forward[0].RecordNumber, 3);
    EXPECT_EQ(forward[1].RecordNumber, 1);

    auto backward = Read(-1, -1, -1, /*reverse=*/true);
    EXPECT_EQ(Texts(backward), (std::vector<std::string>{"c", "b", "a"}));
    // Read from the newest entry back, a, c and b get 1, 2 and 3; after sorting, "c" leads with 2
    // and "a" ends with 1.
    EXPECT_EQ(backward[0].RecordNumber, 2);
    EXPECT_EQ(backward[2].RecordNumber, 1);
}

// Reading backward visits "late", "day start" and "later", then meets the record of 18:00 local on
// March 4 and stops there, so "old" is never read. The day check comes before the source filter,
// since the record that stops the scan belongs to another source.
TEST_F(CWinEventLogTest, NewestFirstStopsAtTheFirstRecordBeforeTheOldestDay) {
    Append("TAVO", 4, 2, InfoId, "old", Utc(2026, 3, 1));
    Append("Other", 4, 2, InfoId, "older day, other source", Utc(2026, 3, 4, 23));
    Append("TAVO", 4, 2, InfoId, "later", Utc(2026, 3, 20));
    Append("TAVO", 4, 2, InfoId, "day start", Utc(2026, 3, 5, 5, 0, 1));  // 00:00:01 local
    Append("TAVO", 4, 2, InfoId, "late", Utc(2026, 3, 6, 4, 59));         // 23:59 local 5th
    log.ApplicationName("TAVO");
    std::vector<long> recordsRead;
    log.ReadProgress = [&](long read, long, long total, bool&) {
        recordsRead.push_back(read);
        EXPECT_EQ(total, 5);
    };
    // Only the day of the oldest date counts: 18:00 is passed, yet the record from 00:00:01 on the
    // same day is still returned.
    auto list = Read(-1, -1, -1, /*reverse=*/true, vb::MakeDate(2026, 3, 5, 18, 0, 0));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"later", "late", "day start"}));
    ASSERT_FALSE(recordsRead.empty());
    EXPECT_EQ(recordsRead.back(), 4) << "the record that ended the scan counts as read";
}

TEST_F(CWinEventLogTest, OldestFirstSkipsOlderRecordsInsteadOfStopping) {
    Append("TAVO", 4, 2, InfoId, "old", Utc(2026, 3, 1));
    Append("TAVO", 4, 2, InfoId, "new", Utc(2026, 3, 6));
    // An older record between two newer ones. A scan that stopped here would lose "newest", so the
    // forward direction has to pass over it and go on.
    Append("TAVO", 4, 2, InfoId, "old again", Utc(2026, 3, 2));
    Append("TAVO", 4, 2, InfoId, "newest", Utc(2026, 3, 7));
    log.ApplicationName("TAVO");
    auto list = Read(-1, -1, -1, /*reverse=*/false, vb::MakeDate(2026, 3, 5));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"new", "newest"}));
}

// Noon UTC is 08:00 local in July and 07:00 in January. Using one offset for the whole read, such
// as today's, would put one of the two an hour off.
TEST_F(CWinEventLogTest, EachTimeIsConvertedByTheRulesOfItsOwnDate) {
    Append("TAVO", 4, 2, InfoId, "summer", Utc(2026, 7, 1, 12), Utc(2026, 7, 1, 12, 0, 5));
    Append("TAVO", 4, 2, InfoId, "winter", Utc(2026, 1, 15, 12), Utc(2026, 1, 15, 12, 0, 5));
    log.ApplicationName("TAVO");
    auto list = Read(-1, -1, -1, /*reverse=*/true);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(vb::ToIsoDateTime(list[0].TimeGenerated), "2026-07-01 08:00:00");
    EXPECT_EQ(vb::ToIsoDateTime(list[0].TimeWritten), "2026-07-01 08:00:05");
    EXPECT_EQ(vb::ToIsoDateTime(list[1].TimeGenerated), "2026-01-15 07:00:00");
}

// Cancelling makes ReadEvents return false, yet the list and count still hold what the first
// buffer matched. That is more than none and fewer than all ten records, beginning with the
// newest, "9".
TEST_F(CWinEventLogTest, CancelInTheFirstProgressKeepsThatBuffersMatches) {
    for (int i = 0; i < 10; ++i)
        Append("TAVO", 4, 2, InfoId, std::to_string(i), Utc(2026, 1, 1 + i));
    log.ApplicationName("TAVO");
    int calls = 0;
    long matchedInFirst = 0;
    log.ReadProgress = [&](long, long matched, long, bool& cancel) {
        ++calls;
        matchedInFirst = matched;
        cancel = true;
    };
    std::vector<WinEventLogRecord> list;
    long count = 0;
    EXPECT_FALSE(log.ReadEvents(-1, -1, -1, /*reverse=*/true, vb::Date::NoDate(), list, count));
    EXPECT_EQ(log.LastErrorMessage(), "User cancelled scan of event log.");
    EXPECT_EQ(calls, 1);
    EXPECT_GT(matchedInFirst, 0);
    EXPECT_LT(matchedInFirst, 10);
    EXPECT_EQ(count, matchedInFirst);
    EXPECT_EQ(list.front().StringList[0], "9");
}

TEST_F(CWinEventLogTest, EmptyLogReadsAsNoRecords) {
    int calls = 0;
    log.ReadProgress = [&](long, long, long, bool&) { ++calls; };
    auto list = Read(-1, -1, -1, true);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(list.empty());
    // With no records there is no progress call either, so a handler cannot count on being called
    // at least once.
    EXPECT_EQ(calls, 0);
}

TEST_F(CWinEventLogTest, AnotherMachinesLogIsNotAvailable) {
    log.MachineName("SERVER7");
    Read(-1, -1, -1, true);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.LastErrorMessage(),
              "The event log on machine 'SERVER7' is not available. The machine may be offline.");
}

TEST_F(CWinEventLogTest, ReadSizeFollowsTheTimeEachReadTakes) {
    // Every record packs to 96 bytes, so a read of N bytes returns N / 96 records.
    const std::string text(27, 'x');
    for (int i = 0; i < 70; ++i) Append("TAVO", 4, 2, InfoId, text);
    // The durations steer the size of the next read: 0.5 s doubles it, 0.8 s adds 1024 bytes, 1.0
    // s keeps it and 1.5 s takes off 512. The last read returns just the 9 records that are left,
    // whatever its size.
    host::SetClock(
        std::make_shared<test::ScriptedDurationClock>(std::deque<double>{0.5, 0.8, 1.0, 1.5, 0.1}));
    std::vector<long> recordsRead;
    log.ReadProgress = [&](long read, long, long, bool&) { recordsRead.push_back(read); };
    auto list = Read(-1, -1, -1, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(list.size(), 70u);
    // 384 bytes (4), doubled to 768 (8), +1024 = 1792 (18), kept (18), -512 = 1280 (13).
    EXPECT_EQ(recordsRead, (std::vector<long>{4, 12, 30, 48, 61, 70}));
}

TEST_F(CWinEventLogTest, RecordLargerThanTheReadSizeIsReadWhole) {
    Append("TAVO", 4, 2, InfoId, "small", Utc(2026, 1, 1));
    // The newest record, so the backward read meets it first, at the small starting size. Its 1000
    // characters alone exceed the 384 bytes of a first read, so the reader has to make room for it
    // and must neither cut it nor skip it.
    Append("TAVO", 4, 2, InfoId, std::string(1000, 'L'), Utc(2026, 1, 2));
    log.ApplicationName("TAVO");
    std::vector<long> recordsRead;
    log.ReadProgress = [&](long read, long, long, bool&) { recordsRead.push_back(read); };
    auto list = Read(-1, -1, -1, true);
    EXPECT_TRUE(ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].StringList[0].size(), 1000u);
    EXPECT_EQ(recordsRead.front(), 1);
}

TEST_F(CWinEventLogTest, RegistrationWritesTheSourceKeyOfTheMachineHive) {
    log.ApplicationName("TAVO");
    ASSERT_TRUE(log.RegisterEventMessageFile("%TAVO_EVENT_TEST_DIR%/lib/TavoEventMsgs.dll", 7));
    ASSERT_TRUE(log.RegisterCategoryMessageFile("/opt/tavo/TavoCategoryMsgs.dll", 4));
    // Both registrations write below this one key, named after the application, so the second call
    // must leave the values of the first in place.
    const std::string key = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\TAVO";
    win::RegData v;
    ASSERT_EQ(win::Registry::QueryValue(win::Hive::LocalMachine, key, "EventMessageFile", v), 0);
    EXPECT_EQ(v.type, win::RegType::ExpandSZ);
    ASSERT_EQ(win::Registry::QueryValue(win::Hive::LocalMachine, key, "TypesSupported", v), 0);
    EXPECT_EQ(v.type, win::RegType::DWord);
    EXPECT_EQ(v.dword, 7u);
    ASSERT_EQ(win::Registry::QueryValue(win::Hive::LocalMachine, key, "CategoryCount", v), 0);
    EXPECT_EQ(v.dword, 4u);

    // Set only after the registration, so the path found below shows that the variable is expanded
    // when the value is read, not when it is stored.
    setenv("TAVO_EVENT_TEST_DIR", "/srv/tavo", 1);
    EXPECT_EQ(log.EventMessageFile(), "/srv/tavo/lib/TavoEventMsgs.dll");
}

TEST_F(CWinEventLogTest, RegistrationNeedsAnApplicationAndAReachableMachine) {
    EXPECT_FALSE(log.RegisterEventMessageFile("/x", 7));
    EXPECT_EQ(log.LastErrorMessage(), "Application name not specified.");
    // Without an application name there is no key to look in, and the getter answers with an empty
    // string.
    EXPECT_EQ(log.EventMessageFile(), "");
    log.ApplicationName("TAVO");
    log.MachineName("SERVER7");
    EXPECT_FALSE(log.RegisterCategoryMessageFile("/x", 4));
    EXPECT_EQ(log.LastErrorMessage(),
              "Unable to update the CategoryFile registry entry; SubKey='SYSTEM\\CurrentControlSet"
              "\\Services\\EventLog\\Application\\TAVO\\'");
}

}  // namespace
}  // namespace tavo
