// The account code structure editor opened as the administrator opens it:
// the main window's "Account Code Structure", the list's Edit. Another
// administrator saves the same structure meanwhile in an editor of his own,
// on a connection of his own.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClientFormsTest.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "clients/CTableAccountStructure.h"
#include "clients/forms/CFAcctStructMaint.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/OpenEditor.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CEditGrid.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using test::TypeCell;
using Rows = std::vector<std::string>;

void RemoveRow(QWidget& w, int row) {
    Find<CEditGrid>(&w, "grdMain")->SetCurrentCell(row, 1);
    Find<QPushButton>(&w, "btnRemoveEntry")->click();
}

/// The grid's rows as "level|description|length|full length".
Rows Grid(QWidget& w) {
    const auto* grid = Find<CEditGrid>(&w, "grdMain");
    Rows rows;
    for (int r = 1; r < grid->Rows(); ++r) {
        std::string row;
        for (int c = 0; c < 4; ++c) row += grid->TextMatrix(r, c).toStdString() + "|";
        rows.push_back(row);
    }
    return rows;
}

class AcctStructFromTheMainWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddClientWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings,
                           {EAdminTable_ConfigAccountLevel, EAdminTable_UserGroupAccountStructure});
        otherConn = main->env.Database().Open();
        otherSettings = std::make_shared<CConfigSettings>();
        otherSettings->SetConnectionString(main->env.DatabaseConnectionString());
        host.msgBox->shown.clear();
    }

    /// Stores DEPT's levels as `rows` ("level, full length, 'description'").
    void Store(const std::vector<std::string>& rows) {
        conn->Execute("DELETE FROM TAVOConfigAccountLevel");
        for (const std::string& row : rows)
            conn->Execute(
                "INSERT INTO TAVOConfigAccountLevel (AccountStructureName, StartPosition, "
                "AccountLevel, AccountLength, AccountDescription) VALUES ('DEPT', 1, " +
                row + ")");
    }

    /// Opens "Account Code Structure" through the main window, then Edit of
    /// DEPT, and runs `action` on the editor while it is shown; an editor
    /// left open is then cancelled.
    void InEditor(const std::function<void(QWidget&)>& action) {
        test::WindowScript script;
        bool shown = false;
        script.When("FAcctStructLstMaint", [&](QWidget& list) {
            script.When("FAcctStructMaint", [&](QWidget& editor) {
                shown = true;
                action(editor);
                if (editor.isVisible()) Find<QPushButton>(&editor, "btnCancel")->click();
            });
            Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
            Find<QPushButton>(&list, "btnEdit")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_ACCTCODESTRUCT");
        EXPECT_TRUE(shown);
    }

    Rows Stored() {
        return test::Rows(conn,
                          "SELECT AccountLevel, AccountLength, AccountDescription FROM "
                          "TAVOConfigAccountLevel ORDER BY AccountLevel");
    }

    std::shared_ptr<ado::Connection> otherConn;
    std::shared_ptr<CConfigSettings> otherSettings;
};

// What the other administrator saved of DEPT while this editor had it open
// refuses this editor's save whole: nothing of it is stored, the editor says
// so and stays open. Left alone, the editor's save numbers the levels 1 to n
// and stores each full length counted over the levels before it, also over a
// gap an earlier build left in the numbers.
TEST_P(AcctStructFromTheMainWindow, ASaveStoresTheLevelsAsOneWhole) {
    const Rows dept{"1, 4, 'Division'", "2, 12, 'Department'", "3, 32, 'Section'"};
    const std::string refused =
        "Unable to update account structure: Account code structure 'DEPT' was changed by "
        "another administrator; reopen it.";
    struct Case {
        const char* name;
        Rows stored;
        std::function<void(QWidget&)> other;  ///< the other administrator's edit; none: empty
        std::function<void(QWidget&)> edit;
        Rows shown;  ///< the editor's grid after `edit`
        std::string prompt;
        Rows after;
        const char* screenshot;
    };
    const std::vector<Case> cases{
        {"the other renamed a level, this editor changed another's length",
         dept,
         [](QWidget& b) { TypeCell(b, 2, 1, "Dept"); },
         [](QWidget& a) { TypeCell(a, 3, 2, "10"); },
         {"1|Division|4|4|", "2|Department|8|12|", "3|Section|10|22|"},
         refused,
         {"1|4|Division|", "2|12|Dept|", "3|32|Section|"},
         "FAcctStructMaint_ChangedByAnotherFromTheMainWindow"},
        {"the other removed a level, this editor renamed the one after it",
         dept,
         [](QWidget& b) { RemoveRow(b, 2); },
         [](QWidget& a) { TypeCell(a, 3, 1, "Sect"); },
         {"1|Division|4|4|", "2|Department|8|12|", "3|Sect|20|32|"},
         refused,
         {"1|4|Division|", "2|24|Section|"},
         nullptr},
        {"this editor removed a level, the ones after it count without it",
         dept,
         nullptr,
         [](QWidget& a) { RemoveRow(a, 2); },
         {"1|Division|4|4|", "2|Section|20|24|"},
         "",
         {"1|4|Division|", "2|24|Section|"},
         nullptr},
        {"levels an earlier build numbered with a gap",
         {"1, 4, 'Division'", "2, 12, 'Department'", "4, 32, 'Section'"},
         nullptr,
         [](QWidget& a) { TypeCell(a, 3, 1, "Sect"); },
         {"1|Division|4|4|", "2|Department|8|12|", "3|Sect|20|32|"},
         "",
         {"1|4|Division|", "2|12|Department|", "3|32|Sect|"},
         "FAcctStructMaint_LevelsWithAGap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        Store(c.stored);
        InEditor([&](QWidget& a) {
            if (c.other) {
                auto b = test::Open<CFAcctStructMaint>(
                    otherConn, otherSettings,
                    [](CFAcctStructMaint& w) { return w.RefreshAcctCodeStruct("DEPT"); });
                c.other(*b->Widget());
                Find<QPushButton>(b->Widget(), "btnOk")->click();
                ASSERT_FALSE(b->Widget()->isVisible()) << host.msgBox->Prompts().at(0);
            }
            c.edit(a);
            EXPECT_EQ(Grid(a), c.shown);
            // A refused editor is shown with its box; a saved one before OK.
            if (c.screenshot && c.prompt.empty()) test::SaveScreenshot({&a}, c.screenshot);
            Find<QPushButton>(&a, "btnOk")->click();
            EXPECT_EQ(a.isVisible(), !c.prompt.empty());
            if (c.screenshot && !c.prompt.empty()) test::SaveScreenshot({&a}, c.screenshot);
        });
        EXPECT_EQ(host.msgBox->Prompts(), c.prompt.empty() ? Rows{} : Rows{c.prompt});
        EXPECT_EQ(Stored(), c.after);
    }
}

// The account code structure editor refuses levels whose full length goes
// above 128, the length of an account code, with a text, and stores nothing
// of them; the editor stays open. 128 itself is stored.
TEST_P(AcctStructFromTheMainWindow, AFullLengthAbove128IsRefused) {
    Store({"1, 100, 'Division'"});
    const auto edit = [&](const char* length, bool& stayedOpen) {
        test::WindowScript script;
        script.When("FAcctStructLstMaint", [&](QWidget& list) {
            script.When("FAcctStructMaint", [&](QWidget& editor) {
                Find<QPushButton>(&editor, "btnAddEntry")->click();
                test::TypeCell(editor, 2, 1, "Section");
                test::TypeCell(editor, 2, 2, length);
                Find<QPushButton>(&editor, "btnOk")->click();
                stayedOpen = editor.isVisible();
                if (stayedOpen) {
                    test::SaveScreenshot({&editor}, "FAcctStructMaint-full-length-above-128");
                    Find<QPushButton>(&editor, "btnCancel")->click();
                }
            });
            Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
            Find<QPushButton>(&list, "btnEdit")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_ACCTCODESTRUCT");
    };
    const std::string levels =
        "SELECT AccountLevel, AccountLength FROM TAVOConfigAccountLevel ORDER BY AccountLevel";
    bool stayedOpen = false;
    edit("40", stayedOpen);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(host.msgBox->Prompts(),
              Rows{"Unable to update account structure: The full length of level 2 "
                   "is 140; it cannot be above 128."});
    EXPECT_EQ(test::Rows(conn, levels), Rows{"1|100|"});

    host.msgBox->shown.clear();
    edit("28", stayedOpen);
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(host.msgBox->Prompts().empty()) << host.msgBox->Prompts().at(0);
    EXPECT_EQ(test::Rows(conn, levels), (Rows{"1|100|", "2|128|"}));
}

// The levels run from the start offset, and an account code has 128
// characters: from offset 10 a level may end at full length 119. Typing the
// offset shows in red the levels that end beyond the code; OK refuses them,
// stores nothing and keeps the editor open; shortened, they are stored.
TEST_P(AcctStructFromTheMainWindow, ALevelEndsWithinTheAccountCodeFromTheStartOffset) {
    Store({"1, 100, 'Division'", "2, 128, 'Section'"});
    const QColor red(255, 0, 0);
    InEditor([&](QWidget& editor) {
        auto* grid = Find<CEditGrid>(&editor, "grdMain");
        auto* offset = Find<QLineEdit>(&editor, "txtStartOffset");
        EXPECT_NE(grid->CellBackColor(2, 3), red) << "128 from offset 1 ends with the code";
        offset->selectAll();
        QTest::keyClicks(offset, "10");
        EXPECT_EQ(grid->CellBackColor(2, 3), red);
        EXPECT_NE(grid->CellBackColor(1, 3), red);
        Find<QPushButton>(&editor, "btnOk")->click();
        EXPECT_TRUE(editor.isVisible());
        test::SaveScreenshot({&editor}, "FAcctStructMaint-level-beyond-the-code-from-offset-10");
        EXPECT_EQ(host.msgBox->Prompts(),
                  Rows{"Unable to update account structure: The full length of level 2 is 128; "
                       "it cannot be above 119 from start offset 10."});
        EXPECT_EQ(test::Rows(conn,
                             "SELECT StartPosition, AccountLevel, AccountLength FROM "
                             "TAVOConfigAccountLevel ORDER BY AccountLevel"),
                  (Rows{"1|1|100|", "1|2|128|"}));

        TypeCell(editor, 2, 2, "19");
        EXPECT_NE(grid->CellBackColor(2, 3), red);
        Find<QPushButton>(&editor, "btnOk")->click();
        EXPECT_FALSE(editor.isVisible()) << host.msgBox->Prompts().back();
    });
    EXPECT_EQ(test::Rows(conn,
                         "SELECT StartPosition, AccountLevel, AccountLength FROM "
                         "TAVOConfigAccountLevel ORDER BY AccountLevel"),
              (Rows{"10|1|100|", "10|2|119|"}));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(AcctStructFromTheMainWindow);

}  // namespace
}  // namespace tavo
