/*
 * Checks an event log class by writing entries and reading them back. Lines gathered with
 * AddString are joined into one entry by a Write call, which also sets the type and identifier;
 * the Read calls fill a list and a count, filtered by type and category. Other tests cover the
 * registry values that name the message files, the folder worked out from them, and a read that is
 * cancelled halfway. The last test checks what Clear leaves in a process item.
 */
#include "utilities/CTavoEventLog.h"

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "utilities/CEvtVwrProcessItem.h"
#include "utilities/EventLogTestSupport.h"
#include "win/MachineDirFixture.h"
#include "win/Registry.h"

namespace tavo {
namespace {

// The registry key of the event source, used by the tests to look at and change the stored values
// without going through the class under test.
const std::string SourceKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\TAVO";

class CTavoEventLogTest : public test::MachineDirFixture {
  protected:
    // Output of the reads, reused within a test. A read replaces the earlier result: in the first
    // test the warning is found at index 0, where the information entry was before.
    std::vector<WinEventLogRecord> list;
    long count = 0;
    host::ScopedScriptedHost host_;
};

// The top two bits of the identifier hold the severity and the next one is the customer bit:
// 0x60000001 is severity 01, customer bit set, code 1. Warnings have severity 10 and code 2,
// errors 11 and code 3.
TEST_F(CTavoEventLogTest, SeveritiesCarryTheirTypeAndIdentifier) {
    CTavoEventLog log;
    log.AddString("Process: Detail File Load");
    log.AddString("Process Id: 202601151030000001");
    ASSERT_TRUE(log.WriteInformationEvent(ETavoCategoryType_Processing)) << log.LastErrorMessage();
    ASSERT_TRUE(log.WriteWarningEvent(ETavoCategoryType_Processing));
    ASSERT_TRUE(log.WriteErrorEvent(ETavoCategoryType_Administration));

    ASSERT_TRUE(log.ReadInformationEvents(-1, false, vb::Date::NoDate(), list, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].EventID, 0x60000001);
    EXPECT_EQ(list[0].EventType, 4);
    // The two added lines form a single string, with CR LF between them and none at the end.
    EXPECT_EQ(list[0].StringList[0], "Process: Detail File Load\r\nProcess Id: 202601151030000001");
    ASSERT_TRUE(log.ReadWarningEvents(-1, false, vb::Date::NoDate(), list, count));
    ASSERT_EQ(count, 1);
    // The value has its top bit set and does not fit a positive int32_t, so it is compared as the
    // same bits in signed form, -1610612734.
    EXPECT_EQ(list[0].EventID, static_cast<int32_t>(0xA0000002u));
    // The first argument selects the category. The error was written under Administration, which 1
    // finds and 2 does not; -1 takes entries of any category.
    ASSERT_TRUE(log.ReadErrorEvents(1, false, vb::Date::NoDate(), list, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].EventID, static_cast<int32_t>(0xE0000003u));
    EXPECT_EQ(list[0].EventType, 1);
    ASSERT_TRUE(log.ReadErrorEvents(2, false, vb::Date::NoDate(), list, count));
    EXPECT_EQ(count, 0);
}

// Reading everything reduces 0x60000001, 0xA0000002 and 0xE0000003 to 1, 2 and 3, but an entry of
// type 8 keeps its full identifier. The entry of the source "Other" is left out, hence four
// results from five entries.
TEST_F(CTavoEventLogTest, ReadAllClearsTheSeverityBitsOfTheThreeTypesOnly) {
    test::Append("TAVO", 4, 2, 0x60000001, "info", test::Utc(2026, 1, 1));
    test::Append("TAVO", 2, 2, 0xA0000002, "warning", test::Utc(2026, 1, 2));
    test::Append("TAVO", 1, 2, 0xE0000003, "error", test::Utc(2026, 1, 3));
    test::Append("TAVO", 8, 2, 0xE0000009, "audit", test::Utc(2026, 1, 4));
    test::Append("Other", 4, 2, 0x60000001, "not ours", test::Utc(2026, 1, 5));
    CTavoEventLog log;
    ASSERT_TRUE(log.ReadAllEvents(-1, false, vb::Date::NoDate(), list, count));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[0].EventID, 1);
    EXPECT_EQ(list[1].EventID, 2);
    EXPECT_EQ(list[2].EventID, 3);
    EXPECT_EQ(list[3].EventID, static_cast<int32_t>(0xE0000009u));
}

TEST_F(CTavoEventLogTest, EntriesOfOneRunShareTheirHeaderLines) {
    CTavoEventLog log;
    for (const char* message : {"Loading started", "Loading failed: disk full", "Done"}) {
        // Called before the lines of each entry are added, so that no entry begins with lines left
        // from the one before.
        log.Clear();
        log.AddString("Process: Summary File Load");
        log.AddString("Process Id: 202601151030000002");
        log.AddString(message);
        ASSERT_TRUE(log.WriteInformationEvent(ETavoCategoryType_Processing));
    }
    ASSERT_TRUE(log.ReadAllEvents(2, false, vb::Date::NoDate(), list, count));
    ASSERT_EQ(count, 3);
    for (const auto& r : list) {
        const std::string& text = r.StringList[0];
        // The viewer reads the title from the 10th and the id from the 13th character.
        auto lineEnd = text.find("\r\n");
        // The label "Process: " is 9 characters long and "Process Id: " is 12, which gives the two
        // offsets. Changing either label would shift what the viewer cuts out.
        EXPECT_EQ(text.substr(9, lineEnd - 9), "Summary File Load");
        // The second line starts after the CR LF and runs to the next one. Here the first line
        // ends at 26 and the second at 58, so the length is 58 - 26 - 2 = 30: the 12 of the label
        // and 18 digits.
        auto second = text.substr(lineEnd + 2, text.find("\r\n", lineEnd + 2) - lineEnd - 2);
        EXPECT_EQ(second.substr(12), "202601151030000002");
    }
}

TEST_F(CTavoEventLogTest, RegistersBothMessageFilesWithOrWithoutTheTrailingSeparator) {
    for (const std::string folder : {"/opt/tavo/bin", "/opt/tavo/bin/"}) {
        CTavoEventLog log;
        ASSERT_TRUE(log.RegisterMessageFiles(folder)) << log.LastErrorMessage();
        win::RegData v;
        ASSERT_EQ(
            win::Registry::QueryValue(win::Hive::LocalMachine, SourceKey, "CategoryMessageFile", v),
            0);
        EXPECT_EQ(v.text, "/opt/tavo/bin/TavoCategoryMsgs.dll");
        ASSERT_EQ(
            win::Registry::QueryValue(win::Hive::LocalMachine, SourceKey, "EventMessageFile", v),
            0);
        EXPECT_EQ(v.text, "/opt/tavo/bin/TavoEventMsgs.dll");
        ASSERT_EQ(
            win::Registry::QueryValue(win::Hive::LocalMachine, SourceKey, "TypesSupported", v), 0);
        // 7 is 1 + 2 + 4, the type numbers of errors, warnings and information entries.
        EXPECT_EQ(v.dword, 7u);
        EXPECT_EQ(log.MessageFilePath(), "/opt/tavo/bin/");
    }
}

TEST_F(CTavoEventLogTest, FailedCategoryRegistrationLeavesTheEventFileAlone) {
    CTavoEventLog log;
    // Naming another machine is what makes the registration fail here.
    log.MachineName("SERVER7");
    EXPECT_FALSE(log.RegisterMessageFiles("/opt/tavo"));
    EXPECT_EQ(log.LastErrorMessage(),
              "Unable to update the CategoryFile registry entry; SubKey='" + SourceKey + "\\'");
    win::RegData v;
    // The category file is registered first and its failure ends the call, so the query for the
    // event file must return an error code.
    EXPECT_NE(win::Registry::QueryValue(win::Hive::LocalMachine, SourceKey, "EventMessageFile", v),
              0);
}

TEST_F(CTavoEventLogTest, MessageFilePathExpandsVariablesAndIsEmptyWhenUnregistered) {
    CTavoEventLog log;
    EXPECT_EQ(log.MessageFilePath(), "");
    ASSERT_EQ(win::Registry::SetValue(
                  win::Hive::LocalMachine, SourceKey,
                  win::RegData::String("EventMessageFile", "%TAVO_SYSTEM_DIR%/TavoEventMsgs.dll",
                                       win::RegType::ExpandSZ)),
              0);
    // Set after the registry value is stored: the value keeps the variable's name, and the
    // expansion happens when the path is asked for.
    setenv("TAVO_SYSTEM_DIR", "/usr/lib/tavo", 1);
    EXPECT_EQ(log.MessageFilePath(), "/usr/lib/tavo/");
    ASSERT_EQ(win::Registry::SetValue(
                  win::Hive::LocalMachine, SourceKey,
                  win::RegData::String("EventMessageFile", "nofolder", win::RegType::ExpandSZ)),
              0);
    // A file name without a separator has no folder part, so the result is empty, as for an
    // unregistered source.
    EXPECT_EQ(log.MessageFilePath(), "");
}

TEST_F(CTavoEventLogTest, ProgressHandlerCanCancelTheInnerRead) {
    for (int i = 0; i < 10; ++i)
        test::Append("TAVO", 4, 2, 0x60000001, "x", test::Utc(2026, 1, 1 + i));
    CTavoEventLog log;
    log.ReadProgress() = [](long, long, long, bool& cancel) { cancel = true; };
    EXPECT_FALSE(log.ReadAllEvents(-1, true, vb::Date::NoDate(), list, count));
    EXPECT_EQ(log.LastErrorMessage(), "User cancelled scan of event log.");
    EXPECT_GT(count, 0);
    // A cancelled read returns false but keeps the entries read so far, and their severity bits
    // are already cleared: 1, not 0x60000001.
    for (long i = 0; i < count; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)].EventID, 1);
}

// The process id outlives Clear, so code that reuses an item for another process has to set the id
// again.
TEST(CEvtVwrProcessItem, ClearEmptiesItemsAndTitleButKeepsTheProcessId) {
    CEvtVwrProcessItem item;
    item.ProcessId("202601151030000001");
    item.Title("Detail File Load Process ID: 202601151030000001");
    item.ItemList().Add(vb::Variant("Loading started"), "E1");
    item.Clear();
    EXPECT_EQ(item.ItemList().Count(), 0);
    item.ItemList().Add(vb::Variant("again"), "E1");  // the old keys went with the old list
    EXPECT_EQ(item.Title(), "");
    EXPECT_EQ(item.ProcessId(), "202601151030000001");
}

}  // namespace
}  // namespace tavo
