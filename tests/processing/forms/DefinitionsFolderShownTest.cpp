// The process definitions window works in the definitions folder it shows.
// The stored settings name a folder of the administrator's ("Mine", holding
// "Sample" and "ZNoLoad"); the default folder ("Sample Processes" beside the
// administration folder) holds a "ZNoLoad" of its own. A read of the
// settings then fails (on SQLite another program holds the database's
// exclusive lock, on PostgreSQL the server ends the settings' session): Edit,
// Process and Remove still work in "Mine", and nothing in the default folder
// changes. Settings never read name no folder: the window says so and makes
// nothing anywhere. F5 reads the settings again: after another administrator
// stored another folder ("Theirs"), the window lists that one and works
// there; when the settings cannot be read, it keeps the folder it shows and
// says why.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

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
#include "testsupport/SqliteWriter.h"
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

    /// The account engine: a fake that writes its detail file and adds each
    /// folder it is given to `given`; registered while the result lives.
    static std::unique_ptr<test::FakeEngines> FakeAccountEngine(std::vector<std::string>& given) {
        auto engines = std::make_unique<test::FakeEngines>();
        engines->Register(
            MProcessingEngines::AccountEngineProgID,
            [&given](const std::string&, const std::map<std::string, std::string>& lets) {
                given.push_back(lets.at("Path"));
                std::ofstream(fs::path(lets.at("Path")) / lets.at("DetailFile")) << "b\r\na\r\n";
                return std::string("0");
            });
        return engines;
    }

    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    fs::path mine = admin.Path().parent_path() / "Mine";
    fs::path defaultFolder;
};

TEST_P(DefinitionsFolderShown, EditProcessAndRemoveWorkInTheFolderShownAfterAFailedRead) {
    const std::map<std::string, std::string> defaults = FilesBelow(defaultFolder);
    std::vector<std::string> given;  // the folders the account engine was given
    const std::unique_ptr<test::FakeEngines> engines = FakeAccountEngine(given);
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

/// The definitions folder the window shows.
std::string ShownFolder(QWidget& window) {
    return Find<QLabel>(&window, "lblDefinitionPath")->text().toStdString();
}

/// The definitions the window lists, in their order.
std::vector<std::string> Listed(QWidget& window) {
    auto* list = Find<CKeyedList>(&window, "lvwMain");
    std::vector<std::string> names;
    for (int row = 0; row < list->Count(); ++row) names.push_back(list->Value(row, 0));
    return names;
}

/// The names of the folders in `folder`, sorted.
std::vector<std::string> FoldersIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// F5, as the administrator presses it in the window.
void PressRefresh(QWidget& window) {
    auto* list = Find<CKeyedList>(&window, "lvwMain");
    window.activateWindow();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F5);
    QApplication::processEvents();
}

/// Another administrator has stored the definitions folder "Theirs" (holding
/// "Old" and "Other") while the window lists "Mine".
class DefinitionsFolderStoredElsewhere : public DefinitionsFolderShown {
  protected:
    void SetUp() override {
        DefinitionsFolderShown::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddDefinition(theirs, "Old");
        AddDefinition(theirs, "Other");
        ASSERT_EQ(StoredFolder(), mine.string() + "/");
    }
    std::string StoredFolder() {
        return test::QueryText(*conn,
                               "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName = "
                               "'ProcessDefinitionPath'");
    }
    /// Another program stores `folder` as the definitions folder (ending in
    /// "/", as the program stores it), on a connection of its own.
    void StoreElsewhere(const fs::path& folder) {
        const std::string value = folder.string() + "/";
        const std::string sql = "UPDATE TAVOConfigOptions SET PropertyValue = '" + value +
                                "' WHERE PropertyName = 'ProcessDefinitionPath'";
        if (OnSQLite()) {
            test::SqliteWriter other(main->env.Database().File());
            ASSERT_TRUE(other.Write(sql));
        } else {
            main->env.Database().Open()->Execute(sql);
        }
        ASSERT_EQ(StoredFolder(), value);
    }

    fs::path theirs = admin.Path().parent_path() / "Theirs";
};

// F5 after another administrator stored another definitions folder: the list
// shows the folder stored now and its definitions, and Add, Rename, Edit,
// Process and Remove then work there; nothing changes in the folder listed
// before nor in the default one.
TEST_P(DefinitionsFolderStoredElsewhere, RefreshListsTheFolderStoredNowAndTheActionsWorkThere) {
    const std::map<std::string, std::string> mineBefore = FilesBelow(mine);
    const std::map<std::string, std::string> defaults = FilesBelow(defaultFolder);
    std::vector<std::string> given;  // the folders the account engine was given
    const std::unique_ptr<test::FakeEngines> engines = FakeAccountEngine(given);
    std::vector<std::string> editorFolders;
    std::string before, after;
    std::vector<std::string> listedAfter, listedAtTheEnd;
    bool buttonsOn = false;
    test::WindowScript script;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
        before = ShownFolder(window);
        StoreElsewhere(theirs);
        PressRefresh(window);
        after = ShownFolder(window);
        listedAfter = Listed(window);
        buttonsOn = true;
        for (const char* name : {"btnAdd", "btnRemove", "btnEdit", "btnRename", "btnProcess"})
            buttonsOn = buttonsOn && Find<QPushButton>(&window, name)->isEnabled();
        auto* list = Find<CKeyedList>(&window, "lvwMain");
        Find<QPushButton>(&window, "btnAdd")->click();  // "New", then its editor
        list->SelectKey("PID#Old");
        Find<QPushButton>(&window, "btnRename")->click();  // to "Renamed"
        list->SelectKey("PID#Other");
        Find<QPushButton>(&window, "btnEdit")->click();
        host.msgBox->Answer(host::vbNo);  // the event log question
        list->SelectKey("PID#Other");
        Find<QPushButton>(&window, "btnProcess")->click();
        host.msgBox->Answer(host::vbYes);
        host.msgBox->Answer(host::vbYes);  // the two questions of Remove
        list->SelectKey("PID#Renamed");
        Find<QPushButton>(&window, "btnRemove")->click();
        listedAtTheEnd = Listed(window);
        test::SaveScreenshot({&window}, "FProcessDefLstMaint-refreshed-to-the-folder-stored-now");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    const auto editor = [&](QWidget& window) {
        editorFolders.push_back(
            Find<QLabel>(&window, "lblProcessDefinitionPath")->text().toStdString());
        Find<QPushButton>(&window, "btnCancel")->click();
    };
    script.AnswerInputBox("New").When("FProcessDefMaint", editor).AnswerInputBox("Renamed");
    script.When("FProcessDefMaint", editor);
    main->controller.NodeClick("KEY_PROCESS_DEFINITIONS");

    EXPECT_EQ(before, mine.string() + "/");
    EXPECT_EQ(after, theirs.string() + "/");
    EXPECT_EQ(listedAfter, (std::vector<std::string>{"Old", "Other"}));
    EXPECT_TRUE(buttonsOn);
    EXPECT_EQ(editorFolders, (std::vector<std::string>(2, theirs.string() + "/")));
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(fs::path(given[0]).lexically_normal(), (theirs / "Other/").lexically_normal());
    EXPECT_EQ(FoldersIn(theirs), (std::vector<std::string>{"New", "Other"}));
    EXPECT_EQ(listedAtTheEnd, FoldersIn(theirs));
    EXPECT_EQ(FilesBelow(mine), mineBefore) << "nothing changed in the folder listed before";
    EXPECT_EQ(FilesBelow(defaultFolder), defaults) << "nothing changed in the default folder";
    const std::vector<std::string> prompts = host.msgBox->Prompts();
    ASSERT_EQ(prompts.size(), 3u) << ::testing::PrintToString(prompts);
    EXPECT_EQ(prompts[0], "Processing Complete!\r\n\r\nWould you like to see the event log?");
    EXPECT_EQ(prompts[1], "Do you want to remove the process definition 'Renamed'?");
}

// F5 while the settings cannot be read (on SQLite another program holds the
// database's exclusive lock, on PostgreSQL the server ended the settings'
// session), after another administrator stored another folder: one box says
// why the list was not read, and the window keeps the folder and the
// definitions it showed, where Remove still works. The next F5 that can read
// the settings lists the folder stored now.
TEST_P(DefinitionsFolderStoredElsewhere, ARefreshThatCannotReadTheSettingsKeepsTheFolderShown) {
    const std::map<std::string, std::string> theirsBefore = FilesBelow(theirs);
    const std::map<std::string, std::string> defaults = FilesBelow(defaultFolder);
    std::vector<std::string> prompts;
    std::string shownAfterTheFailure, shownAtTheEnd;
    std::vector<std::string> listedAfterTheFailure, listedAfterRemove, listedAtTheEnd;
    test::WindowScript script;
    script.When("FProcessDefLstMaint", [&](QWidget& window) {
        StoreElsewhere(theirs);
        {
            std::unique_ptr<test::OtherProcessLock> lock = FailTheNextRead();
            PressRefresh(window);
        }
        prompts = host.msgBox->Prompts();
        host.msgBox->shown.clear();
        shownAfterTheFailure = ShownFolder(window);
        listedAfterTheFailure = Listed(window);
        test::SaveScreenshot({&window}, "FProcessDefLstMaint-refresh-without-the-settings");
        host.msgBox->Answer(host::vbYes);
        host.msgBox->Answer(host::vbYes);  // the two questions of Remove
        Find<CKeyedList>(&window, "lvwMain")->SelectKey("PID#ZNoLoad");
        Find<QPushButton>(&window, "btnRemove")->click();
        listedAfterRemove = Listed(window);
        PressRefresh(window);
        shownAtTheEnd = ShownFolder(window);
        listedAtTheEnd = Listed(window);
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_PROCESS_DEFINITIONS");

    ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
    EXPECT_EQ(prompts[0].rfind("Unable to load process definition list: ", 0), 0u) << prompts[0];
    if (OnSQLite()) {
        EXPECT_NE(prompts[0].find("Another program kept the database locked"), std::string::npos)
            << prompts[0];
        EXPECT_EQ(prompts[0].find("database is locked"), std::string::npos) << prompts[0];
    } else {
        EXPECT_NE(prompts[0].find("terminating connection"), std::string::npos) << prompts[0];
        const std::string anew =
            "\n\nThe connection to the database was lost. Choose the data source again under "
            "\"Select TAVO Data Source\" to connect anew.";
        EXPECT_TRUE(prompts[0].size() > anew.size() &&
                    prompts[0].substr(prompts[0].size() - anew.size()) == anew)
            << prompts[0];
    }
    EXPECT_NE(prompts[0].find("keeps the process definition folder"), std::string::npos)
        << prompts[0];
    EXPECT_EQ(shownAfterTheFailure, mine.string() + "/");
    EXPECT_EQ(listedAfterTheFailure, (std::vector<std::string>{"Sample", "ZNoLoad"}));
    EXPECT_EQ(listedAfterRemove, std::vector<std::string>{"Sample"});
    EXPECT_FALSE(fs::exists(mine / "ZNoLoad")) << "removed where the list shows it";
    EXPECT_EQ(shownAtTheEnd, theirs.string() + "/");
    EXPECT_EQ(listedAtTheEnd, (std::vector<std::string>{"Old", "Other"}));
    EXPECT_EQ(FilesBelow(theirs), theirsBefore);
    EXPECT_EQ(FilesBelow(defaultFolder), defaults);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DefinitionsFolderStoredElsewhere);

}  // namespace
}  // namespace tavo
