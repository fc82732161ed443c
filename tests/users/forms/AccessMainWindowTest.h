#pragma once

#include "../AccessTables.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "users/CTableUserGroup.h"

namespace tavo::test {

/// The main window connected to a database with the access tables, on
/// SQLite and on PostgreSQL, with the user windows registered and `store`
/// lent the main window's connection: the tests open "Users" and "Groups" as
/// the administrator does.
class AccessMainWindowTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddUserWindows(main->controller.RegisteredWindows());
        CreateTables(conn, settings, AccessTables());
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
    }

    CTableUserGroup store;
};

}  // namespace tavo::test
