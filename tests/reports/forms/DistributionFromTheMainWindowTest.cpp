#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "../ReportTestSupport.h"
#include "ConnectedMainWindow.h"
#include "ShellTestSupport.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/MAdoHelper.h"
#include "reports/CTableReportDistribution.h"
#include "reports/MReportFormatter.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CKeyedList.h"
#include "win/Components.h"

namespace tavo {
namespace {

using test::Find;

/// The main window connected to a database with the distribution tables, on
/// SQLite and on PostgreSQL, with the distribution windows registered: the
/// tests open "Report Distribution" as the administrator does.
class DistributionFromTheMainWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddReportDistributionWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings, test::DistributionTables());
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        host.msgBox->shown.clear();
    }

    /// "Report Distribution", Edit of the first cycle, Edit of its request 1,
    /// and `inRequest` in the request window, which it leaves with `leave`
    /// ("btnOk" or "btnCancel"); the cycle editor is left with Cancel.
    void EditRequest(const std::function<void(QWidget&)>& inRequest, const char* leave) {
        EditRequest([&](QWidget& request, test::WindowScript&) { inRequest(request); }, leave);
    }
    /// The same, `inRequest` given the script, for the windows it opens.
    void EditRequest(const std::function<void(QWidget&, test::WindowScript&)>& inRequest,
                     const char* leave) {
        test::WindowScript script;
        script.When("FReportCycleLstMaint", [](QWidget& list) {
            Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
            Find<QPushButton>(&list, "btnEditReportCycle")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FReportCycleMaint", [](QWidget& editor) {
            EXPECT_TRUE(Find<CKeyedList>(&editor, "lvwRequests")->SelectKey("ID#000000001"));
            Find<QPushButton>(&editor, "btnEdit")->click();
            Find<QPushButton>(&editor, "btnCancel")->click();
        });
        script.When("FReportDistRequest", [&](QWidget& request) {
            QApplication::processEvents();
            inRequest(request, script);
            Find<QPushButton>(&request, leave)->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
    }

    /// The report `reportId` (`name`, `file`), the user ANN, the type 1 and
    /// the cycle "Monthly" with request 1 of ANN for that report: the cycle's
    /// id (0, after a failed assertion, when it could not be stored).
    int32_t MonthlyRequestOf(int32_t reportId, const std::string& name, const std::string& file) {
        conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (" +
                      std::to_string(reportId) + ", '" + name + "', '" + file + "')");
        conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('ANN', 'Ann')");
        conn->Execute(
            "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (1, 'Mail')");
        int32_t cycle = 0;
        EXPECT_TRUE(store.AddReportCycle("Monthly", cycle)) << store.LastErrorMessage();
        EXPECT_TRUE(store.UpdateReportDistribution(cycle, 1, "ANN", "", reportId, 1))
            << store.LastErrorMessage();
        return cycle;
    }

    /// The definition of test::InvoiceDefinition in `root` (the current
    /// folder while the result lives) and the request of MonthlyRequestOf for
    /// it, with the defaults InvoiceLevel 5 and Region North stored.
    std::unique_ptr<test::CurrentFolder> InvoiceDefaults(const test::TempDir& root) {
        std::unique_ptr<test::CurrentFolder> here = test::InvoiceDefinition(root, *conn);
        const int32_t cycle = MonthlyRequestOf(3, "Invoice", "inv.rdl");
        EXPECT_GT(cycle, 0);
        EXPECT_TRUE(store.UpdateReportParameters(cycle, 0, 3, "InvoiceLevel", "5"));
        EXPECT_TRUE(store.UpdateReportParameters(cycle, 0, 3, "Region", "North"));
        return here;
    }

    /// PostgreSQL: moves the rows of `table` to `table` + "Rows" behind a
    /// view of the old name, whose read number `nth` runs `statements`
    /// (PL/pgSQL) first.
    void AtRead(const std::string& table, int nth, const std::string& statements) {
        conn->Execute("ALTER TABLE " + table + " RENAME TO " + table + "Rows");
        conn->Execute("CREATE SEQUENCE " + table + "Reads");
        conn->Execute("CREATE FUNCTION " + table +
                      "Readable() RETURNS boolean LANGUAGE plpgsql AS $$ BEGIN IF nextval('" +
                      table + "Reads') = " + std::to_string(nth) + " THEN " + statements +
                      " END IF; RETURN true; END $$");
        conn->Execute("CREATE VIEW " + table + " AS SELECT * FROM " + table +
                      "Rows WHERE (SELECT " + table + "Readable())");
    }

    /// PostgreSQL: "Parameters" for all users in the request window while
    /// `table` is read as AtRead says, with a screenshot of the request
    /// window named `screenshot`: the one box shown (a test failure when
    /// there is another, or the parameter window opens).
    std::string ParametersRefusedAtRead(const std::string& table, int nth,
                                        const std::string& statements,
                                        const std::string& screenshot) {
        std::vector<std::string> windows;
        EditRequest(
            [&](QWidget& request, test::WindowScript& script) {
                AtRead(table, nth, statements);
                // The window script's guard fails the test for a window shown.
                Find<QPushButton>(&request, "btnParmsAllUsers")->click();
                windows = script.Shown();
                test::SaveScreenshot({&request}, screenshot);
            },
            "btnCancel");
        EXPECT_EQ(std::count(windows.begin(), windows.end(), "FReportDistParms"), 0)
            << ::testing::PrintToString(windows);
        const std::vector<std::string> boxes = host.msgBox->Prompts();
        EXPECT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        return boxes.empty() ? std::string() : boxes[0];
    }

    CTableReportDistribution store;
};

// A report name of 128 characters (the longest the catalogue keeps), a long
// file name and a long cycle name are cut in their boxes: the request window
// opens at the width it has while every name is short, OK and Cancel on the
// screen, and the whole entry is in the box's tooltip.
TEST_P(DistributionFromTheMainWindow, TheRequestWindowKeepsItsWidthForALongReportName) {
    const int32_t cycle = MonthlyRequestOf(3, "Short", "s.rdl");
    ASSERT_GT(cycle, 0);

    const auto openRequest = [&](const std::function<void(QWidget&)>& inRequest) {
        EditRequest(inRequest, "btnCancel");
    };
    int designed = 0;
    openRequest([&](QWidget& request) { designed = request.width(); });

    const std::string name = "Quarterly " + std::string(118, 'Q');
    ASSERT_EQ(name.size(), 128u);
    const std::string file = std::string(60, 'f') + ".rdl";
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (4, '" + name +
                  "', '" + file + "')");
    conn->Execute("UPDATE TAVOReportDistributionCycle SET ReportCycleName = 'Monthly " +
                  std::string(100, 'M') + "'");
    ASSERT_TRUE(store.UpdateReportDistribution(cycle, 1, "ANN", "", 4, 1));
    int width = 0;
    std::string tip, chosen;
    bool onScreen = false, cut = false;
    openRequest([&](QWidget& request) {
        width = request.width();
        const QRect screen = request.screen()->availableGeometry();
        onScreen = screen.contains(request.frameGeometry());
        for (const char* button : {"btnOk", "btnCancel"}) {
            auto* b = Find<QPushButton>(&request, button);
            onScreen = onScreen && screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
        }
        auto* reports = Find<QComboBox>(&request, "cmbReport");
        chosen = reports->currentText().toStdString();
        tip = reports->toolTip().toStdString();
        cut = reports->width() <
              QFontMetrics(reports->font()).horizontalAdvance(reports->currentText());
        test::SaveScreenshot({&request}, "FReportDistRequest-long-report-name");
    });
    const std::string entry = "4 - " + file + " - " + name;
    EXPECT_EQ(chosen, entry);
    EXPECT_EQ(tip, entry);
    EXPECT_TRUE(cut);
    EXPECT_GT(designed, 0);
    EXPECT_EQ(width, designed);
    EXPECT_TRUE(onScreen);
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// A user whose id was stored with a blank before ids were trimmed is a user
// of his own in the request window: each user is one entry of the user box,
// the request's own user is the one chosen, and OK stores the id of the
// entry chosen, his or the other's, as it is stored.
TEST_P(DistributionFromTheMainWindow, TheUserBoxKeepsAUserStoredWithABlankApart) {
    conn->Execute(
        "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (3, 'Short', "
        "'s.rdl')");
    conn->Execute("INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (1, 'Mail')");
    conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('carol', 'Carol New')");
    // Only SQLite keeps a trailing blank apart: PostgreSQL pads CHAR columns.
    std::vector<std::string> older{" carol"};
    if (GetParam() == test::DbKind::SQLite) older.push_back("carol ");
    for (std::size_t i = 0; i < older.size(); ++i)
        conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('" + older[i] +
                      "', 'Carol Blank " + std::to_string(i + 1) + "')");
    int32_t cycle = 0;
    ASSERT_TRUE(store.AddReportCycle("Monthly", cycle)) << store.LastErrorMessage();

    // In the request window `choose` picks an entry of the user box (-1:
    // none) and OK stores the request; the box's entries and the one it
    // opened on are kept.
    const auto editRequest = [&](const std::function<int(QComboBox&)>& choose) {
        std::vector<std::string> entries;
        std::string chosen;
        EditRequest(
            [&](QWidget& request) {
                auto* users = Find<QComboBox>(&request, "cmbUser");
                for (int i = 0; i < users->count(); ++i)
                    entries.push_back(users->itemText(i).toStdString());
                chosen = users->currentText().toStdString();
                const int pick = choose(*users);
                if (pick >= 0) users->setCurrentIndex(pick);
                test::SaveScreenshot({&request}, "FReportDistRequest-user-stored-with-a-blank");
            },
            "btnOk");
        std::sort(entries.begin(), entries.end());
        return std::pair{entries, chosen};
    };
    // The stored id with its blanks (a CHAR column's padding taken off).
    const std::string stored = "SELECT '[' || UserID || ']' FROM TAVOReportDistribution";
    const auto text = [](const std::string& id, const std::string& name) {
        return "'" + id + "' - " + name;
    };
    std::vector<std::string> all{text("carol", "Carol New")};
    for (std::size_t i = 0; i < older.size(); ++i)
        all.push_back(text(older[i], "Carol Blank " + std::to_string(i + 1)));
    std::sort(all.begin(), all.end());

    for (std::size_t i = 0; i < older.size(); ++i) {
        SCOPED_TRACE("'" + older[i] + "'");
        const std::string own = text(older[i], "Carol Blank " + std::to_string(i + 1));
        ASSERT_TRUE(store.UpdateReportDistribution(cycle, 1, older[i], "", 3, 1));
        // His request opens on him, and OK keeps him.
        auto [entries, chosen] = editRequest([](QComboBox&) { return -1; });
        EXPECT_EQ(entries, all);
        EXPECT_EQ(chosen, own);
        EXPECT_EQ(test::Rows(conn, stored), std::vector<std::string>{"[" + older[i] + "]|"});
        // The other carol chosen is the one stored.
        std::tie(entries, chosen) = editRequest([&](QComboBox& users) {
            return users.findText(QString::fromStdString(text("carol", "Carol New")));
        });
        EXPECT_EQ(chosen, own);
        EXPECT_EQ(test::Rows(conn, stored), std::vector<std::string>{"[carol]|"});
    }
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// A stored parameter value cannot be read while the parameter window is
// filled (on PostgreSQL the table's second read fails, as while another
// program has it renamed away): the box says why, and the window does not
// open, so nothing it did not read can be stored; every value stays.
TEST_P(DistributionFromTheMainWindow, ParametersWhoseStoredValuesWereNotReadAreNotStored) {
    if (GetParam() != test::DbKind::PostgreSQL)
        GTEST_SKIP() << "only PostgreSQL lets a test fail one read of the list";
    test::TempDir root;
    const std::unique_ptr<test::CurrentFolder> here = InvoiceDefaults(root);
    ASSERT_FALSE(HasFailure());
    // The second read, the list's read of Region, fails.
    const std::string box = ParametersRefusedAtRead(
        "TAVOReportDistributionParm", 2,
        "RAISE EXCEPTION 'relation \"tavoreportdistributionparm\" does not exist';",
        "FReportDistParms-values-not-read");
    EXPECT_EQ(box.rfind("Unable to get parameters: \r\n", 0), 0u) << box;
    EXPECT_NE(box.find("tavoreportdistributionparm"), std::string::npos) << box;
    EXPECT_EQ(test::Rows(conn,
                         "SELECT RequestID, ParmName, ParmValue FROM "
                         "TAVOReportDistributionParmRows ORDER BY ParmName"),
              (std::vector<std::string>{"0|InvoiceLevel|5|", "0|Region|North|"}));
}

// The server ends the session (as a restarted server does) when the
// parameter list reads the report, after the window read it: the parameters
// do not open, and the one box names the report, says why and how to connect
// anew.
TEST_P(DistributionFromTheMainWindow, ParametersWhoseSessionEndedSayWhyAndHowToConnectAnew) {
    if (GetParam() != test::DbKind::PostgreSQL)
        GTEST_SKIP() << "only PostgreSQL lets a test end the session at one read";
    test::TempDir root;
    const std::unique_ptr<test::CurrentFolder> here = InvoiceDefaults(root);
    ASSERT_FALSE(HasFailure());
    // The second read, the list's, ends its own session.
    const std::string box = ParametersRefusedAtRead(
        "TAVOReport", 2, "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(30);",
        "FReportDistRequest-parameters-session-ended");
    EXPECT_EQ(
        box.rfind("Unable to get parameters: \r\nUnable to retrieve report for report: 3\r\n", 0),
        0u)
        << box;
    EXPECT_NE(box.find(MAdoHelper::LostConnectionText()), std::string::npos) << box;
}

/// The reporting component as a program of its own for the test's life: the
/// definition loads from any path, and lists the parameters Region and
/// InvoiceLevel, in that order. When the parameter list asks for the second
/// one, after it read the value stored for the first, another program (the
/// database's own shell, `sqlite3` or `psql`) runs `change` once, as another
/// administrator who stores a value at that moment. The built-in component
/// is registered again at the end.
class FormatterThatLetsAnotherProgramWrite {
  public:
    FormatterThatLetsAnotherProgramWrite(const test::TempDir& dir, const test::TestDatabase& db,
                                         const std::string& change)
        : log_(dir / "other-program.log") {
        const std::string done = (dir / "other-program.done").string();
        std::string other;
        if (db.Kind() == test::DbKind::SQLite) {
            other = "sqlite3 -cmd '.timeout 30000' '" + db.File().string() + "' \"" + change + "\"";
        } else {
            const char* socket = std::getenv("TAVO_TEST_PG_SOCKET_DIR");
            other = std::string("psql -X -q -v ON_ERROR_STOP=1 -h '") + (socket ? socket : "") +
                    "' -U tavo -d tavo_test -c 'SET search_path TO " + db.Schema() + "' -c \"" +
                    change + "\"";
        }
        const std::filesystem::path program = dir.Write(
            "formatter.sh",
            "#!/bin/sh\nwhile IFS= read -r line; do\n  case \"$line\" in\n"
            "    let*) printf 'ok\\t\\n' ;;\n"
            "    *Load*) printf 'ok\\tTrue\\n' ;;\n"
            "    *Parameters.Count*) printf 'ok\\t2\\n' ;;\n"
            "    *GetParameterCOM.Name*0) printf 'ok\\tRegion\\n' ;;\n"
            "    *GetParameterCOM.Name*1)\n"
            "      if [ ! -e '" +
                done +
                "' ]; then\n"
                "        : > '" +
                done +
                "'\n"
                "        " +
                other + " >> '" + log_.string() + "' 2>&1 || echo failed >> '" + log_.string() +
                "'\n"
                "      fi\n"
                "      printf 'ok\\tInvoiceLevel\\n' ;;\n"
                "    *GetParameterCOM*) printf 'ok\\tFalse\\n' ;;\n"
                "    *) printf 'error\\t438\\tObject does not support this "
                "property or method\\n' ;;\n"
                "  esac\ndone\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        test::RegisterProgram(MReportFormatter::ProgID, program.string(), "");
    }
    ~FormatterThatLetsAnotherProgramWrite() {
        win::Component builtIn;
        builtIn.progId = MReportFormatter::ProgID;
        builtIn.classId = "{" + builtIn.progId + "}";
        EXPECT_EQ(win::Components::Register(builtIn), 0);
    }
    /// What the other program said.
    std::string Said() const { return test::ReadFile(log_); }

  private:
    std::filesystem::path log_;
};

// Another administrator stores a parameter value while the parameter window
// is being filled, right after the window read that value: the window shows
// the value it read, and its OK without an edit writes nothing over the
// newer value, nor over any other.
TEST_P(DistributionFromTheMainWindow, OkWithoutAnEditKeepsAValueStoredWhileTheWindowWasFilled) {
    test::TempDir root;
    const std::unique_ptr<test::CurrentFolder> here = InvoiceDefaults(root);
    ASSERT_FALSE(HasFailure());
    const FormatterThatLetsAnotherProgramWrite formatter(
        root, main->env.Database(),
        "UPDATE TAVOReportDistributionParm SET ParmValue = 'South' WHERE ParmName = 'Region'");
    std::vector<std::string> shown;
    bool open = true;
    EditRequest(
        [&](QWidget& request, test::WindowScript& script) {
            script.When("FReportDistParms", [&](QWidget& parameters) {
                auto* grid = Find<QTableWidget>(&parameters, "grdParms");
                for (int r = 0; r < grid->rowCount(); ++r)
                    shown.push_back(grid->item(r, 0)->text().toStdString() + "=" +
                                    grid->item(r, 1)->text().toStdString());
                Find<QPushButton>(&parameters, "btnOk")->click();
                open = parameters.isVisible();
                if (open) Find<QPushButton>(&parameters, "btnCancel")->click();
            });
            Find<QPushButton>(&request, "btnParmsAllUsers")->click();
        },
        "btnCancel");
    EXPECT_EQ(formatter.Said(), "");
    EXPECT_EQ(shown, (std::vector<std::string>{"Region=North", "InvoiceLevel=5"}));
    EXPECT_FALSE(open);
    EXPECT_TRUE(host.msgBox->shown.empty()) << ::testing::PrintToString(host.msgBox->Prompts());
    EXPECT_EQ(test::Rows(conn,
                         "SELECT RequestID, ParmName, ParmValue FROM TAVOReportDistributionParm "
                         "ORDER BY ParmName"),
              (std::vector<std::string>{"0|InvoiceLevel|5|", "0|Region|South|"}));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DistributionFromTheMainWindow);

}  // namespace
}  // namespace tavo
