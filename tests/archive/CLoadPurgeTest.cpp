/*
 * Runs a purge of loads by date range and load type against a test database, and checks its status
 * texts, its error text and what stays in the tables. The fixture registers six loads with usage
 * rows and hooks the status handler, which gathers the texts and the nice value the process has at
 * that moment. A test calls Purge with two dates and four type switches, then compares the texts,
 * LastErrorMessage and Live(). The handler only appends, so a test that purges again clears the
 * texts first.
 */
#include "archive/CLoadPurge.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "../usage/UsageFixture.h"
#include "testsupport/StartNice.h"
#include "utilities/CLoadPriorityGuard.h"
#include "utilities/CWin32Process.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

class LoadPurge : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        // A skip in the base returns only from the base's own SetUp, so without this check the
        // statements below would still run.
        if (IsSkipped()) return;
        purge.SetAdoConnectionRef(conn);
        purge.SetConfigSettingsRef(settings.get());
        purge.StatusMessage = [this](const std::string& msg) {
            texts.push_back(msg);
            errno = 0;
            // Process 0 is the calling one. The set keeps distinct values, so a single element
            // means the priority did not change between two status texts.
            nices.insert(::getpriority(PRIO_PROCESS, 0));
            // The blank ends the number: 1 matches "load #1  (" but not "#12 ". The default -1
            // looks for "#-1 ", which none of the registered ids gives.
            if (msg.find("#" + std::to_string(cancelAt) + " ") != std::string::npos)
                purge.CancelLoad(true);
        };
        // One load of each type ending in February 2005, a detail load ending
        // in March, a detail load deleted already.
        Register(1, "Summary", 2, "NULL");
        Register(2, "Detail", 2, "NULL");
        Register(3, "Ident", 2, "NULL");
        Register(4, "ResUtil", 2, "NULL");
        Register(5, "Detail", 3, "NULL");
        Register(6, "Detail", 2, "'2005-04-01 00:00:00'");
        conn->Execute("INSERT INTO TAVOSummary (LoadTrackingUID) VALUES (1)");
        // The link belongs to summary load 1, so the purge of that load has to take it along; the
        // count of this table checks that.
        conn->Execute("INSERT INTO TAVOSummaryToDetail (SummaryLoadTrackingUID, DetailUID) VALUES (1, 2)");
        // Load 6 gets a row although it is marked deleted, so a purge that listed it again would
        // find five February loads, not four.
        for (int id : {2, 5, 6})
            conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine) VALUES (" +
                          std::to_string(id) + ", 1, 1)");
        conn->Execute("INSERT INTO TAVODetailIdent (LoadTrackingUID, DetailUID, DetailLine, "
                      "IdentNumber) VALUES (3, 1, 1, 5)");
        conn->Execute("INSERT INTO TAVOResourceUtilization (LoadTrackingUID) VALUES (4)");
    }
    // Each load is a group of its own and ends on the 20th: month 2 gives 2005-02-20. The month
    // must be a single digit, as the 0 before it is fixed. `deleted` goes into the SQL as it is,
    // so a date has to bring its own quotes while NULL has none.
    void Register(int id, const std::string& type, int month, const std::string& deleted) {
        conn->Execute("INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, "
                      "FileName, SourceSystem, StartDate, EndDate, DateDeleted) VALUES (" +
                      std::to_string(id) + ", " + std::to_string(id) + ", '" + type +
                      "', '/srv/P/x.txt', 'S', '2005-0" + std::to_string(month) +
                      "-01 00:00:00', '2005-0" + std::to_string(month) + "-20 00:00:00', " +
                      deleted + ")");
    }
    /// The loads that still have rows and no deletion mark.
    std::vector<int> Live() {
        // A load is live when one of the four usage tables has rows of it and its registry row has
        // no DateDeleted. Rows beside a mark mean that the two were not changed together, which
        // fails the test; load 6 is set up that way and is excepted.
        std::vector<int> ids;
        for (int id = 1; id <= 6; ++id) {
            const std::string where = " WHERE LoadTrackingUID=" + std::to_string(id);
            const long rows = Count("SELECT COUNT(*) FROM TAVOSummary" + where) +
                              Count("SELECT COUNT(*) FROM TAVODetail" + where) +
                              Count("SELECT COUNT(*) FROM TAVODetailIdent" + where) +
                              Count("SELECT COUNT(*) FROM TAVOResourceUtilization" + where);
            const long marked =
                Count("SELECT COUNT(*) FROM TAVOLoadTracking" + where + " AND DateDeleted IS NOT NULL");
            if (rows > 0 && marked == 0) ids.push_back(id);
            if (rows > 0 && marked > 0 && id != 6) ADD_FAILURE() << "load " << id << " half purged";
        }
        return ids;
    }
    static vb::Date Day(int month, int day) { return vb::MakeDate(2005, month, day); }
    std::vector<std::string> texts;
    std::set<int> nices;
    int cancelAt = -1;
    // Declared after the vectors its handler writes to, so it is destroyed before them.
    CLoadPurge purge;
};

TEST_P(LoadPurge, StatusTextsAndWhatIsRemoved) {
    // No match.
    EXPECT_TRUE(purge.Purge(Day(6, 1), Day(6, 30), true, true, true, true));
    // A chosen type gets its total even when nothing matched, with the plural for 0.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Generating list of loads...", "Found 0 matching loads",
                         "0 Summary loads purged.", "0 TAVOBILL Detail loads purged.",
                         "0 Ident loads purged.", "0 TAVOACCT Detail loads purged."}));
    // No type chosen.
    texts.clear();
    EXPECT_TRUE(purge.Purge(Day(1, 1), Day(12, 31), false, false, false, false));
    // Totals are sent for chosen types only, so none follows here.
    EXPECT_EQ(texts, (std::vector<std::string>{"Generating list of loads...",
                                               "Found 0 matching loads"}));
    // The February loads of every type; the deleted load is not listed again.
    texts.clear();
    EXPECT_TRUE(purge.Purge(Day(2, 1), Day(2, 28), true, true, true, true)) << purge.LastErrorMessage();
    // Two opening texts, one "Removing" text for each of loads 1 to 4, and four totals. The
    // assertion stops the test before the indexes below could pass the end.
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[1], "Found 4 matching loads");
    EXPECT_EQ(texts[2].rfind("Removing ResUtil", 0), std::string::npos);
    std::vector<std::string> removing(texts.begin() + 2, texts.begin() + 6);
    // Sorted so that the test does not depend on the order of removal. The texts then stand as
    // Ident, Summary, TAVOACCT, TAVOBILL.
    std::sort(removing.begin(), removing.end());
    EXPECT_EQ(removing[0].rfind("Removing Ident load#3  (", 0), 0u) << removing[0];
    EXPECT_EQ(removing[1].rfind("Removing Summary load #1  (", 0), 0u) << removing[1];
    EXPECT_EQ(removing[2].rfind("Removing TAVOACCT Detail load #4  (", 0), 0u) << removing[2];
    EXPECT_EQ(removing[3].rfind("Removing TAVOBILL Detail load#2  (", 0), 0u) << removing[3];
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 6, texts.end()),
              (std::vector<std::string>{"1 Summary load purged.", "1 TAVOBILL Detail load purged.",
                                        "1 Ident load purged.", "1 TAVOACCT Detail load purged."}));
    // Load 5 ends on 20 March, outside the range. Load 6 is not live because of its mark.
    EXPECT_EQ(Live(), std::vector<int>{5});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummaryToDetail"), 0);
    // A start of year 100: every undeleted load of the chosen types.
    texts.clear();
    // Load 5 ends after the 1 January given here and is purged all the same, so the end date does
    // not count with this start. Load 2 was marked by the purge before, hence a total of 1.
    EXPECT_TRUE(purge.Purge(vb::Date::NoDate(), Day(1, 1), false, true, false, false));
    EXPECT_EQ(texts.back(), "1 TAVOBILL Detail load purged.");
    EXPECT_TRUE(Live().empty());
}

TEST_P(LoadPurge, FailuresAndCancel) {
    // A removal refused by the database: that load untouched, the class named.
    test::RefuseStatements(GetParam(), *conn, "TAVODetail", "DELETE");
    EXPECT_FALSE(purge.Purge(Day(2, 1), Day(2, 28), false, true, false, false));
    EXPECT_EQ(purge.LastErrorMessage().rfind("LoadPurge: Unable to remove TAVOBILL Detail load: "
                                             "CTableDetail: ",
                                             0),
              0u)
        << purge.LastErrorMessage();
    // A failed removal also sends its error text as the last status text.
    EXPECT_EQ(texts.back(), purge.LastErrorMessage());
    EXPECT_EQ(Live(), (std::vector<int>{1, 2, 3, 4, 5}));
    // A marking refused: the rows stay too.
    texts.clear();
    test::RefuseStatements(GetParam(), *conn, "TAVOLoadTracking", "UPDATE");
    // Load 1 is the one matched. Its rows must survive the refused mark, so deleting and marking
    // have to succeed or fail together.
    EXPECT_FALSE(purge.Purge(Day(2, 1), Day(2, 28), true, false, false, false));
    EXPECT_EQ(purge.LastErrorMessage().rfind("LoadPurge: Unable to remove Summary load: "
                                             "CTableLoadTracking: ",
                                             0),
              0u)
        << purge.LastErrorMessage();
    EXPECT_EQ(Live(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_P(LoadPurge, ACancelFromAStatusHandlerStopsBeforeTheNextLoad) {
    cancelAt = 1;  // the first load listed (the newest group comes first: 4)
    // Replaces the fixture's handler and cancels from inside the purge's own call, at the first
    // "Removing" text.
    purge.StatusMessage = [this](const std::string& msg) {
        texts.push_back(msg);
        if (msg.rfind("Removing", 0) == 0) purge.CancelLoad(true);
    };
    EXPECT_FALSE(purge.Purge(Day(2, 1), Day(2, 28), true, true, true, true));
    EXPECT_EQ(purge.LastErrorMessage(), "User cancelled purging.");
    // Five loads were live and one was removed: the other three of February and load 5 remain.
    EXPECT_EQ(Live().size(), 4u);  // the load being shown was still removed
}

TEST_P(LoadPurge, ReferencesListingAndPriority) {
    // With neither reference set the connection is reported first; the settings are asked for once
    // it is there.
    CLoadPurge bare;
    EXPECT_FALSE(bare.Purge(Day(2, 1), Day(2, 28), true, true, true, true));
    EXPECT_EQ(bare.LastErrorMessage(), "ADO Connection not set.");
    bare.SetAdoConnectionRef(conn);
    EXPECT_FALSE(bare.Purge(Day(2, 1), Day(2, 28), true, true, true, true));
    EXPECT_EQ(bare.LastErrorMessage(), "Config Settings reference not set.");

    EXPECT_EQ(purge.ProcessPriorityClass(), 0);
    // A value that is not accepted leaves the class as it was: 0 stays 0 here, and 64 stays 64
    // below.
    purge.ProcessPriorityClass(256);
    EXPECT_EQ(purge.ProcessPriorityClass(), 0);
    purge.ProcessPriorityClass(64);
    EXPECT_EQ(purge.ProcessPriorityClass(), 64);
    purge.ProcessPriorityClass(256);
    EXPECT_EQ(purge.ProcessPriorityClass(), 64);
    // The purge runs at the class (when the process may go back to Normal
    // afterwards) and leaves the process at Normal.
    test::StartNice start;
    nices.clear();
    EXPECT_TRUE(purge.Purge(Day(6, 1), Day(6, 30), true, false, false, false));
    // One element: the texts of this purge were all sent at the same nice value, that of the Idle
    // class.
    EXPECT_EQ(nices, std::set<int>{start.During(EPriorityClass_Idle)});
    // An ordinary process may raise its nice value but not always lower it again, so Normal is
    // expected only where going back is allowed.
    if (start.MayGoBack()) {
      EXPECT_EQ(CWin32Process().PriorityClass(), EPriorityClass_Normal);
    }
    EXPECT_EQ(test::StartNice::Now(), start.After());

    // A failed listing fails the purge.
    conn->Execute("ALTER TABLE TAVOLoadTracking RENAME TO TAVOLoadTrackingAway");
    texts.clear();
    EXPECT_FALSE(purge.Purge(Day(2, 1), Day(2, 28), true, true, true, true));
    EXPECT_EQ(purge.LastErrorMessage().rfind("LoadPurge: Unable to generate list of loads: ", 0), 0u)
        << purge.LastErrorMessage();
    // Neither a "Found" text nor the error is sent when the listing fails, unlike a failed
    // removal, which sends its error as a status text.
    EXPECT_EQ(texts, std::vector<std::string>{"Generating list of loads..."});
}

// The TEST_P bodies run only through an instantiation, which supplies the database kind that
// GetParam() returns.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LoadPurge);

}  // namespace
}  // namespace tavo
