// The two table managers (System Administration's "Database Table Manager"
// and Chargeback's "Table Manager") as the administrator opens them: through
// the main window, whose one table registry object serves every opening.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "host/Scripted.h"
#include "platform/EAdminTables.h"
#include "platform/MAdoHelper.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "tools/CTableManagerRows.h"
#include "utilities/forms/CKeyedList.h"

extern char** environ;

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Find;

const std::string kChild = TAVO_BINARY_DIR "/tests/tools/forms/table_export_child";

/// The hidden names (".tavo-...") of a folder, sorted.
std::vector<std::string> Hidden(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".tavo-", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// One of the two windows: its navigation key, window, how it ticks the
/// client table, its export button and the start of its failure box.
struct ManagerWindow {
    const char* key;
    const char* window;
    std::function<void(QWidget&)> tickClients;
    const char* exportButton;
    const char* failure;
};

std::vector<ManagerWindow> Windows() {
    return {{"KEY_MAINT_DBTABLES", "FDBTableManager",
             [](QWidget& w) {
                 auto* list = Find<QTreeWidget>(&w, "lvwMain");
                 for (int i = 0; i < list->topLevelItemCount(); ++i)
                     if (list->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString() ==
                         CTableManagerRows::Key(EAdminTable_Client))
                         list->topLevelItem(i)->setCheckState(0, Qt::Checked);
             },
             "btnUnloadTables", "Unable to export tables: "},
            {"KEY_MAINT_CBTABLES", "FCBTableManager",
             [](QWidget& w) { Find<QCheckBox>(&w, "chkTableClient")->click(); }, "btnUnloadTables",
             "Unable to unload tables: "}};
}

class TableManagerFromTheMainWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        test::MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddToolsWindows(main->controller.RegisteredWindows());
        AddClientWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings, {EAdminTable_Client, EAdminTable_Rate});
        conn->Execute(
            "INSERT INTO TAVORate (RateTable, RateCode, RateIndex) VALUES ('STD', 'R1', 1)");
        conn->Execute(test::InsertSeries(GetParam(), "TAVOClient (AccountCode, AccountName)", 1,
                                         2000, "'A' || n, 'Client number ' || n"));
    }

    /// Opens `window` from the main window, ticks the client table, exports it
    /// into `folder` and closes the window; the boxes shown are the prompts.
    void ExportClients(const ManagerWindow& window, const fs::path& folder,
                       const std::string& screenshot = "") {
        test::WindowScript script;
        script.When(window.window, [&](QWidget& w) {
            window.tickClients(w);
            dialogs.dialogs->ChooseFolder(folder.string());
            Find<QPushButton>(&w, window.exportButton)->click();
            if (!screenshot.empty()) test::SaveScreenshot({&w}, screenshot);
            Find<QPushButton>(&w, "btnOK")->click();
        });
        main->controller.NodeClick(window.key);
        EXPECT_EQ(script.Shown(), std::vector<std::string>{window.window});
    }

    test::ScopedCommonDialogs dialogs;
};

// A refusal before anything ran names the step it refused at, and neither
// the existence test nor a statement of an earlier export.
TEST_P(TableManagerFromTheMainWindow, ARefusalNamesItsStepAndNoStatementOfAnEarlierExport) {
    for (const ManagerWindow& window : Windows()) {
        SCOPED_TRACE(window.key);
        test::TempDir out;
        host.msgBox->shown.clear();
        ExportClients(window, out.path());
        ASSERT_TRUE(fs::exists(out / "TAVOClient.txt")) << ::testing::PrintToString(
            host.msgBox->Prompts());
        fs::permissions(out / "TAVOClient.txt",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        host.msgBox->shown.clear();
        ExportClients(window, out.path(),
                      std::string("TableManager-Refusal-") + window.window + "-" +
                          test::DbKindName(GetParam()));
        EXPECT_EQ(host.msgBox->Prompts(),
                  std::vector<std::string>{std::string(window.failure) + "File '" +
                                           (out / "TAVOClient.txt").string() +
                                           "' is read-only.\r\n\r\nLast Function: Table Manager - "
                                           "Unload Tables - TAVOClient\r\n\r\n"});
    }
}

// The main window lends its one table manager to both windows: Chargeback
// Tables exports after the Database Table Manager, which showed the
// manager's texts while it was open, has gone.
TEST_P(TableManagerFromTheMainWindow, ChargebackTablesExportsAfterTheDatabaseTableManagerWent) {
    test::WindowScript script;
    script.When("FDBTableManager",
                [](QWidget& w) { Find<QPushButton>(&w, "btnOK")->click(); });
    main->controller.NodeClick("KEY_MAINT_DBTABLES");
    ASSERT_EQ(script.Shown(), std::vector<std::string>{"FDBTableManager"});
    test::TempDir out;
    host.msgBox->shown.clear();
    ExportClients(Windows()[1], out.path());
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{"Selected tables have been unloaded."});
    EXPECT_TRUE(fs::exists(out / "TAVOClient.txt"));
}

// An export ended by its file size limit halfway (in a program of its own)
// leaves its hidden temporary files; the next export removes them, and only
// those of programs that have ended.
TEST_P(TableManagerFromTheMainWindow, AnExportRemovesTheTemporaryFilesAKilledExportLeft) {
    test::TempDir out;
    const std::string live = ".tavo-TAVORate.txt." + std::to_string(::getpid()) + ".89abcdef.1";
    out.Write(live, "a save of a program still running");
    out.Write(".tavo-notes.txt", "not a temporary file");
    {
        const std::vector<std::string> args = {kChild,
                                               main->env.DatabaseConnectionString(),
                                               out.path().string(),
                                               "16384",
                                               std::to_string(EAdminTable_Client),
                                               std::to_string(EAdminTable_Rate)};
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, kChild.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the export was not ended: status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    }
    const std::vector<std::string> left = Hidden(out.path());
    ASSERT_EQ(left.size(), 4u) << ::testing::PrintToString(left)
                               << ": the rate table's file and part of the clients' were left";

    host.msgBox->shown.clear();
    ExportClients(Windows()[1], out.path(),
                  "TableManager-LeftoversRemoved-" + test::DbKindName(GetParam()));
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{"Selected tables have been unloaded."});
    EXPECT_EQ(Hidden(out.path()), (std::vector<std::string>{".tavo-TAVORate.txt." +
                                                                 std::to_string(::getpid()) +
                                                                 ".89abcdef.1",
                                                             ".tavo-notes.txt"}));
    EXPECT_TRUE(fs::exists(out / "TAVOClient.txt"));
}

constexpr const char* kAuditRefusal = "audit: could not send data to the audit service";

// Load Selected Tables refused by a site's trigger whose text quotes "could
// not send data": the box gives the trigger's text and no word of a lost
// connection, the connection stays in use and the next window opens. The
// database ending the connection afterwards still gives the way back, once.
TEST_P(TableManagerFromTheMainWindow, AServerErrorQuotingALostConnectionLeavesTheConnectionInUse) {
    const std::string wayBack = MAdoHelper::LostConnectionText();
    test::TempDir out;
    ExportClients(Windows()[0], out.path());
    ASSERT_TRUE(fs::exists(out / "TAVOClient.txt"));
    // A site's trigger refuses every new client with a text of its own.
    test::RefuseStatements(GetParam(), *conn, "TAVOClient", "INSERT", kAuditRefusal);
    host.msgBox->shown.clear();

    test::WindowScript script;
    script.When("FDBTableManager", [&](QWidget& w) {
        Windows()[0].tickClients(w);
        dialogs.dialogs->ChooseFolder(out.path().string());
        host.msgBox->Answer(host::vbYes);
        host.msgBox->Answer(host::vbOK);
        Find<QPushButton>(&w, "btnLoadTables")->click();
        test::SaveScreenshot({&w},
                             "TableManager-LoadRefusedByATrigger-" + test::DbKindName(GetParam()));
        Find<QPushButton>(&w, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_DBTABLES");
    ASSERT_EQ(script.Shown(), std::vector<std::string>{"FDBTableManager"});
    const std::vector<std::string> prompts = host.msgBox->Prompts();
    ASSERT_EQ(prompts.size(), 3u) << ::testing::PrintToString(prompts);
    const std::string refused = prompts[2];
    EXPECT_EQ(refused.rfind("Unable to load tables: ", 0), 0u) << refused;
    EXPECT_NE(refused.find(kAuditRefusal), std::string::npos) << refused;
    EXPECT_EQ(refused.find(wayBack), std::string::npos) << refused;
    EXPECT_FALSE(conn->IsLost());
    EXPECT_EQ(test::Rows(conn, "SELECT COUNT(*) FROM TAVOClient"),
              std::vector<std::string>{"2000|"})
        << "the load was rolled back";

    // The next window opens on the same connection.
    host.msgBox->shown.clear();
    test::WindowScript next;
    long listed = -1;
    next.When("FClientLstMaint", [&](QWidget& list) {
        listed = Find<CKeyedList>(&list, "lvwClients")->Count();
        Find<QPushButton>(&list, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_CLIENT");
    EXPECT_EQ(next.Shown(), std::vector<std::string>{"FClientLstMaint"});
    EXPECT_EQ(listed, 2000);
    EXPECT_TRUE(host.msgBox->Prompts().empty()) << host.msgBox->Prompts().at(0);

    // The database ends the connection: the next window says so, once.
    if (GetParam() == test::DbKind::SQLite) {
        fs::remove(main->env.Database().File());
    } else {
        const std::string pid =
            vb::CStr(conn->Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
        auto admin = main->env.Database().Open();
        ASSERT_TRUE(vb::CBool(
            admin->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")->Fields(0L).Value()));
    }
    test::WindowScript lost;  // a list that could not be read is not shown
    main->controller.NodeClick("KEY_MAINT_CLIENT");
    const std::vector<std::string> said = host.msgBox->Prompts();
    ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
    EXPECT_NE(said[0].find(wayBack), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find(wayBack), said[0].rfind(wayBack)) << "said once: " << said[0];
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TableManagerFromTheMainWindow);

}  // namespace
}  // namespace tavo
