#include "shell/CMainController.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/SharedLockWait.h"
#include "host/Host.h"
#include "platform/MAdoHelper.h"
#include "reports/MReportFormatter.h"
#include "schema/CTableManager.h"
#include "shell/CBusyScope.h"
#include "shell/CStartupDbUpgrade.h"
#include "shell/IMainView.h"
#include "shell/MNavigationMenu.h"
#include "vb/Strings.h"

namespace tavo {

int CMainController::adviceUsers_ = 0;

namespace {

constexpr int CriticalBox = host::vbCritical | host::vbOKOnly;
/// What a start-up whose first read passed and a later read or step
/// outwaited another program's lock could not do.
constexpr const char* UnfinishedStartup =
    "the start-up could not finish reading it. Start again when that program has finished.";
/// The tree entry of the Database Initialization window.
constexpr const char* KeyDatabaseInitialize = "KEY_MAINT_DBINITIALIZE";

std::string Upper(const std::string& text) {
    return vb::UCase(text);
}

std::string OrNone(const std::string& text) {
    return text.empty() ? "<none>" : text;
}

bool IsOpen(const std::shared_ptr<ado::Connection>& connection) {
    return MAdoHelper::IsConnectionOpen(connection);
}

/// Every message box of the program that shows the failure of a connection
/// the database ended says how to connect anew, whichever window or run put
/// its text together.
class LostConnectionAdvice : public host::IFailureAdvice {
  public:
    std::string AdviceFor(const std::string& prompt) override {
        return MAdoHelper::LostConnectionAdvice(prompt);
    }
};

std::string ConnectionAdvice() {
    return std::string(
               "TAVO Server Administrator was not able to make a connection to Reporting "
               "Services.\r\n") +
           "Please check the following: \r\n\r\n" +
           "1.) Make sure IIS and Reporting Services is running. \r\n" +
           "2.) Open the Web\\TAVOReporting\\Web.Config file and make sure the " +
           "TAVOReporting." + MReportFormatter::DefaultReportServerHost + ".ReportingService" +
           " key is set to the correct Reporting Services location.  Please see documentation "
           "for further explanation";
}

}  // namespace

/// Marks one user action: the outermost resets the one-box rule for
/// connection failures.
struct CMainController::UserAction {
    explicit UserAction(CMainController& c) : c_(c) {
        if (c_.actionDepth_++ == 0) c_.failureShown_ = false;
    }
    ~UserAction() { --c_.actionDepth_; }
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;
    CMainController& c_;
};

/// What is in use while the store's data source is opened in its place.
struct CMainController::KeptDataSource {
    std::shared_ptr<ado::Connection> connection;
    std::unique_ptr<IMainSettings> settings;
    std::shared_ptr<CTableManager> tableManager;
    std::string connectionString;
    long generation = 0;
    long stepsRanFor = -1;
};

/// One start-up of a connection (its opening, the start-up steps and the
/// tree): on SQLite its statements share one wait for other programs' locks,
/// whichever connection runs them, and the window serves its events between
/// the slices of that wait. Where `exitEnds`, Exit stays usable meanwhile and
/// ends the wait (RequestExit).
class CMainController::StartupWait {
  public:
    StartupWait(CMainController& c, bool exitEnds)
        : c_(c),
          outer_(c.startupWait_),
          exitEnds_(exitEnds),
          exitBefore_(c.view_.ExitEnabled()),
          wait_([&c] {
              host::Yield();
              return !c.exitRequested_;
          }) {
        c_.startupWait_ = this;
        if (exitEnds_) c_.view_.ExitEnabled(true);
    }
    ~StartupWait() {
        if (exitEnds_) c_.view_.ExitEnabled(exitBefore_);
        c_.startupWait_ = outer_;
    }
    StartupWait(const StartupWait&) = delete;
    StartupWait& operator=(const StartupWait&) = delete;

    /// The wait of `connection`, just opened, unless one was set.
    void Limit(const std::shared_ptr<ado::Connection>& connection) {
        if (!wait_.Limited()) wait_.Limit(c_.env_.StartupLockWait(connection, waitName_));
    }
    bool Spent() const { return wait_.Spent(); }
    /// What the user is told was waited.
    const std::string& WaitName() const { return waitName_; }

  private:
    CMainController& c_;
    StartupWait* outer_;
    bool exitEnds_;
    bool exitBefore_;
    ado::SharedLockWait wait_;
    std::string waitName_;
};

CMainController::CMainController(IMainView& view, IMainEnvironment& environment)
    : view_(view), env_(environment) {
    windows_.dataSourceInUse = [this] { return DataSourceInUse(); };
    if (adviceUsers_++ == 0) host::SetFailureAdvice(std::make_shared<LostConnectionAdvice>());
}

std::string CMainController::DataSourceInUse() {
    // One whose connection the database ended stays in use until it is
    // chosen again or another is.
    return IsOpen(connection_) || MAdoHelper::IsConnectionLost(connection_)
               ? env_.DefaultAdminWebSiteUID()
               : std::string();
}

CMainController::~CMainController() {
    DropConnection();
    if (--adviceUsers_ == 0) host::SetFailureAdvice(nullptr);
}

const std::vector<WindowEntry>& CMainController::WindowEntries() {
    static const std::vector<WindowEntry> entries{
        {"KEY_MAINT_CLIENT", "CFClientLstMaint", false},
        {"KEY_MAINT_RATE", "CFRateCodeLstMaint", false},
        {"KEY_MAINT_RATEGROUP", "CFRateGroupMaint", false},
        {"KEY_MAINT_CBTABLES", "CFCBTableManager", false},
        {"KEY_MAINT_ACCTCODESTRUCT", "CFAcctStructLstMaint", false},
        {"KEY_MAINT_CALENDAR", "CFCalendar", false},
        {"KEY_PROCESS_DEFINITIONS", "CFProcessDefLstMaint", false},
        {"KEY_PROCESS_CPUNORM", "CFCpuNormLstMaint", false},
        {"KEY_PROCESS_EVENTVIEWER", "CFEventViewer", false},
        {"KEY_DATALOAD_TRACKING", "CFLoadTrackingMaint", false},
        {"KEY_DATALOAD_ARCHIVING", "CFLoadArchiving", false},
        {"KEY_DATALOAD_TAVOCBS", "CFTAVOCBSLoad", false},
        {"KEY_DATALOAD_TAVOMVS", "CFTAVOMVSLoad", false},
        {"KEY_DATALOAD_TAVODT", "CFTAVODesktopLoad", false},
        {"KEY_MAINT_DBTABLES", "CFDBTableManager", false},
        {"KEY_MAINT_DBOBJECTS", "CFDBObjectsMaint", false},
        {"KEY_MAINT_DBINITIALIZE", "CFDBInitialize", false},
        {"KEY_MAINT_DBUPGRADE", "CFDBUpgrade", false},
        {"KEY_MAINT_DBSPEXEC", "CFDBSPExec", false},
        {"KEY_DATABASE_PROFILER", "CFDatabaseProfiler", true},
        {"KEY_MAINT_CONFIG", "CFConfig", false},
        {"KEY_MAINT_IDENTDESC", "CFIdentLstMaint", false},
        {"KEY_MAINT_USERS", "CFUserLstMaint", false},
        {"KEY_MAINT_GROUPS", "CFGroupListMaint", false},
        {"KEY_MAINT_REPORTLIST", "CFReportLstMaint", false},
        {"KEY_MAINT_REPORTGROUPS", "CFReportGroupMaint", false},
        {"KEY_MAINT_REPORTDISTRIBUTION", "CFReportCycleLstMaint", false},
        {"KEY_MAINT_HEADLINE", "CFHeadlineLstMaint", false},
        {"KEY_MAINT_RESTARTIIS", "CFRestartIIS", false},
        {"KEY_MAINT_EVENTVIEWER", "CFEventViewer", false},
    };
    return entries;
}

bool CMainController::IsOwnerless(const std::string& key) {
    for (const WindowEntry& entry : WindowEntries())
        if (key == entry.key) return entry.ownerless;
    return false;
}

std::string CMainController::AppTitleShort() {
    return host::AppTitle;
}

std::string CMainController::AppTitleLong() {
    return AppTitleShort() + " " + std::to_string(TAVO_VERSION_MAJOR) + "." +
           std::to_string(TAVO_VERSION_MINOR);
}

std::string CMainController::VersionText() {
    return "Version " + std::to_string(TAVO_VERSION_MAJOR) + "." +
           std::to_string(TAVO_VERSION_MINOR);
}

// ---- Connection, configuration and table registry --------------------------

IMainSettings& CMainController::Settings() {
    if (!settings_) {
        settings_ = env_.NewSettings();
        if (IsOpen(connection_)) settings_->Load();
    }
    return *settings_;
}

std::shared_ptr<CConfigSettings> CMainController::ConfigSettings() {
    return Settings().Object();
}

std::shared_ptr<CTableManager> CMainController::TableManager() {
    if (!tableManager_) {
        // The registry needs the connection and the configuration object to
        // exist first: reading them may connect or reconnect.
        auto connection = AdoConnection();
        auto infoSource = Settings().InfoSource();
        tableManager_ = std::make_shared<CTableManager>();
        tableManager_->SetAdoConnectionRef(std::move(connection));
        tableManager_->SetConfigSettingsRef(std::move(infoSource));
    }
    return tableManager_;
}

std::string CMainController::AdoConnectionString() {
    const DataSourceInfo source = env_.NewSettings()->DataSource();
    if (source.name.empty()) return "";
    return env_.ConnectionString(source);
}

void CMainController::DropConnection() {
    tableManager_.reset();
    settings_.reset();
    CloseQuietly(connection_);
    connection_.reset();
}

void CMainController::ReportConnectionFailure(const std::string& text) {
    // After Exit nothing is left on the screen behind the closing window.
    if (failureShown_ || exitRequested_) return;
    failureShown_ = true;
    host::MsgBox(text, CriticalBox);
}

void CMainController::CloseQuietly(const std::shared_ptr<ado::Connection>& connection) {
    try {
        // One the database has ended is closed as well.
        if (connection) connection->Close();
    } catch (const std::exception&) {
    }
}

bool CMainController::StartupSpent() const {
    return startupWait_ != nullptr && startupWait_->Spent();
}

std::string CMainController::LockFailure(const std::string& failed,
                                         const std::string& outcome) const {
    const std::string wait = startupWait_ != nullptr && !startupWait_->WaitName().empty()
                                 ? startupWait_->WaitName()
                                 : std::string("the data source's timeout");
    return failed + "\n\n" + MAdoHelper::OtherProgramsLockSentence(wait, outcome);
}

std::string CMainController::CaptionOf(const std::string& id) {
    return id.empty() ? AppTitleShort() : id + " - " + AppTitleShort();
}

std::string CMainController::Open(bool reopened) {
    // A connection opened outside a start-up (a window's first use of it)
    // waits once too.
    std::optional<StartupWait> own;
    if (startupWait_ == nullptr) own.emplace(*this, /*exitEnds=*/false);
    StartupWait& wait = *startupWait_;
    view_.WaitCursor(true);
    view_.StatusText("Connecting...");
    view_.Repaint();
    host::Yield();
    std::shared_ptr<ado::Connection> connection;
    try {
        connection = env_.OpenConnection(Settings().DataSource());
    } catch (const std::exception&) {
        connection.reset();
    }
    connection_ = connection;
    ++connectionGeneration_;
    // Before any statement of the start-up, while "Connecting..." shows: a
    // database another program keeps locked ends it after one wait, not one
    // wait per statement; every later read of the start-up shares that wait.
    std::string locked;
    if (IsOpen(connection_)) {
        wait.Limit(connection_);
        locked = env_.OtherProgramsLock(connection_);
    }
    view_.WaitCursor(false);
    view_.StatusText("");
    view_.Repaint();
    host::Yield();
    const std::string failed =
        reopened ? "Unable to connect to database." : "Unable to make a connection to the database";
    if (!connection_) {
        const std::string reason = env_.LastConnectionFailure();
        return failed + (reason.empty() ? "" : "\n\n" + reason);
    }
    if (!IsOpen(connection_))
        return reopened ? "Unable to connect to database"
                        : "Unable to make a connection to the database";
    if (!locked.empty()) {
        CloseQuietly(connection_);
        return LockFailure(failed,
                           "nothing was read from it. Start again when that program has finished.");
    }
    try {
        Settings().PrepareConnection(connection_, reopened);
    } catch (const std::exception&) {
    }
    // Opened on something that is no database (a damaged file): not
    // connected, and said so with the database and the reason.
    std::string unreadable;
    if (!wait.Spent()) unreadable = env_.UnreadableDatabase(connection_, ConfigSettings());
    // The settings, read when the connection was prepared, or the database
    // could not be read for another program's lock: nothing of it is used.
    if (wait.Spent()) {
        CloseQuietly(connection_);
        return LockFailure(failed, UnfinishedStartup);
    }
    if (unreadable.empty()) return {};
    CloseQuietly(connection_);
    return failed + "\n\n" + unreadable;
}

std::shared_ptr<ado::Connection> CMainController::AdoConnection() {
    UserAction action(*this);
    std::string failure;
    auto connection = CurrentConnection(failure);
    if (!failure.empty()) ReportConnectionFailure(failure);
    return connection;
}

std::shared_ptr<ado::Connection> CMainController::CurrentConnection(std::string& failure) {
    failure.clear();
    if (!connection_) {
        const std::string connectionString = AdoConnectionString();
        // Another data source than the one the objects were made for: they go.
        if (connectionString != lastConnectionString_) {
            tableManager_.reset();
            settings_.reset();
        }
        lastConnectionString_ = connectionString;
        if (connectionString.empty()) return nullptr;
        failure = Open(/*reopened=*/false);
        return connection_;
    }
    if (AdoConnectionString() == lastConnectionString_) return connection_;

    tableManager_.reset();
    settings_.reset();
    if (IsOpen(connection_)) {
        CloseQuietly(connection_);
        connection_.reset();
    }
    const std::string connectionString = AdoConnectionString();
    if (connectionString.empty()) return connection_;
    lastConnectionString_ = connectionString;
    failure = Open(/*reopened=*/true);
    return connection_;
}

// ---- Start-up sequence and data sources ------------------------------------

void CMainController::ConnectAndRefresh() {
    UserAction action(*this);
    StartupWait wait(*this, /*exitEnds=*/true);
    std::string failure;
    const auto connection = CurrentConnection(failure);
    StartupProcessesRun();
    if (IsOpen(connection) && connection == connection_ && wait.Spent()) {
        // A step outwaited another program's lock: nothing of a start-up
        // that could not read its database is shown as usable.
        failure = LockFailure("Unable to make a connection to the database", UnfinishedStartup);
        DropConnection();
    } else if (IsOpen(connection)) {
        RefreshTreeview();
        return;
    }
    // No data source configured; or the list refresh has connected to another.
    if ((!connection && failure.empty()) || IsOpen(connection_)) return;
    ShowNoDataSourceInUse(failure.empty() ? "Unable to obtain a connection to the database"
                                          : failure);
}

void CMainController::StartupProcessesRun() {
    RefreshTAVODataSourceList();
    view_.Caption(CaptionOf(env_.DefaultAdminWebSiteUID()));
    const bool skip = host::KeyboardService().LeftShiftDown();
    if (IsOpen(connection_) && !skip && !stepsRunning_ && stepsRanFor_ != connectionGeneration_)
        RunStartupSteps();
    view_.StatusText("");
}

void CMainController::RunStartupSteps() {
    stepsRunning_ = true;
    stepsRanFor_ = connectionGeneration_;
    view_.WaitCursor(true);
    for (auto& step : env_.NewStartupSteps()) {
        auto* upgrade = dynamic_cast<CStartupDbUpgrade*>(step.get());
        if (upgrade != nullptr && windows_.upgradeWindow)
            upgrade->SetUpgradeWindow(
                [open = windows_.upgradeWindow](const auto& connection, const auto& settings) {
                    // The user works in the window, which waits as it shows.
                    const ado::SharedLockWait::Pause pause;
                    open(connection, settings);
                });
        if (upgrade != nullptr) SetInitializeWindow(*upgrade);
        step->AdoConnectionRef(AdoConnection());
        step->ConfigSettingsRef(ConfigSettings());
        view_.StatusText(step->DisplayMessage());
        host::Yield();
        const bool done = step->Startup();
        // A step that outwaited the start-up's wait ends the start-up: its
        // caller says why, once.
        if (StartupSpent()) break;
        if (!done) {
            view_.WaitCursor(false);
            // A step that gave up waiting for another program's lock ends the
            // steps: each later one would wait the time-out for it again.
            const std::string reason = step->LastErrorMessage();
            const bool locked = MAdoHelper::SaysDatabaseIsBusy(reason);
            host::MsgBox(step->DisplayMessage() + " failed: " +
                             MAdoHelper::OtherProgramsLockReason(
                                 reason,
                                 "the later start-up steps were not taken. Start again when that "
                                 "program has finished."),
                         CriticalBox);
            view_.WaitCursor(true);
            if (locked) break;
            // A database that is not completely initialised: once that is
            // said, the later steps (report versions, files) are not run on it.
            if (upgrade != nullptr && upgrade->StopsStartup()) break;
        }
    }
    view_.WaitCursor(false);
    stepsRunning_ = false;
}

void CMainController::SetInitializeWindow(CStartupDbUpgrade& step) {
    const auto found = windows_.byKey.find(KeyDatabaseInitialize);
    if (found == windows_.byKey.end()) return;
    // The tree entry's window; the configuration is read again from the
    // database it initialised.
    step.SetInitializeWindow([this, open = found->second] {
        {
            // The user works in the window, which waits as it shows.
            const ado::SharedLockWait::Pause pause;
            open(*this);
        }
        if (!IsOpen(connection_)) return;
        try {
            Settings().Load();
        } catch (const std::exception&) {
        }
    });
}

void CMainController::RefreshTAVODataSourceList() {
    view_.SelectorClear();
    const std::string defaultId = Upper(env_.DefaultAdminWebSiteUID());
    selectorIds_.clear();
    std::string error;
    if (!env_.DataSourceIds(selectorIds_, error)) {
        selectorIds_.clear();
        ShowListFailure(error);
        return;
    }
    shownListFailure_.clear();
    if (selectorIds_.empty()) return;
    const int selected = SelectorIndexOf(defaultId);
    for (const std::string& id : selectorIds_) view_.SelectorAdd(id);
    view_.SelectorSelect(selected < 0 ? 0 : selected);
    // A default that names no listed data source gives way to the first.
    const std::string chosen = view_.SelectorText();
    if (Upper(chosen) == defaultId) return;
    env_.DefaultAdminWebSiteUID(chosen);
    if (!connectionDeferred_) ConnectAndRefresh();
}

int CMainController::SelectorIndexOf(const std::string& id) const {
    for (std::size_t i = 0; i < selectorIds_.size(); ++i)
        if (Upper(selectorIds_[i]) == Upper(id)) return static_cast<int>(i);
    return -1;
}

void CMainController::SelectorClick() {
    UserAction action(*this);
    const std::string selected = view_.SelectorText();
    const std::string previous = env_.DefaultAdminWebSiteUID();
    if (Upper(selected) == Upper(previous)) {
        if (!selected.empty()) ChooseInUseAgain(selected);
        return;
    }

    // One operation at a time: while the choice is opened the window takes
    // no other choice, tree click or menu action; Exit ends the wait.
    CBusyScope busy(view_, "Connecting...");
    // The values the data source in use was taken with, for the way back.
    const DataSourceInfo held = env_.NewSettings()->DataSource();
    env_.DefaultAdminWebSiteUID(selected);
    const std::string failure = TakeInPlace();
    if (failure.empty()) return;

    // Not taken: everything goes back as it was, the tree untouched.
    env_.KeepDataSource(previous, held);
    view_.SelectorSelect(SelectorIndexOf(previous));
    view_.Caption(CaptionOf(previous));
    std::string kept = "\"" + selected + "\" is not used";
    if (previous.empty())
        kept += ".";
    else if (IsOpen(connection_))
        kept += ": the data source \"" + previous + "\" stays in use.";
    else
        kept += ": the data source \"" + previous + "\" stays the administrator's data source.";
    ReportConnectionFailure(failure + "\n\n" + kept);
}

std::string CMainController::OpenInPlace(KeptDataSource& kept) {
    // What is in use stays in use until the store's data source is open.
    kept = KeptDataSource{std::move(connection_), std::move(settings_),  std::move(tableManager_),
                          lastConnectionString_,  connectionGeneration_, stepsRanFor_};
    connection_.reset();
    lastConnectionString_ = AdoConnectionString();
    const std::string failure = lastConnectionString_.empty()
                                    ? "Unable to connect to database.\n\nThe data source \"" +
                                          env_.DefaultAdminWebSiteUID() +
                                          "\" names no ODBC data source."
                                    : Open(/*reopened=*/true);
    if (!failure.empty()) PutBack(kept);
    return failure;
}

void CMainController::PutBack(KeptDataSource& kept) {
    CloseQuietly(connection_);
    connection_ = std::move(kept.connection);
    settings_ = std::move(kept.settings);
    tableManager_ = std::move(kept.tableManager);
    lastConnectionString_ = kept.connectionString;
    connectionGeneration_ = kept.generation;
    stepsRanFor_ = kept.stepsRanFor;
}

std::string CMainController::TakeInPlace(bool loadSettings) {
    StartupWait wait(*this, /*exitEnds=*/true);
    KeptDataSource kept;
    const std::string failure = OpenInPlace(kept);
    if (!failure.empty()) return failure;
    if (loadSettings) Settings().Load();
    StartupProcessesRun();
    if (!wait.Spent()) {
        CloseQuietly(kept.connection);
        RefreshTreeview();
        return {};
    }
    PutBack(kept);
    return LockFailure("Unable to connect to database.", UnfinishedStartup);
}

void CMainController::ChooseInUseAgain(const std::string& id) {
    DataSourceInfo stored;
    const bool unchanged =
        env_.DataSourceEntry(id, stored) && env_.ConnectionString(stored) == lastConnectionString_;
    // One operation at a time, as for another choice.
    CBusyScope busy(view_, "Connecting...");
    // Whether the database still holds the connection is found out now: a
    // server that ended it says so only when it is next used. One that does
    // stays, and takes the command time-out stored now, as a connection
    // opened now would.
    if (unchanged && IsOpen(connection_) && connection_->Probe()) {
        StartupWait wait(*this, /*exitEnds=*/true);
        wait.Limit(connection_);
        try {
            Settings().TakeStoredTimeout(connection_);
        } catch (const std::exception&) {
        }
        return;
    }

    const DataSourceInfo held = env_.NewSettings()->DataSource();
    env_.DefaultAdminWebSiteUID(id);
    const std::string failure = TakeInPlace();
    if (failure.empty()) return;
    if (!IsOpen(connection_)) {
        ShowNoDataSourceInUse(failure);
        return;
    }
    // The entry as stored now cannot be opened: the connection in use stays,
    // with the values it was opened with.
    env_.KeepDataSource(id, held);
    ReportConnectionFailure(failure + "\n\nThe data source \"" + id +
                            "\" stays in use on the connection already open.");
}

void CMainController::ShowNoDataSourceInUse(const std::string& failure) {
    // Every entry of a tree would only say that no connection is available.
    view_.TreeClear();
    treeKeys_.clear();
    const std::string id = env_.DefaultAdminWebSiteUID();
    std::string way = "No data source is in use. Choose one under \"Select TAVO Data Source\"";
    if (!id.empty()) way += " (choosing \"" + id + "\" again tries it again)";
    way +=
        ", or double-click \"Select TAVO Data Source\" to change the data sources in TAVO Data "
        "Source Maintenance.";
    ReportConnectionFailure(failure + "\n\n" + way);
}

bool CMainController::ShowDataSourceMaintenance() {
    if (windows_.dataSourceMaintenance) {
        if (!windows_.dataSourceMaintenance()) return false;
    } else {
        host::MsgBox(
            "No TAVO data source is configured, and the data-source maintenance window "
            "is not available in this build.\r\n\r\n"
            "The run command (scripts/run) configures the default data source \"TAVO\" "
            "on an SQLite database; or run: tavo-admin --setup-default-datasource",
            host::vbInformation | host::vbOKOnly);
    }
    std::vector<std::string> ids;
    std::string error;
    return env_.DataSourceIds(ids, error) && !ids.empty();
}

void CMainController::ShowListFailure(const std::string& error) {
    shownListFailure_ = error;
    host::MsgBox("Unable to load TAVO Data Source list: " + error, CriticalBox);
}

bool CMainController::EnsureDataSource() {
    // A store that cannot be read stays so whatever is answered: its fault is
    // shown once (not again right after the list refresh showed it) and no
    // data-source set-up is offered.
    std::vector<std::string> ids;
    std::string error;
    if (!env_.DataSourceIds(ids, error)) {
        if (error != shownListFailure_) ShowListFailure(error);
        shownListFailure_.clear();
        view_.SelectorClear();
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (ShowDataSourceMaintenance()) {
            RefreshTAVODataSourceList();
            return true;
        }
        view_.SelectorClear();
        if (host::MsgBox("Please configure a data source, or click Cancel to exit",
                         host::vbCritical | host::vbOKCancel) == host::vbCancel)
            return false;
    }
    return false;
}

bool CMainController::Activate() {
    if (activated_) return true;
    activated_ = true;
    UserAction action(*this);
    const bool shift = host::KeyboardService().LeftShiftDown();
    if (!Settings().DataSource().name.empty() && !shift) return true;
    if (EnsureDataSource()) return true;
    view_.HideWindow();
    return false;
}

// ---- Tree and dispatch -----------------------------------------------------

bool CMainController::RefreshTreeview() {
    const bool rebuilt = view_.TreeCount() > 0;
    const std::string previous = rebuilt ? view_.TreeSelectedKey() : "";
    // A rebuilt tree keeps the branches open or closed as the user left them.
    std::vector<std::pair<std::string, bool>> branches;
    if (rebuilt)
        for (const std::string& key : treeKeys_)
            if (MNavigationMenu::IsBranchKey(key))
                branches.emplace_back(key, view_.TreeExpanded(key));
    view_.TreeClear();
    treeKeys_.clear();
    const auto dbType = [this] { return Settings().DBType(); };
    for (const auto& node : MNavigationMenu::BuildMenu(allowCBAdmin_, allowSysAdmin_, dbType)) {
        view_.TreeAdd(node);
        treeKeys_.push_back(node.key);
    }
    for (const auto& [key, expanded] : branches) view_.TreeExpanded(key, expanded);
    if (!previous.empty()) {
        view_.TreeSelect(previous, /*ensureVisible=*/false);
        return true;
    }
    const std::string stored = view_.ActiveMenuKey();
    if (!stored.empty()) view_.TreeSelect(stored, /*ensureVisible=*/true);
    return true;
}

void CMainController::NodeCollapsed(const std::string& key) {
    if (key == MNavigationMenu::KeyRoot) view_.TreeExpanded(key, true);
}

void CMainController::ShowNotAvailable() {
    host::MsgBox(NotAvailableText, host::vbInformation | host::vbOKOnly);
}

void CMainController::NodeClick(const std::string& key) {
    UserAction action(*this);
    if (key != MNavigationMenu::KeyDataSourceMaintenance && key != MNavigationMenu::KeySysAdmin &&
        !IsOpen(connection_)) {
        host::MsgBox(MAdoHelper::IsConnectionLost(connection_)
                         ? std::string(GateText) + "\n\n" + MAdoHelper::LostConnectionText()
                         : GateText,
                     CriticalBox);
        return;
    }
    const bool deploying = key == "KEY_MAINT_DEPLOYREPORTIMAGE";
    CBusyScope busy(view_, deploying ? "Deploying reporting services report's image...please wait."
                                     : LoadingText);
    try {
        Dispatch(key, busy);
    } catch (const std::exception& e) {
        // An error raised by another area's window or action: shown, and the
        // busy state still ends.
        host::MsgBox(e.what(), CriticalBox);
    }
}

void CMainController::Dispatch(const std::string& key, CBusyScope& busy) {
    if (key == MNavigationMenu::KeyRoot) {
        view_.TreeExpanded(key, true);
    } else if (MNavigationMenu::IsBranchKey(key)) {
        view_.TreeExpanded(key, !view_.TreeExpanded(key));
    } else if (key.starts_with(MNavigationMenu::KeyTableViewPrefix)) {
        ShowTableViewer(key);
    } else if (key == MNavigationMenu::KeyDataSourceMaintenance) {
        DataSourceMaintenanceAction(busy);
    } else if (key == "KEY_MAINT_RATEIDENTIFIERS") {
        RebuildRateIdentifiers();
    } else if (key == "KEY_PROCESS_CEBUILDER") {
        if (!env_.RunConversionBuilder())
            host::MsgBox("TAVO Conversion Builder is not available.", CriticalBox);
    } else if (key == "KEY_MAINT_DEPLOYREPORTIMAGE") {
        DeployReportImage();
    } else if (auto found = windows_.byKey.find(key); found != windows_.byKey.end()) {
        found->second(*this);
    } else {
        for (const WindowEntry& entry : WindowEntries())
            if (key == entry.key) ShowNotAvailable();
    }
}

void CMainController::ShowTableViewer(const std::string& key) {
    const long tableId = MNavigationMenu::TableViewTableId(key);
    if (tableId == 0) return;
    if (!windows_.tableViewer) {
        ShowNotAvailable();
        return;
    }
    // The viewer runs on a connection of its own, whose default schema need
    // not be the prefix's: the name goes with the configured object prefix.
    const std::string tableName =
        Settings().DataSource().objectPrefix + CTableManager().GetTableName(tableId);
    windows_.tableViewer(AdoConnectionString(), tableName, windows_.owner);
}

void CMainController::DataSourceMaintenanceAction(CBusyScope& busy) {
    // The stored values the open connection was made with: given back when
    // a change of them cannot be opened.
    const std::string previousId = env_.DefaultAdminWebSiteUID();
    DataSourceInfo previousEntry;
    const bool inUse = IsOpen(connection_) && AdoConnectionString() == lastConnectionString_;
    const bool hadEntry = inUse && env_.DataSourceEntry(previousId, previousEntry);
    bool ensured = false;
    {
        // A default the list refresh replaces is connected once, below.
        struct Deferral {
            bool& deferred;
            ~Deferral() { deferred = false; }
        } deferral{connectionDeferred_};
        connectionDeferred_ = true;
        ensured = EnsureDataSource();
    }
    if (!ensured) {
        // A hidden window keeps no busy state: it may be shown again.
        busy.Close();
        view_.HideWindow();
        return;
    }
    // Nothing changed for the data source in use: its connection stays, and
    // no start-up step runs again.
    if (inUse && IsOpen(connection_) && Upper(env_.DefaultAdminWebSiteUID()) == Upper(previousId) &&
        AdoConnectionString() == lastConnectionString_) {
        StartupProcessesRun();
        return;
    }
    const std::string failure = TakeInPlace(/*loadSettings=*/true);
    if (failure.empty()) return;
    KeepAfterFailedChange(failure, previousId, hadEntry ? &previousEntry : nullptr);
}

void CMainController::KeepAfterFailedChange(const std::string& failure,
                                            const std::string& previousId,
                                            const DataSourceInfo* previousEntry) {
    const std::string id = env_.DefaultAdminWebSiteUID();
    std::string text = failure;
    if (IsOpen(connection_)) {
        // OpenInPlace kept the connection in use.
        std::string kept;
        if (AdoConnectionString() == lastConnectionString_) {
            kept = "The data source \"" + id + "\" stays in use on the connection already open.";
        } else if (previousEntry != nullptr && Upper(id) == Upper(previousId)) {
            std::string error;
            if (!env_.RestoreDataSourceEntry(previousId, *previousEntry, error))
                text += "\n\n" + error;
            else if (AdoConnectionString() == lastConnectionString_)
                kept = "The changes to the data source \"" + id +
                       "\" are not kept: it stays in use as it was.";
        }
        if (!kept.empty()) {
            StartupProcessesRun();
            ReportConnectionFailure(text + "\n\n" + kept);
            return;
        }
    }
    DropConnection();
    StartupProcessesRun();
    ShowNoDataSourceInUse(text);
}

void CMainController::RebuildRateIdentifiers() {
    if (!windows_.rebuildRateIdentifiers) {
        ShowNotAvailable();
        return;
    }
    const std::string question =
        std::string("You are about to update the Rate Identifiers table ") +
        "with the latest Rate Code and Identifiers information " +
        "from the Detail and Ident table loads.\r\n\r\n" +
        "This may take several minutes, depending on the size of the " +
        "Detail and Ident tables.\r\n\r\n" + "Do you want to continue?";
    if (host::MsgBox(question, host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) !=
        host::vbYes)
        return;
    std::string error;
    view_.WaitCursor(true);
    const bool ok = windows_.rebuildRateIdentifiers(AdoConnection(), ConfigSettings(), error);
    view_.WaitCursor(false);
    if (ok)
        host::MsgBox("Rate Identifier Update completed.", host::vbInformation | host::vbOKOnly);
    else
        host::MsgBox("Rate Identifier updated failed: " + error, CriticalBox);
}

void CMainController::DeployReportImage() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    fs::path parent = current.parent_path();
    if (parent.empty() || current == current.root_path()) parent = current;
    if (!fs::is_directory(parent / "Server" / "Web" / "TAVOReporting", ec)) {
        host::MsgBox("Please run the Administrator from the TAVO Server PC to use this option",
                     host::vbInformation | host::vbOKOnly);
        return;
    }
    const fs::path image = parent / "Server" / "Web" / "images" / "ReportLogo.JPG";
    if (!fs::exists(image, ec)) {
        host::MsgBox("Report image file is missing: " + image.string(), CriticalBox);
        return;
    }
    if (!windows_.deployReportImage) {
        ShowNotAvailable();
        return;
    }
    std::string reason;
    view_.WaitCursor(true);
    const bool ok = windows_.deployReportImage(image.string(), reason);
    view_.WaitCursor(false);
    if (ok) {
        host::MsgBox("Report image was successfully deployed",
                     host::vbInformation | host::vbOKOnly);
        return;
    }
    if (reason.find("404") != std::string::npos) reason = ConnectionAdvice();
    host::MsgBox("Report image was NOT deployed due to the following condition: \r\n" + reason,
                 CriticalBox);
}

ConnectionInformation CMainController::ConnectionInfo() {
    const DataSourceInfo source = Settings().DataSource();
    ConnectionInformation info;
    info.dataSourceName = source.name;
    const std::string connectionString = AdoConnectionString();
    info.connectionString = ado::RedactConnectionString(connectionString);
    info.userId = OrNone(source.userId);
    info.password = source.password.empty() ? "<none>" : "********";
    info.parameters = OrNone(ado::RedactConnectionString(source.parameters));
    info.driver = env_.DriverOf(source.name);
    info.databaseFile = OrNone(env_.DatabaseFileOf(source.name));
    info.connectionType =
        Upper(connectionString).find("PROVIDER=") != std::string::npos ? "OLEDB" : "ODBC";
    return info;
}

void CMainController::ShowConnectionInformation() {
    UserAction action(*this);
    if (!windows_.connectionInformation) {
        ShowNotAvailable();
        return;
    }
    windows_.connectionInformation(ConnectionInfo());
}

CMainController::LoadingTick CMainController::DecideLoadingTick(const std::string& statusText,
                                                                int loadedWindows,
                                                                bool secondWindowVisible) {
    if (statusText != LoadingText) return LoadingTick::Stop;
    if (loadedWindows >= 2 && secondWindowVisible) return LoadingTick::ClearAndStop;
    return LoadingTick::KeepRunning;
}

}  // namespace tavo
