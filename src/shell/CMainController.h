#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/IMainEnvironment.h"

class QWidget;

namespace tavo {
class CTableManager;
class IMainView;

/// What "Show Connection Information" shows; the password and the password
/// in the connection string are masked.
struct ConnectionInformation {
    std::string dataSourceName;
    std::string connectionString;
    std::string userId;
    std::string password;
    std::string parameters;
    std::string driver;
    std::string connectionType;
    /// The database file of a file database, "<none>" for a database server.
    std::string databaseFile;
};

/// A tree entry that opens a window of another area.
struct WindowEntry {
    const char* key;
    const char* wrapper;  ///< the window's public wrapper class
    bool ownerless;       ///< shown centred on the screen instead of over the main window
};

/// The logic of the main window: it owns the one database connection, the
/// configuration object and the table registry object (one of each per data
/// source), connects to the administrator's default data source, runs the
/// start-up steps once per connection, fills the data-source selector, builds
/// the navigation tree and dispatches its clicks. It drives the window only
/// through IMainView and reaches the outside world only through
/// IMainEnvironment and the host seams.
class CMainController {
  public:
    /// The windows and actions of other areas that the tree opens. An entry
    /// left empty shows NotAvailableText when it is chosen.
    struct Windows {
        /// The main window, the owner the openers show their windows over;
        /// nullptr where there is no window (tests of the logic alone).
        QWidget* owner = nullptr;
        /// Window entries by key: create the wrapper, lend it the references,
        /// refresh and show it modally over the main window.
        std::map<std::string, std::function<void(CMainController&)>> byKey;
        /// The read-only table viewer on (connection string, table name with
        /// its object prefix or a SELECT text, owner window or nullptr).
        std::function<void(const std::string&, const std::string&, QWidget*)> tableViewer;
        /// The Database Upgrade window that the start-up upgrade check opens
        /// modally on the main window's connection and configuration object.
        std::function<void(const std::shared_ptr<ado::Connection>&,
                           const std::shared_ptr<CConfigSettings>&)>
            upgradeWindow;
        /// The data-source maintenance window once: False when its list could
        /// not be loaded (then it was not shown).
        std::function<bool()> dataSourceMaintenance;
        /// The id of the data source in use, for the windows that open while
        /// it is (set by the controller: `DataSourceInUse`).
        std::function<std::string()> dataSourceInUse;
        /// The rebuild of the rate identifiers on the main window's connection
        /// and configuration object: False with the reason.
        std::function<bool(const std::shared_ptr<ado::Connection>&,
                           const std::shared_ptr<CConfigSettings>&, std::string&)>
            rebuildRateIdentifiers;
        /// The deployment of the report logo image (full path): False with the reason.
        std::function<bool(const std::string&, std::string&)> deployReportImage;
        /// The read-only connection information window.
        std::function<void(const ConnectionInformation&)> connectionInformation;
    };

    static constexpr const char* LoadingText = "Loading...please wait.";
    static constexpr const char* NotAvailableText = "This window is not available in this build.";
    static constexpr const char* GateText = "A valid connection to the database is not available.";

    CMainController(IMainView& view, IMainEnvironment& environment);
    ~CMainController();
    CMainController(const CMainController&) = delete;
    CMainController& operator=(const CMainController&) = delete;

    /// The windows that tree entries open; register them before the first click.
    Windows& RegisteredWindows() { return windows_; }

    /// The 30 tree entries that open a window through its wrapper.
    static const std::vector<WindowEntry>& WindowEntries();
    /// Whether the entry of `key` opens its window centred on the screen
    /// rather than over the main window.
    static bool IsOwnerless(const std::string& key);

    /// Rights: take effect at the next tree build. True from creation.
    bool AllowCBAdmin() const { return allowCBAdmin_; }
    void AllowCBAdmin(bool allow) { allowCBAdmin_ = allow; }
    bool AllowSysAdmin() const { return allowSysAdmin_; }
    void AllowSysAdmin(bool allow) { allowSysAdmin_ = allow; }

    /// "TAVO Administrator", and that + " " + major + "." + minor.
    static std::string AppTitleShort();
    static std::string AppTitleLong();
    /// "Version " + major + "." + minor.
    static std::string VersionText();

    // ---- Connection, configuration and table registry ----------------------

    /// The configuration object, created on first use (and loaded when the
    /// connection is open then).
    std::shared_ptr<CConfigSettings> ConfigSettings();
    /// The table registry object, created on first use.
    std::shared_ptr<CTableManager> TableManager();
    /// The connection string of the administrator's data source, read afresh
    /// from the store; "" when none is configured.
    std::string AdoConnectionString();
    /// The connection: opened on first use, and closed and reopened when the
    /// store's data source no longer gives the string it was opened with;
    /// nullptr when it could not be made. A failure shows one message box per
    /// user action.
    std::shared_ptr<ado::Connection> AdoConnection();
    /// The connection member as it is, without connecting.
    const std::shared_ptr<ado::Connection>& ConnectionMember() const { return connection_; }
    /// The id of the data source whose connection is open, or was lost and not
    /// yet opened anew; "" while none is.
    std::string DataSourceInUse();
    /// Drops the configuration object, the table registry object and the
    /// connection (closed when open).
    void DropConnection();

    // ---- Start-up sequence and data sources --------------------------------

    /// Load: connects, runs the start-up sequence and builds the tree when
    /// the connection is open. When it is not, one box gives the reason and
    /// how to go on (ShowNoDataSourceInUse). On SQLite every read and step of
    /// it, on whichever connection, waits for other programs' locks once in
    /// all (IMainEnvironment::StartupLockWait), the windows served meanwhile;
    /// a lock that outlasts that wait ends it at once with the sentence that
    /// says so, and no data source is in use.
    void ConnectAndRefresh();
    /// Selector, caption, then the start-up steps: only when the connection is
    /// open, the left Shift key is not held and the steps have not run yet for
    /// this connection. The status text ends empty.
    void StartupProcessesRun();
    /// Refills the selector from the store and selects the administrator's
    /// default; when the store names none of the listed ids, the first id
    /// becomes the default and the window connects to it.
    void RefreshTAVODataSourceList();
    /// The selector's click: a selection other than the stored default is
    /// opened first, the window busy meanwhile (no other choice, tree click
    /// or menu; Exit ends the wait and takes nothing, without a box). Once
    /// it is open and its start-up has run (one wait in all for other
    /// programs' locks, as at the load) it becomes the default, the data
    /// source used before is closed, and the tree follows. One that cannot be
    /// opened, or whose start-up outwaited another program's lock, is not
    /// taken: the data source in use keeps its
    /// connection, configuration, tree, caption, selector entry and stored
    /// default, with the values it was opened with (not its entry as another
    /// program may have stored it since), and one box gives the reason and
    /// says so. Choosing the data source in use again: see ChooseInUseAgain.
    void SelectorClick();
    /// Up to three offers of the data-source maintenance; True once a data
    /// source exists. A data-source store that cannot be read offers nothing:
    /// False, with the list failure shown unless the last list refresh has
    /// just shown it.
    bool EnsureDataSource();
    /// First activation: offers the data-source set-up when no data source is
    /// configured or the left Shift key is held. False when the set-up failed:
    /// the window has then been hidden. Later calls return True at once.
    bool Activate();

    // ---- Tree and dispatch -------------------------------------------------

    /// Rebuilds the tree by the rights and the database type, and selects the
    /// previous selection or else the stored "ActiveMenuKey"; a branch of the
    /// tree it replaces stays open or closed as it was. Always True.
    bool RefreshTreeview();
    /// A click on a tree entry (and the data-source label's double-click with
    /// "KEY_MAINT_WEBDSN"). Without a usable connection only GateText is
    /// shown, followed, for a connection the database has ended, by how to
    /// connect anew.
    void NodeClick(const std::string& key);
    /// A click on the collapse of an entry: the root never stays collapsed.
    void NodeCollapsed(const std::string& key);

    /// View > "Show Connection Information".
    ConnectionInformation ConnectionInfo();
    void ShowConnectionInformation();

    /// True while a user action runs (a choice, a click, the window's load),
    /// whose waits Exit may end.
    bool InAction() const { return actionDepth_ > 0; }
    /// Exit during an action: the action's wait for the database ends at
    /// once, the data source it was opening is not taken and no box is shown
    /// for it; the window closes once the action has returned
    /// (TakeExitRequest).
    void RequestExit() { exitRequested_ = true; }
    /// True, once, after RequestExit.
    bool TakeExitRequest() { return std::exchange(exitRequested_, false); }

    /// What a tick of the loading timer does.
    enum class LoadingTick { KeepRunning, Stop, ClearAndStop };
    /// Any status but LoadingText stops the timer; with it, the text is cleared
    /// once a second window is loaded and visible.
    static LoadingTick DecideLoadingTick(const std::string& statusText, int loadedWindows,
                                         bool secondWindowVisible);

  private:
    struct UserAction;
    struct KeptDataSource;
    class StartupWait;
    IMainSettings& Settings();
    /// AdoConnection without its box: a failure to connect is left in `failure`.
    std::shared_ptr<ado::Connection> CurrentConnection(std::string& failure);
    /// Opens the store's data source into the connection member: "" when it
    /// is open and readable, else the text that says why not.
    std::string Open(bool reopened);
    static void CloseQuietly(const std::shared_ptr<ado::Connection>& connection);
    /// Opens the store's data source in place of the one in use, which is
    /// kept in `kept` (to be closed, or put back): "" then. Else the text
    /// that says why not, and the one in use stays as it was (open or not).
    std::string OpenInPlace(KeptDataSource& kept);
    /// The data source `kept` in use again, in place of the connection member.
    void PutBack(KeptDataSource& kept);
    /// Opens the store's data source in place of the one in use and takes its
    /// start-up (steps, then the tree; `loadSettings`: its settings read
    /// first), one wait in all for other programs' locks, the window serving
    /// its events meanwhile: "" once it is in use and the one before is
    /// closed. Else the text that says why not (also when Exit ended its
    /// wait), and the one in use stays as it was; the caller shows it.
    std::string TakeInPlace(bool loadSettings = false);
    /// True when the wait of the start-up running now was given up: another
    /// program's lock outlasted it, or Exit ended it.
    bool StartupSpent() const;
    /// `failed` and the sentence of a start-up that another program's lock
    /// ended, which names the wait, then `outcome`.
    std::string LockFailure(const std::string& failed, const std::string& outcome) const;
    /// The caption for the data source `id`.
    static std::string CaptionOf(const std::string& id);
    /// The tree and the box of a data source that could not be opened when no
    /// other is open: no entry of the tree is usable, so none is shown, and the
    /// box says how to go on.
    void ShowNoDataSourceInUse(const std::string& failure);
    /// The data source in use chosen again, the window busy meanwhile. While
    /// the database still holds its connection (asked now:
    /// Connection::Probe) and its entry as stored now gives the string the
    /// connection was opened with, the connection stays and takes the
    /// command time-out stored now (IMainSettings::TakeStoredTimeout). Else
    /// the entry as stored now is taken and opened in place of the connection
    /// (one that was not open, or that the database ended at a restart, or
    /// values another program of the account corrected): the start-up steps
    /// and the tree follow. When it cannot be opened, an open connection
    /// stays in use with the values it was opened with; without one, no data
    /// source is in use (ShowNoDataSourceInUse).
    void ChooseInUseAgain(const std::string& id);
    /// The selector's row of `id` (any letter case); -1 when none.
    int SelectorIndexOf(const std::string& id) const;
    void ReportConnectionFailure(const std::string& text);
    void RunStartupSteps();
    void SetInitializeWindow(class CStartupDbUpgrade& step);
    bool ShowDataSourceMaintenance();
    void ShowListFailure(const std::string& error);
    void Dispatch(const std::string& key, class CBusyScope& busy);
    void DataSourceMaintenanceAction(class CBusyScope& busy);
    /// After data-source maintenance the changed data source could not be
    /// opened: keeps the connection in use where the change left its data
    /// source as it was, else gives the stored values of the data source in
    /// use back when that change is what failed; else nothing is in use.
    void KeepAfterFailedChange(const std::string& failure, const std::string& previousId,
                               const DataSourceInfo* previousEntry);
    void RebuildRateIdentifiers();
    void DeployReportImage();
    void ShowTableViewer(const std::string& key);
    void ShowNotAvailable();

    /// The controllers alive: while there is one, the message boxes carry the
    /// way back from a lost connection (host::SetFailureAdvice).
    static int adviceUsers_;
    IMainView& view_;
    IMainEnvironment& env_;
    Windows windows_;
    bool allowCBAdmin_ = true;
    bool allowSysAdmin_ = true;
    bool activated_ = false;

    std::shared_ptr<ado::Connection> connection_;
    std::unique_ptr<IMainSettings> settings_;
    std::shared_ptr<CTableManager> tableManager_;
    std::string lastConnectionString_;
    /// The ids of the selector as last filled.
    std::vector<std::string> selectorIds_;
    /// The keys of the tree as last built.
    std::vector<std::string> treeKeys_;

    /// The data-source list failure the last list refresh showed; "" once
    /// the list loads or the set-up has passed it over.
    std::string shownListFailure_;
    // One connection failure box per user action.
    bool failureShown_ = false;
    int actionDepth_ = 0;
    // The start-up steps run once per connection object.
    long connectionGeneration_ = 0;
    long stepsRanFor_ = -1;
    bool stepsRunning_ = false;
    /// While data-source maintenance runs, a default the list refresh
    /// replaces is not connected at once: the maintenance connects once after.
    bool connectionDeferred_ = false;
    /// The start-up running now (innermost), whose wait the statements share.
    StartupWait* startupWait_ = nullptr;
    bool exitRequested_ = false;
};

}  // namespace tavo
