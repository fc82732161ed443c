// "Configuration Information" opened through the main window while another
// administrator changes settings of the same database.

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "ConfigDialogTest.h"
#include "ado/Connection.h"
#include "platform/CConfigSettings.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

class TwoConfigDialogs : public test::ConfigDialogTest {
  protected:
    void SetUp() override {
        ConfigDialogTest::SetUp();
        if (IsSkipped()) return;
        settings->SetOrgName("Shared Ltd");
        settings->SetCurrencySymbol("$");
        other.SetConnectionString(main->env.DatabaseConnectionString());
        other.Load();
        host.msgBox->shown.clear();
    }

    /// The other administrator's settings of the same database.
    CConfigSettings other;
};

// While A's dialog is open, B changes the currency symbol and the archive
// compression level; A changes the organisation's name and presses OK: B's
// settings stand, A's too.
TEST_P(TwoConfigDialogs, OkWritesOnlyWhatItsAdministratorChanged) {
    test::WindowScript script;
    script.When("FConfig", [&](QWidget& window) {
        EXPECT_EQ(Find<QLineEdit>(&window, "txtCurrencySymbol")->text().toStdString(), "$");
        other.SetCurrencySymbol("EUR");
        other.SetArchiveCompressionLevel(3);
        // A's settings object reads the stored settings afresh once its
        // short cache is out of date.
        host.clock->Advance(1000);
        EXPECT_EQ(settings->CurrencySymbol(), "EUR");
        Find<QLineEdit>(&window, "txtOrgName")->setText("Renamed Ltd");
        test::SaveScreenshot({&window}, "FConfig-another-administrator");
        Find<QPushButton>(&window, "btnOK")->click();
        if (window.isVisible()) {
            ADD_FAILURE() << "OK did not close the dialog";
            window.hide();
        }
    });
    main->controller.NodeClick("KEY_MAINT_CONFIG");
    for (const auto& shown : host.msgBox->shown) ADD_FAILURE() << shown.prompt;
    EXPECT_EQ(Stored("CurrencySymbol"), "EUR");
    EXPECT_EQ(Stored("ArchiveCompressionLevel"), "3");
    EXPECT_EQ(test::QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Renamed Ltd");
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoConfigDialogs);

}  // namespace
}  // namespace tavo
