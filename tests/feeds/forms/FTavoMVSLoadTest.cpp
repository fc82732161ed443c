/*
 * Feeds the mainframe load window small text files built from sample records, and checks its
 * message boxes, the file name it remembers for each type and the rows stored. Each test writes
 * its files, queues one answer for every box the loads will raise, and runs the loads inside the
 * window callback. The position of a box in the recorded list therefore follows from the order of
 * the loads. Row counts taken afterwards show that a refused or cancelled load leaves neither data
 * nor a tracking row.
 */
#include "feeds/forms/CFTAVOMVSLoad.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FeedWindowTest.h"
#include "MainframeLines.h"
#include "UsageFixture.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using test::Find;

// The constructor hands the base class the name of the option group that picks the file type. The
// client and rate tables are added here because those two types are loaded into them.
class MainframeLoadWindow : public test::FeedWindowTest {
  protected:
    MainframeLoadWindow() : FeedWindowTest("optFileType") {}
    void SetUp() override {
        test::FeedWindowTest::SetUp();
        if (IsSkipped()) return;
        CreateClientAndRateTables();
    }
    // Writes the lines to a file in the test's directory and returns its path. Each line ends in
    // CR LF, the last one too, so {"a", "b"} becomes "a\r\nb\r\n".
    std::string File(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return dir.Write(name, text).string();
    }
    void Show(const std::function<void(QWidget&)>& action) {
        ShowWindow<CFTAVOMVSLoad>("FTavoMVSLoad", action);
    }
};

// Two loads raise four boxes: question and result for the clients (0 and 1), then question and
// result for the rates (2 and 3). The `shown.at` positions below depend on that order.
TEST_P(MainframeLoadWindow, LoadsEachTypeAndRemembersItsFile) {
    test::MainframeClient one, two;
    // A different account code makes the second line a separate client, so two rows are expected.
    two.AccountCode = "ACCT02";
    const std::string clients = File("clients.txt", {one.Line(), two.Line()});
    test::MainframeRate cpu;
    const std::string rates =
        File("rates.txt", {cpu.Line(), test::MainframeRate::Subtotal("CPU group")});
    host.msgBox->Answer(host::vbYes);  // replace the clients
    host.msgBox->Answer(host::vbOK);
    host.msgBox->Answer(host::vbYes);  // replace the rates
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) {
        EXPECT_EQ(window.windowTitle().toStdString(), "TAVO Mainframe File Load");
        EXPECT_TRUE(Option(window, 0)->isChecked()) << "Client at start";
        EXPECT_EQ(FileName(window), "");
        EXPECT_FALSE(Find<QCheckBox>(&window, "chkUseMVSSubtotals")->isVisible());
        EXPECT_FALSE(Find<QWidget>(&window, "fraProgress")->isVisible());
        EXPECT_EQ(Find<QPushButton>(&window, "btnCancel")->text().toStdString(), "C&lose");
        Load(window, 0, clients);
        EXPECT_EQ(host.msgBox->shown.at(1).prompt, "2 records loaded.");
        // The subtotals box is hidden for Client and appears, already ticked, once Rate is chosen.
        Option(window, 1)->click();
        EXPECT_TRUE(Find<QCheckBox>(&window, "chkUseMVSSubtotals")->isVisible());
        EXPECT_TRUE(Find<QCheckBox>(&window, "chkUseMVSSubtotals")->isChecked());
        test::SaveScreenshot({&window}, "FTavoMVSLoad");
        // Unticked before the load, because the setting changes both the wording of the question
        // and how the subtotal line is stored.
        Find<QCheckBox>(&window, "chkUseMVSSubtotals")->setChecked(false);
        Load(window, 1, rates);
        // The count covers the rate line and the subtotal line.
        EXPECT_EQ(host.msgBox->shown.at(3).prompt, "2 records loaded.");
        EXPECT_NE(host.msgBox->shown.at(2).prompt.find("The Rate Groupings will be retained"),
                  std::string::npos)
            << "the unticked box reaches the loader";
        // File names are kept per type: this type shows none, and going back to Client brings its
        // own file back.
        Option(window, 2)->click();
        EXPECT_EQ(FileName(window), "") << "a type never loaded";
        Option(window, 0)->click();
        EXPECT_EQ(FileName(window), clients);
    });
    EXPECT_EQ(Rows("TAVOClient"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVORate WHERE RateCode='ZSUB'"), 1)
        << "without subtotal groups the subtotal line is a rate code";
    Show([&](QWidget& window) {
        EXPECT_EQ(FileName(window), clients) << "reopened on Client with its file";
        Option(window, 1)->click();
        EXPECT_EQ(FileName(window), rates);
    });
}

// The question comes up even though the client table is still empty. Answering No leads to the
// cancel notice, and no tracking row is written either.
TEST_P(MainframeLoadWindow, TheOverwriteQuestionAnsweredNoChangesNothing) {
    const std::string clients = File("clients.txt", {test::MainframeClient().Line()});
    host.msgBox->Answer(host::vbNo);
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) { Load(window, 0, clients); });
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[1].prompt, "User cancelled loading.");
    EXPECT_EQ(host.msgBox->shown[1].style, host::vbInformation);
    EXPECT_EQ(Rows("TAVOClient"), 0);
    EXPECT_EQ(Rows("TAVOLoadTracking"), 0);
}

// The first load finds no overlap and raises only its result box. The second raises the warning
// and, after No, the stop notice, which makes three boxes.
TEST_P(MainframeLoadWindow, ASummaryDuplicateAsksWithTheFirstRecordsDates) {
    const std::string summary = File("summary.txt", {test::MainframeSummary().Line()});
    host.msgBox->Answer(host::vbOK);
    host.msgBox->Answer(host::vbNo);
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) {
        Load(window, 2, summary);
        Load(window, 2, summary);
    });
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    // The period is that of the one record in the file, with month and day written without leading
    // zeros.
    EXPECT_EQ(host.msgBox->shown[1].prompt,
              "Warning: You are attempting to load a Summary file with a \"From Date\" of "
              "3/1/2005 and a \"To Date\" of 3/31/2005 from the 'M' source system.\r\nThis period "
              "overlaps what is currently loaded in the Summary Table.\r\n\r\nDoing this will "
              "probably cause a duplication of data in the Summary Table.\r\n\r\nCheck the Loading "
              "Tracking form to verify what is loaded and delete a previous load, if "
              "necessary.\r\n\r\nDo you want to continue the load?");
    // The second button, No, is the default, so pressing Enter does not duplicate the data.
    EXPECT_EQ(host.msgBox->shown[1].style,
              host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[2].prompt, "User stopped duplicate data loading.");
    EXPECT_EQ(host.msgBox->shown[2].style, host::vbInformation);
    // One row in each table is what the first load stored; the stopped load added nothing.
    EXPECT_EQ(Rows("TAVOSummary"), 1);
    EXPECT_EQ(Rows("TAVOLoadTracking"), 1);
}

// Yes starts the load, so the cancel notice is the second box.
TEST_P(MainframeLoadWindow, ACloseRequestDuringALoadCancelsIt) {
    std::vector<std::string> lines;
    // Enough records for the close request to arrive while the load runs. The codes ACCT0 to
    // ACCT299 all differ, so no record repeats another's account.
    for (int i = 0; i < 300; ++i) {
        test::MainframeClient c;
        c.AccountCode = "ACCT" + std::to_string(i);
        lines.push_back(c.Line());
    }
    const std::string clients = File("clients.txt", lines);
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) { CloseDuringLoad(window, 0, clients, "FTavoMVSLoad-loading"); });
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[1].prompt, "User cancelled loading.");
    EXPECT_EQ(host.msgBox->shown[1].style, host::vbInformation);
    // Clients read before the cancel must not stay behind.
    EXPECT_EQ(Rows("TAVOClient"), 0);
    EXPECT_EQ(Rows("TAVOLoadTracking"), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, MainframeLoadWindow, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo
