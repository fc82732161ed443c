/*
 * Opens "Configuration Information" the way an administrator does, by node key through a main
 * window controller, and checks the result in the database, the message boxes and the windows
 * shown. NodeClick runs the dialog's modal loop, so each script handler is set up before the click
 * and does its typing and pressing while the click is still running; what it captured is compared
 * once the click returns. The tests that need settings lend the environment a settings object
 * before connecting, then create the configuration tables, and only then load the settings.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ShellTestSupport.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

/// A main window controller connected to the environment's database, with
/// "Configuration Information" registered.
class ConfigOpener : public ::testing::Test {
  protected:
    void SetUp() override {
        env.Add("Main", {"good", "admin", "secret", "", ""});
        // Has to be the id of the entry added above.
        env.defaultId = "Main";
    }
    // The caller owns the controller, which works on the fixture's view and environment, so it
    // must not outlive the test. A failed connection is not reported here: a test that needs the
    // database checks AdoConnection() itself.
    std::unique_ptr<CMainController> Connect() {
        auto controller = std::make_unique<CMainController>(view, env);
        controller->ConnectAndRefresh();
        AddConfigWindows(controller->RegisteredWindows());
        return controller;
    }

    // Members are built in this order and destroyed in reverse, so the hives and the scripted host
    // are in place before the administration folder, the view and the environment, and are still
    // there when those go.
    test::ScopedHives hives;
    host::ScopedScriptedHost host;
    test::AdminFolder admin{test::ReadFile(test::ShippedDefaultsFile())};
    test::MemoryMainView view;
    test::MemoryEnvironment env;
};

// The name is set on the lent settings object and read back from the dialog's field, which shows
// that the window works on that object. OK must then close the dialog without a box.
TEST_F(ConfigOpener, ConfigurationInformationOpensTheDialogOverTheMainWindow) {
    auto settings = std::make_shared<CConfigSettings>();
    // Uses the environment's own connection string, so the settings and the controller's
    // connection reach the same tables.
    settings->SetConnectionString(env.DatabaseConnectionString());
    env.settingsObject = settings;
    auto controller = Connect();
    ASSERT_NE(view.Node("KEY_MAINT_CONFIG"), nullptr);
    ASSERT_TRUE(controller->AdoConnection());
    // The tables are made through the controller's connection before Load, which reads them.
    test::CreateConfigTables(*controller->AdoConnection());
    settings->Load();
    settings->SetOrgName("Opened Ltd");
    // OK needs a script time-out from 600 to 2700.
    settings->SetWebReportScriptTimeout(900);

    test::WindowScript script;
    std::string org;
    script.When("FConfig", [&](QWidget& window) {
        EXPECT_EQ(window.windowTitle().toStdString(), "Configuration");
        org = Find<QLineEdit>(&window, "txtOrgName")->text().toStdString();
        // click() returns after the button's handlers have run, so the visibility test that
        // follows already sees whether OK was accepted.
        Find<QPushButton>(&window, "btnOK")->click();
        // A refused OK would keep the modal dialog open: end it so the test fails instead.
        if (window.isVisible()) {
            ADD_FAILURE() << "OK did not close the dialog";
            window.hide();
        }
    });
    controller->NodeClick("KEY_MAINT_CONFIG");
    // Comparing the whole list proves that the dialog opened, that it opened once and that no
    // other window came up.
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FConfig"});
    EXPECT_EQ(org, "Opened Ltd");
    for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
}

// "Use Day Of Month" with 15 stored; the administrator types 32 and leaves the
// page in one of the ways that store it. Each is refused with the day's box,
// the field shown and focused and the dialog open, and 15 stays stored.
TEST_F(ConfigOpener, ARefusedCloseDayIsNeverStored) {
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(env.DatabaseConnectionString());
    env.settingsObject = settings;
    auto controller = Connect();
    ASSERT_TRUE(controller->AdoConnection());
    ado::Connection& conn = *controller->AdoConnection();
    test::CreateConfigTables(conn);
    settings->Load();
    settings->SetWebReportScriptTimeout(900);
    // Reads the row itself and not the settings object, so a refused value held only in memory
    // cannot be taken for a stored one, nor the reverse.
    const auto stored = [&] {
        return test::QueryText(
            conn,
            "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName='CurrentCloseDate'");
    };
    // Indexes of the tabs of sstOptions; a page inserted before one of them shifts these numbers.
    enum { Processing = 1, Reporting = 2, OptionList = 10 };
    struct Case {
        const char* name;
        std::function<void(QWidget&)> leave;
    };
    const std::vector<Case> cases{
        {"OK", [](QWidget& w) { Find<QPushButton>(&w, "btnOK")->click(); }},
        {"another page",
         [](QWidget& w) { Find<QTabWidget>(&w, "sstOptions")->setCurrentIndex(Reporting); }},
        {"the option list, which stores every page",
         [](QWidget& w) { Find<QTabWidget>(&w, "sstOptions")->setCurrentIndex(OptionList); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before this one ended with 20 stored, so each starts again from 15. The setter
        // writes at once, as the next line checks.
        settings->SetProcessCurrentCloseDate("15");
        ASSERT_EQ(stored(), "15");
        host.msgBox->shown.clear();
        test::WindowScript script;
        script.When("FConfig", [&](QWidget& window) {
            auto* tabs = Find<QTabWidget>(&window, "sstOptions");
            tabs->setCurrentIndex(Processing);
            // The close date is on the inner tab 2 of the Processing page, so both tab widgets
            // have to be switched before its fields are visible and can take the focus.
            Find<QTabWidget>(&window, "sstOptionProcessing")->setCurrentIndex(2);
            QApplication::processEvents();
            // The stored 15 has to select this option by itself; the test never clicks it.
            EXPECT_TRUE(Find<QRadioButton>(&window, "optProcessCloseDate(2)")->isChecked());
            auto* day = Find<QLineEdit>(&window, "txtProcessCloseDate");
            EXPECT_EQ(day->text().toStdString(), "15");
            day->setFocus();
            day->setText("32");
            QApplication::processEvents();
            c.leave(window);
            QApplication::processEvents();
            // The full list is compared, so a day refused twice on one way out also fails, for
            // example once for the page left and once more when the option list stores every page.
            EXPECT_EQ(host.msgBox->Prompts(),
                      std::vector<std::string>{"Day of month must be between 1 and 31"});
            EXPECT_TRUE(window.isVisible());
            // In the two tab cases setCurrentIndex has already moved to the other page, so the
            // dialog must have come back to Processing and given the field its focus again.
            EXPECT_EQ(tabs->currentIndex(), Processing);
            EXPECT_TRUE(day->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), day);
            EXPECT_EQ(stored(), "15");
            // The distance from the start of the vector is the case's index, so the pictures end
            // in 0, 1 and 2. This needs `c` to be a reference into `cases`, not a copy.
            test::SaveScreenshot({&window}, std::string("FConfig_CloseDayRefused_") +
                                                std::to_string(&c - cases.data()));
            // A day of the month is taken, and OK closes the dialog.
            host.msgBox->shown.clear();
            day->setText("20");
            Find<QPushButton>(&window, "btnOK")->click();
            for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
            if (window.isVisible()) {
                ADD_FAILURE() << "OK did not close the dialog";
                window.hide();
            }
        });
        controller->NodeClick("KEY_MAINT_CONFIG");
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FConfig"});
        // The accepted day is stored, so the earlier refusal left nothing behind that blocks or
        // replaces a later valid entry.
        EXPECT_EQ(stored(), "20");
    }
}

// "Process Definition Path" emptied in Configuration Information means the
// default folder ("Sample Processes" beside the administration folder): it is
// stored, the definitions list shows that folder's definitions, and the
// dialog opened again and a restarted program show it. The root of the file
// system typed instead is kept, and the list window says why it lists
// nothing there.
TEST_F(ConfigOpener, AnEmptiedDefinitionsPathIsTheDefaultFolderAndTheRootListsNothing) {
    namespace fs = std::filesystem;
    auto settings = std::make_shared<CConfigSettings>();
    settings->SetConnectionString(env.DatabaseConnectionString());
    env.settingsObject = settings;
    auto controller = Connect();
    AddProcessingWindows(controller->RegisteredWindows());
    ASSERT_TRUE(controller->AdoConnection());
    ado::Connection& conn = *controller->AdoConnection();
    test::CreateConfigTables(conn);
    settings->Load();
    settings->SetWebReportScriptTimeout(900);
    const fs::path elsewhere = admin.Path().parent_path() / "Elsewhere";
    const fs::path samples = admin.Path().parent_path() / "Sample Processes";
    // "Old" is a decoy: a list still read from the previous folder would show it in place of Alpha
    // and Beta.
    fs::create_directories(elsewhere / "Old");
    for (const char* name : {"Alpha", "Beta"}) fs::create_directories(samples / name);
    settings->SetProcessDefinitionPath(elsewhere.string());
    // The stored value, the dialog's field and the list's label are all expected to end in a
    // slash, which fs::path does not add here.
    const std::string expected = samples.string() + "/";
    const auto stored = [&] {
        return test::QueryText(conn,
                               "SELECT PropertyValue FROM TAVOConfigOptions WHERE "
                               "PropertyName='ProcessDefinitionPath'");
    };
    // Types a path, presses OK and returns what the field showed before the typing. Each call
    // therefore also checks the step before it: the three calls return the "Elsewhere" folder,
    // then the default folder, then "/".
    const auto typePath = [&](const std::string& typed) {
        test::WindowScript script;
        std::string shown;
        script.When("FConfig", [&](QWidget& window) {
            Find<QTabWidget>(&window, "sstOptions")->setCurrentIndex(1);
            Find<QTabWidget>(&window, "sstOptionProcessing")->setCurrentIndex(0);
            auto* path = Find<QLineEdit>(&window, "txtProcessDefinitionPath");
            shown = path->text().toStdString();
            path->setText(QString::fromStdString(typed));
            Find<QPushButton>(&window, "btnOK")->click();
            if (window.isVisible()) {
                ADD_FAILURE() << "OK did not close the dialog";
                window.hide();
            }
        });
        controller->NodeClick("KEY_MAINT_CONFIG");
        return shown;
    };
    /// The definitions the list window shows, and its path label.
    const auto listed = [&](const std::string& screenshot, std::string& label) {
        test::WindowScript script;
        std::vector<std::string> names;
        script.When("FProcessDefLstMaint", [&](QWidget& window) {
            auto* list = Find<CKeyedList>(&window, "lvwMain");
            for (int row = 0; row < list->Count(); ++row) names.push_back(list->Value(row, 0));
            label = Find<QLabel>(&window, "lblDefinitionPath")->text().toStdString();
            test::SaveScreenshot({&window}, screenshot);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        controller->NodeClick("KEY_PROCESS_DEFINITIONS");
        // If the window never opened, `label` would keep the text of an earlier call and the names
        // would be empty, as the root case expects; this check tells the two apart.
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FProcessDefLstMaint"});
        return names;
    };

    host.msgBox->shown.clear();
    // The path was set without a slash at its end, yet the field shows one.
    EXPECT_EQ(typePath(""), elsewhere.string() + "/");
    EXPECT_EQ(stored(), expected);
    std::string label;
    EXPECT_EQ(listed("FProcessDefLstMaint-default-path", label),
              (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(label, expected);
    for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
    EXPECT_EQ(typePath("/"), expected) << "the dialog opened again shows the default folder";
    /// The path a program started now reads.
    const auto restarted = [&] {
        // A new object holds nothing read earlier, so the path it gives comes from its own Load.
        CConfigSettings started;
        started.SetConnectionString(env.DatabaseConnectionString());
        started.Load();
        return started.ProcessDefinitionPath();
    };
    // The root stays a single "/": the slash put at the end of other folders is not added a second
    // time.
    EXPECT_EQ(restarted(), "/");

    host.msgBox->shown.clear();
    EXPECT_TRUE(listed("FProcessDefLstMaint-root-refused", label).empty());
    EXPECT_EQ(label, "/");
    // Stops the test here when no box was shown, since the next check reads the first element.
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Unable to load process definition list: The Process Definition Path '/' is the "
              "root of the file system, where no process definitions are kept: nothing is "
              "listed, made, renamed, removed or written there. Choose another folder as the "
              "\"Process Definition Path\" in System Administration > Configuration "
              "Information, on the Processing page.");

    // Emptied again, a restarted program finds the default folder.
    host.msgBox->shown.clear();
    // A single blank counts as emptied too, and the root typed before is what the field showed.
    EXPECT_EQ(typePath(" "), "/");
    EXPECT_EQ(restarted(), expected);
}

// The environment is given no settings object here. The script has no handler because no window
// should open; it only records what is shown.
TEST_F(ConfigOpener, WithoutAConfigurationObjectTheDialogIsNotShown) {
    auto controller = Connect();
    // Drops any box shown while connecting, so the count below covers the click alone.
    host.msgBox->shown.clear();
    test::WindowScript script;
    controller->NodeClick("KEY_MAINT_CONFIG");
    EXPECT_TRUE(script.Shown().empty());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "The Config Settings reference has not been set.");
}

}  // namespace
}  // namespace tavo
