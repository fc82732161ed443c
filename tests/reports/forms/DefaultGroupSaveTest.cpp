// The report group tree stores the default groups of the reports and
// spreadsheets created from the web through the settings, which it read when
// the program started. Another administrator stores the organisation's name
// and another setting meanwhile: the tree's save (which writes the name every
// time) stores its own change and keeps the other's.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ConnectedMainWindow.h"
#include "TreeLines.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"

namespace tavo {
namespace {

using test::Find;
using Lines = std::vector<std::string>;

/// Start group 1 "Invoices"; with `withUsage` it holds the group 2 "Usage".
/// The settings are read, with the organisation "First Org" and the
/// currency symbol "USD".
class DefaultGroupSave : public test::MainWindowTest {
  protected:
    void Prepare(bool withUsage) {
        AddReportCatalogueWindows(main->controller.RegisteredWindows());
        test::CreateConfigTables(*conn);
        test::CreateTables(conn, settings,
                           {EAdminTable_Report, EAdminTable_ReportGroup,
                            EAdminTable_ReportToReportGroup, EAdminTable_ReportStart});
        conn->Execute(
            "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) "
            "VALUES (1, 'Invoices', 'Bills')");
        conn->Execute(
            "INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
        if (withUsage) {
            conn->Execute(
                "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) "
                "VALUES (2, 'Usage', 'Use')");
            conn->Execute(
                "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, "
                "Sequence) VALUES (2, 'G', 1, 1)");
        }
        settings->Load();
        ASSERT_TRUE(settings->SettingsRead()) << settings->LoadFailure();
        {
            const CConfigSettings::SaveHold hold(*settings);
            settings->SetOrgName("First Org");
            settings->SetCurrencySymbol("USD");
        }
        ASSERT_TRUE(settings->Save()) << settings->LastErrorMessage();
        host.msgBox->shown.clear();
    }

    /// Another administrator, on a connection of its own, stores an
    /// organisation name and a currency symbol.
    void AnotherStores() {
        std::shared_ptr<ado::Connection> other = main->env.Database().Open();
        other->Execute("UPDATE TAVOConfig SET OrgName = 'Second Admin Org'");
        other->Execute("UPDATE TAVOConfigOptions SET PropertyValue = 'OTH' WHERE PropertyName = "
                       "'CurrencySymbol'");
        other->Close();
    }

    /// Every stored setting but the default groups and the id counters.
    Lines StoredExceptGroups() {
        Lines rows = test::Rows(conn,
                                "SELECT OrgName, AddressLine1, AddressLine2, AddressLine3, "
                                "AddressLine4, InvoiceNo, Use13Periods, UseCalendar, "
                                "ReportAccessSecurity, SessionTimeoutMinutes, "
                                "AccountParameterSelectionLevel FROM TAVOConfig");
        for (const std::string& row :
             test::Rows(conn, "SELECT PropertyName, PropertyValue FROM TAVOConfigOptions WHERE "
                              "PropertyName NOT LIKE 'Last%ID' ORDER BY PropertyName"))
            rows.push_back(row);
        return rows;
    }
    std::string Groups() {
        return test::QueryText(*conn,
                               "SELECT CustomReportGroupID || '/' || CustomSpreadsheetGroupID "
                               "FROM TAVOConfig");
    }

    /// Opens "Report Groups" and runs `inTree` on the expanded tree, which is
    /// closed afterwards.
    void InTree(const std::function<void(QWidget&)>& inTree) {
        test::WindowScript script;
        script.When("FReportGroupMaint", [&](QWidget& window) {
            Find<QTreeWidget>(&window, "tvwMain")->expandAll();
            inTree(window);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    }
    static void Select(QWidget& window, const std::string& caption) {
        auto* tree = Find<QTreeWidget>(&window, "tvwMain");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, test::NodePoint(*tree, caption));
    }
};

TEST_P(DefaultGroupSave, DefaultReportGroupKeepsWhatAnotherStoredSinceTheRead) {
    Prepare(/*withUsage=*/true);
    Lines afterOther;
    InTree([&](QWidget& window) {
        Select(window, "Usage");
        AnotherStores();
        afterOther = StoredExceptGroups();
        window.findChild<QAction*>("mnuGroupMakeCustomReport")->trigger();
        test::SaveScreenshot({&window}, "FReportGroupMaint-default-group-kept-others");
    });
    EXPECT_EQ(StoredExceptGroups(), afterOther);
    EXPECT_EQ(test::QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Second Admin Org");
    EXPECT_EQ(Groups(), "2/10");
    EXPECT_EQ(host.msgBox->Prompts(),
              Lines{"Group 'Usage' has been made the default group for Reports created from "
                    "the Web."});
}

TEST_P(DefaultGroupSave, TheFirstGroupAddedKeepsWhatAnotherStoredSinceTheRead) {
    Prepare(/*withUsage=*/false);
    Lines afterOther;
    InTree([&](QWidget& window) {
        Select(window, "1 - Invoices");
        AnotherStores();
        afterOther = StoredExceptGroups();
        test::WindowScript names;
        names.AnswerInputBox("First");
        window.findChild<QAction*>("mnuGroupAdd")->trigger();
    });
    EXPECT_EQ(StoredExceptGroups(), afterOther);
    EXPECT_EQ(test::QueryText(*conn, "SELECT OrgName FROM TAVOConfig"), "Second Admin Org");
    const std::string first =
        test::QueryText(*conn, "SELECT ReportGroupID FROM TAVOReportGroup WHERE "
                               "ReportGroupName = 'First'");
    ASSERT_NE(first, "");
    EXPECT_EQ(Groups(), first + "/" + first);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DefaultGroupSave);

}  // namespace
}  // namespace tavo
