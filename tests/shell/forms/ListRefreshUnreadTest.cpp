// The list windows of the main window, refreshed (F5) while their rows cannot
// be read: another program's exclusive lock on SQLite, the session the server
// ended on PostgreSQL, or the list's table renamed away. Each says why in its
// box and keeps the rows it showed, where it showed an empty list as if every
// row had been removed; nothing is written.

#include <QAction>
#include <QKeySequence>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UnreadMainWindowTest.h"
#include "WindowOpeners.h"
#include "clients/CTableClient.h"
#include "clients/CTableIdent.h"
#include "reports/CTableHeadline.h"
#include "reports/CTableReport.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

/// A list window of the main window and what it lists.
struct ListCase {
    const char* key;     ///< its navigation entry
    const char* window;  ///< the window
    const char* list;    ///< its list
    const char* table;   ///< the table it lists
    const char* box;     ///< how the box of a list that cannot be read begins
};

const ListCase kLists[] = {
    {"KEY_MAINT_CLIENT", "FClientLstMaint", "lvwClients", "TAVOClient",
     "Unable to load client list: "},
    {"KEY_MAINT_IDENTDESC", "FIdentLstMaint", "lvwMain", "TAVOIdent",
     "Unable to load identifier list: "},
    {"KEY_MAINT_ACCTCODESTRUCT", "FAcctStructLstMaint", "lvwMain", "TAVOConfigAccountLevel",
     "Unable to load account code structure list: "},
    {"KEY_MAINT_REPORTLIST", "FReportLstMaint", "lvwMain", "TAVOReport",
     "Unable to load report list: "},
    {"KEY_MAINT_HEADLINE", "FHeadlineLstMaint", "lvwMain", "TAVOHeadline",
     "Unable to load headline list: "},
    {"KEY_PROCESS_CPUNORM", "FCpuNormLstMaint", "lvwMain", "TAVOCPUNormalization",
     "Unable to load CPU Normalization list: "},
};

/// The main window over a database with one row in each listed table, and
/// the windows of those lists registered.
class ListRefreshUnread : public test::UnreadMainWindowTest {
  protected:
    void SetUp() override {
        UnreadMainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CMainController::Windows& windows = main->controller.RegisteredWindows();
        AddClientWindows(windows);
        AddReportCatalogueWindows(windows);
        AddReportDistributionWindows(windows);
        AddRateWindows(windows);
        test::CreateTables(
            conn, settings,
            {EAdminTable_Client, EAdminTable_Ident, EAdminTable_DetailIdent,
             EAdminTable_RateIdentifiers, EAdminTable_ConfigAccountLevel, EAdminTable_Report,
             EAdminTable_Headline, EAdminTable_CPUNormalization});
        CTableClient clients;
        clients.SetAdoConnectionRef(conn);
        clients.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(clients.AddClient(0, "ACME", "STANDARD")) << clients.LastErrorMessage();
        CTableIdent idents;
        idents.SetAdoConnectionRef(conn);
        idents.SetConfigSettingsRef(settings.get());
        int32_t ident = 0;
        ASSERT_TRUE(idents.AddIdent("JOB", "Job name", ident)) << idents.LastErrorMessage();
        outside->Execute(
            "INSERT INTO TAVOConfigAccountLevel (AccountStructureName, StartPosition, "
            "AccountLevel, AccountLength, AccountDescription) VALUES ('STANDARD', 1, 1, 4, 'L1')");
        CTableReport reports;
        reports.SetAdoConnectionRef(conn);
        reports.SetConfigSettingsRef(settings.get());
        int32_t report = 0;
        ASSERT_TRUE(reports.AddReport("Invoice", report)) << reports.LastErrorMessage();
        CTableHeadline headlines;
        headlines.SetAdoConnectionRef(conn);
        headlines.SetConfigSettingsRef(settings.get());
        int32_t headline = 0;
        ASSERT_TRUE(headlines.AddHeadline(headline, vb::MakeDate(2026, 1, 5), "News", ""))
            << headlines.LastErrorMessage();
        outside->Execute(
            "INSERT INTO TAVOCPUNormalization (SystemID, WorkID, Factor) VALUES ('SYS1', 'APP', "
            "1.5)");
        host.msgBox->shown.clear();
    }

    /// Every row of the listed tables, read on the test's own connection.
    Rows Stored() {
        Rows rows;
        for (const ListCase& c : kLists)
            for (std::string& row : test::Rows(outside, std::string("SELECT * FROM ") + c.table))
                rows.push_back(c.table + (":" + row));
        return rows;
    }

    /// Opens the list through the main window, keeps its rows from being
    /// read (`renamed`: its table renamed away, else MakeUnreadable),
    /// refreshes it and returns the rows it shows before and after.
    std::pair<Rows, Rows> RefreshUnread(const ListCase& c, bool renamed) {
        std::pair<Rows, Rows> shown;
        const auto texts = [](const CKeyedList& list) {
            Rows rows;
            for (int r = 0; r < list.Count(); ++r) rows.push_back(list.Text(r, 0).toStdString());
            return rows;
        };
        test::WindowScript script;
        script.When(c.window, [&](QWidget& window) {
            auto* list = Find<CKeyedList>(&window, c.list);
            shown.first = texts(*list);
            QAction* refresh = nullptr;
            for (QAction* action : window.findChildren<QAction*>())
                if (action->shortcut() == QKeySequence(Qt::Key_F5)) refresh = action;
            if (refresh == nullptr) {
                ADD_FAILURE() << "no F5 refresh";
                window.hide();
                return;
            }
            if (renamed) {
                outside->Execute(std::string("ALTER TABLE ") + c.table + " RENAME TO ZZListAway");
            } else {
                MakeUnreadable({c.table});
            }
            refresh->trigger();
            if (renamed) {
                outside->Execute(std::string("ALTER TABLE ZZListAway RENAME TO ") + c.table);
            } else {
                ReleaseLock();
            }
            test::SaveScreenshot({&window}, std::string(c.window) + "-refresh-unread-" +
                                                (OnSqlite() ? "SQLite" : "PostgreSQL") +
                                                (renamed ? "-renamed" : ""));
            shown.second = texts(*list);
            window.hide();
        });
        main->controller.NodeClick(c.key);
        EXPECT_EQ(script.Shown(), Rows{c.window});
        return shown;
    }
};

TEST_P(ListRefreshUnread, ARefreshThatCannotReadSaysWhyAndKeepsTheRowsShown) {
    const Rows before = Stored();
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(std::string(c.window) + ", its table renamed away");
        host.msgBox->shown.clear();
        const auto [opened, refreshed] = RefreshUnread(c, true);
        EXPECT_EQ(opened.size(), 1u);
        EXPECT_EQ(refreshed, opened);
        ExpectOneFailureBox(c.box, false);
    }
    // The database unreadable last: on PostgreSQL the session stays ended.
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(std::string(c.window) + ", the database unreadable");
        host.msgBox->shown.clear();
        const auto [opened, refreshed] = RefreshUnread(c, false);
        EXPECT_EQ(opened.size(), 1u);
        EXPECT_EQ(refreshed, opened);
        ExpectOneFailureBox(c.box, !OnSqlite());
        if (!OnSqlite()) break;
    }
    EXPECT_EQ(Stored(), before);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ListRefreshUnread);

}  // namespace
}  // namespace tavo
