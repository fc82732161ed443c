#pragma once

#include <memory>
#include <string>

#include "ShellTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "shell/CMainController.h"

namespace tavo::test {

/// The main window's logic over the memory view and environment, connected to
/// the data source "Main" (DSN "good": a real database, SQLite unless the
/// product is given). A test registers its area's windows on
/// `controller.RegisteredWindows()` and clicks the nodes; it makes its
/// scripted host before this, since connecting may show a message.
struct ConnectedMainWindow {
    /// `connectionExtra`: see MemoryEnvironment::connectionExtra.
    explicit ConnectedMainWindow(DbKind kind = DbKind::SQLite,
                                 const std::string& connectionExtra = "")
        : env(kind) {
        env.connectionExtra = connectionExtra;
        env.Add("Main", {"good", "admin", "secret", "", ""});
        env.defaultId = "Main";
        controller.ConnectAndRefresh();
    }

    MemoryMainView view;
    MemoryEnvironment env;
    CMainController controller{view, env};
};

/// Base of tests that open windows through the main window over a real
/// database, on SQLite and on PostgreSQL (`GetParam()`): SetUp connects,
/// lends the windows a configuration object of that database, and skips
/// (with the reason) when the product is not reachable here. A test
/// registers its area's windows and makes its tables after SetUp.
class MainWindowTest : public ::testing::TestWithParam<DbKind> {
  protected:
    /// What the test adds to the data source's connection string.
    virtual std::string ConnectionExtra() const { return {}; }
    void SetUp() override {
        main = std::make_unique<ConnectedMainWindow>(GetParam(), ConnectionExtra());
        const TestDatabase& db = main->env.Database();
        if (!db.Available()) GTEST_SKIP() << db.SkipReason();
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(main->env.DatabaseConnectionString());
        main->env.settingsObject = settings;
        conn = main->controller.AdoConnection();
        ASSERT_NE(conn, nullptr);
    }

    host::ScopedScriptedHost host;
    std::unique_ptr<ConnectedMainWindow> main;
    std::shared_ptr<CConfigSettings> settings;
    std::shared_ptr<ado::Connection> conn;
};

}  // namespace tavo::test
