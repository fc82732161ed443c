// The rate windows opened through the main window while what they show cannot
// be read: another program's exclusive lock on SQLite, a session the server
// ended on PostgreSQL, a table renamed away, or a rate code another
// administrator removed. Each says so with the reason, opens no editor or
// picker over rows it did not read, and stores or moves nothing.

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnreadMainWindowTest.h"
#include "WindowOpeners.h"
#include "platform/EAdminTables.h"
#include "rates/CTableRate.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

/// How the read of a window fails.
enum class Failure {
    Unreadable,  ///< another program's exclusive lock (SQLite), the session ended (PostgreSQL)
    Renamed,     ///< the rate group links' table renamed away
    Removed,     ///< the rate code removed by another administrator
};

/// The main window over a database with the rate group "CPU" ("CPU rates")
/// holding the rate code DAY of STANDARD, and the rate windows registered.
class RateWindowsUnread : public test::UnreadMainWindowTest {
  protected:
    void SetUp() override {
        UnreadMainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddRateWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings,
                           {EAdminTable_Rate, EAdminTable_RateGroup, EAdminTable_RateToRateGroup,
                            EAdminTable_RateShift, EAdminTable_CPUNormalization});
        rates.SetAdoConnectionRef(conn);
        rates.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(rates.AddRateCode(0, "STANDARD", "DAY")) << rates.LastErrorMessage();
        ASSERT_TRUE(rates.AddRateGroup(0, "CPU", "CPU rates", cpu, 0));
        ASSERT_TRUE(rates.AddRateCodeToRateGroup("DAY", cpu));
        host.msgBox->shown.clear();
    }

    /// The rate codes and groups as stored, read on a connection of the test's own.
    Rows Stored() {
        Rows rows = test::Rows(outside,
                               "SELECT RateTable, RateCode, Description, RateValue FROM "
                               "TAVORate ORDER BY RateTable, RateCode");
        for (std::string& row : test::Rows(outside,
                                           "SELECT RateCode, RateGroup FROM "
                                           "TAVORateToRateGroup ORDER BY RateCode"))
            rows.push_back(std::move(row));
        for (std::string& row : test::Rows(outside,
                                           "SELECT RateGroup, ParentUID, GroupTitle FROM "
                                           "TAVORateGroup ORDER BY RateGroup"))
            rows.push_back(std::move(row));
        return rows;
    }

    /// Makes the reads fail as `failure` says, until Restore.
    void Break(Failure failure) {
        switch (failure) {
            case Failure::Unreadable:
                MakeUnreadable({"TAVORate", "TAVORateGroup", "TAVORateToRateGroup"});
                break;
            case Failure::Renamed:
                outside->Execute("ALTER TABLE TAVORateToRateGroup RENAME TO ZZRateLinks");
                break;
            case Failure::Removed:
                outside->Execute("DELETE FROM TAVORate WHERE RateCode = 'DAY'");
                break;
        }
    }
    void Restore(Failure failure) {
        ReleaseLock();
        if (failure == Failure::Renamed)
            outside->Execute("ALTER TABLE ZZRateLinks RENAME TO TAVORateToRateGroup");
    }
    /// The box of a read that failed as `failure` says.
    void ExpectFailureBox(const std::string& prefix, Failure failure) {
        ExpectOneFailureBox(prefix, !OnSqlite() && failure == Failure::Unreadable);
    }

    static QTreeWidgetItem* Node(QTreeWidget& tree, const std::string& text) {
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it)
            if ((*it)->text(0).toStdString() == text) return *it;
        return nullptr;
    }

    CTableRate rates;
    long cpu = 0;
};

struct EditCase {
    const char* name;
    Failure failure;
    const char* prefix;  ///< the box's text, or how it begins when a reason follows
};

// "Edit Rate" on a code that cannot be read, whose group links cannot be
// read, or that is gone: the box says which, with the reason, and no editor
// opens (the guard of the window script fails the test for one that does);
// OK of a blank editor can thus store nothing, and no code moves group.
TEST_P(RateWindowsUnread, EditRateOnACodeThatCannotBeReadSaysSoAndOpensNoEditor) {
    const std::vector<EditCase> cases = {
        {"removed", Failure::Removed,
         "The rate code 'DAY' of rate table 'STANDARD' no longer exists."},
        {"group links renamed away", Failure::Renamed, "Unable to load rate group list: "},
        // Last: on PostgreSQL it ends the main window's session.
        {"unreadable", Failure::Unreadable,
         "Unable to read rate code 'DAY' of rate table 'STANDARD': "},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows before = Stored();
        host.msgBox->shown.clear();
        Rows listed;
        test::WindowScript script;
        script.When("FRateCodeLstMaint", [&](QWidget& list) {
            auto* codes = Find<CKeyedList>(&list, "lvwRateCodes");
            ASSERT_EQ(codes->Count(), 1);
            codes->SelectRow(0);
            Break(c.failure);
            Find<QPushButton>(&list, "btnEditRateCode")->click();
            Restore(c.failure);
            test::SaveScreenshot({&list}, std::string("RateCodeEditUnread_") +
                                              (OnSqlite() ? "SQLite_" : "PostgreSQL_") +
                                              std::to_string(static_cast<int>(c.failure)));
            for (int r = 0; r < codes->Count(); ++r) listed.push_back(codes->Value(r, 1));
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_RATE");
        EXPECT_EQ(script.Shown(), Rows{"FRateCodeLstMaint"});
        if (c.failure == Failure::Removed) {
            EXPECT_EQ(host.msgBox->Prompts(), Rows{c.prefix});
            if (!host.msgBox->shown.empty()) {
                EXPECT_EQ(host.msgBox->shown[0].style & host::vbExclamation, host::vbExclamation);
            }
            // The list shows the codes as stored.
            EXPECT_EQ(listed, Rows{});
            EXPECT_EQ(Stored().size(), before.size() - 1);
            ASSERT_TRUE(rates.AddRateCode(0, "STANDARD", "DAY")) << rates.LastErrorMessage();
        } else {
            ExpectFailureBox(c.prefix, c.failure);
            EXPECT_EQ(Stored(), before);
        }
    }
}

// "Add unassigned rate codes" of the tree when the codes already in a group
// cannot be read: the box says so with the reason and no picker opens, which
// would offer those codes too and move a picked one out of its group unasked.
TEST_P(RateWindowsUnread, AddingCodesToAGroupWhenThePlacedCodesCannotBeReadOpensNoPicker) {
    for (Failure failure : {Failure::Renamed, Failure::Unreadable}) {
        SCOPED_TRACE(failure == Failure::Renamed ? "renamed" : "unreadable");
        const Rows before = Stored();
        host.msgBox->shown.clear();
        test::WindowScript script;
        script.When("FRateGroupMaint", [&](QWidget& window) {
            auto* tree = Find<QTreeWidget>(&window, "tvwRateGroups");
            tree->expandAll();
            QTreeWidgetItem* group = Node(*tree, "CPU rates");
            ASSERT_NE(group, nullptr);
            tree->setCurrentItem(group);
            Break(failure);
            Find<QPushButton>(&window, "btnAddRateCode")->click();
            Restore(failure);
            test::SaveScreenshot({&window}, std::string("RateGroupAddCodesUnread_") +
                                                (OnSqlite() ? "SQLite" : "PostgreSQL"));
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_RATEGROUP");
        EXPECT_EQ(script.Shown(), Rows{"FRateGroupMaint"});
        ExpectFailureBox("Unable to load rate group list: ", failure);
        EXPECT_EQ(Stored(), before);
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateWindowsUnread);

}  // namespace
}  // namespace tavo
