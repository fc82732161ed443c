#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "reports/CTableReportDistribution.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "../ReportTestSupport.h"
#include "utilities/forms/CKeyedList.h"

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
            inRequest(request);
            Find<QPushButton>(&request, leave)->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
    }

    CTableReportDistribution store;
};

// A report name of 128 characters (the longest the catalogue keeps), a long
// file name and a long cycle name are cut in their boxes: the request window
// opens at the width it has while every name is short, OK and Cancel on the
// screen, and the whole entry is in the box's tooltip.
TEST_P(DistributionFromTheMainWindow, TheRequestWindowKeepsItsWidthForALongReportName) {
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (3, 'Short', "
                  "'s.rdl')");
    conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('ANN', 'Ann')");
    conn->Execute("INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (1, 'Mail')");
    int32_t cycle = 0;
    ASSERT_TRUE(store.AddReportCycle("Monthly", cycle)) << store.LastErrorMessage();
    ASSERT_TRUE(store.UpdateReportDistribution(cycle, 1, "ANN", "", 3, 1));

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

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DistributionFromTheMainWindow);

}  // namespace
}  // namespace tavo
