/*
 * Runs the loader against a real database and checks what each kind of load leaves behind: stored
 * rows, one registry row per successful load, status messages, event-log entries and error text. A
 * test writes its input into a temporary folder, opens a load group where the kind needs one,
 * calls the loader, then counts rows through the fixture's connection. The loader's questions and
 * progress calls arrive at a recorder, whose settings decide whether a load goes on or is
 * cancelled. One loader serves a whole test, so its group, its cancel flag and the recorder's
 * lists carry over from one load to the next unless the test resets them.
 */
#include "feeds/CTavoCBSLoad.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>

#include <algorithm>
#include <string>
#include <vector>

#include "FeedLines.h"
#include "UsageFixture.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "feedfiles/CTavoCBSResourceUtilFile.h"
#include "feeds/ICBSLoadEvents.h"
#include "testsupport/StartNice.h"
#include "testsupport/TempDir.h"
#include "usage/CTableDetail.h"
#include "usage/CTableResourceUtil.h"
#include "utilities/CLoadPriorityGuard.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

/// Records what the loader reports; answers the questions as told.
class Recorder : public ICBSLoadEvents {
  public:
    // The flag is only ever set, never cleared: a Yes is simply leaving it as the loader passed
    // it. With the default answerNo a duplicate is therefore recorded but stops nothing.
    void SummaryDuplicateData(vb::Date, vb::Date, const std::string& System,
                              bool& CancelFlag) override {
        questions.push_back("summary " + System);
        if (answerNo) CancelFlag = true;
    }
    void DetailDuplicateData(vb::Date, vb::Date, const std::string& Account,
                             bool& CancelFlag) override {
        // Trailing blanks are trimmed so that the expected text, such as "detail ACCT.0", holds
        // whether or not the account arrives padded to a field width.
        questions.push_back("detail " + vb::RTrim(Account));
        if (answerNo) CancelFlag = true;
    }
    void PercentDone(long Pct, bool& CancelFlag) override {
        // The percentage is recorded before the cancel is decided, so the list includes the one
        // that triggered it.
        percents.push_back(Pct);
        if (cancelAt > 0 && Pct >= cancelAt) CancelFlag = true;
    }
    void StatusMessage(const std::string& Msg) override { messages.push_back(Msg); }

    bool answerNo = false;
    // Zero means never cancel. Otherwise the first percentage at or above this value cancels, so
    // the loader need not report the exact number.
    long cancelAt = 0;
    std::vector<std::string> questions, messages;
    std::vector<long> percents;
};

/// One detail record of `resources` resources (rate codes R1, R2, ...).
void FillDetail(ICBSDetailRecord& r, int32_t uid, int32_t line, int resources, double base,
                vb::Date accountingStart = vb::MakeDate(2005, 3, 1)) {
    // Callers pass the same record object again and again, so what the previous record held is
    // cleared before the new fields are set.
    r.Clear();
    r.SetRecordID("SYSTEMAB");
    r.SetDetailUID(uid);
    r.SetDetailLineNumber(line);
    r.SetAggregate(1);
    r.SetSystemID("SYS-ID");
    r.SetWorkID("WORK-ID");
    r.SetStartDateTime(vb::MakeDate(2005, 3, 15, 8, 30, 0));
    r.SetEndDateTime(vb::MakeDate(2005, 3, 15, 9, 0, 0));
    r.SetAccountingStartDate(accountingStart);
    // Day 0 of the following month is the last day of this one: a start of 1 March 2005 gives
    // DateSerial(2005, 4, 0), which is 31 March, and 1 February gives 28 February.
    r.SetAccountingEndDate(
        vb::DateSerial(vb::Year(accountingStart), vb::Month(accountingStart) + 1, 0));
    r.SetShift("1");
    // Accounts repeat every seven ids. The first record of DetailFile has id 1001, which is 7 *
    // 143, so its account is ACCT.0, the one the duplicate question names.
    r.SetAccountCode("ACCT." + std::to_string(uid % 7));
    r.SetAuditCode("AUD");
    r.SetResourceCount(resources);
    for (int i = 1; i <= resources; ++i) {
        r.SetResourceRateCode(i, "R" + std::to_string(i));
        // Resource 2 is lowered by 10.5 so that fractions and negative amounts occur too: with
        // base 1 the first three values are 2, -7.5 and 4.
        r.SetResourceValue(i, base + i - (i == 2 ? 10.5 : 0));
    }
}

using test::DetailUIDLine;
using test::SummaryLine;

// The last line gets its line end as well, and nothing is put in front, so lines[n - 1] is line n
// of the file in the loader's error text.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class ServerLoad : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        // A skip in the base SetUp does not end this function by itself. Returning here keeps the
        // statements below from using a connection that a skipped test may not have.
        if (IsSkipped()) return;
        loader.SetAdoConnectionRef(conn);
        loader.SetConfigSettingsRef(settings.get());
        loader.SetEvents(&events);
        // The log can already hold entries of earlier tests. Their number is kept so that
        // Entries() can drop them from the front.
        entriesBefore = EventLogEntries().size();
    }

    /// A detail file of `records` records, three resources each.
    std::string DetailFile(const std::string& name, int records, int resources = 3) {
        const std::string path = (dir / name).string();
        CTavoCBSDetailFile file;
        // The helper returns a value, so it has to use EXPECT: the ASSERT macros return without
        // one and compile only in void functions.
        EXPECT_TRUE(file.FileOpen(path, false)) << file.LastErrorMessage();
        for (int i = 1; i <= records; ++i) {
            // Odd records are booked in March and even ones in February, so a file of two or more
            // records spans 1 February to 31 March 2005. The registry row is checked against that
            // span. Each record's base is its own number, which keeps the values of different
            // records apart.
            FillDetail(*file.FileRecord(), 1000 + i, 1, resources, i,
                       i % 2 ? vb::MakeDate(2005, 3, 1) : vb::MakeDate(2005, 2, 1));
            EXPECT_TRUE(file.FileWriteNext()) << file.LastErrorMessage();
        }
        file.FileClose();
        return path;
    }
    std::string ResourceUtilFile(const std::string& name, int records, int resources) {
        const std::string path = (dir / name).string();
        CTavoCBSResourceUtilFile file;
        EXPECT_TRUE(file.FileOpen(path, false)) << file.LastErrorMessage();
        for (int i = 1; i <= records; ++i) {
            // Ids start at 2001 and the detail line is 2, which keeps these records distinct from
            // those of DetailFile. The negative base makes more of the amounts zero or negative:
            // record 1 holds 0, -9.5 and, with a third resource, 2.
            FillDetail(file.Record(), 2000 + i, 2, resources, -i);
            EXPECT_TRUE(file.FileWriteNext()) << file.LastErrorMessage();
        }
        file.FileClose();
        return path;
    }
    // Sets the file name and the bulk option anew for every call, so neither is left over from an
    // earlier load. The load group is not touched: the caller opens it where the type needs one.
    bool Load(const std::string& path, long type, bool bulk = true) {
        loader.SetFileName(path);
        loader.SetUseBulkLoad(bulk);
        return loader.LoadFileFromCBS(type);
    }
    long Registered() { return Count("SELECT COUNT(*) FROM TAVOLoadTracking"); }
    long DetailRows() { return Count("SELECT COUNT(*) FROM TAVODetail"); }
    /// The event-log entries written since the test began, oldest first.
    std::vector<WinEventLogRecord> Entries() {
        std::vector<WinEventLogRecord> list = EventLogEntries();
        // This relies on the log being listed oldest first and on nothing having been removed
        // since SetUp: the first entriesBefore entries are then exactly the old ones.
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(entriesBefore));
        return list;
    }

    test::TempDir dir;
    std::size_t entriesBefore = 0;
    Recorder events;
    // Declared after the recorder it points to. Members are destroyed in reverse order, so the
    // loader goes first and never holds a pointer to a recorder that is already gone.
    CTavoCBSLoad loader;
};

TEST_P(ServerLoad, ADetailFileOf120RecordsLoadsAs360RowsOfOneRegisteredLoad) {
    for (const bool bulk : {true, false}) {
        SCOPED_TRACE(bulk ? "bulk" : "row by row");
        // Both rounds load the same records. Emptying the tables first lets the second round meet
        // the same state as the first, so that 360 rows and one registry row are right for each.
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        events.messages.clear();
        ASSERT_TRUE(loader.LoadGroupBegin());
        const int32_t group = loader.LoadGroupUID();
        ASSERT_GE(group, 0);
        ASSERT_TRUE(Load(DetailFile("detail.txt", 120), EAdminLoadCBS_Detail, bulk))
            << loader.LastErrorMessage();
        loader.LoadGroupEnd();
        EXPECT_EQ(loader.RecsLoadedCount(), 120);
        EXPECT_EQ(DetailRows(), 360);
        const auto registry = test::Rows(
            conn,
            "SELECT LoadGroupUID, FileType, TotalRecsLoaded, SourceSystem, SourceFeed, StartDate, "
            "EndDate FROM TAVOLoadTracking");
        ASSERT_EQ(registry.size(), 1u);
        // Detail loads register resource rows, not records: 120 records of three resources give
        // 360, while RecsLoadedCount stays at 120. The dates are the earliest start and the latest
        // end over all records, not those of the first one.
        EXPECT_EQ(registry[0], std::to_string(group) +
                                   "|Detail|360|SYS-ID|SYSTEMAB|2005-02-01 00:00:00|2005-03-31 "
                                   "00:00:00|");
        // Progress is told every 50 records with the resources so far, 50 * 3 = 150 and 100 * 3 =
        // 300. The last 20 records get no line of their own and appear only in the end-of-batch
        // count.
        const std::vector<std::string> expected = {
            "Checking for duplicate load...",
            bulk ? "Loading records using bulk load..." : "Loading records...",
            "Loaded: 50 records, 150 resources.",
            "Loaded: 100 records, 300 resources.",
            "Updating audit table...",
            "Performing end-of-batch update on 120 records...",
            "Loading complete."};
        EXPECT_EQ(events.messages, expected);
    }
    EXPECT_FALSE(events.percents.empty());
    EXPECT_EQ(events.percents.back(), 100);
    const auto entries = Entries();
    // Each load writes two entries, its parameters and then its results. The bulk round runs
    // first, so entries 0 and 1 belong to it and the parameters must say True.
    ASSERT_EQ(entries.size(), 4u) << "parameters and results of each load";
    const std::string& parameters = entries[0].StringList.at(0);
    // Searching backwards from position 0 can match only at the start of the text, so a result of
    // 0 means "begins with". The same test is used for error texts further down.
    EXPECT_EQ(parameters.rfind("Process: Detail File Load\r\nProcess Id: ", 0), 0u);
    EXPECT_NE(parameters.find("Load Parameters\r\n\r\nInput Filename: "), std::string::npos);
    EXPECT_NE(parameters.find("\r\nBulk Load Enabled: True"), std::string::npos);
    EXPECT_NE(entries[1].StringList.at(0).find("Number of Records Loaded: 120\r\nSource System: "
                                               "SYS-ID\r\nSource Feed: SYSTEMAB"),
              std::string::npos);
}

TEST_P(ServerLoad, ADetailFileLoadedAgainAsksAndAnswerNoKeepsNothing) {
    const std::string path = DetailFile("detail.txt", 10);
    ASSERT_TRUE(loader.LoadGroupBegin());
    ASSERT_TRUE(Load(path, EAdminLoadCBS_Detail)) << loader.LastErrorMessage();
    EXPECT_TRUE(events.questions.empty());
    events.answerNo = true;
    EXPECT_FALSE(Load(path, EAdminLoadCBS_Detail));
    // One question is asked for the whole file of ten records, about the account of its first
    // record.
    EXPECT_EQ(events.questions, std::vector<std::string>{"detail ACCT.0"});
    EXPECT_EQ(loader.LastErrorMessage().rfind("User stopped duplicate data loading.\r\n\r"
                                              "File Details:\r\nLine#2\r\nLine Text: '991,",
                                              0),
              0u)
        << loader.LastErrorMessage();
    EXPECT_EQ(Registered(), 1);
    EXPECT_EQ(DetailRows(), 30);

    // A question answered Yes loads the file again under a new id.
    events.answerNo = false;
    // The No reached the loader through the cancel flag, so the flag is cleared before the same
    // file is tried again.
    loader.SetCancelLoad(false);
    ASSERT_TRUE(Load(path, EAdminLoadCBS_Detail)) << loader.LastErrorMessage();
    EXPECT_EQ(Registered(), 2);
    EXPECT_EQ(DetailRows(), 60);
}

TEST_P(ServerLoad, ACancelHalfWayOrAFailingLineLeavesNoRowAndNoRegistration) {
    ASSERT_TRUE(loader.LoadGroupBegin());
    events.cancelAt = 50;
    // The records are written one by one and the cancel comes part of the way through, so an empty
    // table afterwards shows that rows already sent were rolled back together with the
    // registration.
    EXPECT_FALSE(Load(DetailFile("detail.txt", 200), EAdminLoadCBS_Detail));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(events.messages.back(), "User cancelled loading.");
    EXPECT_LT(loader.RecsLoadedCount(), 200);
    EXPECT_EQ(DetailRows(), 0);
    EXPECT_EQ(Registered(), 0);

    // A record whose end time is no time: the run-time error of its line.
    events.cancelAt = 0;
    std::string text = test::ReadFile(DetailFile("bad.txt", 120));
    std::size_t at = 0;
    for (int line = 0; line < 61; ++line) at = text.find("\r\n", at) + 2;
    const std::size_t end = text.find("\r\n", at);
    std::string bad = text.substr(at, end - at);
    // 09:00:00 is the end time FillDetail sets; the start time is 08:30:00, so the search cannot
    // hit the wrong field. The replacement is eight characters too, which leaves every later field
    // in its column.
    bad.replace(bad.find("09:00:00"), 8, "09:7X:00");
    text.replace(at, end - at, bad);
    const std::string path = dir.Write("bad.txt", text).string();
    EXPECT_FALSE(Load(path, EAdminLoadCBS_Detail));
    EXPECT_NE(loader.LastErrorMessage().find("\r\n\rFile Details:\r\nLine#62\r\nLine Text: '" +
                                             bad + "'"),
              std::string::npos)
        << loader.LastErrorMessage();
    // A failure ends with this message, whereas the cancel above ended with its own text. The
    // status line thus tells the two apart, though both leave the tables empty.
    EXPECT_EQ(events.messages.back(), "Loading failed.");
    EXPECT_EQ(DetailRows(), 0);
    EXPECT_EQ(Registered(), 0);
    const auto entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_NE(entries.back().StringList.at(0).find("Loading failed: "), std::string::npos);
}

TEST_P(ServerLoad, AFieldThatCannotBeReadIsNamedWithItsValue) {
    ASSERT_TRUE(loader.LoadGroupBegin());
    struct Case {
        std::size_t column;  // 1-based, of the fixed detail line
        const char* value;
        const char* text;
    };
    // The values are all eight characters wide, as the fields are. The first has only digits but
    // names 30 February, and the third is well formed but has hour 25, so the check must cover the
    // meaning of a value as well as its form.
    const Case cases[] = {
        {123, "20240230", "Err#13: Type mismatch (start date '20240230' is not a valid date)"},
        {132, "2005XX01", "Err#13: Type mismatch (end date '2005XX01' is not a valid date)"},
        {141, "25:00:00", "Err#13: Type mismatch (start time '25:00:00' is not a valid time)"},
        {150, "09:7X:00", "Err#13: Type mismatch (end time '09:7X:00' is not a valid time)"},
    };
    const std::string good = test::ReadFile(DetailFile("good.txt", 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string text = good;
        // The first record starts after the first line end. Columns count from 1 and string
        // positions from 0, hence the - 1 in the replacement below.
        const std::size_t at = text.find("\r\n") + 2;
        text.replace(at + c.column - 1, 8, c.value);
        const std::string bad = text.substr(at, text.find("\r\n", at) - at);
        EXPECT_FALSE(Load(dir.Write("bad.txt", text).string(), EAdminLoadCBS_Detail));
        // The first words stay; the file details follow as before.
        EXPECT_EQ(loader.LastErrorMessage().rfind(c.text, 0), 0u) << loader.LastErrorMessage();
        EXPECT_NE(
            loader.LastErrorMessage().find("File Details:\r\nLine#2\r\nLine Text: '" + bad + "'"),
            std::string::npos)
            << loader.LastErrorMessage();
        EXPECT_EQ(DetailRows(), 0);
    }
}

TEST_P(ServerLoad, AFailingLineOfMegabytesIsShownCutInTheTextAndTheEventLog) {
    ASSERT_TRUE(loader.LoadGroupBegin());
    std::string text = test::ReadFile(DetailFile("long.txt", 3));
    const std::size_t at = text.find("\r\n") + 2;
    const std::size_t end = text.find("\r\n", at);
    std::string bad = text.substr(at, end - at);
    bad.replace(bad.find("09:00:00"), 8, "09:7X:00");
    // Adds 3 * 1,048,576 = 3,145,728 characters behind the bad time. The line still fails on that
    // time, but quoting it whole would put megabytes into the message and the event log.
    bad += "," + std::string(3u << 20, 'x');
    text.replace(at, end - at, bad);
    EXPECT_FALSE(Load(dir.Write("long.txt", text).string(), EAdminLoadCBS_Detail));

    // The expected quote is the first 1000 characters, an ellipsis and then the full length of the
    // line, so a reader can see how much was left out.
    const std::string shown = "File Details:\r\nLine#2\r\nLine Text: '" + bad.substr(0, 1000) +
                              "\u2026' (" + std::to_string(bad.size()) + " characters)";
    const std::string& message = loader.LastErrorMessage();
    EXPECT_NE(message.find(shown), std::string::npos) << message.substr(0, 2000);
    EXPECT_LT(message.size(), 4000u);
    const auto entries = Entries();
    ASSERT_FALSE(entries.empty());
    const std::string& entry = entries.back().StringList.at(0);
    EXPECT_NE(entry.find("Loading failed: "), std::string::npos);
    EXPECT_NE(entry.find(shown), std::string::npos);
    // The entry carries the line twice, once inside the error message and once in the details
    // after it, so its limit is double that of the message. Cutting only one of the two would
    // exceed it by far.
    EXPECT_LT(entry.size(), 8000u) << "the line is cut in both places of the entry";
    EXPECT_EQ(DetailRows(), 0);
    EXPECT_EQ(Registered(), 0);
}

TEST_P(ServerLoad, LoadsWithoutAGroupOrWithoutAFileFailBeforeTheyRegister) {
    const std::string path = DetailFile("detail.txt", 3);
    // Detail and resource utilisation loads do not open a group themselves, unlike a summary load,
    // and must fail before a registry row is written.
    EXPECT_FALSE(Load(path, EAdminLoadCBS_Detail));
    EXPECT_EQ(loader.LastErrorMessage(),
              "No load group is open: call LoadGroupBegin before loading this file.");
    EXPECT_FALSE(Load(ResourceUtilFile("ru.txt", 2, 2), EAdminLoadCBS_ResourceUtil));
    EXPECT_EQ(Registered(), 0);

    ASSERT_TRUE(loader.LoadGroupBegin());
    loader.SetFileName((dir / "missing.txt").string());
    // A path that is no existing file is not kept: the name reads back empty, and the load then
    // reports the missing file instead of trying to open it.
    EXPECT_EQ(loader.FileName(), "");
    EXPECT_FALSE(loader.LoadFileFromCBS(EAdminLoadCBS_Detail));
    EXPECT_EQ(loader.LastErrorMessage(), "No filename was given or the file does not exist.");
    loader.SetFileName(dir.path().string());
    EXPECT_EQ(loader.FileName(), "") << "a folder is no file";
    // The name is still empty from the folder above, so these type values are tried without a
    // file, and the text expected afterwards is again the one about the missing file.
    for (long type : {0L, 3L, 16L}) EXPECT_FALSE(loader.LoadFileFromCBS(type));
    EXPECT_EQ(loader.LastErrorMessage(), "No filename was given or the file does not exist.");
    EXPECT_EQ(Registered(), 0);
    EXPECT_EQ(DetailRows(), 0);
}

TEST_P(ServerLoad, AResourceUtilisationFileOf60RecordsLoadsAs120Rows) {
    ASSERT_TRUE(loader.LoadGroupBegin());
    ASSERT_TRUE(Load(ResourceUtilFile("ru.txt", 60, 2), EAdminLoadCBS_ResourceUtil))
        << loader.LastErrorMessage();
    EXPECT_EQ(loader.RecsLoadedCount(), 60);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOResourceUtilization"), 120);
    // With 60 records the mark of 50 is passed once, and 50 records of two resources make 100.
    EXPECT_EQ(std::count(events.messages.begin(), events.messages.end(),
                         "Loaded: 50 records, 100 resources."),
              1);
    const auto registry =
        test::Rows(conn,
                   "SELECT FileType, TotalRecsLoaded, SourceSystem, SourceFeed FROM "
                   "TAVOLoadTracking");
    // Here the registry counts records, 60, although 120 rows were stored. A detail load registers
    // its rows instead, so the two totals cannot be compared directly.
    EXPECT_EQ(registry, std::vector<std::string>{"ResUtil|60|SYS-ID|SYSTEMAB|"});
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    // The capital O is part of the text the loader writes, and the search is case-sensitive.
    EXPECT_NE(entries[0].StringList.at(0).find("\r\nLOad Group ID: "), std::string::npos);
}

TEST_P(ServerLoad, ArchivedLoadsLoadAgainAsTheSameRows) {
    ASSERT_TRUE(loader.LoadGroupBegin());
    // More than 99 resources on a line, negative values and several detail ids.
    const std::string path = (dir / "wide.txt").string();
    {
        CTavoCBSDetailFile file;
        ASSERT_TRUE(file.FileOpen(path, false));
        for (int uid = 1; uid <= 3; ++uid) {
            FillDetail(*file.FileRecord(), uid, 1, 99, -uid * 1.25);
            ASSERT_TRUE(file.FileWriteNext());
            FillDetail(*file.FileRecord(), uid, 1, 30, 200 + uid);
            // Both records of an id share the same detail line number, so the second gets codes S1
            // to S30 in place of R1 to R30. Each id then has 99 + 30 = 129 rows with different
            // rate codes. This must follow FillDetail, which writes the R codes.
            for (int i = 1; i <= 30; ++i)
                file.FileRecord()->SetResourceRateCode(i, "S" + std::to_string(i));
            ASSERT_TRUE(file.FileWriteNext());
        }
    }
    ASSERT_TRUE(Load(path, EAdminLoadCBS_Detail)) << loader.LastErrorMessage();
    ASSERT_TRUE(Load(ResourceUtilFile("ru.txt", 5, 3), EAdminLoadCBS_ResourceUtil));
    const auto ids = test::Rows(conn, "SELECT LoadTrackingUID, FileType FROM TAVOLoadTracking");
    ASSERT_EQ(ids.size(), 2u);
    // A row reads like "5|Detail|", and stoi stops at the first character that is no digit, which
    // leaves the tracking id.
    const int32_t detailId = std::stoi(ids[0]), ruId = std::stoi(ids[1]);

    CTableDetail detail;
    detail.SetAdoConnectionRef(conn);
    detail.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(detail.ArchiveDetailLoad(detailId, (dir / "archive.txt").string()))
        << detail.LastErrorMessage();
    CTableResourceUtil ru;
    ru.SetAdoConnectionRef(conn);
    ru.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(ru.ArchiveResourceUtilLoad(ruId, (dir / "ru-archive.txt").string()))
        << ru.LastErrorMessage();
    // The original rows are still stored, so the archive can count as a duplicate. The recorder's
    // default answer lets the load go on, and the rows are stored a second time under a new
    // tracking id.
    ASSERT_TRUE(Load((dir / "archive.txt").string(), EAdminLoadCBS_Detail))
        << loader.LastErrorMessage();
    ASSERT_TRUE(Load((dir / "ru-archive.txt").string(), EAdminLoadCBS_ResourceUtil))
        << loader.LastErrorMessage();

    // Selects every compared column but leaves out the tracking id, the one value that has to
    // differ between the original and the reloaded rows.
    const auto rows = [&](const std::string& table, const std::string& id) {
        return test::Rows(conn,
                          "SELECT DetailUID, DetailLine, AccountCode, StartDate, EndDate, "
                          "ShiftCode, AuditCode, SourceSystem, Aggregate, RateCode, "
                          "ResourceUnits FROM " +
                              table + " WHERE LoadTrackingUID=" + id);
    };
    const auto reloaded =
        test::Rows(conn, "SELECT LoadTrackingUID, FileType FROM TAVOLoadTracking");
    ASSERT_EQ(reloaded.size(), 4u);
    EXPECT_EQ(rows("TAVODetail", std::to_string(detailId)).size(), 3u * 129u);
    // Rows 2 and 3 of the registry list are the reloads, detail before resource utilisation as
    // they were loaded. The text before the first bar is the new tracking id.
    EXPECT_EQ(rows("TAVODetail", std::to_string(detailId)),
              rows("TAVODetail", reloaded[2].substr(0, reloaded[2].find('|'))));
    EXPECT_EQ(rows("TAVOResourceUtilization", std::to_string(ruId)),
              rows("TAVOResourceUtilization", reloaded[3].substr(0, reloaded[3].find('|'))));
}

TEST_P(ServerLoad, GroupsOpenedByASummaryLoadAreUsedByTheDetailLoadAndClosedByTheIdentLoad) {
    const std::string summary =
        dir.Write("summary.txt", Lines({SummaryLine("ACCT.1", "CPU", 150000),
                                        DetailUIDLine(1001, "20050301", "20050331")}))
            .string();
    // No group has been opened, so the summary load opens one itself and AutoLoadGroup turns true.
    // The detail load then joins it, which is why the id must stay the same after it.
    ASSERT_TRUE(Load(summary, EAdminLoadCBS_Summary)) << loader.LastErrorMessage();
    EXPECT_TRUE(loader.AutoLoadGroup());
    const int32_t group = loader.LoadGroupUID();
    ASSERT_GE(group, 0);
    ASSERT_TRUE(Load(DetailFile("detail.txt", 4), EAdminLoadCBS_Detail))
        << loader.LastErrorMessage();
    EXPECT_EQ(loader.LoadGroupUID(), group);
    const std::string ident =
        dir.Write("ident.csv", "1001,1,JOB,payroll\r\n1002,1,job,billing\r\n").string();
    ASSERT_TRUE(Load(ident, EAdminLoadCBS_Ident)) << loader.LastErrorMessage();
    // -1 means that no group is open. The ident load closes the group only because it was opened
    // automatically; the end of this test shows the other case.
    EXPECT_EQ(loader.LoadGroupUID(), -1);
    EXPECT_FALSE(loader.AutoLoadGroup());
    // The expected rows stand as Detail, Ident, Summary, which is not the order of loading. Four
    // detail records of three resources register as 12, and the summary counts its one summary
    // line without the link line.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT LoadGroupUID, FileType, TotalRecsLoaded, SourceSystem, "
                         "SourceFeed FROM TAVOLoadTracking"),
              (std::vector<std::string>{std::to_string(group) + "|Detail|12|SYS-ID|SYSTEMAB|",
                                        std::to_string(group) + "|Ident|2|Server|TAVO|",
                                        std::to_string(group) + "|Summary|1|Server|TAVO|"}));
    // The ident row takes the dates the detail load left in the group.
    EXPECT_EQ(test::Rows(conn,
                         "SELECT StartDate, EndDate FROM TAVOLoadTracking WHERE "
                         "FileType='Ident'"),
              std::vector<std::string>{"2005-02-01 00:00:00|2005-03-31 00:00:00|"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummaryToDetail"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetailIdent"), 2);

    // An explicit group stays open after an ident load.
    ASSERT_TRUE(loader.LoadGroupBegin());
    ASSERT_TRUE(Load(ident, EAdminLoadCBS_Ident)) << loader.LastErrorMessage();
    EXPECT_GE(loader.LoadGroupUID(), 0);
}

TEST_P(ServerLoad, SummaryDuplicatesAreJudgedOverTheFirst51Records) {
    std::vector<std::string> stored;
    for (int i = 1; i <= 60; ++i)
        stored.push_back(SummaryLine("ACCT." + std::to_string(i), "CPU", 100000 * i));
    ASSERT_TRUE(Load(dir.Write("a.txt", Lines(stored)).string(), EAdminLoadCBS_Summary))
        << loader.LastErrorMessage();
    EXPECT_EQ(loader.RecsLoadedCount(), 60);
    events.answerNo = true;
    // The first 51 records stored, the rest new: the question is asked.
    std::vector<std::string> first51(stored.begin(), stored.begin() + 51);
    // Record 52 is new but lies beyond the 51 records judged, so it cannot turn the file into a
    // new one.
    first51.push_back(SummaryLine("NEW.1", "CPU", 1));
    EXPECT_FALSE(Load(dir.Write("b.txt", Lines(first51)).string(), EAdminLoadCBS_Summary));
    EXPECT_EQ(loader.LastErrorMessage().rfind("User stopped duplicate data loading.", 0), 0u);
    EXPECT_EQ(events.questions.size(), 1u);
    // Record 51 new: the file counts as new and loads without a question.
    std::vector<std::string> first50(stored.begin(), stored.begin() + 50);
    first50.push_back(SummaryLine("NEW.2", "CPU", 1));
    loader.SetCancelLoad(false);
    // answerNo is still true, so a question here would have stopped the load. Success together
    // with an unchanged question count shows that none was asked.
    EXPECT_TRUE(Load(dir.Write("c.txt", Lines(first50)).string(), EAdminLoadCBS_Summary))
        << loader.LastErrorMessage();
    EXPECT_EQ(events.questions.size(), 1u);
    // File a stored 60 rows and file c 51, the 50 repeated ones included; file b was refused and
    // stored none. The registry has two rows for the same reason.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 111);
    EXPECT_EQ(Registered(), 2);
}

// The user's own No to the Summary duplicate question ends the load with the
// file details of the last record the check read, the record the question
// was asked about (here line 51: the first and the 50 fetched after it), in
// the text and in the event-log entry; nothing was registered.
TEST_P(ServerLoad, ANoToTheSummaryDuplicateQuestionNamesTheRecordItWasAskedAbout) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i)
        lines.push_back(SummaryLine("ACCT." + std::to_string(i), "CPU", 100000 * i));
    const std::string path = dir.Write("a.txt", Lines(lines)).string();
    ASSERT_TRUE(Load(path, EAdminLoadCBS_Summary)) << loader.LastErrorMessage();
    const std::size_t before = Entries().size();
    events.answerNo = true;
    EXPECT_FALSE(Load(path, EAdminLoadCBS_Summary));
    EXPECT_EQ(events.questions.size(), 1u);
    const std::string details = "Line#51\r\nLine Text: '" + lines[50] + "'";
    EXPECT_EQ(loader.LastErrorMessage(),
              "User stopped duplicate data loading.\r\n\rFile Details:\r\n" + details);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), before + 1) << "one entry of the stopped load";
    const std::string& entry = entries.back().StringList.at(0);
    EXPECT_EQ(entry.rfind("Process: Summary File Load\r\nProcess Id: ", 0), 0u) << entry;
    const std::string failed =
        "Loading failed: " + loader.LastErrorMessage() + "\r\n\r\n" + details;
    // Must come before the substr below: the sizes are unsigned, so a shorter entry would wrap the
    // difference to a huge position and make substr throw.
    ASSERT_GE(entry.size(), failed.size()) << entry;
    EXPECT_EQ(entry.substr(entry.size() - failed.size()), failed) << entry;
    EXPECT_EQ(events.messages.back(), "Loading failed.");
    EXPECT_EQ(Registered(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 60);
}

TEST_P(ServerLoad, ASummaryFileWithoutSummaryLinesLoadsNothing) {
    const std::string path =
        dir.Write("links.txt", Lines({DetailUIDLine(7, "        ", "        "),
                                      DetailUIDLine(8, "20050301", "20050331")}))
            .string();
    EXPECT_FALSE(Load(path, EAdminLoadCBS_Summary));
    EXPECT_EQ(loader.LastErrorMessage(), "There are no records to load.");
    EXPECT_EQ(events.messages.back(), "Cancelling batch update...");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummaryToDetail"), 0);
    EXPECT_EQ(Registered(), 0);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u) << "parameters, the warning, the error";
    EXPECT_NE(entries[2].StringList.at(0).find("There were no Summary records loaded.\r\n"),
              std::string::npos);

    // A link with empty dates before any summary line keeps the empty dates.
    const std::string mixed =
        dir.Write("mixed.txt", Lines({DetailUIDLine(7, "        ", "        "),
                                      SummaryLine("ACCT.1", "CPU", 5)}))
            .string();
    ASSERT_TRUE(Load(mixed, EAdminLoadCBS_Summary)) << loader.LastErrorMessage();
    const auto links =
        test::Rows(conn, "SELECT DetailUID, StartDate, EndDate FROM TAVOSummaryToDetail");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].substr(0, 2), "7|");
    EXPECT_EQ(links[0].find("2099"), std::string::npos) << links[0];
}

TEST_P(ServerLoad, AnIdentFileWithBothSectionsLinksRateCodesToIdentifiersInAnyCase) {
    ASSERT_TRUE(loader.LoadGroupBegin());
    const std::string path =
        dir.Write("ident.csv",
                  "1001,1,JOB,payroll\r\n1001,1,User,alice\r\n"
                  "# TAVOServer Rate Identifiers #\r\nCPU,job,USER\r\nDISK,Job\r\n")
            .string();
    ASSERT_TRUE(Load(path, EAdminLoadCBS_Ident)) << loader.LastErrorMessage();
    // Only the lines before the section heading count as records. The two lines after it add three
    // links, CPU to job and USER and DISK to Job, matched to the identifiers JOB and User
    // regardless of case.
    EXPECT_EQ(loader.RecsLoadedCount(), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVORateIdentifiers"), 3);
    // No detail rows of id 1001: the registry row keeps today's dates.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE FileType='Ident'"), 1);

    const std::string unknown =
        dir.Write("unknown.csv", "1002,1,JOB,x\r\n# TAVOServer Rate Identifiers #\r\nCPU,NOPE\r\n")
            .string();
    EXPECT_FALSE(Load(unknown, EAdminLoadCBS_Ident));
    EXPECT_EQ(loader.LastErrorMessage().rfind(
                  "Unknown identifier 'NOPE'\r\n\rFile Details:\r\nLine#3", 0),
              0u)
        << loader.LastErrorMessage();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetailIdent"), 2) << "rolled back";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking"), 1);
}

/// Reads the process's nice value at every PercentDone.
class NiceRecorder : public Recorder {
  public:
    // Called from inside a running load, so the value read is the priority the load works at. The
    // call is passed on so that percentages and cancelling keep working as in the base class.
    void PercentDone(long Pct, bool& CancelFlag) override {
        errno = 0;
        nices.push_back(::getpriority(PRIO_PROCESS, 0));
        Recorder::PercentDone(Pct, CancelFlag);
    }
    std::vector<int> nices;
};

TEST_P(ServerLoad, TheLoadRunsAtTheConfiguredPriorityAndEndsAtNormal) {
    // Going back to nice 0 after running at 10 or 19 is a raise in priority, which Linux normally
    // refuses to an unprivileged process. Without that right the checks for 0 below could not
    // hold.
    if (!CLoadPriorityGuard::MayLowerNiceTo(0))
        GTEST_SKIP() << "this process may not set its priority back to normal";
    const test::StartNice start;  // put back at the end
    NiceRecorder nice;
    loader.SetEvents(&nice);
    ASSERT_TRUE(loader.LoadGroupBegin());
    const std::string path = DetailFile("detail.txt", 40);
    // Option names are taken in any case. Realtime yields 10, the same as below normal, so an
    // option cannot raise the load above normal priority.
    const std::vector<std::pair<std::string, int>> options = {
        {"idle", 19}, {"Realtime", 10}, {"", 10}, {"NORMAL", 0}};
    for (const auto& [option, expected] : options) {
        SCOPED_TRACE(option);
        settings->SetProcessPriorityClassLoad(option);
        nice.nices.clear();
        // From the second round on the same file is already stored, so the duplicate question has
        // to be answered Yes for the load to run.
        nice.answerNo = false;
        ASSERT_TRUE(Load(path, EAdminLoadCBS_Detail)) << loader.LastErrorMessage();
        ASSERT_FALSE(nice.nices.empty());
        EXPECT_EQ(nice.nices.front(), expected);
        errno = 0;
        EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), 0) << "back to normal after the load";
    }
    // A class set on the loader wins over the option; real time is refused.
    loader.SetProcessPriorityClass(EPriorityClass_Realtime);
    // The refused class leaves the setting at 0 and is not replaced by a lower one.
    EXPECT_EQ(loader.ProcessPriorityClass(), 0);
    loader.SetProcessPriorityClass(EPriorityClass_BelowNormal);
    settings->SetProcessPriorityClassLoad("IDLE");
    nice.nices.clear();
    ASSERT_TRUE(Load(path, EAdminLoadCBS_Detail)) << loader.LastErrorMessage();
    ASSERT_FALSE(nice.nices.empty());
    // The option says IDLE, which would give 19. Reading 10 shows that the class set on the loader
    // was used.
    EXPECT_EQ(nice.nices.front(), 10);
}

TEST_P(ServerLoad, ACancelFromPercentDoneRollsBackEveryKindOfLoad) {
    ASSERT_TRUE(loader.LoadGroupBegin());
    // Cancels at the first percentage of 1 or more, early in each load. The files hold hundreds of
    // lines so that most of the work is still ahead at that point.
    events.cancelAt = 1;
    EXPECT_FALSE(Load(ResourceUtilFile("ru.txt", 300, 2), EAdminLoadCBS_ResourceUtil));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOResourceUtilization"), 0);
    std::string ident;
    for (int i = 1; i <= 400; ++i)
        ident += std::to_string(i) + ",1,JOB,value" + std::to_string(i) + "\r\n";
    EXPECT_FALSE(Load(dir.Write("ident.csv", ident).string(), EAdminLoadCBS_Ident));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetailIdent"), 0);
    std::vector<std::string> summary;
    for (int i = 1; i <= 300; ++i)
        summary.push_back(SummaryLine("ACCT." + std::to_string(i), "CPU", i));
    EXPECT_FALSE(Load(dir.Write("summary.txt", Lines(summary)).string(), EAdminLoadCBS_Summary));
    EXPECT_EQ(loader.LastErrorMessage(), "User cancelled loading.");
    // A cancelled summary load ends with this message, while a cancelled detail load ends with
    // "User cancelled loading."; the error text is the same for both.
    EXPECT_EQ(events.messages.back(), "Cancelling batch update...");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 0);
    EXPECT_EQ(Registered(), 0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ServerLoad);

}  // namespace
}  // namespace tavo
