#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Scripted.h"
#include "platform/MAdoHelper.h"
#include "reports/CTableReportDistribution.h"
#include "testsupport/LockWaiter.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::CurrentFolder;
using test::ListRow;
using test::ListRows;

class DistributionStore : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(
            conn, settings,
            {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_Report,
             EAdminTable_ReportDistributionCycle, EAdminTable_ReportDistribution,
             EAdminTable_ReportDistributionParm, EAdminTable_ReportDistributionType});
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES "
            "(1, 'Invoice', 'inv.rdl')");
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES "
            "(2, 'Usage', 'use.rdl')");
        for (const auto& [id, text] :
             std::vector<std::pair<int, std::string>>{{2, "E-Mail Link To Web Site"},
                                                      {4, "e-mail link to report"},
                                                      {7, "Attachment"},
                                                      {9, "E-mail LINK TO FILE"}}) {
            conn->Execute("INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (" +
                          std::to_string(id) + ", '" + text + "')");
        }
    }

    std::vector<std::string> Query(const std::string& sql) { return test::Rows(conn, sql); }

    int32_t AddCycle(const std::string& name) {
        int32_t id = 0;
        EXPECT_TRUE(store.AddReportCycle(name, id)) << store.LastErrorMessage();
        return id;
    }
    void Request(int32_t cycle, int32_t request, const std::string& user, const std::string& group,
                 int32_t report = 1, int32_t format = 7) {
        EXPECT_TRUE(store.UpdateReportDistribution(cycle, request, user, group, report, format))
            << store.LastErrorMessage();
    }
    bool Update(int32_t cycle, const std::string& name, int32_t linkType,
                const std::string& tavoUrl, const std::string& reportsUrl) {
        return store.UpdateReportCycle(cycle, name, "desc", "from@x", "subject", "body", tavoUrl,
                                       reportsUrl, linkType, "mail", 0, "admin@x");
    }

    std::shared_ptr<CConfigSettings> settings;
    CTableReportDistribution store;
};

TEST_P(DistributionStore, CyclesAreAddedWithTheirRefusalsInOrder) {
    EXPECT_EQ(AddCycle("Monthly"), 1);
    EXPECT_EQ(AddCycle("Weekly"), 2);
    int32_t id = 0;
    struct Case {
        std::string name, message;
    };
    for (const Case& c : std::vector<Case>{
             {"   ", "The ReportCycle Name field cannot be blank."},
             {"Monthly", "The Report Cycle name already exists."},
             {"It's", "The Report Cycle name can not have Single or Double quotes."},
             {"A \"quoted\" one", "The Report Cycle name can not have Single or Double quotes."},
             {std::string("a\0b", 3), ""}}) {
        EXPECT_FALSE(store.AddReportCycle(c.name, id)) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(store.LastErrorMessage(), c.message);
        }
    }
    EXPECT_NE(store.LastErrorMessage().find("NUL"), std::string::npos);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportDistributionCycle"),
              std::vector<std::string>{"2|"});

    // Stored cut to 128 characters; the existence check takes the whole name.
    const int32_t cut = AddCycle(std::string(129, 'x'));
    EXPECT_EQ(cut, 3);
    EXPECT_EQ(store.GetReportCycleName(cut), std::string(128, 'x'));
    EXPECT_FALSE(store.AddReportCycle(std::string(128, 'x'), id));
    EXPECT_EQ(store.LastErrorMessage(), "The Report Cycle name already exists.");

    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(store.GetReportDistributionCycleList(list, count)) << store.LastErrorMessage();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ListRow(list, 1), "1|Monthly||");
    EXPECT_EQ(Query("SELECT LinkType, ReportCycleDescription FROM TAVOReportDistributionCycle "
                    "WHERE ReportCycleID = 1"),
              std::vector<std::string>{"1||"});
}

TEST_P(DistributionStore, ACycleIsReadAndWrittenWithEveryColumn) {
    const int32_t id = AddCycle("Monthly");
    ASSERT_TRUE(store.UpdateReportCycle(
        id, "Monthly bills", "It's the month's", "billing@example.com", "Bills for 'May'",
        "Dear all,\r\n\r\nsee \\\\server\\share.", "http://tavo", "http://reports", 2,
        "smtp.example.com", 1, "admin@example.com"))
        << store.LastErrorMessage();
    std::string name, description, from, subject, text, tavo, reports, server, admin;
    int32_t linkType = 0, selectable = 0;
    ASSERT_TRUE(store.GetReportCycle(id, name, description, from, subject, text, tavo, reports,
                                     linkType, server, selectable, admin))
        << store.LastErrorMessage();
    EXPECT_EQ(name, "Monthly bills");
    EXPECT_EQ(description, "It's the month's");
    EXPECT_EQ(subject, "Bills for 'May'");
    EXPECT_EQ(text, "Dear all,\r\n\r\nsee \\\\server\\share.");
    EXPECT_EQ(linkType, 2);
    EXPECT_EQ(selectable, 1);
    EXPECT_EQ(admin, "admin@example.com");

    // A name with a quote is refused like on add, and nothing is written.
    EXPECT_FALSE(Update(id, "Bob's", 1, "", ""));
    EXPECT_EQ(store.LastErrorMessage(),
              "The Report Cycle name can not have Single or Double quotes.");
    EXPECT_EQ(store.GetReportCycleName(id), "Monthly bills");
    EXPECT_FALSE(Update(0, "x", 1, "", ""));
    EXPECT_EQ(store.LastErrorMessage(), "ReportCycle ID was not specified");
    EXPECT_FALSE(Update(id, "  ", 1, "", ""));
    EXPECT_EQ(store.LastErrorMessage(), "The ReportCycleName field cannot be blank.");

    EXPECT_FALSE(store.GetReportCycle(99, name, description, from, subject, text, tavo, reports,
                                      linkType, server, selectable, admin));
    EXPECT_FALSE(store.LastErrorMessage().empty());
    EXPECT_EQ(name, "Monthly bills");
    EXPECT_EQ(store.GetReportCycleName(99), "");
    EXPECT_FALSE(store.LastErrorMessage().empty());
    EXPECT_EQ(store.GetReportCycleName(0), "");
    EXPECT_EQ(store.LastErrorMessage(), "ReportCycle ID was not specified");
}

struct UrlCase {
    const char* name;
    int32_t format;
    int32_t linkType;
    const char* tavoUrl;
    const char* reportsUrl;
    const char* message;  // nullptr: written
};

TEST_P(DistributionStore, LinkTypeTwoNeedsTheUrlsTheRequestTypesLinkTo) {
    const int32_t cycle = AddCycle("Monthly");
    for (const UrlCase& c :
         std::vector<UrlCase>{{"UNC, blank URLs", 4, 1, "", "", nullptr},
                              {"web site, no server URL", 2, 2, " ", "http://r",
                               "The TAVO Server URL field cannot be blank."},
                              {"web site with URL", 2, 2, "http://t", "", nullptr},
                              {"report, no reports URL", 4, 2, "http://t", "",
                               "The Reports URL field cannot be blank."},
                              {"file, no reports URL", 9, 2, "http://t", " ",
                               "The Reports URL field cannot be blank."},
                              {"report with URL", 4, 2, "", "http://r", nullptr},
                              {"attachment", 7, 2, "", "", nullptr}}) {
        Request(cycle, 1, "BOB", "", 1, c.format);
        const bool written = Update(cycle, c.name, c.linkType, c.tavoUrl, c.reportsUrl);
        EXPECT_EQ(written, c.message == nullptr) << c.name;
        if (c.message) {
            EXPECT_EQ(store.LastErrorMessage(), c.message) << c.name;
            EXPECT_NE(store.GetReportCycleName(cycle), c.name);
        } else {
            EXPECT_EQ(store.GetReportCycleName(cycle), c.name);
        }
    }
}

TEST_P(DistributionStore, RequestsAreNumberedWrittenAndListed) {
    const int32_t cycle = AddCycle("Monthly");
    EXPECT_EQ(store.GetNextRequestID(cycle), 1);
    Request(cycle, 1, "BOB", "");
    Request(cycle, 4, "", "SALES");
    EXPECT_EQ(store.GetNextRequestID(cycle), 5);
    // One counter numbers the requests of every cycle; a number handed out
    // is taken, whether or not a request was stored under it.
    EXPECT_EQ(store.GetNextRequestID(cycle + 1), 6);

    // Both set: listed once per SELECT; neither: not listed.
    Request(cycle, 5, "ANN", "OPS", 2, 4);
    Request(cycle, 6, "", "", 2, 4);
    vb::Variant list;
    long count = 0;
    ASSERT_TRUE(store.GetReportDistributionList(cycle, list, count)) << store.LastErrorMessage();
    std::vector<std::string> rows = ListRows(list, count);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows,
              (std::vector<std::string>{"1|BOB|inv.rdl - Invoice|", "4|SALES|inv.rdl - Invoice|",
                                        "5|ANN|use.rdl - Usage|", "5|OPS|use.rdl - Usage|"}));

    // An update writes NULL for a blank id, and quotes stay in their own row.
    Request(cycle, 1, "", "O'NEIL", 2, 9);
    std::string user = "u", group = "g";
    int32_t report = 0, format = 0;
    ASSERT_TRUE(store.GetReportDistribution(cycle, 1, user, group, report, format));
    EXPECT_EQ(user, "");
    EXPECT_EQ(group, "O'NEIL");
    EXPECT_EQ(report, 2);
    EXPECT_EQ(format, 9);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportDistribution WHERE UserID IS NULL"),
              std::vector<std::string>{"3|"});
    EXPECT_FALSE(store.GetReportDistribution(cycle, 77, user, group, report, format));
    EXPECT_EQ(group, "O'NEIL");
    EXPECT_FALSE(store.UpdateReportDistribution(0, 1, "BOB", "", 1, 1));
    EXPECT_EQ(store.LastErrorMessage(), "Report Cycle ID was not specified");

    ASSERT_TRUE(store.GetReportDistributionTypes(list, count));
    EXPECT_EQ(count, 4);

    // A number that cannot be read is 0 with the reason, never a number in use.
    conn->Execute("DROP TABLE TAVOReportDistributionParm");
    conn->Execute("DROP TABLE TAVOReportDistribution");
    EXPECT_EQ(store.GetNextRequestID(cycle), 0);
    EXPECT_FALSE(store.LastErrorMessage().empty());
}

TEST_P(DistributionStore, RemovalsAreAllOrNothing) {
    const int32_t cycle = AddCycle("Monthly");
    Request(cycle, 1, "BOB", "");
    Request(cycle, 2, "ANN", "");
    ASSERT_TRUE(store.UpdateReportParameters(cycle, 1, 1, "YEAR", "2026"));
    ASSERT_TRUE(store.UpdateReportParameters(cycle, 2, 1, "YEAR", "2025"));

    ASSERT_TRUE(store.RemoveReportDistribution(cycle, 1)) << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT RequestID FROM TAVOReportDistributionParm"),
              std::vector<std::string>{"2|"});
    EXPECT_FALSE(store.RemoveReportDistribution(0, 2));
    EXPECT_EQ(store.LastErrorMessage(), "The ReportCycleID was not specified.");
    EXPECT_FALSE(store.RemoveReportCycle(0));
    EXPECT_EQ(store.LastErrorMessage(), "The ReportCycleID was not specified.");

    // The last delete fails: the requests and parameters stay.
    test::RefuseStatements(GetParam(), *conn, "TAVOReportDistributionCycle", "DELETE");
    EXPECT_FALSE(store.RemoveReportCycle(cycle));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportDistribution"), std::vector<std::string>{"1|"});
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportDistributionParm"),
              std::vector<std::string>{"1|"});
    conn->Execute(GetParam() == test::DbKind::SQLite
                      ? "DROP TRIGGER refuse_TAVOReportDistributionCycle_DELETE"
                      : "DROP TRIGGER refuse_TAVOReportDistributionCycle_DELETE ON "
                        "TAVOReportDistributionCycle");

    // The request's delete fails: its parameters stay.
    conn->Execute("ALTER TABLE TAVOReportDistribution RENAME TO TAVORequestsAside");
    EXPECT_FALSE(store.RemoveReportDistribution(cycle, 2));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportDistributionParm"),
              std::vector<std::string>{"1|"});
    conn->Execute("ALTER TABLE TAVORequestsAside RENAME TO TAVOReportDistribution");

    ASSERT_TRUE(store.RemoveReportCycle(cycle)) << store.LastErrorMessage();
    for (const char* table :
         {"TAVOReportDistribution", "TAVOReportDistributionParm", "TAVOReportDistributionCycle"}) {
        EXPECT_EQ(Query(std::string("SELECT COUNT(*) FROM ") + table),
                  std::vector<std::string>{"0|"})
            << table;
    }
}

// A cycle or request another administrator removed keeps its number from
// coming again: the cycle editor or request window that still shows it never
// reaches a cycle or request made later, whoever makes it.
TEST_P(DistributionStore, ARemovedCyclesOrRequestsNumberNeverNamesANewOne) {
    CConfigSettings otherSettings;
    otherSettings.SetConnectionString(db->ConnectionString());
    CTableReportDistribution other;
    other.SetAdoConnectionRef(db->Open());
    other.SetConfigSettingsRef(&otherSettings);
    const int32_t monthly = AddCycle("Monthly");
    const int32_t weekly = AddCycle("Weekly");
    EXPECT_EQ(std::vector<int32_t>({monthly, weekly}), std::vector<int32_t>({1, 2}));
    ASSERT_TRUE(other.RemoveReportCycle(weekly)) << other.LastErrorMessage();
    int32_t daily = 0;
    ASSERT_TRUE(other.AddReportCycle("Daily", daily)) << other.LastErrorMessage();
    EXPECT_EQ(daily, 3);

    const auto add = [&](CTableReportDistribution& by, int32_t cycle, const char* user) {
        const int32_t request = by.GetNextRequestID(cycle);
        EXPECT_TRUE(by.AddReportDistribution(cycle, request, {user, "", 1, 7}))
            << by.LastErrorMessage();
        return request;
    };
    EXPECT_EQ(add(store, monthly, "BOB"), 1);
    EXPECT_EQ(add(other, monthly, "ANN"), 2);
    ASSERT_TRUE(other.RemoveReportDistribution(monthly, 2)) << other.LastErrorMessage();
    EXPECT_EQ(add(other, monthly, "CAROL"), 3);
    // The request window that read request 2 writes into no request.
    EXPECT_FALSE(
        store.UpdateReportDistributionChanges(monthly, 2, {"ANN", "", 1, 7}, {"ANN", "", 2, 7}));
    EXPECT_EQ(store.LastErrorMessage(), "Request 2 of report cycle 1 no longer exists.");
    EXPECT_EQ(add(store, daily, "DAVE"), 4);
    EXPECT_EQ(Query("SELECT ReportCycleID, RequestID, UserID, ReportID FROM "
                    "TAVOReportDistribution"),
              (std::vector<std::string>{"1|1|BOB|1|", "1|3|CAROL|1|", "3|4|DAVE|1|"}));
}

TEST_P(DistributionStore, ParameterValuesAreReplacedAndRemoved) {
    const int32_t cycle = AddCycle("Monthly");
    ASSERT_TRUE(store.UpdateReportParameters(cycle, 0, 1, "Client's", "A'B"));
    ASSERT_TRUE(store.UpdateReportParameters(cycle, 0, 1, "Client's", "C"));
    std::string value = "old";
    ASSERT_TRUE(store.GetReportDistributionParmValue(cycle, 0, 1, "Client's", value));
    EXPECT_EQ(value, "C");
    EXPECT_FALSE(store.GetReportDistributionParmValue(cycle, 3, 1, "Client's", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(store.LastErrorMessage(), "");
    EXPECT_FALSE(store.UpdateReportParameters(0, 0, 1, "x", "y"));
    EXPECT_EQ(store.LastErrorMessage(), "Report Cycle ID was not specified");
    ASSERT_TRUE(store.RemoveReportDistParms(cycle, 0, 1));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportDistributionParm"),
              std::vector<std::string>{"0|"});
}

TEST_P(DistributionStore, AReplacedValueWhoseInsertFailsKeepsTheOldValue) {
    const int32_t cycle = AddCycle("Monthly");
    ASSERT_TRUE(store.UpdateReportParameters(cycle, 0, 1, "YEAR", "2025"));
    test::RefuseStatements(GetParam(), *conn, "TAVOReportDistributionParm", "INSERT");
    EXPECT_FALSE(store.UpdateReportParameters(cycle, 0, 1, "YEAR", "2026"));
    EXPECT_NE(store.LastErrorMessage().find("refused by the test"), std::string::npos)
        << store.LastErrorMessage();
    EXPECT_EQ(Query("SELECT ParmValue FROM TAVOReportDistributionParm"),
              std::vector<std::string>{"2025|"});
}

/// A report definition with parameters of every kind, as the reporting
/// component reads it.
constexpr const char* InvoiceDefinition =
    R"(<Report xmlns="http://schemas.microsoft.com/sqlserver/reporting/2016/01/reportdefinition">
<ReportParameters>
<ReportParameter Name="YEAR"><Hidden>true</Hidden></ReportParameter>
<ReportParameter Name="InvoiceLevel"><Prompt>Level</Prompt></ReportParameter>
<ReportParameter Name="Hidden"><Hidden>true</Hidden><Prompt>H</Prompt></ReportParameter>
<ReportParameter Name="Constant"></ReportParameter>
<ReportParameter Name="Client"><Prompt>Client</Prompt></ReportParameter>
<ReportParameter Name="Region"><Prompt>Region</Prompt></ReportParameter>
<ReportParameter Name="../../x"><Prompt>Escape</Prompt></ReportParameter>
</ReportParameters></Report>)";

TEST_P(DistributionStore, TheParameterListIsWhatTheDefinitionAndTheWebSiteOffer) {
    test::TempDir root;
    fs::create_directories(root / "Admin");
    fs::create_directories(root / "Reports" / "Custom");
    fs::create_directories(root / "Reports" / "Standard");
    CurrentFolder here(root / "Admin");
    root.Write("Reports/Standard/inv.rdl", InvoiceDefinition);
    // Stored in the Windows form: read as a folder here.
    std::string custom = (root / "Reports" / "Custom").string();
    std::replace(custom.begin(), custom.end(), '/', '\\');
    conn->Execute("DELETE FROM TAVOConfig");
    conn->Execute(
        "INSERT INTO TAVOConfig (LocationCustomReports, LocationStandardReports) "
        "VALUES ('" +
        custom + "', '" + (root / "Reports" / "Standard").string() + "/')");
    const int32_t cycle = AddCycle("Monthly");
    ASSERT_TRUE(store.UpdateReportParameters(cycle, 3, 1, "YEAR", "2026"));

    const auto list = [&](int32_t request) {
        vb::Variant names, values;
        long count = -1;
        EXPECT_TRUE(store.GetReportDistributionParmList(cycle, request, 1, names, values, count))
            << store.LastErrorMessage();
        std::vector<std::string> rows;
        for (long r = 1; r <= count; ++r) rows.push_back(ListRow(names, r) + ListRow(values, r));
        return rows;
    };
    // No controls folder: every parameter the report asks for, and YEAR;
    // INVOICELEVEL defaults to 1 for request 0 only.
    EXPECT_EQ(list(0), (std::vector<std::string>{"YEAR||||", "InvoiceLevel||1||", "Client||||",
                                                 "Region||||", "../../x||||"}));
    EXPECT_EQ(list(3), (std::vector<std::string>{"YEAR||2026||", "InvoiceLevel||||", "Client||||",
                                                 "Region||||", "../../x||||"}));
    // The same list with what is stored: a value offered by default is not,
    // an empty value stored is.
    ASSERT_TRUE(store.UpdateReportParameters(cycle, 3, 1, "Region", ""));
    const auto parameters = [&](int32_t request) {
        std::vector<CTableReportDistribution::Parameter> listed{{"left", "over", true}};
        EXPECT_TRUE(store.GetReportDistributionParms(cycle, request, 1, listed))
            << store.LastErrorMessage();
        std::vector<std::string> rows;
        for (const auto& p : listed)
            rows.push_back(p.name + "=" + p.value + (p.stored ? " stored" : ""));
        return rows;
    };
    EXPECT_EQ(parameters(3), (std::vector<std::string>{"YEAR=2026 stored", "InvoiceLevel=",
                                                       "Client=", "Region= stored", "../../x="}));
    EXPECT_EQ(parameters(0), (std::vector<std::string>{"YEAR=", "InvoiceLevel=1",
                                                       "Client=", "Region=", "../../x="}));

    // The web site's controls, their names in other letter cases.
    const std::string controls = "Server/Web/tavoreporting/TavoParameters/tavocomponents/";
    fs::create_directories(root / (controls + "Custom"));
    fs::create_directories(root / (controls + "placeholders/show"));
    fs::create_directories(root / (controls + "placeholders/NoShow"));
    root.Write(controls + "Custom/paramyear.ASCX", "");
    root.Write(controls + "placeholders/show/PARAMInvoiceLevel.txt", "");
    root.Write(controls + "placeholders/show/PARAMRegion.txt", "");
    root.Write(controls + "placeholders/NoShow/PARAMRegion.txt", "");
    EXPECT_EQ(list(0), (std::vector<std::string>{"YEAR||||", "InvoiceLevel||1||"}));

    // The custom folder's definition comes first.
    root.Write("Reports/Custom/inv.rdl",
               "<Report xmlns=\"http://schemas.microsoft.com/sqlserver/reporting/2008/01/"
               "reportdefinition\"><ReportParameters><ReportParameter Name=\"YEAR\"/>"
               "</ReportParameters></Report>");
    EXPECT_EQ(list(0), (std::vector<std::string>{"YEAR||||"}));

    // A definition in neither folder, or a file name that leaves them.
    vb::Variant names, values;
    long count = 0;
    for (const char* file : {"missing.rdl", "../Custom/inv.rdl"}) {
        conn->Execute(std::string("UPDATE TAVOReport SET ReportFile = '") + file +
                      "' WHERE ReportID = 1");
        EXPECT_FALSE(store.GetReportDistributionParmList(cycle, 0, 1, names, values, count));
        EXPECT_EQ(store.LastErrorMessage(),
                  "Unable to retrieve report: " + (root / "Reports" / "Standard").string() + "/")
            << file;
    }
    EXPECT_FALSE(store.GetReportDistributionParmList(cycle, 0, 99, names, values, count));
    EXPECT_EQ(store.LastErrorMessage(), "Unable to retrieve report for report: 99");
}

// The report of a parameter list cannot be read: the text names the report,
// then says why (another program holds the table; on SQLite the database
// with an exclusive lock), and after the server ended the session
// (PostgreSQL) it shows a failure of a lost connection, so its box says how
// to connect anew. A report that is not there keeps its text alone (above).
TEST_P(DistributionStore, AParameterListWhoseReportCannotBeReadSaysWhy) {
    const int32_t cycle = AddCycle("Monthly");
    const std::string named = "Unable to retrieve report for report: 2";
    std::vector<CTableReportDistribution::Parameter> listed;
    if (GetParam() == test::DbKind::SQLite) {
        // A read waits half a second for another program's lock (the
        // process's connections to the file share one session).
        const std::string waitingLess = db->ConnectionString() + ";Timeout=500";
        conn->Close();
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(waitingLess);
        conn->Open(waitingLess);
        store.SetConfigSettingsRef(settings.get());
    }
    {
        test::UnreadableTables away(*db, conn, {"TAVOReport"});
        ASSERT_TRUE(away.Holds());
        EXPECT_FALSE(store.GetReportDistributionParms(cycle, 0, 2, listed));
    }
    const std::string unread = store.LastErrorMessage();
    EXPECT_EQ(unread.rfind(named + "\r\n", 0), 0u) << unread;
    EXPECT_NE(unread.find("Err#"), std::string::npos) << "the reason is said: " << unread;
    EXPECT_EQ(MAdoHelper::LostConnectionAdvice(unread), "") << unread;

    // (SQLite reads on from a database file removed under the connection.)
    if (GetParam() == test::DbKind::SQLite) return;
    test::EndConnection(*db, *conn);
    EXPECT_FALSE(store.GetReportDistributionParms(cycle, 0, 2, listed));
    const std::string lost = store.LastErrorMessage();
    EXPECT_EQ(lost.rfind(named + "\r\n", 0), 0u) << lost;
    EXPECT_EQ(MAdoHelper::LostConnectionAdvice(lost), MAdoHelper::LostConnectionText()) << lost;
    EXPECT_TRUE(listed.empty());
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DistributionStore);

using Distribution = CTableReportDistribution;
using Rows = std::vector<std::string>;

/// The cycle every case names, which the removal removes; cycle 3 stays.
constexpr int32_t kCycle = 4;

/// One call of the store naming cycle 4, as a window of an administrator
/// makes it.
struct Write {
    const char* name;
    std::function<bool(Distribution&)> run;
};

/// The writes of rows that name the cycle: a request added, changed or
/// written whole, and a parameter value.
const std::vector<Write>& Writes() {
    static const std::vector<Write> writes = {
        {"a new request",
         [](Distribution& s) {
             return s.AddReportDistribution(kCycle, 2, {"ANN", "", 1, 7});
         }},
        {"a request's change",
         [](Distribution& s) {
             return s.UpdateReportDistributionChanges(kCycle, 1, {"ANN", "", 1, 7},
                                                      {"BOB", "", 1, 7});
         }},
        {"a request written whole",
         [](Distribution& s) { return s.UpdateReportDistribution(kCycle, 3, "ANN", "", 1, 7); }},
        {"a parameter value",
         [](Distribution& s) { return s.UpdateReportParameters(kCycle, 1, 1, "Month", "5"); }},
    };
    return writes;
}

const Write kRemoval{"the cycle's removal",
                     [](Distribution& s) { return s.RemoveReportCycle(kCycle); }};

const Write kRequestRemoval{"request 1's removal",
                            [](Distribution& s) { return s.RemoveReportDistribution(kCycle, 1); }};

/// Runs `write` on a store given `conn` and `settings`: "1", or "0" and the
/// store's text on the next line.
std::string Outcome(const Write& write, const std::shared_ptr<ado::Connection>& conn,
                    CConfigSettings& settings) {
    Distribution store;
    store.SetAdoConnectionRef(conn);
    store.SetConfigSettingsRef(&settings);
    return write.run(store) ? "1\n" : "0\n" + store.LastErrorMessage();
}

/// Makes one call of `Writes()` or the removal in a program of its own when
/// the environment asks for it: TAVO_CYCLE_WRITER holds the connection
/// string, TAVO_CYCLE_WRITE the call's name and TAVO_CYCLE_WRITER_OUT the file
/// that gets its result (`Outcome`).
TEST(CycleWriterOfAnotherProgram, WritesWhenAsked) {
    const char* connection = std::getenv("TAVO_CYCLE_WRITER");
    if (!connection) GTEST_SKIP() << "runs only as the other program of CycleRemoval";
    host::ScopedScriptedHost host;
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(connection);
    CConfigSettings settings;
    settings.SetConnectionString(connection);
    std::vector<Write> calls = Writes();
    calls.push_back(kRemoval);
    calls.push_back(kRequestRemoval);
    const std::string name = std::getenv("TAVO_CYCLE_WRITE");
    for (const Write& call : calls) {
        if (name == call.name)
            std::ofstream(std::getenv("TAVO_CYCLE_WRITER_OUT")) << Outcome(call, conn, settings);
    }
}

/// Rows that name an e-mail distribution cycle (its requests and their
/// parameter values) written in one program while another program removes
/// the cycle: the removal takes them with the cycle, or the write is refused;
/// no row is left that names a cycle that is gone.
class CycleRemoval : public DistributionStore {
  protected:
    /// Cycles 3 and 4 again, each with request 1 for ANN and its value of
    /// "Month".
    void Reset() {
        for (const char* table : {"TAVOReportDistributionParm", "TAVOReportDistribution",
                                  "TAVOReportDistributionCycle"})
            conn->Execute(std::string("DELETE FROM ") + table);
        for (const char* cycle : {"3", "4"}) {
            const std::string id = cycle;
            conn->Execute(
                "INSERT INTO TAVOReportDistributionCycle (ReportCycleID, ReportCycleName, "
                "LinkType) VALUES (" +
                id + ", 'Cycle " + id + "', 1)");
            conn->Execute(
                "INSERT INTO TAVOReportDistribution (ReportCycleID, RequestID, UserID, "
                "ReportID, ReportFormat) VALUES (" +
                id + ", 1, 'ANN', 1, 7)");
            conn->Execute(
                "INSERT INTO TAVOReportDistributionParm (ReportCycleID, RequestID, ReportID, "
                "ParmName, ParmValue) VALUES (" +
                id + ", 1, 1, 'Month', '4')");
        }
    }

    /// Starts the call named `name` in a program of its own, its result
    /// going to `out`.
    pid_t StartOther(const std::string& name, const std::filesystem::path& out) {
        return test::StartTestChild(
            "CycleWriterOfAnotherProgram.WritesWhenAsked",
            {"TAVO_CYCLE_WRITER=" + db->ConnectionString(), "TAVO_CYCLE_WRITE=" + name,
             "TAVO_CYCLE_WRITER_OUT=" + out.string()});
    }

    /// Waits for the other program and reads its result.
    static std::string ResultOf(pid_t other, const std::filesystem::path& out) {
        int status = 0;
        EXPECT_EQ(waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program failed";
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    /// `first` runs here in an open transaction; `second` is started in
    /// another program, and the transaction is committed once that program
    /// waits for it (or has ended). The other program's result.
    std::string OneWhileTheOtherIsUnderWay(const Write& first, const Write& second) {
        const std::filesystem::path out = dir / "result";
        std::filesystem::remove(out);
        pid_t other = -1;
        {
            ado::Transaction underWay(*conn);
            EXPECT_EQ(Outcome(first, conn, *settings), "1\n") << first.name;
            other = StartOther(second.name, out);
            if (other <= 0) return "not started";
            EXPECT_TRUE(test::WaitUntilWaitingOrEnded(GetParam(), *conn, other));
            underWay.commit();
        }
        return ResultOf(other, out);
    }

    /// The rows of both tables that name a cycle that is not stored, read
    /// with SQL of their own.
    Rows RowsOfNoCycle() {
        const std::string noCycle =
            " WHERE ReportCycleID NOT IN (SELECT ReportCycleID FROM TAVOReportDistributionCycle)";
        Rows rows = Query("SELECT 'request', ReportCycleID, RequestID FROM TAVOReportDistribution" +
                          noCycle);
        for (std::string& row :
             Query("SELECT 'value', ReportCycleID, RequestID FROM TAVOReportDistributionParm" +
                   noCycle))
            rows.push_back(row);
        return rows;
    }
    /// The cycles, requests and values stored.
    Rows Stored() {
        Rows rows = Query("SELECT 'cycle', ReportCycleID FROM TAVOReportDistributionCycle");
        for (const char* sql :
             {"SELECT 'request', ReportCycleID, RequestID, UserID FROM TAVOReportDistribution",
              "SELECT 'value', ReportCycleID, RequestID, ParmValue FROM "
              "TAVOReportDistributionParm"}) {
            for (std::string& row : Query(sql)) rows.push_back(row);
        }
        return rows;
    }
    test::TempDir dir;
};

/// What the removal leaves of cycles 3 and 4: cycle 3 as it was.
const Rows kCycleThree{"cycle|3|", "request|3|1|ANN|", "value|3|1|4|"};

// A write that names cycle 4 is under way here (its transaction open) when
// another program removes the cycle: the removal waits for the write and
// takes what it wrote with the cycle.
TEST_P(CycleRemoval, ARemovalWaitsForAWriteUnderWayAndTakesItsRowsWithTheCycle) {
    for (const Write& write : Writes()) {
        SCOPED_TRACE(write.name);
        Reset();
        EXPECT_EQ(OneWhileTheOtherIsUnderWay(write, kRemoval), "1\n");
        EXPECT_EQ(RowsOfNoCycle(), Rows{});
        EXPECT_EQ(Stored(), kCycleThree);
    }
}

// The removal of cycle 4 is under way here (its transaction open) when
// another program writes a row that names the cycle: the write waits for the
// removal, is then refused and stores nothing.
TEST_P(CycleRemoval, AWriteWhileARemovalIsUnderWayIsRefusedAndStoresNothing) {
    for (const Write& write : Writes()) {
        SCOPED_TRACE(write.name);
        Reset();
        EXPECT_EQ(OneWhileTheOtherIsUnderWay(kRemoval, write),
                  "0\nReport cycle 4 no longer exists.");
        EXPECT_EQ(RowsOfNoCycle(), Rows{});
        EXPECT_EQ(Stored(), kCycleThree);
    }
}

// Request 1 of cycle 4 is removed in one program while the cycle is removed
// in another, at the moment when the cycle's removal has held the cycle and
// is about to remove its requests (here a write of the request under way holds
// them both back, until both wait). One removal waits for the other: both
// succeed, and nothing of the cycle is left.
TEST_P(CycleRemoval, ARequestAndItsCycleRemovedAtOnceOneWaitsForTheOther) {
    Reset();
    const std::filesystem::path cycleOut = dir / "cycle", requestOut = dir / "request";
    pid_t cycle = -1, request = -1;
    {
        ado::Transaction underWay(*conn);
        conn->Execute(
            "UPDATE TAVOReportDistribution SET UserID = UserID WHERE ReportCycleID = 4 "
            "AND RequestID = 1");
        cycle = StartOther(kRemoval.name, cycleOut);
        ASSERT_GT(cycle, 0);
        EXPECT_TRUE(test::WaitUntilWaitingOrEnded(GetParam(), *conn, cycle));
        request = StartOther(kRequestRemoval.name, requestOut);
        ASSERT_GT(request, 0);
        EXPECT_TRUE(test::WaitUntilAllWaitingOrEnded(GetParam(), *conn, {cycle, request}));
        underWay.commit();
    }
    EXPECT_EQ(ResultOf(cycle, cycleOut), "1\n");
    EXPECT_EQ(ResultOf(request, requestOut), "1\n");
    EXPECT_EQ(RowsOfNoCycle(), Rows{});
    EXPECT_EQ(Stored(), kCycleThree);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CycleRemoval);

}  // namespace
}  // namespace tavo
