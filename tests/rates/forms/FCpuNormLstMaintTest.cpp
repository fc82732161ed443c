/*
 * Drives the CPU normalization list window through its own buttons and boxes, and checks both what
 * the list shows and what the table holds afterwards. The fixture hands one connection to a data
 * class object, which seeds rows, and to the window wrapper under test. A button's dialog and
 * message boxes are dealt with while the click is still running, so the dialog script and the
 * queued answers must be in place before Click. The prompts are read from host.msgBox->shown
 * afterwards, which keeps growing until a test clears it.
 */
#include "rates/forms/CFCpuNormLstMaint.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "rates/RateFixture.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

using test::Find;

class CpuNormList : public test::RateTest {
  protected:
    void SetUp() override {
        RateTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // wiring below would go on for a test that is not to run.
        if (IsSkipped()) return;
        process.SetAdoConnectionRef(conn);
        process.SetConfigSettingsRef(settings.get());
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        list = Find<CKeyedList>(window, "lvwMain");
    }
    void Click(const char* button) { Find<QPushButton>(window, button)->click(); }
    /// "system|work|factor text" of every row.
    std::vector<std::string> Rows() {
        // Only the work id loses its trailing blanks here; the system id is compared exactly as
        // listed. The factor is the list's text, not the stored number, so it follows the decimal
        // separator in force: 1.5 reads "1,5" in the decimal comma test.
        std::vector<std::string> rows;
        for (int r = 0; r < list->Count(); ++r)
            rows.push_back(list->Text(r, 0).toStdString() + "|" +
                           vb::RTrim(list->Text(r, 1).toStdString()) + "|" +
                           list->Text(r, 2).toStdString());
        return rows;
    }
    /// Fills the dialog's boxes and clicks OK.
    static test::WindowScript::Action Type(const std::string& systemId, const std::string& workId,
                                           const std::string& factor) {
        // The strings are captured by copy because the action runs later, when the dialog opens
        // and the arguments of Type are gone. An empty id leaves its box untouched, which Edit
        // relies on, as the ids are locked there.
        return [=](QWidget& dialog) {
            if (!systemId.empty())
                Find<QLineEdit>(&dialog, "txtSystemID")->setText(QString::fromStdString(systemId));
            if (!workId.empty())
                Find<QLineEdit>(&dialog, "txtWorkID")->setText(QString::fromStdString(workId));
            // Unlike the ids, the factor is set even when it is empty, so Type("", "", "") clears
            // the box and clicks OK.
            Find<QLineEdit>(&dialog, "txtFactor")->setText(QString::fromStdString(factor));
            Find<QPushButton>(&dialog, "btnOk")->click();
        };
    }

    CTableProcess process;
    CFCpuNormLstMaint wrapper;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

TEST_P(CpuNormList, FactorsAreAddedEditedAndRemovedByTheirIds) {
    const std::string longSystem(32, 'S');
    ASSERT_TRUE(process.AddCPUNormFactor(longSystem, "PAYROLL", 1.5)) << process.LastErrorMessage();
    ASSERT_TRUE(wrapper.RefreshList());
    EXPECT_EQ(window->windowTitle().toStdString(), "CPU Normalization List Maintenance");
    EXPECT_EQ(Rows(), std::vector<std::string>{longSystem + "|PAYROLL|1.5"});
    // The ids have 32 + 7 = 39 characters, so the key is longer than their plain text joined
    // together.
    EXPECT_EQ(list->Key(0).size(), 66);
    EXPECT_EQ(list->SelectedRow(), 0);

    // Add: the caption says so; a pair already present keeps the dialog open.
    test::WindowScript script;
    std::string caption;
    // One opening of the dialog takes seven OK clicks: each refused one leaves it open for the
    // next, and only the last one saves.
    script.When("FCPUNormMaint", [&](QWidget& dialog) {
        caption = dialog.windowTitle().toStdString();
        Type(longSystem, "PAYROLL", "2")(dialog);
        EXPECT_TRUE(dialog.isVisible());
        // A factor that is no number is refused and nothing is written; an
        // empty factor saves 0.
        for (const char* slip : {"1,2x", "12x.5", "1.2.3", "-", "abc"}) {
            Type("SYS2", "BATCH", slip)(dialog);
            EXPECT_TRUE(dialog.isVisible()) << slip;
            EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVOCPUNormalization"), "1") << slip;
        }
        // The boxes still hold SYS2 and BATCH from the loop, so this saves that pair with the
        // factor cleared.
        Type("", "", "")(dialog);
    });
    Click("btnAdd");
    EXPECT_EQ(caption, "Add CPU Normalization Factor");
    // One box for the pair already present and five for the slips; the final save shows none.
    ASSERT_EQ(host.msgBox->shown.size(), 6u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Unable to update CPU Normalization table: System ID / Work ID combination "
              "already exists.");
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_EQ(host.msgBox->shown[i].prompt, "Factor must be a number.");
    EXPECT_EQ(Rows(), (std::vector<std::string>{longSystem + "|PAYROLL|1.5", "SYS2|BATCH|0"}));

    // Edit keeps the ids locked and the edited row selected.
    list->SelectRow(1);
    script.When("FCPUNormMaint", [&](QWidget& dialog) {
        caption = dialog.windowTitle().toStdString();
        EXPECT_FALSE(Find<QLineEdit>(&dialog, "txtSystemID")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(&dialog, "txtWorkID")->text().toStdString(), "BATCH");
        EXPECT_FALSE(test::SaveScreenshot({&dialog}, "FCPUNormMaint").empty());
        Type("", "", "3x")(dialog);  // refused: the stored factor stays
        EXPECT_TRUE(dialog.isVisible());
        Type("", "", "3.25")(dialog);
    });
    Click("btnEdit");
    EXPECT_EQ(caption, "Edit CPU Normalization Factor");
    EXPECT_EQ(Rows()[1], "SYS2|BATCH|3.25");
    // A refilled list could fall back to row 0, as it does after the first RefreshList.
    EXPECT_EQ(list->SelectedRow(), 1);

    // Cancel in Add refreshes nothing.
    script.When("FCPUNormMaint", [](QWidget& dialog) {
        Find<QPushButton>(&dialog, "btnCancel")->click();
    });
    Click("btnAdd");

    window->show();
    test::SaveScreenshot({window}, "FCpuNormLstMaint");

    // Remove: No keeps the row, Yes removes it by its ids.
    host.msgBox->shown.clear();
    list->SelectRow(0);
    host.msgBox->Answer(host::vbNo);
    Click("btnRemove");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Do you want to remove the CPU Normalization Factor for System ID '" + longSystem +
                  "', Application '" + std::string("PAYROLL") + "'?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove CPU Normalization Factor");
    EXPECT_EQ(list->Count(), 2);
    // After No the first row is still selected, so the second click asks about the same ids
    // without selecting again.
    host.msgBox->Answer(host::vbYes);
    Click("btnRemove");
    EXPECT_EQ(Rows(), std::vector<std::string>{"SYS2|BATCH|3.25"});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVOCPUNormalization"), "1");
    Click("btnOK");
    EXPECT_FALSE(window->isVisible());
}

TEST_P(CpuNormList, FactorsShowWithTheUsersDecimalComma) {
    vb::RegionalSettings comma;
    comma.decimalSeparator = ',';
    // Both separators change, so the point is no longer a decimal sign anywhere in this test.
    comma.groupSeparator = '.';
    host::SetLocale(std::make_shared<host::FixedLocale>(comma));
    ASSERT_TRUE(process.AddCPUNormFactor("SYS", "W", 1.5)) << process.LastErrorMessage();
    // From here on results are only gathered; the checks wait until SetLocale(nullptr) has ended
    // the comma locale.
    const bool refreshed = wrapper.RefreshList();
    std::vector<std::string> rows = Rows();
    test::WindowScript script;
    // Edit needs no SelectRow, since the refresh selected the only row. The typed "2,75" must be
    // read with the same comma the list shows.
    script.When("FCPUNormMaint", Type("", "", "2,75"));
    Click("btnEdit");
    std::vector<std::string> edited = Rows();
    host::SetLocale(nullptr);
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(rows, std::vector<std::string>{"SYS|W|1,5"});
    EXPECT_EQ(edited, std::vector<std::string>{"SYS|W|2,75"});
}

TEST_P(CpuNormList, IdsWithBlanksAreRemovedAsStored) {
    // Ids written by other tools keep their blanks; the row goes by exactly those ids.
    conn->Execute("INSERT INTO TAVOCPUNormalization (SystemID, WorkID, Factor) "
                  "VALUES ('  SYS1', ' W ', 2)");
    // This is the pair the first row would turn into if its blanks were trimmed, so a removal by
    // trimmed ids would hit the wrong row.
    conn->Execute("INSERT INTO TAVOCPUNormalization (SystemID, WorkID, Factor) "
                  "VALUES ('SYS1', 'W', 3)");
    ASSERT_TRUE(wrapper.RefreshList());
    ASSERT_EQ(list->Count(), 2);
    list->SelectRow(0);
    // Guards the choice of row 0: in another order the click below would remove the other row.
    ASSERT_EQ(list->Value(0, 0), "  SYS1");
    host.msgBox->Answer(host::vbYes);
    Click("btnRemove");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVOCPUNormalization WHERE SystemID = '  SYS1'"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TAVOCPUNormalization WHERE SystemID = 'SYS1'"), "1");
    EXPECT_EQ(list->Count(), 1);
}

TEST_P(CpuNormList, AnUnreadableListIsShown) {
    conn->Execute("DROP TABLE TAVOCPUNormalization");
    EXPECT_FALSE(wrapper.RefreshList());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // rfind with position 0 can match only at the very start, so this checks the prefix and leaves
    // the error text after it open.
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load CPU Normalization list: ", 0),
              0u);
    EXPECT_EQ(list->Count(), 0);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CpuNormList);

}  // namespace
}  // namespace tavo
