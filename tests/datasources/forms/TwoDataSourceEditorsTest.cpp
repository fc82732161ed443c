// "TAVO Data Source Maintenance" opened through the main window while
// another administrator of the machine changes or removes the same data
// source.

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConnectedMainWindow.h"
#include "DataSourceFixture.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "platform/CWebDSN.h"
#include "shell/CMainController.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

class TwoDataSourceEditors : public test::DataSourceStoreTest {
  protected:
    void SetUp() override {
        DataSourceStoreTest::SetUp();
        AddThreeEntries();
        main = std::make_unique<test::ConnectedMainWindow>();
        AddDataSourceWindows(main->controller.RegisteredWindows());
        host.msgBox->shown.clear();
    }

    /// Opens the maintenance list through the main window, edits "Pg" and
    /// runs `inEditor` on the data-source editor.
    void EditPg(const std::function<void(QWidget&)>& inEditor) {
        test::WindowScript script;
        script.When("FWebDSNLstMaint", [&](QWidget& list) {
            EXPECT_TRUE(Find<CKeyedList>(&list, "lvwMain")->SelectKey("W#Pg"));
            script.When("FSelectDSN", inEditor);
            Find<QPushButton>(&list, "btnEdit")->click();
            test::SaveScreenshot({&list}, "FWebDSNLstMaint-after-another-administrator");
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_WEBDSN");
    }
    /// Opens the maintenance list through the main window and runs `inList`
    /// on it, which is closed afterwards.
    void InList(const std::function<void(QWidget&, CKeyedList&, test::WindowScript&)>& inList) {
        test::WindowScript script;
        script.When("FWebDSNLstMaint", [&](QWidget& window) {
            inList(window, *Find<CKeyedList>(&window, "lvwMain"), script);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_WEBDSN");
    }
    static Rows Ids(const CKeyedList& list) {
        Rows ids;
        for (int r = 0; r < list.Count(); ++r) ids.push_back(list.Text(r, 0).toStdString());
        return ids;
    }
    std::string Entry(const std::string& id) {
        std::string n, u, p, x, pre;
        if (!store.GetDSNEntry(id, n, u, p, x, pre)) return "<none>";
        return n + "|" + u + "|" + p + "|" + x + "|" + pre;
    }

    host::ScopedScriptedHost host;
    std::unique_ptr<test::ConnectedMainWindow> main;
    /// The other administrator's store on the same machine.
    CWebDSN other;
};

// A changes the user id while B changes the prefix and the password: all
// three stand.
TEST_F(TwoDataSourceEditors, EachAdministratorKeepsTheValuesHeChanged) {
    EditPg([&](QWidget& editor) {
        EXPECT_TRUE(
            other.UpdateDataSource("Pg", "PgDSN", "tavo", "newsecret", "SSLmode=disable", "web."));
        Find<QLineEdit>(&editor, "txtUserID")->setText("other");
        Find<QPushButton>(&editor, "btnOK")->click();
    });
    EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(Entry("Pg"), "PgDSN|other|newsecret|SSLmode=disable|web.");
}

// B removes the data source while A edits it: A's OK says so and does not
// make it again.
TEST_F(TwoDataSourceEditors, ADataSourceRemovedMeanwhileIsNotMadeAgain) {
    EditPg([&](QWidget& editor) {
        EXPECT_TRUE(other.RemoveDataSource("Pg"));
        Find<QLineEdit>(&editor, "txtUserID")->setText("other");
        Find<QPushButton>(&editor, "btnOK")->click();
    });
    EXPECT_EQ(host.msgBox->Prompts(),
              std::vector<std::string>{"Unable to update TAVO Data Source information: TAVO "
                                       "Data Source 'Pg' no longer exists."});
    EXPECT_EQ(Entry("Pg"), "<none>");
    EXPECT_FALSE(store.WebSiteUIDExists("Pg"));
}

// Edit, or a double click, on a data source another administrator removed
// since the list was filled says so and lists the data sources as stored;
// one removed while its editor was open leaves the list once the editor's
// save has said so.
TEST_F(TwoDataSourceEditors, EditOfARemovedDataSourceSaysSoAndListsTheStoredOnes) {
    struct Case {
        const char* name;
        bool doubleClick;
        bool whileInEditor;
        std::string prompt;
        const char* screenshot;
    };
    const std::vector<Case> cases{
        {"Edit", false, false, "TAVO Data Source 'Pg' no longer exists.",
         "FWebDSNLstMaint-edit-of-a-removed-data-source"},
        {"double click", true, false, "TAVO Data Source 'Pg' no longer exists.", nullptr},
        {"removed while its editor was open", false, true,
         "Unable to update TAVO Data Source information: TAVO Data Source 'Pg' no longer "
         "exists.",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.UpdateDataSource("Pg", "PgDSN", "tavo", "secret", "", "tavo."));
        host.msgBox->shown.clear();
        Rows listed{"<not read>"};
        InList([&](QWidget& window, CKeyedList& list, test::WindowScript& script) {
            ASSERT_TRUE(list.SelectKey("W#Pg"));
            if (c.whileInEditor) {
                script.When("FSelectDSN", [&](QWidget& editor) {
                    EXPECT_TRUE(other.RemoveDataSource("Pg"));
                    Find<QPushButton>(&editor, "btnOK")->click();
                });
            } else {
                EXPECT_TRUE(other.RemoveDataSource("Pg"));
            }
            if (c.doubleClick)
                emit list.doubleClicked(list.model()->index(list.SelectedRow(), 0));
            else
                Find<QPushButton>(&window, "btnEdit")->click();
            listed = Ids(list);
            if (c.screenshot) test::SaveScreenshot({&window}, c.screenshot);
        });
        EXPECT_EQ(host.msgBox->Prompts(), Rows{c.prompt});
        EXPECT_EQ(listed, (Rows{"Blank", "Lite"}));
        EXPECT_FALSE(store.WebSiteUIDExists("Pg"));
    }
}

// The removal of the data source in use says that it is the one in use and
// is asked even when the selected rows are removed without confirming each;
// every removal question ends with "?".
TEST_F(TwoDataSourceEditors, RemovingTheDataSourceInUseSaysSo) {
    const std::string inUse =
        "The TAVO data source 'Main' is the data source in use.\r\n\r\nDo you want to remove "
        "the TAVO data source 'Main'?";
    struct Case {
        const char* name;
        Rows selected;
        std::vector<host::MsgBoxResult> answers;
        Rows prompts;
        Rows left;
        const char* screenshot;
    };
    const std::vector<Case> cases{
        {"another one",
         {"Blank"},
         {host::vbYes},
         {"Do you want to remove the TAVO data source 'Blank'?"},
         {"Lite", "Main", "Pg"},
         nullptr},
        {"the one in use, answered No",
         {"Main"},
         {host::vbNo},
         {inUse},
         {"Blank", "Lite", "Main", "Pg"},
         "FWebDSNLstMaint-remove-the-data-source-in-use"},
        {"with another, not confirming each",
         {"Lite", "Main"},
         {host::vbNo, host::vbYes},
         {"Would you like to confirm deleting each TAVO data source?", inUse},
         {"Blank", "Pg"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddThreeEntries();
        // The entry of the data source the main window works on.
        ASSERT_TRUE(store.UpdateDataSource("Main", "LiteDSN", "", "", "", ""));
        host.msgBox->shown.clear();
        for (host::MsgBoxResult answer : c.answers) host.msgBox->Answer(answer);
        Rows listed;
        InList([&](QWidget& window, CKeyedList& list, test::WindowScript&) {
            list.clearSelection();
            for (const std::string& id : c.selected)
                list.selectionModel()->select(
                    list.model()->index(list.Row(QString::fromStdString("W#" + id)), 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
            Find<QPushButton>(&window, "btnRemove")->click();
            listed = Ids(list);
            if (c.screenshot) test::SaveScreenshot({&window}, c.screenshot);
        });
        EXPECT_EQ(host.msgBox->Prompts(), c.prompts);
        EXPECT_EQ(listed, c.left);
    }
}

}  // namespace
}  // namespace tavo
