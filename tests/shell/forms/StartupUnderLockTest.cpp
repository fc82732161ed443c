// The start-up of the main window, as the administrator's host runs it (with
// its splash), while another program holds the SQLite database: a real
// data-source store, a real odbc.ini entry with the data source's time-out,
// a real initialised database and another process's BEGIN EXCLUSIVE.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "../platform/ConfigTestSupport.h"
#include "../platform/OdbcIni.h"
#include "FMain.h"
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

using Clock = std::chrono::steady_clock;

/// The host's yield: the windows' events run (the program's Qt host does this).
class ServingYield : public host::IYield {
  public:
    void Yield() override { QCoreApplication::processEvents(); }
};

/// The data source "Main" on an initialised SQLite database, the
/// administrator's default, whose time-out for another program's lock is
/// two seconds (Timeout=2000), and another process that holds the database
/// exclusively (BEGIN EXCLUSIVE) from before the start-up.
class StartupUnderLockTest : public testing::Test {
  protected:
    static constexpr double kTimeoutSeconds = 2.0;

    void SetUp() override {
        fs::copy(test::ShippedAdminFolder(), folder.path() / "Admin", fs::copy_options::recursive);
        inFolder = std::make_unique<test::InFolder>(folder.path() / "Admin");
        ASSERT_EQ(test::InitializeDatabase(db.ConnectionString()), "");
        odbc.WriteUser("[TavoMain]\nDriver=SQLite3\nDatabase=" + db.File().string() +
                       "\nTimeout=2000\n");
        ASSERT_TRUE(store.UpdateDataSource("Main", "TavoMain", "", "", "", ""));
        store.SetDefaultAdminWebSiteUID("Main");
        host::SetYield(std::make_shared<ServingYield>());
        lock = std::make_unique<test::OtherProcessLock>(db, std::vector<std::string>{},
                                                        test::OtherProcessLock::Hold::Exclusive);
        ASSERT_TRUE(lock->Holds());
    }
    void TearDown() override {
        lock.reset();
        inFolder.reset();
    }

    /// What a look at the screen every 100 ms saw while the start-up ran.
    struct Seen {
        int looks = 0;
        /// Looks that found the splash on the screen.
        int splashShown = 0;
        std::string lastAction;
    };

    /// Loads the main window as the host does, under its start-up splash
    /// (`atSecond`, when given, runs once a second has passed); the seconds
    /// the load took.
    double LoadUnderSplash(FMain& window, Seen& seen, const std::function<void()>& atSecond = {}) {
        const Clock::time_point start = Clock::now();
        double seconds = 0;
        {
            // The splash is shown without a modal loop: nothing to answer.
            test::WindowScript script;
            script.When("FSplash", [](QWidget&) {});
            CStartupSplash splash;
            QTimer look;
            look.setInterval(100);
            QObject::connect(&look, &QTimer::timeout, [&] {
                ++seen.looks;
                QWidget* shown = splash.Widget();
                if (shown == nullptr || !shown->isVisible()) return;
                if (++seen.splashShown == 5)
                    test::SaveScreenshot({shown}, "startup_splash_under_lock");
                if (auto* action = shown->findChild<QLabel*>("lblAction"))
                    seen.lastAction = action->text().toStdString();
            });
            look.start();
            if (atSecond) QTimer::singleShot(1000, atSecond);
            window.Load();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        return seconds;
    }

    test::TempDir folder;
    std::unique_ptr<test::InFolder> inFolder;
    test::ScopedHives hives;
    test::OdbcIni odbc;
    test::TestDatabase db{test::DbKind::SQLite};
    CWebDSN store;
    host::ScopedScriptedHost host;
    std::unique_ptr<test::OtherProcessLock> lock;
};

TEST_F(StartupUnderLockTest, ALockHeldPastTheTimeoutEndsTheStartupAfterOneWaitUnderTheSplash) {
    CMainEnvironment environment;
    FMain window(&environment);
    Seen seen;
    const double seconds = LoadUnderSplash(window, seen);

    // One wait of the data source's time-out, not one per statement of the
    // start-up; the bounds are loose, never a benchmark.
    EXPECT_LT(seconds, 2 * kTimeoutSeconds);
    EXPECT_GE(seconds, kTimeoutSeconds / 2);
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

TEST_F(StartupUnderLockTest, ALockReleasedWithinTheTimeoutLetsTheStartupFinish) {
    CMainEnvironment environment;
    FMain window(&environment);
    Seen seen;
    LoadUnderSplash(window, seen, [this] { lock->Release(); });

    EXPECT_FALSE(lock->Holds());
    EXPECT_GE(seen.splashShown, 5) << seen.looks << " looks";
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{});
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(window.Controller().ConnectionMember()));
    EXPECT_EQ(window.windowTitle().toStdString(), "Main - TAVO Administrator");
    auto* tree = test::Find<QTreeWidget>(&window, "tvwMenu");
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_GT(tree->topLevelItem(0)->childCount(), 0);
}

}  // namespace
}  // namespace tavo
