/*
 * Feeds broken records to the server and mainframe loaders and checks both the error text and the
 * database afterwards. Each case passes from LinesOf, which builds the text lines, to Load, which
 * writes them to a temporary file and runs the matching loader, and then to Error, which reads the
 * message from that same loader. Stored takes a copy of the tables before and after, so a partly
 * kept load shows up as a difference. The loaders, the folder and the connection are shared by all
 * cases of one test, so a failed load must also leave its loader fit for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeedLines.h"
#include "MainframeLines.h"
#include "StoredTables.h"
#include "UsageFixture.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "feeds/CTavoCBSLoad.h"
#include "feeds/CTavoMVSLoad.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

// Every field of a feed record that the loaders convert (dates, times and
// whole numbers) refuses a value it cannot hold: the load fails with a text
// naming the field and its value, and nothing of it is stored. The start and
// end of the older detail layout are the exception: what is no date-time there
// reads as no date.
namespace tavo {
namespace {

// Chooses the line layout in LinesOf, the loader in Load and the source of the message in Error. A
// new layout needs a branch in all three, because Error takes the server loader for whatever is
// not a mainframe layout.
enum class Format {
    Detail200306,
    Detail200411,
    Summary,
    SummaryLink,
    MainframeSummary,
    Rate,
};

// The field text does two jobs: LinesOf compares it to decide where the value goes, and the test
// expects it word for word in the error message. It must therefore be spelled exactly as the
// loader prints it.
struct FieldCase {
    const char* name;
    Format format;
    const char* field;
    std::string value;
    const char* expected;  // "a valid date", "a valid time" or "a whole number"
};

// Columns count from 1. As many characters are overwritten as the value has, so the line keeps its
// length and later fields stay in place: column 123 with "20240230" replaces columns 123 to 130. A
// value shorter than its field would leave the tail of the old one behind.
std::string Patched(std::string line, std::size_t column, const std::string& value) {
    return line.replace(column - 1, value.size(), value);
}

std::string Detail(const std::string& version) {
    return test::DetailLine(version, "20050315", "20050315", "08:00:00", "09:00:00", "01") +
           test::Resource("CPU", "1.5");
}

// This layout is separated by commas, so the values are passed in rather than patched over fixed
// columns, and their length does not matter.
std::string Detail200411(const std::string& startDate, const std::string& startTime,
                         const std::string& accountingStart, const std::string& accountingEnd) {
    return "991,SYSTEMAB,200411,42,1,1,0,SYS-ID,WORK-ID," + startDate + ",20050315," + startTime +
           ",09:00:00," + accountingStart + "," + accountingEnd + ",1,2,ACCT.01,AUD1,,01,CPU,1.5";
}

/// The lines of a file whose second record holds the bad value (the first one
/// is good, so the bad one is met while the load writes).
std::vector<std::string> LinesOf(const FieldCase& c) {
    const std::string header = CTavoCBSDetailFile::Header;
    const std::string f = c.field;
    const std::string& v = c.value;
    switch (c.format) {
        case Format::Detail200306: {
            const std::string good = Detail("200306");
            // These fields start 9 columns apart, so an eight-character value cannot run into the
            // next one. A name that is not listed falls through to column 150, so a misspelled
            // field would damage another part of the line without notice.
            const std::size_t column = f == "accounting start date" ? 159
                                       : f == "accounting end date" ? 168
                                       : f == "start date"          ? 123
                                       : f == "end date"            ? 132
                                       : f == "start time"          ? 141
                                                                    : 150;
            return {header, good, Patched(good, column, v)};
        }
        case Format::Detail200411:
            // At most one comparison matches, so the second record differs from the good one in a
            // single field.
            return {
                header, Detail200411("20050315", "08:00:00", "20050301", "20050331"),
                Detail200411(f == "start date" ? v : "20050315", f == "start time" ? v : "08:00:00",
                             f == "accounting start date" ? v : "20050301",
                             f == "accounting end date" ? v : "20050331")};
        case Format::SummaryLink:
            // Here the good record is the summary line itself, and the bad value sits in the
            // detail link line that follows it.
            return {test::SummaryLine("ACCT.01", "CPU", 100000),
                    test::DetailUIDLine(42, v, "20050331")};
        case Format::Summary: {
            const std::string good = test::SummaryLine("ACCT.01", "CPU", 100000);
            // The gaps between the columns give the width each value must fill: 8 for the dates, 6
            // for the run time at 276, 2 for the period at 282 and 4 for the year at 284. The last
            // column, 296, serves "usage end date".
            const std::size_t column = f == "start date"         ? 167
                                       : f == "end date"         ? 175
                                       : f == "run date"         ? 268
                                       : f == "run time"         ? 276
                                       : f == "period"           ? 282
                                       : f == "year"             ? 284
                                       : f == "usage start date" ? 288
                                                                 : 296;
            return {good, Patched(good, column, v)};
        }
        case Format::MainframeSummary: {
            // The conditional yields the member itself, not a copy, so the assignment lands in
            // Start or in End of the bad line.
            test::MainframeSummary good, bad;
            (f == "start date" ? bad.Start : bad.End) = v;
            return {good.Line(), bad.Line()};
        }
        case Format::Rate: {
            test::MainframeRate good, bad;
            bad.RateCode = "DISK";
            bad.RateIndex = v;
            return {good.Line(), bad.Line()};
        }
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return {};
}

class FeedFieldCheck : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        // A skip in the base SetUp ends only that function, so without this check the code below
        // would go on to use a database that was not set up.
        if (IsSkipped()) return;
        CreateClientAndRateTables();
        server.SetAdoConnectionRef(conn);
        // The loaders get a plain pointer, so the fixture's settings must stay alive while they
        // load.
        server.SetConfigSettingsRef(settings.get());
        mainframe.SetAdoConnectionRef(conn);
        mainframe.SetConfigSettingsRef(settings.get());
    }
    bool Load(const FieldCase& c) {
        std::string text;
        // Every line, the last one included, ends in CR LF.
        for (const std::string& line : LinesOf(c)) text += line + "\r\n";
        const std::string path = dir.Write("feed.txt", text).string();
        switch (c.format) {
            case Format::Detail200306:
            case Format::Detail200411:
                server.SetFileName(path);
                // The group is opened before the file is loaded, and a failure there skips the
                // file. False can therefore come from either call, which is why the test also
                // looks at the message.
                return server.LoadGroupBegin() && server.LoadFileFromCBS(EAdminLoadCBS_Detail);
            case Format::Summary:
            case Format::SummaryLink:
                server.SetFileName(path);
                return server.LoadFileFromCBS(EAdminLoadCBS_Summary);
            case Format::MainframeSummary:
                mainframe.SetFileName(path);
                return mainframe.LoadFileFromMVS(EAdminLoadMVS_Summary);
            case Format::Rate:
                // The answer must be in place before the load starts, because the question comes
                // up while it runs.
                host.msgBox->Answer(host::vbYes);
                mainframe.SetFileName(path);
                return mainframe.LoadFileFromMVS(EAdminLoadMVS_Rate);
        }
        return false;
    }
    // Must choose the loader the way Load does; the other one would give a message that has
    // nothing to do with this case.
    std::string Error(const FieldCase& c) const {
        return c.format == Format::MainframeSummary || c.format == Format::Rate
                   ? mainframe.LastErrorMessage()
                   : server.LastErrorMessage();
    }
    // The load registry is among the tables, so a failed load that leaves just its tracking row
    // behind counts as a difference too.
    std::vector<std::vector<std::string>> Stored() {
        std::vector<std::vector<std::string>> tables;
        for (const char* name : {"TAVODetail", "TAVOSummary", "TAVOSummaryToDetail", "TAVORate",
                                 "TAVORateToRateGroup", "TAVOLoadTracking"})
            tables.push_back(test::TableRows(conn, name));
        return tables;
    }

    test::TempDir dir;
    CTavoCBSLoad server;
    CTavoMVSLoad mainframe;
};

TEST_P(FeedFieldCheck, AValueAFieldCannotHoldIsNamedAndNothingIsStored) {
    // A rate file loaded before: a failed rate load must leave it as it was.
    host.msgBox->Answer(host::vbYes);
    test::MainframeRate stored;
    mainframe.SetFileName(dir.Write("rates.txt", stored.Line() + "\r\n").string());
    ASSERT_TRUE(mainframe.LoadFileFromMVS(EAdminLoadMVS_Rate)) << mainframe.LastErrorMessage();

    // The values sit just past a limit: 30 February in a leap year, 29 February 2023 in a common
    // one, 31 April, month 13, day 0, minute 60 and hour 25. Hour 24 is not among them, as it is a
    // valid time.
    const FieldCase cases[] = {
        {"detail start date", Format::Detail200306, "start date", "20240230", "a valid date"},
        {"detail start time", Format::Detail200306, "start time", "25:00:00", "a valid time"},
        {"detail accounting start date", Format::Detail200306, "accounting start date", "20240230",
         "a valid date"},
        {"detail accounting end date", Format::Detail200306, "accounting end date", "20241301",
         "a valid date"},
        {"detail accounting date of day 0", Format::Detail200306, "accounting start date",
         "20240300", "a valid date"},
        {"detail end date", Format::Detail200306, "end date", "20240431", "a valid date"},
        {"comma-separated start date", Format::Detail200411, "start date", "20240230",
         "a valid date"},
        {"comma-separated start time", Format::Detail200411, "start time", "23:60:00",
         "a valid time"},
        {"comma-separated accounting start date", Format::Detail200411, "accounting start date",
         "20241301", "a valid date"},
        {"comma-separated accounting end date", Format::Detail200411, "accounting end date",
         "20230229", "a valid date"},
        {"summary start date", Format::Summary, "start date", "20241232", "a valid date"},
        {"summary end date", Format::Summary, "end date", "20240230", "a valid date"},
        {"summary run date", Format::Summary, "run date", "20241301", "a valid date"},
        {"summary run time", Format::Summary, "run time", "256000", "a valid time"},
        {"summary usage start date", Format::Summary, "usage start date", "20240230",
         "a valid date"},
        {"summary usage end date", Format::Summary, "usage end date", "20240000", "a valid date"},
        {"summary period", Format::Summary, "period", "AB", "a whole number"},
        {"summary year", Format::Summary, "year", "20X4", "a whole number"},
        {"summary detail link start date", Format::SummaryLink, "start date", "20240230",
         "a valid date"},
        {"mainframe summary start date", Format::MainframeSummary, "start date", "20240230",
         "a valid date"},
        {"mainframe summary end date", Format::MainframeSummary, "end date", "20241301",
         "a valid date"},
        {"mainframe rate index", Format::Rate, "rate index", "00A1", "a whole number"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so rows left behind by one case do not make the following ones
        // fail.
        const auto before = Stored();
        EXPECT_FALSE(Load(c));
        // For the first case this gives: Type mismatch (start date '20240230' is not a valid
        // date). It is searched for as a part of the message, so the loader may put other text
        // around it.
        const std::string text = std::string("Type mismatch (") + c.field + " '" + c.value +
                                 "' is not " + c.expected + ")";
        EXPECT_NE(Error(c).find(text), std::string::npos) << Error(c);
        EXPECT_EQ(Stored(), before);
    }
}

TEST_P(FeedFieldCheck, AnOlderDetailLineWithoutAReadableDateLoadsWithoutOne) {
    // Files of the 2001 layout hold zero-filled dates where a record has none;
    // such a line loads with no date, and an impossible day is no date either,
    // never the day it would roll over into.
    const auto line = [](const std::string& rate, const std::string& start,
                         const std::string& end, const std::string& startTime) {
        return test::DetailLine("200106", start, end, startTime, "09:00:00", "01") +
               test::Resource(rate, "1.5");
    };
    // The rate codes begin with A to D so that sorting by RateCode returns the rows in file order.
    // Start and end are judged separately: C and D lose their start but keep 09:00 as their end.
    // Rolled over, 30 February 2005 would have shown up as 2 March.
    const std::string text = std::string(CTavoCBSDetailFile::Header) + "\r\n" +
                             line("A-DATED", "20050315", "20050315", "08:00:00") + "\r\n" +
                             line("B-ZEROS", "00000000", "00000000", "00:00:00") + "\r\n" +
                             line("C-FEB30", "20050230", "20050315", "08:00:00") + "\r\n" +
                             line("D-HOUR25", "20050315", "20050315", "25:00:00") + "\r\n";
    server.SetFileName(dir.Write("older.txt", text).string());
    ASSERT_TRUE(server.LoadGroupBegin());
    ASSERT_TRUE(server.LoadFileFromCBS(EAdminLoadCBS_Detail)) << server.LastErrorMessage();
    // No date is stored as the shared empty date, 1 January of the year 100.
    EXPECT_EQ(test::Rows(conn, "SELECT RateCode, StartDate, EndDate FROM TAVODetail ORDER BY "
                               "RateCode"),
              (std::vector<std::string>{"A-DATED|2005-03-15 08:00:00|2005-03-15 09:00:00|",
                                        "B-ZEROS|0100-01-01 00:00:00|0100-01-01 00:00:00|",
                                        "C-FEB30|0100-01-01 00:00:00|2005-03-15 09:00:00|",
                                        "D-HOUR25|0100-01-01 00:00:00|2005-03-15 09:00:00|"}));
}

TEST_P(FeedFieldCheck, TheMidnightAfterADayIsStillATime) {
    // 24:00:00 is the end of a day: the midnight after it as a start, the
    // day's last second as an end.
    const FieldCase start{"", Format::Detail200411, "start time", "24:00:00", ""};
    // Both lines are stored: the good one starts at 08:00 on 15 March, the other at 00:00 on 16
    // March. That start lies after the line's own end of 09:00 on the 15th, which does not stop
    // the load. Name and expected text stay empty because Load does not read them.
    ASSERT_TRUE(Load(start)) << server.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn, "SELECT StartDate FROM TAVODetail ORDER BY StartDate"),
              (std::vector<std::string>{"2005-03-15 08:00:00|", "2005-03-16 00:00:00|"}));
    // The same rule for the six-digit time without colons: the run date of 2 April with 240000
    // becomes 3 April 00:00.
    const FieldCase run{"", Format::Summary, "run time", "240000", ""};
    ASSERT_TRUE(Load(run)) << server.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn, "SELECT RunDate FROM TAVOSummary ORDER BY RunDate"),
              (std::vector<std::string>{"2005-04-02 10:15:00|", "2005-04-03 00:00:00|"}));
}

// The TEST_P bodies above run only through this instantiation, which supplies the database kinds
// as their parameter.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(FeedFieldCheck);

}  // namespace
}  // namespace tavo
