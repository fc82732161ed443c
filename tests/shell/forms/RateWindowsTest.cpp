/*
 * Checks the rate identifier rebuild twice: called directly on a real database of each
 * instantiated kind, then through the main window's menu node, where the outcome is read from the
 * scripted message boxes.
 */
#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "rates/RateFixture.h"
#include "shell/CMainController.h"

namespace tavo {
namespace {

class RateOpeners : public test::RateTest {};

TEST_P(RateOpeners, UpdateRateIdentifiersRebuildsThePairsOfTheLoadedLines) {
    conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode) "
                  "VALUES (1, 1, 1, 'CPU')");
    // Shares the key 1, 1, 1 with the detail row above, so code CPU and number 4 come out as the
    // one pair "CPU|4|".
    conn->Execute("INSERT INTO TAVODetailIdent (LoadTrackingUID, DetailUID, DetailLine, "
                  "IdentNumber) VALUES (1, 1, 1, 4)");
    CMainController::Windows windows;
    AddRateWindows(windows);
    ASSERT_TRUE(windows.rebuildRateIdentifiers);
    // Starts non-empty so that the check for "" proves a successful rebuild clears the text.
    std::string error = "old";
    ASSERT_TRUE(windows.rebuildRateIdentifiers(conn, settings, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(Query("SELECT RateCode, IdentNumber FROM TAVORateIdentifiers"),
              std::vector<std::string>{"CPU|4|"});

    // Comes last because the rebuild fails once this view is gone.
    conn->Execute("DROP VIEW vwTAVORateDetailUIDLine");
    EXPECT_FALSE(windows.rebuildRateIdentifiers(conn, settings, error));
    EXPECT_EQ(error.rfind("Err#", 0), 0u) << error;
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateOpeners);

TEST(RateOpenersFromTheMainWindow, AFailedRebuildIsReportedWithItsReason) {
    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    CMainController& controller = main.controller;
    AddRateWindows(controller.RegisteredWindows());
    host.msgBox->shown.clear();
    // Set before the click, since both boxes have been shown by the time NodeClick returns.
    host.msgBox->Answer(host::vbYes);
    controller.NodeClick("KEY_MAINT_RATEIDENTIFIERS");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    // The memory environment lends no configuration object.
    EXPECT_EQ(host.msgBox->shown[1].prompt,
              "Rate Identifier updated failed: The Config Settings reference has not been set.");
    EXPECT_FALSE(main.view.waitCursor);
}

}  // namespace
}  // namespace tavo
