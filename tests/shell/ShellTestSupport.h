#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/IMainEnvironment.h"
#include "shell/IMainView.h"
#include "testsupport/Database.h"

namespace tavo::test {

/// Writes a text value of the machine hive (fails the test when it cannot).
void WriteMachineText(const std::string& key, const std::string& name, const std::string& text);
/// Registers `progId` as an external program at `file` with `version`.
void RegisterProgram(const std::string& progId, const std::string& file,
                     const std::string& version = "");

/// The main window in memory: it records what the logic did to it.
class MemoryMainView : public IMainView {
  public:
    std::string StatusText() const override { return status; }
    void StatusText(const std::string& text) override {
        status = text;
        statusHistory.push_back(text);
    }
    void LoadingTimerEnabled(bool enabled) override { timer = enabled; }
    void ControlsEnabled(bool enabled) override {
        controls = enabled;
        exit = enabled;
    }
    bool ExitEnabled() const override { return exit; }
    void ExitEnabled(bool enabled) override { exit = enabled; }
    void WaitCursor(bool wait) override { waitCursor = wait; }
    void Repaint() override { ++repaints; }
    void Caption(const std::string& text) override { caption = text; }
    void HideWindow() override { hidden = true; }

    void SelectorClear() override {
        selector.clear();
        selected = -1;
    }
    void SelectorAdd(const std::string& text) override { selector.push_back(text); }
    void SelectorSelect(int index) override { selected = index; }
    std::string SelectorText() const override {
        return selected >= 0 ? selector[static_cast<std::size_t>(selected)] : "";
    }

    int TreeCount() const override { return static_cast<int>(tree.size()); }
    void TreeClear() override {
        tree.clear();
        selectedKey.clear();
    }
    void TreeAdd(const MNavigationMenu::MenuNode& node) override { tree.push_back(node); }
    std::string TreeSelectedKey() const override { return selectedKey; }
    void TreeSelect(const std::string& key, bool ensureVisible) override;
    bool TreeExpanded(const std::string& key) const override;
    void TreeExpanded(const std::string& key, bool expanded) override;
    std::string ActiveMenuKey() const override { return activeMenuKey; }

    MNavigationMenu::MenuNode* Node(const std::string& key);

    std::string status;
    std::vector<std::string> statusHistory;
    bool timer = false;
    bool controls = true;
    bool exit = true;
    bool waitCursor = false;
    int repaints = 0;
    std::string caption;
    bool hidden = false;
    std::vector<std::string> selector;
    int selected = -1;
    std::vector<MNavigationMenu::MenuNode> tree;
    std::string selectedKey;
    bool lastSelectEnsuredVisible = false;
    std::string activeMenuKey;
};

/// A data-source store, configuration objects and connections in memory. A
/// data source whose DSN is "good" opens a real database (SQLite unless the
/// product is given); "closed" gives a connection that is not open; any other
/// DSN fails to open.
class MemoryEnvironment : public IMainEnvironment {
  public:
    explicit MemoryEnvironment(DbKind kind = DbKind::SQLite);
    ~MemoryEnvironment() override;

    std::string DefaultAdminWebSiteUID() override { return defaultId; }
    void DefaultAdminWebSiteUID(const std::string& id) override {
        defaultId = id;
        ++defaultWrites;
    }
    /// The store holds no values apart from its entries: the default only.
    void KeepDataSource(const std::string& id, const DataSourceInfo&) override {
        DefaultAdminWebSiteUID(id);
    }
    bool DataSourceIds(std::vector<std::string>& ids, std::string& error) override;
    bool DataSourceEntry(const std::string& id, DataSourceInfo& entry) override;
    bool RestoreDataSourceEntry(const std::string& id, const DataSourceInfo& entry,
                                std::string& error) override;
    std::unique_ptr<IMainSettings> NewSettings() override;
    std::string ConnectionString(const DataSourceInfo& source) override;
    std::shared_ptr<ado::Connection> OpenConnection(const DataSourceInfo& source) override;
    std::string LastConnectionFailure() const override { return connectionFailure; }
    std::string DriverOf(const std::string& dsn) override { return dsn.empty() ? "" : "SQLite3"; }
    std::string DatabaseFileOf(const std::string& dsn) override {
        return dsn.empty() ? "" : "/data/" + dsn + ".db";
    }
    std::string UnreadableDatabase(const std::shared_ptr<ado::Connection>&,
                                   const std::shared_ptr<CConfigSettings>&) override {
        return unreadable;
    }
    std::vector<std::unique_ptr<IStartupProcess>> NewStartupSteps() override;
    bool RunConversionBuilder() override { return conversionBuilderRuns; }

    /// Adds a data source (in store order).
    void Add(const std::string& id, DataSourceInfo info);

    // The store.
    std::vector<std::pair<std::string, DataSourceInfo>> sources;
    std::string defaultId;
    int defaultWrites = 0;
    bool listFails = false;
    /// Whether writing an entry back fails ("store is read-only").
    bool restoreFails = false;
    int restores = 0;
    // Configuration objects.
    /// The object every configuration object lends to the windows (none unless set).
    std::shared_ptr<CConfigSettings> settingsObject;
    /// The connection string of the database that "good" opens.
    std::string DatabaseConnectionString() const;
    /// Appended to the connection string of every connection "good" opens
    /// (";Timeout=2000": the SQLite data source's wait for another program's
    /// lock); set it before connecting.
    std::string connectionExtra;
    /// The database that "good" opens (not available when its product is not reachable here).
    const TestDatabase& Database() const { return *db_; }
    long dbType = 5;
    int settingsMade = 0;
    int loads = 0;
    std::vector<long> preparedWithReopen;
    /// How often the stored command time-out was given to an open connection.
    int storedTimeoutsTaken = 0;
    // Connections.
    int opens = 0;
    /// What LastConnectionFailure answers.
    std::string connectionFailure;
    /// What UnreadableDatabase answers for every open connection.
    std::string unreadable;
    // Start-up steps: "name" or "name:error" runs in order; each run is logged.
    std::vector<std::string> stepScript{"one", "two"};
    std::vector<std::string> stepLog;
    bool conversionBuilderRuns = false;

  private:
    std::unique_ptr<TestDatabase> db_;
};

}  // namespace tavo::test
