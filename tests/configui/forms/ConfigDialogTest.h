#pragma once

#include <string>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "platform/CConfigSettings.h"

namespace tavo::test {

/// "Configuration Information" registered on the main window, over the
/// configuration tables of a database (SQLite or PostgreSQL) whose settings
/// the windows' settings object has read; OK finds a script time-out it takes.
class ConfigDialogTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddConfigWindows(main->controller.RegisteredWindows());
        CreateConfigTables(*conn);
        settings->Load();
        // OK needs a script time-out from 600 to 2700.
        settings->SetWebReportScriptTimeout(900);
    }
    /// The stored value of the option `name`.
    std::string Stored(const std::string& name) {
        return QueryText(
            *conn,
            "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName = '" + name + "'");
    }

    ScopedHives hives;
    AdminFolder admin{ReadFile(ShippedDefaultsFile())};
};

}  // namespace tavo::test
