// Two administrators, each with a connection of their own, edit the shifts of
// one rate code at the same time: B through the main window's "Rate Codes"
// entry and its "Edit Rate Shifts", A in a shift window of his own.

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "rates/CTableRate.h"
#include "rates/forms/CFRateShiftMaint.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CEditGrid.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

/// Edits a cell of the shift grid by keyboard: Enter, the text, Enter.
void TypeCell(QWidget& w, int row, int col, const char* text) {
    auto* grid = Find<CEditGrid>(&w, "grdMain");
    grid->SetCurrentCell(row, col);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_NE(grid->Editor(), nullptr);
    grid->Editor()->setProperty("text", QString());
    QTest::keyClicks(grid->Editor(), text);
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
}

/// The rate code DAY of STANDARD, without shifts unless a test stores some.
class TwoShiftWindows : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddRateWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings,
                           {EAdminTable_Rate, EAdminTable_RateGroup, EAdminTable_RateToRateGroup,
                            EAdminTable_RateShift, EAdminTable_RateIdentifiers});
        CTableRate rates;
        rates.SetAdoConnectionRef(conn);
        rates.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(rates.AddRateCode(0, "STANDARD", "DAY")) << rates.LastErrorMessage();
        otherConn = main->env.Database().Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(main->env.DatabaseConnectionString());
        host.msgBox->shown.clear();
    }

    /// A's shift window of DAY on the other connection, shown.
    QWidget& OpenA() {
        other.AdoConnectionRef(otherConn);
        other.ConfigSettingsRef(otherSettings);
        EXPECT_TRUE(other.RefreshShiftList("STANDARD", "DAY"));
        other.Widget()->show();
        return *other.Widget();
    }

    /// Opens "Rate Codes" through the main window, then "Edit Rate Shifts" of
    /// DAY, and runs `action` on B's shift window while it is shown; `action`
    /// ends by closing it (`closes`) or leaves it open, to be cancelled.
    void InShiftWindow(const std::function<void(QWidget&)>& action, bool closes,
                       const char* screenshot = nullptr) {
        test::WindowScript script;
        bool shown = false;
        script.When("FRateCodeLstMaint", [&](QWidget& list) {
            Find<CKeyedList>(&list, "lvwRateCodes")->SelectRow(0);
            Find<QPushButton>(&list, "btnRateShifts")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FRateShiftMaint", [&](QWidget& b) {
            shown = true;
            action(b);
            EXPECT_EQ(b.isVisible(), !closes);
            if (screenshot) test::SaveScreenshot({&b}, screenshot);
            if (b.isVisible()) Find<QPushButton>(&b, "btnCancel")->click();
        });
        main->controller.NodeClick("KEY_MAINT_RATE");
        EXPECT_TRUE(shown);
    }

    std::string ShiftCount() {
        const Rows rows = test::Rows(conn, "SELECT COUNT(*) FROM TAVORateShift");
        return rows.empty() ? "" : rows.front();
    }

    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
    CFRateShiftMaint other;
};

// A stores shift 3 at 5 while B's window shows every rate at zero: B, who
// only describes shift 4, is not asked to remove the shifts (the stored rates
// are not all zero) and A's rate stands beside B's description.
TEST_P(TwoShiftWindows, TheZeroRateQuestionIsDecidedOnTheStoredRates) {
    QWidget& a = OpenA();
    InShiftWindow(
        [&](QWidget& b) {
            TypeCell(a, 2, 1, "5");
            Find<QPushButton>(&a, "btnOk")->click();
            ASSERT_FALSE(a.isVisible());
            TypeCell(b, 3, 2, "Late");
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&b, "btnOk")->click();
        },
        /*closes=*/true);
    EXPECT_EQ(host.msgBox->Prompts(), Rows{});
    const Rows shifts =
        test::Rows(conn,
                   "SELECT ShiftCode, RateValue, Description FROM TAVORateShift WHERE ShiftCode IN "
                   "('3', '4')");
    EXPECT_EQ(shifts, (Rows{"3|5||", "4|0|Late|"}));
    EXPECT_EQ(ShiftCount(), "8|");
}

// B empties the only rate (shift 2) while A, meanwhile, describes shift 2
// anew: B is asked, and Yes is refused with a word on A's shift; nothing is
// removed and B's window stays open.
TEST_P(TwoShiftWindows, RemovingAllShiftsLeavesAShiftAnotherAdministratorChanged) {
    conn->Execute(
        "INSERT INTO TAVORateShift (RateTable, RateCode, ShiftCode, RateValue, Description) "
        "VALUES ('STANDARD', 'DAY', '2', 1.5, 'Evening')");
    QWidget& a = OpenA();
    InShiftWindow(
        [&](QWidget& b) {
            TypeCell(a, 1, 2, "Late evening");
            Find<QPushButton>(&a, "btnOk")->click();
            ASSERT_FALSE(a.isVisible());
            TypeCell(b, 1, 1, "0");
            host.msgBox->Answer(host::vbYes);
            Find<QPushButton>(&b, "btnOk")->click();
        },
        /*closes=*/false, "FRateShiftMaint_ShiftChangedByAnother");
    EXPECT_EQ(host.msgBox->Prompts(),
              (Rows{"All rate shifts have a zero value.\r\n\r\n Do you want to remove all shifts?",
                    "Unable to remove all rate shifts: Shift 2 of rate code 'DAY' of rate table "
                    "'STANDARD' was changed by another administrator."}));
    EXPECT_EQ(test::Rows(conn,
                         "SELECT ShiftCode, RateValue, Description FROM TAVORateShift "
                         "WHERE ShiftCode = '2'"),
              Rows{"2|1.5|Late evening|"});
    EXPECT_EQ(ShiftCount(), "8|");
}

// A removes every shift of DAY (shift 2 was the only rate) while B's window
// still shows shift 2 at 1.5. B is asked (the stored rates are all zero now)
// and saves with No: shift 2, left alone, stays removed and B's description
// of shift 4 is stored; a description of shift 2 is refused by name, nothing
// is stored and B's window stays open.
TEST_P(TwoShiftWindows, ASaveNeverBringsBackAShiftAnotherAdministratorRemoved) {
    const std::string question =
        "All rate shifts have a zero value.\r\n\r\n Do you want to remove all shifts?";
    struct Case {
        const char* name;
        int row;  ///< the grid row B describes: shift row + 1
        Rows prompts;
        Rows described;  ///< the shifts stored with a value or a description
        const char* screenshot;
    };
    const std::vector<Case> cases{
        {"B describes a shift that was not stored", 3, {question}, {"4|0|Late|"}, nullptr},
        {"B describes the removed shift",
         1,
         {question,
          "Unable to update rate shift table: Shift 2 of rate code 'DAY' of rate table "
          "'STANDARD' was removed by another administrator."},
         {},
         "FRateShiftMaint_ShiftRemovedByAnother"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->Execute("DELETE FROM TAVORateShift");
        conn->Execute(
            "INSERT INTO TAVORateShift (RateTable, RateCode, ShiftCode, RateValue, Description) "
            "VALUES ('STANDARD', 'DAY', '2', 1.5, 'Evening')");
        host.msgBox->shown.clear();
        InShiftWindow(
            [&](QWidget& b) {
                QWidget& a = OpenA();
                TypeCell(a, 1, 1, "0");
                host.msgBox->Answer(host::vbYes);
                Find<QPushButton>(&a, "btnOk")->click();
                ASSERT_FALSE(a.isVisible());
                ASSERT_EQ(ShiftCount(), "0|");
                host.msgBox->shown.clear();
                TypeCell(b, c.row, 2, "Late");
                host.msgBox->Answer(host::vbNo);
                Find<QPushButton>(&b, "btnOk")->click();
            },
            /*closes=*/c.screenshot == nullptr, c.screenshot);
        EXPECT_EQ(host.msgBox->Prompts(), c.prompts);
        EXPECT_EQ(test::Rows(conn,
                             "SELECT ShiftCode, RateValue, Description FROM TAVORateShift "
                             "WHERE RateValue <> 0 OR Description <> '' ORDER BY ShiftCode"),
                  c.described);
        EXPECT_EQ(test::Rows(conn, "SELECT ShiftCode FROM TAVORateShift WHERE ShiftCode = '2'"),
                  Rows{})
            << "shift 2 stays removed";
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoShiftWindows);

}  // namespace
}  // namespace tavo
