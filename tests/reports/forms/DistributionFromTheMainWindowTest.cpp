#include <functional>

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

    // "Report Distribution", Edit of the cycle, Edit of its request, and
    // `inRequest` in the request window, which it leaves with Cancel.
    const auto openRequest = [&](const std::function<void(QWidget&)>& inRequest) {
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
            Find<QPushButton>(&request, "btnCancel")->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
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

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DistributionFromTheMainWindow);

}  // namespace
}  // namespace tavo
