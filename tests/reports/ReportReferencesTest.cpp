// Rows that name a report (a user group's allowed reports, a report group's
// members, e-mail distribution requests and their parameters) while another
// administrator removes that report, on a connection or in a program of his
// own: no row is left that names a report that is gone.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "host/Scripted.h"
#include "reports/CTableReport.h"
#include "reports/CTableReportDistribution.h"
#include "testsupport/LockWaiter.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"
#include "users/CTableUserGroup.h"

namespace tavo {
namespace {

using Rows = std::vector<std::string>;

/// The report every case names: "Rpt Z", which the other administrator removes.
constexpr int32_t kRemoved = 11;

/// One write of a row that names a report, as a window of the administrator
/// makes it through the store, with the statement that counts the rows naming
/// report 11 it may leave.
struct Writer {
    const char* name;
    std::function<bool(const std::shared_ptr<ado::Connection>&, CConfigSettings&,
                       std::string& error)>
        write;
    const char* rows;
    /// The removal's refusal once the row is stored; "" where the removal
    /// takes the rows with the report.
    const char* refusal;
};

/// Runs `write` on a store of type `Store` given both references; its
/// `LastErrorMessage` on failure.
template <typename Store>
bool With(const std::shared_ptr<ado::Connection>& conn, CConfigSettings& settings,
          std::string& error, const std::function<bool(Store&)>& write) {
    Store store;
    store.SetAdoConnectionRef(conn);
    store.SetConfigSettingsRef(&settings);
    const bool done = write(store);
    error = store.LastErrorMessage();
    return done;
}

const char* const kInGroup =
    "Report is allowed to at least one user group. Remove the report from the groups' allowed "
    "reports first: SALES";
const char* const kInTree =
    "Report exists in at least one report group. Remove the report from all report groups "
    "first.";
const char* const kMailed =
    "Report exists in at least one report E-mail distribution group. Remove the report from all "
    "report E-mail distribution groups first.";

std::vector<Writer> Writers() {
    using Distribution = CTableReportDistribution;
    const CTableReportDistribution::RequestValues stored{"ANN", "", 3, 1};
    const CTableReportDistribution::RequestValues named{"ANN", "", kRemoved, 1};
    return {
        {"a user group's allowed report",
         [](auto conn, auto& settings, auto& error) {
             return With<CTableUserGroup>(conn, settings, error, [](CTableUserGroup& s) {
                 return s.AddReportToGroup(kRemoved, "SALES");
             });
         },
         "SELECT COUNT(*) FROM TAVOUserGroupReport WHERE ReportID = 11", kInGroup},
        {"a report group's member",
         [](auto conn, auto& settings, auto& error) {
             return With<CTableReport>(conn, settings, error, [](CTableReport& s) {
                 return s.AddReportToGroup(1, kRemoved, -1);
             });
         },
         "SELECT COUNT(*) FROM TAVOReportToReportGroup WHERE MemberID = 11 AND MemberType = 'R'",
         kInTree},
        {"a new distribution request",
         [named](auto conn, auto& settings, auto& error) {
             return With<Distribution>(conn, settings, error, [&](Distribution& s) {
                 return s.AddReportDistribution(1, 2, named);
             });
         },
         "SELECT COUNT(*) FROM TAVOReportDistribution WHERE ReportID = 11", kMailed},
        {"a distribution request whose report is changed",
         [stored, named](auto conn, auto& settings, auto& error) {
             return With<Distribution>(conn, settings, error, [&](Distribution& s) {
                 return s.UpdateReportDistributionChanges(1, 1, stored, named);
             });
         },
         "SELECT COUNT(*) FROM TAVOReportDistribution WHERE ReportID = 11", kMailed},
        {"a distribution request written whole",
         [](auto conn, auto& settings, auto& error) {
             return With<Distribution>(conn, settings, error, [](Distribution& s) {
                 return s.UpdateReportDistribution(1, 3, "ANN", "", kRemoved, 1);
             });
         },
         "SELECT COUNT(*) FROM TAVOReportDistribution WHERE ReportID = 11", kMailed},
        {"a distribution request's parameter",
         [](auto conn, auto& settings, auto& error) {
             return With<Distribution>(conn, settings, error, [](Distribution& s) {
                 return s.UpdateReportParameters(1, 1, kRemoved, "Month", "5");
             });
         },
         "SELECT COUNT(*) FROM TAVOReportDistributionParm WHERE ReportID = 11", ""},
    };
}

class ReportReferences : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(
            conn, settings,
            {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_Report,
             EAdminTable_ReportGroup, EAdminTable_ReportToReportGroup,
             EAdminTable_ReportCustomFields, EAdminTable_ReportDistributionCycle,
             EAdminTable_ReportDistribution, EAdminTable_ReportDistributionParm,
             EAdminTable_ReportDistributionType, EAdminTable_User, EAdminTable_UserGroup,
             EAdminTable_UserGroupReport, EAdminTable_UserFavorites});
        for (const char* sql : {
                 "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (3, 'Kept', "
                 "'kept.rdl')",
                 "INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('ANN', 'Ann')",
                 "INSERT INTO TAVOUserGroup (GroupID, GroupFullName, GroupType) VALUES ('SALES', "
                 "'Sales', '1')",
                 "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName) VALUES (1, 'Top')",
                 "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (1, 'Mail')",
                 "INSERT INTO TAVOReportDistributionCycle (ReportCycleID, ReportCycleName, "
                 "LinkType) VALUES (1, 'Monthly', 1)",
             })
            conn->Execute(sql);
        otherConn = db->Open();
        otherSettings.SetConnectionString(db->ConnectionString());
    }

    /// Report 11 in the catalogue again and no row of another case naming
    /// it; request 1 of cycle 1 names report 3.
    void Reset() {
        for (const char* table : {"TAVOUserGroupReport", "TAVOReportToReportGroup",
                                  "TAVOReportDistribution", "TAVOReportDistributionParm"})
            conn->Execute(std::string("DELETE FROM ") + table);
        conn->Execute("DELETE FROM TAVOReport WHERE ReportID = 11");
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (11, 'Rpt Z', "
            "'z.rdl')");
        conn->Execute(
            "INSERT INTO TAVOReportDistribution (ReportCycleID, RequestID, UserID, ReportID, "
            "ReportFormat) VALUES (1, 1, 'ANN', 3, 1)");
    }

    Rows Query(const std::string& sql) { return test::Rows(conn, sql); }
    Rows ReportZ() { return Query("SELECT ReportName FROM TAVOReport WHERE ReportID = 11"); }

    std::shared_ptr<CConfigSettings> settings;
    std::shared_ptr<ado::Connection> otherConn;
    CConfigSettings otherSettings;
    host::ScopedScriptedHost host;
};

// The other administrator removed the report after this one's window listed
// it: the write says so and stores nothing.
TEST_P(ReportReferences, AReportRemovedSinceItWasListedIsNamedByNoRow) {
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        Reset();
        CTableReport other;
        other.SetAdoConnectionRef(otherConn);
        other.SetConfigSettingsRef(&otherSettings);
        ASSERT_TRUE(other.RemoveReport(kRemoved)) << other.LastErrorMessage();
        std::string error;
        EXPECT_FALSE(writer.write(conn, *settings, error));
        EXPECT_EQ(error, "Report 11 does not exist.");
        EXPECT_EQ(Query(writer.rows), Rows{"0|"});
        EXPECT_EQ(conn->TransactionLevel(), 0);
    }
    // A report that is stored is named as before.
    Reset();
    for (const Writer& writer : Writers()) {
        std::string error;
        EXPECT_TRUE(writer.write(conn, *settings, error)) << writer.name << ": " << error;
    }
}

/// Removes a report in a program of its own when the environment asks for it:
/// TAVO_REPORT_REMOVER holds the connection string, TAVO_REPORT_REMOVER_OUT
/// the file that gets "1", or "0" and the reason on the next line.
TEST(ReportRemover, RemovesAReportWhenAsked) {
    const char* connection = std::getenv("TAVO_REPORT_REMOVER");
    if (!connection) GTEST_SKIP() << "runs only as the other program of ReportReferences";
    host::ScopedScriptedHost host;
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(connection);
    CConfigSettings settings;
    settings.SetConnectionString(connection);
    CTableReport reports;
    reports.SetAdoConnectionRef(conn);
    reports.SetConfigSettingsRef(&settings);
    const bool removed = reports.RemoveReport(kRemoved);
    std::ofstream(std::getenv("TAVO_REPORT_REMOVER_OUT")) << (removed ? "1" : "0") << "\n"
                                                          << reports.LastErrorMessage();
}

// Another program removes the report while this one's write that names it is
// under way (its transaction still open): the removal waits for it and then
// refuses, or takes the rows with the report; never is a row left naming a
// report that is gone.
TEST_P(ReportReferences, ARemovalWhileARowNamingTheReportIsWrittenLeavesNoRowOfAGoneReport) {
    test::TempDir dir;
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        Reset();
        const std::filesystem::path out = dir / "removed";
        pid_t remover = -1;
        {
            ado::Transaction underWay(*conn);
            std::string error;
            ASSERT_TRUE(writer.write(conn, *settings, error)) << error;
            remover = test::StartTestChild("ReportRemover.RemovesAReportWhenAsked",
                                           {"TAVO_REPORT_REMOVER=" + db->ConnectionString(),
                                            "TAVO_REPORT_REMOVER_OUT=" + out.string()});
            ASSERT_GT(remover, 0);
            EXPECT_TRUE(test::WaitUntilWaitingOrEnded(GetParam(), *conn, remover));
            underWay.commit();
        }
        int status = 0;
        ASSERT_EQ(waitpid(remover, &status, 0), remover);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the remover failed";
        std::ifstream in(out);
        const std::string result((std::istreambuf_iterator<char>(in)), {});
        const bool refused = *writer.refusal != '\0';
        EXPECT_EQ(result, refused ? std::string("0\n") + writer.refusal : "1\n");
        EXPECT_EQ(ReportZ(), refused ? Rows{"Rpt Z|"} : Rows{});
        EXPECT_EQ(Query(writer.rows), refused ? Rows{"1|"} : Rows{"0|"});
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportReferences);

}  // namespace
}  // namespace tavo
