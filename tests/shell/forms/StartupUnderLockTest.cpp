// The start-up of the main window, as the administrator's host runs it (with
// its splash), while another program holds the SQLite database: a real
// data-source store, a real odbc.ini entry with the data source's time-out,
// a real initialised database and other processes' BEGIN EXCLUSIVE.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "../platform/ConfigTestSupport.h"
#include "../platform/OdbcIni.h"
#include "FMain.h"
#include "ado/Connection.h"
#include "ado/SharedLockWait.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "platform/CWebDSN.h"
#include "platform/MAdoHelper.h"
#include "shell/CMainEnvironment.h"
#include "shell/forms/CStartupSplash.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

/// The host's yield: the windows' events run (the program's Qt host does this).
class ServingYield : public host::IYield {
  public:
    void Yield() override { QCoreApplication::processEvents(); }
};

/// The program's own environment, in which another program takes the lock of
/// the database the moment the start-up's first read of it has passed: what
/// a program does that commits one transaction and begins the next, between
/// two reads of the start-up.
class HandOffEnvironment : public CMainEnvironment {
  public:
    std::function<void()> afterFirstRead;

    std::string OtherProgramsLock(const std::shared_ptr<ado::Connection>& connection) override {
        std::string locked = CMainEnvironment::OtherProgramsLock(connection);
        if (locked.empty() && afterFirstRead) std::exchange(afterFirstRead, {})();
        return locked;
    }
};

/// The data source "Main" on an initialised SQLite database, the
/// administrator's default, whose time-out for another program's lock is
/// two seconds (Timeout=2000), and another process that holds the database
/// exclusively (BEGIN EXCLUSIVE) from before the start-up.
class StartupUnderLockTest : public testing::Test {
  protected:
    static constexpr int kTimeoutMs = 2000;

    void SetUp() override {
        fs::copy(test::ShippedAdminFolder(), folder.path() / "Admin", fs::copy_options::recursive);
        inFolder = std::make_unique<test::InFolder>(folder.path() / "Admin");
        ASSERT_EQ(test::InitializeDatabase(db.ConnectionString()), "");
        WaitOfTheDataSource(kTimeoutMs);
        ASSERT_TRUE(store.UpdateDataSource("Main", "TavoMain", "", "", "", ""));
        store.SetDefaultAdminWebSiteUID("Main");
        host::SetYield(std::make_shared<ServingYield>());
        lock = std::make_unique<test::OtherProcessLock>(db, std::vector<std::string>{},
                                                        test::OtherProcessLock::Hold::Exclusive);
        ASSERT_TRUE(lock->Holds());
    }
    void TearDown() override {
        lock.reset();
        second.reset();
        inFolder.reset();
    }

    /// The data source's Timeout, in milliseconds.
    void WaitOfTheDataSource(int milliseconds) {
        odbc.WriteUser("[TavoMain]\nDriver=SQLite3\nDatabase=" + db.File().string() +
                       "\nTimeout=" + std::to_string(milliseconds) + "\n");
    }

    /// What a look at the screen every 100 ms saw while the start-up ran.
    struct Seen {
        int looks = 0;
        /// Looks that found the splash on the screen.
        int splashShown = 0;
        /// Looks that found it showing what the start-up does: its action
        /// text is the loading window's status, no longer its own
        /// "Starting..." (which takes no click). The splash follows that
        /// status only while the start-up serves events: while it waits.
        int waitShown = 0;
        std::string lastAction;
    };

    /// Loads the main window as the host does, under its start-up splash;
    /// `onWait` runs at each look that finds the splash showing the
    /// start-up's wait, with the splash.
    void LoadUnderSplash(FMain& window, Seen& seen,
                         const std::function<void(QWidget&)>& onWait = {}) {
        {
            // The splash is shown without a modal loop: nothing to answer.
            test::WindowScript script;
            script.When("FSplash", [](QWidget&) {});
            CStartupSplash splash;
            QTimer looks;
            looks.setInterval(100);
            QObject::connect(&looks, &QTimer::timeout, [&] {
                ++seen.looks;
                QWidget* shown = splash.Widget();
                if (shown == nullptr || !shown->isVisible()) return;
                if (++seen.splashShown == 5)
                    test::SaveScreenshot({shown}, "startup_splash_under_lock");
                auto* action = shown->findChild<QLabel*>("lblAction");
                if (action == nullptr) return;
                seen.lastAction = action->text().toStdString();
                if (seen.lastAction == "Starting...") return;
                ++seen.waitShown;
                if (onWait) onWait(*shown);
            });
            looks.start();
            window.Load();
        }
    }

    /// The waits of this process for other programs' locks: those its
    /// statements shared, and every statement's wait that ran out, shared or
    /// not.
    struct Waits {
        ado::SharedLockWait::Tally shared;
        long givenUp = 0;
    };
    static Waits WaitsSoFar() {
        return {ado::SharedLockWait::InAll(), ado::Connection::LockWaitsGivenUp()};
    }
    /// What this process waited for other programs' locks since `before`.
    static Waits WaitedSince(const Waits& before) {
        const Waits now = WaitsSoFar();
        return {{now.shared.waits - before.shared.waits, now.shared.waitedMs - before.shared.waitedMs},
                now.givenUp - before.givenUp};
    }

    /// The start-up waited for other programs' locks once in all, under one
    /// shared wait of `timeoutMs`: that wait `ranOut` (the time-out passed)
    /// or not, and no statement gave up a wait of its own besides. Its count
    /// passes the time-out by the end of one slice at most (a quarter of the
    /// time-out is left for a loaded machine); a second wait of the time-out
    /// would at least double it.
    static void ExpectOneWait(const Waits& waited, long timeoutMs, bool ranOut) {
        EXPECT_EQ(waited.shared.waits, 1) << "shared waits that met the lock";
        EXPECT_EQ(waited.givenUp, ranOut ? 1 : 0) << "statements that gave up waiting";
        if (ranOut) {
            EXPECT_GE(waited.shared.waitedMs, timeoutMs);
        } else {
            EXPECT_LT(waited.shared.waitedMs, timeoutMs);
        }
        EXPECT_LT(waited.shared.waitedMs, timeoutMs + timeoutMs / 4) << "more than one wait";
    }

    /// A start-up that went on: no box, the connection open, the caption and
    /// the tree of the data source.
    void ExpectStartedNormally(FMain& window) {
        EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{});
        EXPECT_TRUE(MAdoHelper::IsConnectionOpen(window.Controller().ConnectionMember()));
        EXPECT_EQ(window.windowTitle().toStdString(), "Main - TAVO Administrator");
        auto* tree = test::Find<QTreeWidget>(&window, "tvwMenu");
        ASSERT_GT(tree->topLevelItemCount(), 0);
        EXPECT_GT(tree->topLevelItem(0)->childCount(), 0);
    }

    /// The one box of a start-up that another program's lock ended.
    void ExpectEndedByTheLock(FMain& window) {
        ASSERT_EQ(host.msgBox->Prompts().size(), 1u)
            << ::testing::PrintToString(host.msgBox->Prompts());
        const std::string prompt = host.msgBox->Prompts()[0];
        EXPECT_EQ(
            prompt.rfind("Unable to make a connection to the database\n\nAnother program kept "
                         "the database locked for writing longer than the data source's "
                         "timeout; ",
                         0),
            0u)
            << prompt;
        EXPECT_NE(prompt.find("Start again when that program has finished.\n\nNo data source is "
                              "in use."),
                  std::string::npos)
            << prompt;
        EXPECT_NE(prompt.find("(choosing \"Main\" again tries it again)"), std::string::npos)
            << prompt;
        EXPECT_FALSE(MAdoHelper::IsConnectionOpen(window.Controller().ConnectionMember()));
        // Nothing of a data source in use that could not be read is shown.
        EXPECT_EQ(test::Find<QTreeWidget>(&window, "tvwMenu")->topLevelItemCount(), 0);
    }

    test::TempDir folder;
    std::unique_ptr<test::InFolder> inFolder;
    test::ScopedHives hives;
    test::OdbcIni odbc;
    test::TestDatabase db{test::DbKind::SQLite};
    CWebDSN store;
    host::ScopedScriptedHost host;
    std::unique_ptr<test::OtherProcessLock> lock;
    /// The program that takes the lock after the first.
    std::unique_ptr<test::OtherProcessLock> second;
};

// One wait of the data source's time-out, not one per statement of the
// start-up: the shared wait that every statement of the start-up waits under
// counts one wait, which ran out, and the later statements failed at once.
TEST_F(StartupUnderLockTest, ALockHeldPastTheTimeoutEndsTheStartupAfterOneWaitUnderTheSplash) {
    WaitOfTheDataSource(10000);
    CMainEnvironment environment;
    FMain window(&environment);
    Seen seen;
    const Waits before = WaitsSoFar();
    LoadUnderSplash(window, seen);

    ExpectOneWait(WaitedSince(before), 10000, /*ranOut=*/true);
    // The splash was on the screen while the start-up waited, saying what it does.
    EXPECT_GE(seen.splashShown, 5) << seen.looks << " looks";
    EXPECT_EQ(seen.lastAction, "Connecting...");

    ASSERT_EQ(host.msgBox->Prompts().size(), 1u);
    const std::string prompt = host.msgBox->Prompts()[0];
    EXPECT_EQ(
        prompt.rfind("Unable to make a connection to the database\n\nAnother program kept the "
                     "database locked for writing longer than the data source's timeout; "
                     "nothing was read from it. Start again when that program has "
                     "finished.\n\nNo data source is in use.",
                     0),
        0u)
        << prompt;
    EXPECT_NE(prompt.find("(choosing \"Main\" again tries it again)"), std::string::npos) << prompt;
    EXPECT_FALSE(MAdoHelper::IsConnectionOpen(window.Controller().ConnectionMember()));
    EXPECT_TRUE(lock->Holds());
}

// The other program lets go once the splash has shown the start-up's wait
// at five looks.
TEST_F(StartupUnderLockTest, ALockReleasedWithinTheTimeoutLetsTheStartupFinish) {
    CMainEnvironment environment;
    FMain window(&environment);
    Seen seen;
    const Waits before = WaitsSoFar();
    LoadUnderSplash(window, seen, [&](QWidget&) {
        if (seen.waitShown == 5) lock->Release();
    });

    EXPECT_FALSE(lock->Holds()) << "the splash did not show the wait five times";
    EXPECT_GE(seen.splashShown, 5) << seen.looks << " looks";
    ExpectOneWait(WaitedSince(before), kTimeoutMs, /*ranOut=*/false);
    ExpectStartedNormally(window);
}

/// The first program lets go `firstLetsGoMs` after the splash first shows
/// the start-up waiting for it; a second one takes the lock as soon as the
/// start-up's first read has passed, and holds it `secondHoldsMs` (-1: to
/// the end).
struct HandOff {
    const char* name;
    int firstLetsGoMs;
    int secondHoldsMs;
};

class StartupUnderAHandedOnLock : public StartupUnderLockTest,
                                  public testing::WithParamInterface<HandOff> {};

// Whenever the lock is handed on, the start-up waits for the two programs
// once in all, as long as the data source's time-out, with the splash served
// meanwhile (a click closes it), and then ends with the sentence that says
// so; or, when the lock ends within that time, it finishes.
TEST_P(StartupUnderAHandedOnLock, WaitsOnceInAllWithTheSplashServed) {
    const HandOff handOff = GetParam();
    HandOffEnvironment environment;
    bool handedOn = false;
    QTimer firstLetsGo;
    firstLetsGo.setSingleShot(true);
    QObject::connect(&firstLetsGo, &QTimer::timeout, [this] { lock->Release(); });
    QTimer secondLetsGo;
    secondLetsGo.setSingleShot(true);
    QObject::connect(&secondLetsGo, &QTimer::timeout, [this] { second->Release(); });
    // The splash is clicked in the wait for the second program when the
    // first lets go well within the time-out and the second holds on, else
    // in the wait for the first: each time at the first look that finds it
    // showing the wait.
    const bool clickInSecondWait = handOff.firstLetsGoMs < kTimeoutMs && handOff.secondHoldsMs < 0;
    environment.afterFirstRead = [&] {
        second = std::make_unique<test::OtherProcessLock>(db, std::vector<std::string>{},
                                                          test::OtherProcessLock::Hold::Exclusive);
        handedOn = second->Holds();
        if (handOff.secondHoldsMs >= 0) secondLetsGo.start(handOff.secondHoldsMs);
    };
    FMain window(&environment);
    Seen seen;
    bool firstTimed = false;
    bool clicked = false;
    bool closedByTheClick = false;
    const Waits before = WaitsSoFar();
    LoadUnderSplash(window, seen, [&](QWidget& splash) {
        if (!std::exchange(firstTimed, true)) firstLetsGo.start(handOff.firstLetsGoMs);
        if (clicked || (clickInSecondWait && !handedOn)) return;
        clicked = true;
        QTest::mouseClick(splash.findChild<QLabel*>("lblAction"), Qt::LeftButton);
        closedByTheClick = !splash.isVisible();
    });

    EXPECT_TRUE(clicked) << "the splash did not show the wait (" << seen.looks << " looks, "
                         << seen.splashShown << " with the splash, last \"" << seen.lastAction
                         << "\")";
    EXPECT_TRUE(closedByTheClick);
    const Waits waited = WaitedSince(before);
    if (handOff.secondHoldsMs >= 0) {
        ASSERT_TRUE(handedOn);
        ExpectOneWait(waited, kTimeoutMs, /*ranOut=*/false);
        ExpectStartedNormally(window);
        return;
    }
    ExpectOneWait(waited, kTimeoutMs, /*ranOut=*/true);
    ExpectEndedByTheLock(window);
    if (handedOn) {
        EXPECT_TRUE(second->Holds());
    }
}

INSTANTIATE_TEST_SUITE_P(
    , StartupUnderAHandedOnLock,
    testing::Values(HandOff{"AtHalfASecond", 500, -1}, HandOff{"AtOneSecond", 1000, -1},
                    HandOff{"AtTwoSeconds", 2000, -1}, HandOff{"AtThreeSeconds", 3000, -1},
                    HandOff{"AtHalfASecondForAQuarter", 500, 250}),
    [](const testing::TestParamInfo<HandOff>& info) { return std::string(info.param.name); });

// The same hand-on, with a time-out of 10 s that the first program uses half
// of: a second wait of the time-out for the second program (15 s and more in
// all) stands far off one wait.
TEST_F(StartupUnderLockTest, ALockHandedOnAfterTheFirstReadIsWaitedForOnceInAll) {
    constexpr int kLongTimeoutMs = 10000;
    WaitOfTheDataSource(kLongTimeoutMs);
    HandOffEnvironment environment;
    bool handedOn = false;
    environment.afterFirstRead = [&] {
        second = std::make_unique<test::OtherProcessLock>(db, std::vector<std::string>{},
                                                          test::OtherProcessLock::Hold::Exclusive);
        handedOn = second->Holds();
    };
    QTimer firstLetsGo;
    firstLetsGo.setSingleShot(true);
    QObject::connect(&firstLetsGo, &QTimer::timeout, [this] { lock->Release(); });
    FMain window(&environment);
    Seen seen;
    const Waits before = WaitsSoFar();
    LoadUnderSplash(window, seen, [&](QWidget&) {
        if (seen.waitShown == 1) firstLetsGo.start(kLongTimeoutMs / 2);
    });

    ASSERT_TRUE(handedOn);
    ExpectOneWait(WaitedSince(before), kLongTimeoutMs, /*ranOut=*/true);
    ExpectEndedByTheLock(window);
    EXPECT_TRUE(second->Holds());
}

}  // namespace
}  // namespace tavo
