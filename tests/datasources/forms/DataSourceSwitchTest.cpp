// The main window's data-source selector over this machine's environment: a
// real data-source store, real odbc.ini entries and real SQLite databases.
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../platform/ConfigTestSupport.h"
#include "../platform/OdbcIni.h"
#include "FMain.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/CWebDSN.h"
#include "platform/MAdoHelper.h"
#include "schema/CDatabaseInitialize.h"
#include "shell/CMainEnvironment.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

using test::Find;

/// Two data sources in the store: "Main" on an initialised SQLite database,
/// the administrator's default, and "Broken" on an SQLite file in a folder
/// that does not exist, which the driver cannot open.
class DataSourceSwitchTest : public testing::Test {
  protected:
    // Order matters here: the folder is copied before InFolder is made on it, the database is
    // initialised before an entry names its file, and the ODBC entries are written before the
    // store's data sources refer to them.
    void SetUp() override {
        fs::copy(test::ShippedAdminFolder(), folder.path() / "Admin", fs::copy_options::recursive);
        inFolder = std::make_unique<test::InFolder>(folder.path() / "Admin");
        auto settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db.ConnectionString());
        CDatabaseInitialize initialize;
        initialize.SetAdoConnectionRef(db.Open());
        initialize.SetConfigSettingsRef(settings);
        ASSERT_TRUE(initialize.DatabaseInitialize()) << initialize.LastErrorMessage();
        // Both entries use the same driver, so only the file path sets them apart. SQLite creates
        // a missing file but not a missing folder, which is why the broken path runs through a
        // folder that is never made.
        odbc.WriteUser("[TavoMain]\nDriver=SQLite3\nDatabase=" + db.File().string() +
                       "\n\n[TavoBroken]\nDriver=SQLite3\nDatabase=" + missing.string() + "\n");
        ASSERT_TRUE(store.UpdateDataSource("Main", "TavoMain", "", "", "", ""));
        ASSERT_TRUE(store.UpdateDataSource("Broken", "TavoBroken", "", "", "", ""));
        // "Main" has to be the default so that the window starts on the data source that opens,
        // leaving "Broken" as the one to switch to.
        store.SetDefaultAdminWebSiteUID("Main");
    }
    void TearDown() override { inFolder.reset(); }

    test::TempDir folder;
    std::unique_ptr<test::InFolder> inFolder;
    test::ScopedHives hives;
    test::OdbcIni odbc;
    test::TestDatabase db{test::DbKind::SQLite};
    // Built from folder, so it has to stay declared after it: members are initialised in
    // declaration order.
    fs::path missing = folder.path() / "no such folder" / "tavo.db";
    CWebDSN store;
    host::ScopedScriptedHost host;
};

TEST_F(DataSourceSwitchTest, AChosenDataSourceThatCannotOpenLeavesTheOneInUse) {
    CMainEnvironment environment;
    FMain window(&environment);
    window.resize(501, 521);
    window.Load();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Loading must raise no box, or the single prompt counted after the switch could be one from
    // the start.
    ASSERT_EQ(host.msgBox->Prompts(), std::vector<std::string>{});
    const auto connection = window.Controller().ConnectionMember();
    ASSERT_TRUE(MAdoHelper::IsConnectionOpen(connection));
    auto* tree = Find<QTreeWidget>(&window, "tvwMenu");
    const int entries = tree->topLevelItem(0)->childCount();
    // A tree without entries would make the later comparison of the counts pass without proving
    // anything.
    ASSERT_GT(entries, 0);

    auto* selector = Find<QComboBox>(&window, "cmbTAVODataSource");
    const int broken = selector->findText("Broken");
    ASSERT_GE(broken, 0);
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it itself.
    selector->setCurrentIndex(broken);
    emit selector->activated(broken);
    QTest::qWait(0);

    ASSERT_EQ(host.msgBox->Prompts().size(), 1u);
    const std::string prompt = host.msgBox->Prompts()[0];
    // Searching backwards from position 0 can match only at the start, so this checks the prompt's
    // prefix.
    EXPECT_EQ(prompt.rfind("Unable to connect to database.\n\n", 0), 0u) << prompt;
    EXPECT_NE(prompt.find("Data source \"TavoBroken\""), std::string::npos) << prompt;
    EXPECT_NE(prompt.find(missing.parent_path().string()), std::string::npos) << prompt;
    EXPECT_NE(prompt.find("\"Broken\" is not used: the data source \"Main\" stays in use."),
              std::string::npos)
        << prompt;
    EXPECT_EQ(CWebDSN().DefaultAdminWebSiteUID(), "Main");
    EXPECT_EQ(selector->currentText().toStdString(), "Main");
    EXPECT_EQ(window.windowTitle().toStdString(), "Main - TAVO Administrator");
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), entries);
    // Comparing with the connection taken before the switch tells a kept connection from one
    // opened anew on the same database.
    EXPECT_EQ(window.Controller().ConnectionMember(), connection);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(window.Controller().AdoConnection()));
    EXPECT_EQ(window.Controller().AdoConnection(), connection);
    EXPECT_FALSE(test::SaveScreenshot({&window}, "datasource_switch_kept").empty());
    window.hide();
}

}  // namespace
}  // namespace tavo
