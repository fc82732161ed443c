/*
 * Stands in for the registry entries, the window and the environment that the main window's logic
 * works with, so tests can script them and read back what happened. The environment owns the
 * state: the settings objects and start-up steps it hands out hold references to its counters and
 * its log, so it must outlive them. Which connection a data source gets depends on its DSN name
 * alone. Data source ids are compared without regard to case throughout.
 */
#include "ShellTestSupport.h"

#include "ado/Connection.h"
#include "platform/CConfigSettings.h"
#include "utilities/CRegValue.h"
#include "vb/Strings.h"
#include "win/Components.h"

namespace tavo::test {

void WriteMachineText(const std::string& key, const std::string& name, const std::string& text) {
    CRegValue value;
    value.SetKey(win::Hive::LocalMachine);
    value.SetSubKey(key);
    value.SetValueName(name);
    value.SetDataType(1);
    value.SetValue(vb::Variant(text));
    // A fatal assertion leaves this helper only; the calling test goes on with its next statement.
    ASSERT_TRUE(value.Update());
}

void RegisterProgram(const std::string& progId, const std::string& file,
                     const std::string& version) {
    const win::Component program{
        progId, "{" + progId + "}", win::ComponentKind::Program, file, version, version};
    ASSERT_EQ(win::Components::Register(program), 0);
}

// An unknown key selects nothing. With `ensureVisible` the loop climbs the parent keys and expands
// the ancestors, not the node itself: for an entry under a branch under the root, the branch and
// the root are opened. It ends at a node without a parent key or at a parent that is not in the
// tree.
void MemoryMainView::TreeSelect(const std::string& key, bool ensureVisible) {
    selectedKey = Node(key) != nullptr ? key : "";
    lastSelectEnsuredVisible = ensureVisible;
    if (!ensureVisible || selectedKey.empty()) return;
    for (auto* node = Node(key); node != nullptr && !node->parentKey.empty();) {
        node = Node(node->parentKey);
        if (node != nullptr) node->expanded = true;
    }
}

// The pointer leads into `tree`, so adding or clearing nodes can make it invalid.
MNavigationMenu::MenuNode* MemoryMainView::Node(const std::string& key) {
    for (auto& node : tree)
        if (node.key == key) return &node;
    return nullptr;
}

bool MemoryMainView::TreeExpanded(const std::string& key) const {
    for (const auto& node : tree)
        if (node.key == key) return node.expanded;
    return false;
}

void MemoryMainView::TreeExpanded(const std::string& key, bool expanded) {
    if (auto* node = Node(key)) node->expanded = expanded;
}

namespace {

// Keeps a reference to the environment but a copy of the data source: counters and the database
// type are shared live, while later edits of the stored entry do not reach a settings object
// already made.
class MemorySettings : public IMainSettings {
  public:
    MemorySettings(MemoryEnvironment& env, DataSourceInfo source)
        : env_(env), source_(std::move(source)) {}
    std::shared_ptr<CConfigSettings> Object() const override { return env_.settingsObject; }
    // The configuration object is the dialect's source too, as in the real
    // environment.
    std::shared_ptr<IDBInfoSource> InfoSource() override { return env_.settingsObject; }
    DataSourceInfo DataSource() override { return source_; }
    void Load() override { ++env_.loads; }
    long DBType() override { return env_.dbType; }
    void PrepareConnection(const std::shared_ptr<ado::Connection>&, bool reopened) override {
        env_.preparedWithReopen.push_back(reopened ? 1 : 0);
    }
    void TakeStoredTimeout(const std::shared_ptr<ado::Connection>&) override {
        ++env_.storedTimeoutsTaken;
    }

  private:
    MemoryEnvironment& env_;
    DataSourceInfo source_;
};

class ScriptedStep : public IStartupProcess {
  public:
    ScriptedStep(std::vector<std::string>& log, std::string name, std::string error)
        : log_(log), name_(std::move(name)), error_(std::move(error)) {}
    void AdoConnectionRef(std::shared_ptr<ado::Connection> c) override { connection_ = c; }
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings>) override {}
    std::string DisplayMessage() const override { return "Step " + name_; }
    std::string LastErrorMessage() const override { return last_; }
    bool Startup() override {
        // A step started before it was given a connection shows up in the log, for example as "one
        // without connection".
        log_.push_back(name_ + (connection_ ? "" : " without connection"));
        // The error is set when the step runs, so LastErrorMessage is empty before Startup. An
        // empty scripted error means success.
        last_ = error_;
        return last_.empty();
    }

  private:
    std::vector<std::string>& log_;
    std::string name_, error_, last_;
    std::shared_ptr<ado::Connection> connection_;
};

}  // namespace

MemoryEnvironment::MemoryEnvironment(DbKind kind) : db_(std::make_unique<TestDatabase>(kind)) {}
MemoryEnvironment::~MemoryEnvironment() = default;

std::string MemoryEnvironment::DatabaseConnectionString() const {
    return db_->ConnectionString() + connectionExtra;
}

void MemoryEnvironment::Add(const std::string& id, DataSourceInfo info) {
    sources.emplace_back(id, std::move(info));
}

bool MemoryEnvironment::DataSourceIds(std::vector<std::string>& ids, std::string& error) {
    // Cleared before the failure check, so a failed listing leaves no old ids behind.
    ids.clear();
    if (listFails) {
        error = "store unreadable";
        return false;
    }
    for (const auto& [id, info] : sources) ids.push_back(id);
    return true;
}

bool MemoryEnvironment::DataSourceEntry(const std::string& id, DataSourceInfo& entry) {
    for (const auto& [stored, info] : sources)
        if (vb::UCase(stored) == vb::UCase(id)) {
            entry = info;
            return true;
        }
    // Blanks the caller's entry, so an unknown id cannot leave the values of an earlier lookup in
    // it.
    entry = {};
    return false;
}

bool MemoryEnvironment::RestoreDataSourceEntry(const std::string& id, const DataSourceInfo& entry,
                                               std::string& error) {
    // Counted before the failure check, so failed attempts are included.
    ++restores;
    if (restoreFails) {
        error = "Unable to update TAVO Data Source '" + id + "': store is read-only";
        return false;
    }
    for (auto& [stored, info] : sources)
        if (vb::UCase(stored) == vb::UCase(id)) {
            info = entry;
            return true;
        }
    // An id that is not stored yet goes to the end of the list; a stored one, handled above, keeps
    // its place and spelling.
    sources.emplace_back(id, entry);
    return true;
}

std::unique_ptr<IMainSettings> MemoryEnvironment::NewSettings() {
    ++settingsMade;
    // Stays blank when no default is set or when the default is not among the sources.
    DataSourceInfo source;
    for (const auto& [id, info] : sources)
        if (!defaultId.empty() && vb::UCase(id) == vb::UCase(defaultId)) source = info;
    return std::make_unique<MemorySettings>(*this, source);
}

std::string MemoryEnvironment::ConnectionString(const DataSourceInfo& source) {
    return "DSN=" + source.name + ";UID=" + source.userId + ";PWD=" + source.password +
           ";TAVODBObjectPrefix=" + source.objectPrefix;
}

std::shared_ptr<ado::Connection> MemoryEnvironment::OpenConnection(const DataSourceInfo& source) {
    // Counts failed attempts too. A caller has to tell two bad results apart: a connection object
    // that is not open, and null.
    ++opens;
    if (source.name == "closed") return std::make_shared<ado::Connection>();
    if (source.name != "good" || !db_->Available()) return nullptr;
    // The plain open does not take the extra text from here, so with `connectionExtra` set the
    // connection is opened from the complete string instead.
    if (connectionExtra.empty()) return db_->Open();
    auto connection = std::make_shared<ado::Connection>();
    connection->Open(DatabaseConnectionString());
    return connection;
}

std::vector<std::unique_ptr<IStartupProcess>> MemoryEnvironment::NewStartupSteps() {
    std::vector<std::unique_ptr<IStartupProcess>> steps;
    for (const std::string& line : stepScript) {
        // Only the first colon splits: "two:no table: x" gives the name "two" and the error "no
        // table: x". Without a colon the whole line is the name and the step succeeds.
        const auto colon = line.find(':');
        steps.push_back(std::make_unique<ScriptedStep>(
            stepLog, line.substr(0, colon),
            colon == std::string::npos ? "" : line.substr(colon + 1)));
    }
    return steps;
}

}  // namespace tavo::test
