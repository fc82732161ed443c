// The rate windows opened through the main window while what they show cannot
// be read: another program's exclusive lock on SQLite, a session the server
// ended on PostgreSQL, a table renamed away, or a rate code another
// administrator removed. Each says so with the reason, opens no editor or
// picker over rows it did not read, and stores or moves nothing.

#include <QComboBox>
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
#include "vb/Strings.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

/// How the read of a window fails.
enum class Failure {
    Unreadable,    ///< another program's exclusive lock (SQLite), the session ended (PostgreSQL)
    Renamed,       ///< the rate group links' table renamed away
    Removed,       ///< the rate code removed by another administrator
    RatesRenamed,  ///< the rate codes' table renamed away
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
            case Failure::RatesRenamed:
                outside->Execute("ALTER TABLE TAVORate RENAME TO ZZRates");
                break;
        }
    }
    void Restore(Failure failure) {
        ReleaseLock();
        if (failure == Failure::Renamed)
            outside->Execute("ALTER TABLE ZZRateLinks RENAME TO TAVORateToRateGroup");
        if (failure == Failure::RatesRenamed)
            outside->Execute("ALTER TABLE ZZRates RENAME TO TAVORate");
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
// When the picker cannot read the codes it offers, the box says so and no
// empty picker opens.
TEST_P(RateWindowsUnread, AddingCodesToAGroupWhenThePlacedCodesCannotBeReadOpensNoPicker) {
    const std::vector<EditCase> cases = {
        {"group links renamed away", Failure::Renamed, "Unable to load rate group list: "},
        {"rate codes renamed away", Failure::RatesRenamed, "Unable to load rate table list: "},
        // Last: on PostgreSQL it ends the main window's session.
        {"unreadable", Failure::Unreadable, "Unable to load rate group list: "},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows before = Stored();
        host.msgBox->shown.clear();
        test::WindowScript script;
        script.When("FRateGroupMaint", [&](QWidget& window) {
            auto* tree = Find<QTreeWidget>(&window, "tvwRateGroups");
            tree->expandAll();
            QTreeWidgetItem* group = Node(*tree, "CPU rates");
            ASSERT_NE(group, nullptr);
            tree->setCurrentItem(group);
            Break(c.failure);
            Find<QPushButton>(&window, "btnAddRateCode")->click();
            Restore(c.failure);
            test::SaveScreenshot({&window}, std::string("RateGroupAddCodesUnread_") +
                                                (OnSqlite() ? "SQLite_" : "PostgreSQL_") +
                                                std::to_string(static_cast<int>(c.failure)));
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_RATEGROUP");
        EXPECT_EQ(script.Shown(), Rows{"FRateGroupMaint"});
        ExpectFailureBox(c.prefix, c.failure);
        EXPECT_EQ(Stored(), before);
    }
}

// "Rate Codes" while the rate codes cannot be read: the box says why and
// the list is not shown, where it showed no table and no code as if none
// were stored.
TEST_P(RateWindowsUnread, RateCodesThatCannotBeReadAreNotShownAsAnEmptyList) {
    // The session ended last: on PostgreSQL it stays ended.
    for (Failure failure : {Failure::RatesRenamed, Failure::Unreadable}) {
        SCOPED_TRACE(failure == Failure::RatesRenamed ? "renamed" : "unreadable");
        const Rows before = Stored();
        host.msgBox->shown.clear();
        test::WindowScript script;
        Break(failure);
        main->controller.NodeClick("KEY_MAINT_RATE");
        Restore(failure);
        EXPECT_EQ(script.Shown(), Rows{});
        ExpectFailureBox("Unable to load rate table list: ", failure);
        EXPECT_EQ(Stored(), before);
    }
}

// A rate table chosen in the open list while the codes cannot be read: the
// box says why, and the combo and the list stay on the codes shown, so no
// table looks empty and no action works on codes not listed.
TEST_P(RateWindowsUnread, ATableChosenWhileTheCodesCannotBeReadKeepsTheCodesShown) {
    ASSERT_TRUE(rates.AddRateCode(0, "OTHER", "NIGHT")) << rates.LastErrorMessage();
    for (Failure failure : {Failure::RatesRenamed, Failure::Unreadable}) {
        SCOPED_TRACE(failure == Failure::RatesRenamed ? "renamed" : "unreadable");
        host.msgBox->shown.clear();
        Rows listed;
        std::string chosen;
        test::WindowScript script;
        script.When("FRateCodeLstMaint", [&](QWidget& list) {
            auto* codes = Find<CKeyedList>(&list, "lvwRateCodes");
            auto* combo = Find<QComboBox>(&list, "cmbRateTable");
            EXPECT_EQ(list.windowTitle().toStdString(), "Rate Code List Maintenance");
            EXPECT_EQ(combo->currentText().toStdString(), "All");
            EXPECT_EQ(codes->Count(), 2);
            Break(failure);
            combo->setCurrentIndex(combo->findText("OTHER"));
            Restore(failure);
            test::SaveScreenshot({&list}, std::string("RateCodeTableChosenUnread_") +
                                              (OnSqlite() ? "SQLite_" : "PostgreSQL_") +
                                              std::to_string(static_cast<int>(failure)));
            chosen = combo->currentText().toStdString();
            for (int r = 0; r < codes->Count(); ++r)
                listed.push_back(vb::RTrim(codes->Value(r, 1)));
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_RATE");
        EXPECT_EQ(script.Shown(), Rows{"FRateCodeLstMaint"});
        ExpectFailureBox("Unable to load rate table list: ", failure);
        EXPECT_EQ(chosen, "All");
        EXPECT_EQ(listed, (Rows{"NIGHT", "DAY"}));
    }
}

// "CPU Normalization" while the factors cannot be read: the list is not
// shown empty; in the open list, Edit on a factor that cannot be read says
// why and opens no dialog over a factor of 0.00, and the list keeps the
// factors it showed.
TEST_P(RateWindowsUnread, CpuNormalizationFactorsThatCannotBeReadAreNotShownAsNone) {
    outside->Execute(
        "INSERT INTO TAVOCPUNormalization (SystemID, WorkID, Factor) VALUES ('SYS1', 'APP', 1.5)");
    const auto factors = [&] {
        return test::Rows(outside,
                          "SELECT SystemID, WorkID, Factor FROM TAVOCPUNormalization ORDER BY "
                          "SystemID");
    };
    const Rows before = factors();
    {
        SCOPED_TRACE("Edit");
        Rows listed;
        test::WindowScript script;
        script.When("FCpuNormLstMaint", [&](QWidget& window) {
            auto* list = Find<CKeyedList>(&window, "lvwMain");
            EXPECT_EQ(list->Count(), 1);
            list->SelectRow(0);
            if (OnSqlite()) {
                MakeUnreadable({"TAVOCPUNormalization"});
            } else {
                outside->Execute("ALTER TABLE TAVOCPUNormalization RENAME TO ZZFactors");
            }
            Find<QPushButton>(&window, "btnEdit")->click();
            ReleaseLock();
            if (!OnSqlite())
                outside->Execute("ALTER TABLE ZZFactors RENAME TO TAVOCPUNormalization");
            test::SaveScreenshot({&window}, std::string("CpuNormEditUnread_") +
                                                (OnSqlite() ? "SQLite" : "PostgreSQL"));
            for (int r = 0; r < list->Count(); ++r) listed.push_back(list->Value(r, 0));
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_PROCESS_CPUNORM");
        EXPECT_EQ(script.Shown(), Rows{"FCpuNormLstMaint"});
        ExpectOneFailureBox("Unable to edit CPU Normalization Factor: ", false);
        EXPECT_EQ(listed, Rows{"SYS1"});
    }
    {
        // Last: on PostgreSQL the session stays ended.
        SCOPED_TRACE("opening");
        host.msgBox->shown.clear();
        test::WindowScript script;
        Break(Failure::Unreadable);
        main->controller.NodeClick("KEY_PROCESS_CPUNORM");
        ReleaseLock();
        EXPECT_EQ(script.Shown(), Rows{});
        ExpectFailureBox("Unable to load CPU Normalization list: ", Failure::Unreadable);
    }
    EXPECT_EQ(factors(), before);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RateWindowsUnread);

}  // namespace
}  // namespace tavo
