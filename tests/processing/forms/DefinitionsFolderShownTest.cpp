// The process definitions window works in the definitions folder it shows.
// The stored settings name a folder of the administrator's ("Mine", holding
// "Sample" and "ZNoLoad"); the default folder ("Sample Processes" beside the
// administration folder) holds a "ZNoLoad" of its own. A read of the
// settings then fails (on SQLite another program holds the database's
// exclusive lock, on PostgreSQL the server ends the settings' session): Edit,
// Process and Remove still work in "Mine", and nothing in the default folder
// changes. Settings never read name no folder: the window says so and makes
// nothing anywhere.

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ConnectedMainWindow.h"
#include "FakeEngines.h"
#include "WindowOpeners.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "processing/CControlFileProcess.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Find;

/// Every file below `folder` with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? test::ReadFile(entry.path()) : "<folder>";
    return files;
}

/// A definition `name` in `folder` that runs the account engine alone on
/// the administrator's connection, and loads nothing.
void AddDefinition(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder / name);
    CControlFileProcess process;
    process.DefinitionPath(folder.string() + "/");
    process.DefinitionName(name);
    ASSERT_TRUE(process.LoadFile());
    process.SetField_RunTAVOBill(false);
    process.SetField_AutoLoadSummaryFile(false);
    process.SetField_AutoLoadDetailFile(false);
    process.SetField_AutoLoadIdentFile(false);
    process.SetField_UseAdminDBConnectionInformation(true);
    ASSERT_TRUE(process.SaveFile());
    std::ofstream(folder / name / "CurrentXsr.txt", std::ios::binary) << "input\r\n";
}

class DefinitionsFolderShown : public test::MainWindowTest {
  protected:
    std::string ConnectionExtra() const override { return OnSQLite() ? ";Timeout=500" : ""; }
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddProcessingWindows(main->controller.RegisteredWindows());
        test::CreateConfigTables(*conn);
        if (!OnSQLite())
            settings->SetConnectionString(main->env.DatabaseConnectionString() +
                                          ";pqopt={application_name=" + SessionName() + "}");
        settings->Load();
        ASSERT_TRUE(settings->SettingsRead()) << settings->LoadFailure();
        defaultFolder = admin.Path().parent_path() / "Sample Processes";
        AddDefinition(mine, "Sample");
        AddDefinition(mine, "ZNoLoad");
        AddDefinition(defaultFolder, "ZNoLoad");
        settings->SetProcessDefinitionPath(mine.string());
        ASSERT_EQ(settings->LastErrorMessage(), "");
        host.msgBox->shown.clear();
    }

    bool OnSQLite() const { return GetParam() == test::DbKind::SQLite; }
    std::string SessionName() const { return "tavo_definitions_" + main->env.Database().Schema(); }

    /// The next read of the settings fails: while the result lives on
    /// SQLite, at once and for that session on PostgreSQL.
    std::unique_ptr<test::OtherProcessLock> FailTheNextRead() {
        std::unique_ptr<test::OtherProcessLock> lock;
        host.clock->Advance(200);
        if (OnSQLite()) {
            lock = std::make_unique<test::OtherProcessLock>(main->env.Database(),
                         std::vector<std::string>{"TAVOConfig", "TAVOConfigOptions"},
                         test::OtherProcessLock::Hold::Exclusive);
            EXPECT_TRUE(lock->Holds());
        } else {
            // The settings' own session (a save's, just closed, may still be
            // listed).
            EXPECT_GE(std::stoi(test::QueryText(
                          *conn, "SELECT COUNT(pg_terminate_backend(pid, 10000)) FROM "
                                 "pg_stat_activity WHERE application_name = '" +
                                     SessionName() + "'")),
                      1);
        }
        return lock;
    }

    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    fs::path mine = admin.Path().parent_path() / "Mine";
    fs::path defaultFolder;
};

TEST_P(DefinitionsFolderShown, EditProcessAndRemoveWorkInTheFolderShownAfterAFailedRead) {
    const std::map<std::string, std::string> defaults = FilesBelow(defaultFolder);
    test::FakeEngines engines;
    std::vector<std::string> given;  // the folders the account engine was given
    engines.Register(MProcessingEngines::AccountEngineProgID,
                     [&](const std::string&, const std::map<std::string, std::string>& lets) {
                         given.push_back(lets.at("Path"));
                         std::ofstream(fs::path(lets.at("Path")) / lets.at("DetailFile"))
                             << "b\r\na\r\n";
                         return std::string("0");
                     });
    host.msgBox->Answer(host::vbNo);  // the event log question
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbYes);  // the two questions of Remove
    std::string shown, editorFolder;
    std::vector<std::string> listed;
    test::WindowScript script;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
        shown = Find<QLabel>(&window, "lblDefinitionPath")->text().toStdString();
        auto* list = Find<CKeyedList>(&window, "lvwMain");
        list->SelectKey("PID#ZNoLoad");
        {
            std::unique_ptr<test::OtherProcessLock> lock = FailTheNextRead();
            Find<QPushButton>(&window, "btnEdit")->click();  // the editor reads the settings
        }
        EXPECT_FALSE(settings->SettingsRead()) << "the editor's read failed";
        list->SelectKey("PID#ZNoLoad");
        Find<QPushButton>(&window, "btnProcess")->click();
        list->SelectKey("PID#ZNoLoad");
        Find<QPushButton>(&window, "btnRemove")->click();
        for (int row = 0; row < list->Count(); ++row) listed.push_back(list->Value(row, 0));
        test::SaveScreenshot({&window}, "FProcessDefLstMaint-after-a-failed-read");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    script.When("FProcessDefMaint", [&](QWidget& editor) {
        editorFolder = Find<QLabel>(&editor, "lblProcessDefinitionPath")->text().toStdString();
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    main->controller.NodeClick("KEY_PROCESS_DEFINITIONS");

    EXPECT_EQ(shown, mine.string() + "/");
    EXPECT_EQ(editorFolder, mine.string() + "/");
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(fs::path(given[0]).lexically_normal(), (mine / "ZNoLoad/").lexically_normal());
    EXPECT_EQ(listed, std::vector<std::string>{"Sample"});
    EXPECT_FALSE(fs::exists(mine / "ZNoLoad")) << "removed where the list shows it";
    EXPECT_TRUE(fs::exists(mine / "Sample"));
    EXPECT_EQ(FilesBelow(defaultFolder), defaults) << "nothing changed in the default folder";
    const std::vector<std::string> prompts = host.msgBox->Prompts();
    ASSERT_EQ(prompts.size(), 3u) << ::testing::PrintToString(prompts);
    EXPECT_EQ(prompts[0], "Processing Complete!\r\n\r\nWould you like to see the event log?");
    EXPECT_EQ(prompts[1], "Do you want to remove the process definition 'ZNoLoad'?");
    EXPECT_EQ(settings->ProcessDefinitionPath(), mine.string() + "/");
}

// Settings never read (the configuration tables cannot be read) name no
// folder: the list says why it is empty, and Add makes nothing, neither in
// the administrator's folder nor in the default one.
TEST_P(DefinitionsFolderShown, SettingsNeverReadNameNoFolderToWorkIn) {
    const std::map<std::string, std::string> defaults = FilesBelow(defaultFolder);
    const std::map<std::string, std::string> mineBefore = FilesBelow(mine);
    auto unread = std::make_shared<CConfigSettings>();
    unread->SetConnectionString(main->env.DatabaseConnectionString());
    conn->Execute("DROP TABLE TAVOConfigOptions");
    unread->Load();
    ASSERT_FALSE(unread->SettingsEverRead());
    main->env.settingsObject = unread;
    test::WindowScript script;
    std::string shown;
    int count = -1;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
        shown = Find<QLabel>(&window, "lblDefinitionPath")->text().toStdString();
        count = Find<CKeyedList>(&window, "lvwMain")->Count();
        Find<QPushButton>(&window, "btnAdd")->click();
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_PROCESS_DEFINITIONS");
    EXPECT_EQ(shown, "");
    EXPECT_EQ(count, 0);
    ASSERT_FALSE(host.msgBox->shown.empty());
    for (const auto& box : host.msgBox->shown)
        EXPECT_EQ(box.prompt.rfind("Unable to load process definition list: The settings could "
                                   "not be read, so the process definition folder is not known "
                                   "and nothing was done: ",
                                   0),
                  0u)
            << box.prompt;
    EXPECT_EQ(FilesBelow(defaultFolder), defaults);
    EXPECT_EQ(FilesBelow(mine), mineBefore);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DefinitionsFolderShown);

}  // namespace
}  // namespace tavo
