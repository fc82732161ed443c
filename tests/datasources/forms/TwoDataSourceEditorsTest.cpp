// "TAVO Data Source Maintenance" opened through the main window while
// another administrator of the machine changes the same data source.

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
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

}  // namespace
}  // namespace tavo
