/*
 * These tests write their own event log entries and check how the viewer filters, groups and shows
 * them. RefreshFilter comes first and fills the filter fields; RefreshForm then reads the log by
 * those fields and builds the tree, while a day's entries appear when the day is expanded. Message
 * boxes are recorded by the scripted host, so refusals and failed reads are checked by their text.
 * Later tests cancel a running read and open the viewer through the main window's controller.
 */
#include "tools/forms/CFEventViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "utilities/EventLogTestSupport.h"
#include "utilities/forms/CFormSettings.h"
#include "win/Registry.h"
#include "win/MachineDirFixture.h"

namespace tavo {
namespace {

using test::Find;

/// The event-log store and the user's settings in fresh folders, the clock on
/// 2026-01-15 10:30 in a zone without summer time.
class FEventViewerTest : public test::MachineDirFixture {
  protected:
    // The base class goes first because the settings folder is placed under its machineDir_.
    void SetUp() override {
        MachineDirFixture::SetUp();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied into a string at once, since the setenv below may invalidate the pointer getenv
        // returned.
        oldConfig_ = old ? old : "";
        setenv("XDG_CONFIG_HOME", (machineDir_ / "config").c_str(), 1);
    }
    void TearDown() override {
        // A variable that was unset comes back as an empty one, which the XDG base directory rules
        // treat alike.
        setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        MachineDirFixture::TearDown();
    }
    // Day and hour are in January 2026, UTC. Type 1 is shown as an error and type 4 as
    // information: Write(15, 1, 1, 2, ...) appears under 1/15/2026 as "Error:" at 1:00:00 AM.
    static void Write(int day, int hour, uint16_t type, uint16_t category, const std::string& text) {
        test::Append("TAVO", type, category, type == 1 ? 0xE0000003u : 0x60000001u, text,
                     test::Utc(2026, 1, day, hour));
    }
    static std::vector<std::string> Children(QTreeWidgetItem* item) {
        std::vector<std::string> out;
        for (int i = 0; i < item->childCount(); ++i)
            out.push_back(item->child(i)->text(0).toStdString());
        return out;
    }

    // With the zone at UTC, the hours given to Write are the hours the viewer displays.
    test::ScopedTimeZone zone_{"UTC0"};
    host::ScopedScriptedHost host;
    std::string oldConfig_;
};

TEST_F(FEventViewerTest, ReadsGroupsExpandsAndShowsAnEntry) {
    // With the clock on 15 January and the default of 7 days, 1 January falls outside the period,
    // so no day node appears for it below.
    Write(1, 2, 4, 2, "too old");
    Write(14, 23, 4, 2, "Process: Feed Load\r\nProcess Id: 77\r\nstarted");
    Write(15, 1, 1, 2, "Process: Feed Load\r\nProcess Id: 77\r\nfailed\r\nsecond line");
    Write(15, 2, 4, 1, "admin entry");
    CFEventViewer viewer;
    viewer.ShowAdminOptions(true);
    ASSERT_TRUE(viewer.RefreshFilter());
    QWidget* window = viewer.Widget();
    EXPECT_EQ(Find<QLineEdit>(window, "txtMachine")->text(), "(local)");
    EXPECT_EQ(Find<QLineEdit>(window, "txtFilterDateEnd")->text(), "7");
    ASSERT_TRUE(viewer.RefreshForm());
    EXPECT_TRUE(host.msgBox->shown.empty());

    auto* tree = Find<QTreeWidget>(window, "tvwMain");
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* processing = tree->topLevelItem(1);
    EXPECT_EQ(processing->text(0), "Processing");
    EXPECT_TRUE(processing->isExpanded());
    EXPECT_EQ(Children(processing), (std::vector<std::string>{"1/15/2026", "1/14/2026"}));
    QTreeWidgetItem* day15 = processing->child(0);
    // The day is red because of the error in it, and is so before its entries have been put into
    // the tree.
    EXPECT_EQ(day15->foreground(0).color(), QColor(Qt::red));
    // The placeholder gives the day a child so that it can be expanded; the first expansion
    // replaces it with the real groups.
    EXPECT_EQ(Children(day15), (std::vector<std::string>{"Entry Placeholder"}));

    window->show();
    day15->setExpanded(true);
    // The message's "Process:" and "Process Id:" lines become the group's heading, and the first
    // line after them, "failed", becomes the entry's text.
    ASSERT_EQ(Children(day15), (std::vector<std::string>{"Feed Load Process ID: 77"}));
    EXPECT_EQ(Children(day15->child(0)),
              (std::vector<std::string>{"Error:       1:00:00 AM: failed"}));
    EXPECT_EQ(day15->child(0)->foreground(0).color(), QColor(Qt::red));
    // Collapsing and expanding again adds nothing.
    day15->setExpanded(false);
    day15->setExpanded(true);
    EXPECT_EQ(day15->childCount(), 1);

    // A click on an entry shows its lines; on a date it empties the grid.
    auto* grid = Find<QTableWidget>(window, "grdEventDetails");
    day15->child(0)->setExpanded(true);
    QTreeWidgetItem* entry = day15->child(0)->child(0);
    tree->setCurrentItem(entry);
    // Setting the current item does not emit itemClicked, so the test emits it to stand in for the
    // mouse.
    emit tree->itemClicked(entry, 0);
    // The grid has one row for each line of the message: the two process lines, "failed" and
    // "second line". Row 2 is therefore "failed".
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(2, 0)->text(), "failed");
    test::SaveScreenshot({window}, "FEventViewer");
    // The order check box is never shown, and goes with the window.
    QCheckBox* order = Find<QCheckBox>(window, "chkReverseChronOrder");
    ASSERT_NE(order, nullptr);
    EXPECT_FALSE(order->isVisible());
    emit tree->itemDoubleClicked(entry, 0);
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].title, "Event Log Detail");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
    tree->setCurrentItem(day15);
    emit tree->itemClicked(day15, 0);
    EXPECT_EQ(grid->rowCount(), 0);

    std::string name, id;
    EXPECT_EQ(Find<QTabWidget>(window, "sstMain")->isTabEnabled(1), true);
    // Counted back from the newest, the third entry is "started": first the admin entry at 2:00,
    // then the error at 1:00, then 23:00 on the 14th. The process id comes back through the last
    // argument.
    EXPECT_EQ(static_cast<FEventViewer*>(window)->BuildDisplayLine(3, name, id),
              "Information: 11:00:00 PM: started");
    EXPECT_EQ(id, "77");
}

TEST_F(FEventViewerTest, RefusedDayTextsEmptyResultAndStoredFilter) {
    CFEventViewer viewer;
    viewer.RefreshFilter();
    QWidget* window = viewer.Widget();
    auto* days = Find<QLineEdit>(window, "txtFilterDateEnd");
    // 0 is a number but below the least allowed, while an empty text is no number at all, so the
    // two are refused with different messages.
    days->setText("0");
    EXPECT_FALSE(viewer.RefreshForm());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Number of days must be 1 or greater.");
    days->setText("");
    EXPECT_FALSE(viewer.RefreshForm());
    EXPECT_EQ(host.msgBox->shown.back().prompt, "Number of days must be numeric.");

    // Nothing in the period: one root, and the read counts as done.
    days->setText("3");
    // An empty machine name is read as the local machine, and the field is filled in again.
    Find<QLineEdit>(window, "txtMachine")->setText("");
    EXPECT_TRUE(viewer.RefreshForm());
    EXPECT_EQ(Find<QLineEdit>(window, "txtMachine")->text(), "(local)");
    auto* tree = Find<QTreeWidget>(window, "tvwMain");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "There are no TAVO events to display.");
    EXPECT_FALSE(Find<QTabWidget>(window, "sstMain")->isTabEnabled(1));

    // The next window restores the stored day count, not the machine.
    Find<QLineEdit>(window, "txtMachine")->setText("other");
    viewer.RefreshForm();
    EXPECT_NE(host.msgBox->shown.back().prompt.find("The event log on machine 'other' is not "
                                                    "available."),
              std::string::npos);
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the prefix.
    EXPECT_EQ(host.msgBox->shown.back().prompt.rfind("Unable to read event list: ", 0), 0u);
    CFEventViewer next;
    next.RefreshFilter();
    // 3 differs from the default of 7, so it can only have come from the stored settings.
    EXPECT_EQ(Find<QLineEdit>(next.Widget(), "txtFilterDateEnd")->text(), "3");
    EXPECT_EQ(Find<QLineEdit>(next.Widget(), "txtMachine")->text(), "(local)");
}

/// Presses Cancel (or the close box) at the first yield of a read.
class CancelAtYield : public host::IYield {
  public:
    std::function<void()> action;
    void Yield() override {
        // The action is moved out of the member before it runs. It can therefore store a follow-up
        // action without destroying itself while running, and a nested Yield does not run it
        // twice.
        if (action) std::exchange(action, nullptr)();
    }
};

TEST_F(FEventViewerTest, CancelAndTheCloseBoxStopARead) {
    // Enough records for several buffers, so the read is still going at Cancel.
    for (int i = 0; i < 400; ++i) Write(15, 3, 4, 2, std::string(200, 'e'));
    CFEventViewer viewer;
    viewer.RefreshFilter();
    auto* window = static_cast<FEventViewer*>(viewer.Widget());
    window->show();
    auto yield = std::make_shared<CancelAtYield>();
    // The test keeps its own pointer to the yield object so that it can set a new action for each
    // pass.
    host::SetYield(yield);
    for (bool closeBox : {false, true}) {
        bool refusedWhileReading = false;
        yield->action = [&] {
            // The first yield is the window going busy; cancel at the progress.
            yield->action = [&] {
                if (closeBox) {
                    window->close();
                    // Closing during a read is refused: the window stays visible and the read is
                    // still unwinding at this point. The close request then ends the read just as
                    // Cancel does.
                    refusedWhileReading = window->isVisible() && window->Reading();
                } else {
                    Find<QPushButton>(window, "btnFilterCancel")->click();
                }
            };
        };
        ASSERT_FALSE(viewer.RefreshForm()) << closeBox;
        ASSERT_FALSE(host.msgBox->shown.empty());
        EXPECT_EQ(host.msgBox->shown.back().prompt,
                  "Unable to read event list: User cancelled scan of event log.");
        if (closeBox) {
            EXPECT_TRUE(refusedWhileReading);
        }
        // A cancelled read leaves the message root in the tree, not the entries read up to then.
        EXPECT_EQ(Find<QTreeWidget>(window, "tvwMain")->topLevelItem(0)->text(0),
                  "There are no TAVO events to display.");
    }
    // Puts the scripted host's own yield back, so the next read runs to its end and shows that the
    // earlier cancel does not linger.
    host::SetYield(host.yield);
    EXPECT_TRUE(viewer.RefreshForm());
    window->close();
    EXPECT_FALSE(window->isVisible());
}

// The viewer was left 400 x 400 near the screen's bottom right corner; it
// cannot be that low, so it opens at its least height, still wholly on the
// screen.
TEST_F(FEventViewerTest, ReopenedBelowItsMinimumSizeNearTheCornerItLiesWhollyOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string key = "SOFTWARE\\TAVO\\Admin\\FormSettings\\EventViewer";
    // Positions and sizes are stored as 15 times their pixels, so 400 pixels are saved as 6000.
    auto store = [&](const char* name, double pixels) {
        ASSERT_EQ(win::Registry::SetValue(
                      win::Hive::CurrentUser, key,
                      win::RegData::String(name, CFormSettings::FormatNumber(pixels * 15))),
                  win::RegOk);
    };
    // On a 1920 pixel wide area starting at 0, right() is 1919, so the saved window spans 1519 to
    // 1918 and just fits. Growing to its least height would push it past the bottom edge unless it
    // is moved up.
    store("PosLeft", area.right() - 400);
    store("PosTop", area.bottom() - 400);
    store("PosWidth", 400);
    store("PosHeight", 400);
    ASSERT_EQ(win::Registry::SetValue(win::Hive::CurrentUser, key,
                                      win::RegData::String("PosMaximized", "N")),
              win::RegOk);
    ASSERT_EQ(win::Registry::SetValue(
                  win::Hive::CurrentUser, key,
                  win::RegData::String("LastAppVersion", CFormSettings::AppVersion())),
              win::RegOk);

    // The placement has to be in the registry before the viewer is opened, as it is applied on
    // opening.
    test::ConnectedMainWindow main;
    AddInspectionWindows(main.controller.RegisteredWindows());
    QRect placed;
    test::WindowScript script;
    script.When("FEventViewer", [&](QWidget& viewer) {
        // Lets pending move and resize events be handled before the geometry is read.
        QApplication::processEvents();
        // frameGeometry includes the title bar and borders, so the final check covers the whole
        // window. The value is kept outside the lambda because the viewer is closed by then.
        placed = viewer.frameGeometry();
        EXPECT_GT(viewer.height(), 400) << "the viewer's least height is above the saved one";
        test::SaveScreenshot({&viewer}, "EventViewerReopenedBelowItsMinimum");
        viewer.close();
    });
    main.controller.NodeClick("KEY_MAINT_EVENTVIEWER");
    ASSERT_EQ(script.Shown(), std::vector<std::string>{"FEventViewer"});
    EXPECT_TRUE(area.contains(placed))
        << "the viewer reaches to " << placed.bottom() << " on a screen to " << area.bottom();
}

TEST_F(FEventViewerTest, MainWindowEntries) {
    // Both keys are only looked up here; the test above opens the viewer through the first of
    // them.
    CMainController::Windows windows;
    AddInspectionWindows(windows);
    EXPECT_TRUE(windows.byKey.count("KEY_MAINT_EVENTVIEWER"));
    EXPECT_TRUE(windows.byKey.count("KEY_PROCESS_EVENTVIEWER"));
}

}  // namespace
}  // namespace tavo
