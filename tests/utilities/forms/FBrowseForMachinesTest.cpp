/*
 * Drives the machine browser window through its search, with the machine names coming from the
 * registry and the local host. A script handler is registered by window name before ShowForm and
 * runs while the window is up; the chosen name is read from the browser after ShowForm returns.
 * The search yields between machines, and the tests use a chosen yield to click a button in the
 * middle of it.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <unistd.h>

#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CFBrowseForMachines.h"
#include "win/MachineDirFixture.h"
#include "win/Registry.h"

namespace tavo::test {
namespace {

std::string Host() {
    // Zero-filled and passed with one byte less than its size, so the name is terminated even if
    // gethostname cuts it off.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

/// Runs an action at a chosen yield of the search, as a user's click would
/// arrive while the window yields between machines.
class ActingYield : public host::IYield {
  public:
    void Yield() override {
        ++count;
        // The count goes up before the comparison, so the first yield is 1, and the default at of
        // 0 never runs an action.
        if (count == at && action) action();
    }
    int count = 0;
    int at = 0;
    // The tests' actions refer to the handler's local window reference, so they must run before
    // that handler returns. Waiting for the search there ensures this.
    std::function<void()> action;
};

class BrowseForMachinesTest : public MachineDirFixture {
  protected:
    void SetUp() override {
        MachineDirFixture::SetUp();
        // One name per line in a single string value. The window lists the local host before them.
        ASSERT_EQ(win::Registry::SetValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                                          win::RegData::String("MachineList", "A1\nB2\nC3")),
                  0);
        host::SetYield(yield);
    }

    static QString Status(QWidget& w) {
        return Find<QStatusBar>(&w, "StatusBar1")->currentMessage();
    }
    static QTreeWidget* List(QWidget& w) { return Find<QTreeWidget>(&w, "lvwMain"); }
    static QPushButton* Button(QWidget& w, const char* name) { return Find<QPushButton>(&w, name); }
    /// Waits on the event loop until the search (started by the window's timer) is over.
    static void WaitForSearch(QWidget& w) {
        // A closed window also ends the wait, since OK during a search closes it once the search
        // has stopped. The limit is five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Status(w) == "Ready." || !w.isVisible(); }, 5000));
    }
    static QStringList Names(QWidget& w) {
        QStringList names;
        for (int i = 0; i < List(w)->topLevelItemCount(); ++i)
            names << List(w)->topLevelItem(i)->text(0);
        return names;
    }

    host::ScopedScriptedHost host_;
    // Shared with the host, so a test can set at and action after SetUp has installed it.
    std::shared_ptr<ActingYield> yield = std::make_shared<ActingYield>();
    CFBrowseForMachines browser;
    WindowScript script;
};

TEST_F(BrowseForMachinesTest, ListsTheMachinesAndPicksTheClickedOne) {
    script.When("FBrowseForMachines", [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), "Browse for Machine");
        WaitForSearch(w);
        const QStringList expected{QString::fromStdString(Host()), "A1", "B2", "C3"};
        EXPECT_EQ(Names(w), expected);
        EXPECT_EQ(List(w)->headerItem()->text(0), "Machine Name");
        EXPECT_EQ(List(w)->headerItem()->text(1), "Comment");
        EXPECT_EQ(List(w)->currentItem(), List(w)->topLevelItem(0));
        SaveScreenshot({&w}, "FBrowseForMachines");
        // Row 0 is the local host and row 1 is A1, so index 2 is B2.
        auto* b2 = List(w)->topLevelItem(2);
        QTest::mouseClick(List(w)->viewport(), Qt::LeftButton, {},
                          List(w)->visualItemRect(b2).center());
        // The click alone copies the name into the box, and OK returns what the box holds.
        EXPECT_EQ(Find<QLineEdit>(&w, "txtMachineName")->text(), "B2");
        Button(w, "btnOK")->click();
    });
    browser.ShowForm(1);
    EXPECT_EQ(browser.MachineName(), "B2");
}

TEST_F(BrowseForMachinesTest, CancelDuringTheSearchStopsItAndASecondCancelCloses) {
    script.When("FBrowseForMachines", [&](QWidget& w) {
        // Yield 1 follows the "Searching..." row, yield 2 the first machine.
        yield->at = 2;
        yield->action = [&] {
            Button(w, "btnCancel")->click();
            // The first Cancel only asks the search to stop. The button stays disabled until that
            // has happened, then works again to close the window.
            EXPECT_FALSE(Button(w, "btnCancel")->isEnabled());
            EXPECT_EQ(Status(w), "Please wait...stopping machine search.");
        };
        WaitForSearch(w);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(Names(w), QStringList{QString::fromStdString(Host())});
        EXPECT_TRUE(Button(w, "btnCancel")->isEnabled());
        // Text in the box must not be returned when the window is closed by Cancel.
        Find<QLineEdit>(&w, "txtMachineName")->setText("typed");
        Button(w, "btnCancel")->click();
        EXPECT_FALSE(w.isVisible());
    });
    browser.ShowForm(1);
    EXPECT_EQ(browser.MachineName(), "");
}

TEST_F(BrowseForMachinesTest, OkDuringTheSearchWithANameClosesOnceStopped) {
    script.When("FBrowseForMachines", [&](QWidget& w) {
        // By yield 3 the local host and A1 are listed, which gives the two names expected below.
        yield->at = 3;
        yield->action = [&] {
            Find<QLineEdit>(&w, "txtMachineName")->setText("SERVER9");
            Button(w, "btnOK")->click();
            EXPECT_FALSE(Button(w, "btnOK")->isEnabled());
            // OK cannot close the window from inside the running search; it notes the wish, and
            // the window closes when the search has ended.
            EXPECT_TRUE(w.isVisible());
        };
        WaitForSearch(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(Names(w).size(), 2) << "stopped after the machine that was being shown";
    });
    browser.ShowForm(1);
    EXPECT_EQ(browser.MachineName(), "SERVER9");
}

TEST_F(BrowseForMachinesTest, OkDuringTheSearchWithAnEmptyBoxDoesNothing) {
    script.When("FBrowseForMachines", [&](QWidget& w) {
        // The box is still empty at this point, so OK has no name to return and must neither stop
        // the search nor disable itself.
        yield->at = 2;
        yield->action = [&] {
            Button(w, "btnOK")->click();
            EXPECT_TRUE(Button(w, "btnOK")->isEnabled());
        };
        WaitForSearch(w);
        EXPECT_TRUE(w.isVisible());
        // The local host plus the three names from the registry.
        EXPECT_EQ(Names(w).size(), 4) << "the search went on";
        // The placeholder row shown during the search has to be gone at the end, or it could be
        // picked like a machine.
        EXPECT_FALSE(Names(w).contains("Searching for machines..."));
        Button(w, "btnCancel")->click();
    });
    browser.ShowForm(1);
    EXPECT_EQ(browser.MachineName(), "");
}

}  // namespace
}  // namespace tavo::test
