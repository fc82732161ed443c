// tavo-admin: the administrator's desktop program. It makes the
// administration folder its current directory, installs the Qt host
// services, creates the main window's entry class with both rights and shows
// it; it holds no administration logic of its own. Its command lines are the
// rows of one table (Commands below), from which the usage text is made.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include "HostCommandLine.h"
#include "ado/Connection.h"
#include "ado/SharedLockWait.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CWebDSN.h"
#include "platform/MAdoHelper.h"
#include "reports/CReportingServices.h"
#include "schema/CDatabaseInitialize.h"
#include "shell/MNavigationMenu.h"
#include "shell/forms/CFMain.h"
#include "shell/forms/CStartupSplash.h"
#include "shell/forms/WindowOpeners.h"
#include "usage/CTableCalendar.h"
#include "utilities/forms/MQtHost.h"
#include "vb/Variant.h"

namespace {

using tavo::app::HostArguments;
using tavo::app::HostCommand;

constexpr int kUsageExit = 2;

std::filesystem::path AdminFolder() {
    const char* configured = std::getenv("TAVO_ADMIN_DIR");
    return configured != nullptr && *configured != '\0' ? configured : TAVO_ADMIN_DIR_DEFAULT;
}

// A file named on the command line, relative to the folder tavo-admin was
// started in (it is called before the administration folder is entered).
std::string FromStartingFolder(const std::string& file) {
    if (file.empty()) return file;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    return ec ? file : absolute.string();
}

// The administration folder becomes the current directory: relative paths of
// the library (definition files, defaults, help) resolve against it.
bool EnterAdminFolder() {
    std::error_code ec;
    std::filesystem::current_path(AdminFolder(), ec);
    if (!ec) return true;
    std::cerr << "tavo-admin: cannot use the administration folder " << AdminFolder() << ": "
              << ec.message() << "\n";
    return false;
}

int SetUpDefaultDataSource(const HostArguments& args) {
    const std::string id = args.Value("ID", "TAVO");
    const std::string dsn = args.Value("DSN", id);
    tavo::CWebDSN store;
    if (!store.WebSiteUIDExists(id) && !store.UpdateDataSource(id, dsn, "", "", "", "")) {
        std::cerr << "tavo-admin: " << store.LastErrorMessage() << "\n";
        return 1;
    }
    // With --keep-default a default the user chose stands while its data
    // source is still in the store.
    const std::string chosen = store.StoredDefaultAdminWebSiteUID();
    if (args.Has("--keep-default") && !chosen.empty() && store.WebSiteUIDExists(chosen)) {
        std::cout << "The administrator's data source is \"" << chosen << "\".\n";
        return 0;
    }
    store.SetDefaultAdminWebSiteUID(id);
    std::cout << "The administrator's data source is \"" << id << "\".\n";
    return 0;
}

// The data source and the database it reaches, as the driver names it.
std::string DescribeTarget(const std::string& dataSource, tavo::ado::Connection& connection) {
    std::string database;
    try {
        database = tavo::vb::CStr(connection.Properties().Item("Current Catalog").Value());
    } catch (const std::exception&) {
        // described by the data source alone
    }
    return "the data source \"" + dataSource + "\"" +
           (database.empty() ? std::string() : " (database " + database + ")");
}

constexpr int kHoldsNoProductTables = 3;
constexpr int kIncomplete = 4;

/// The administrator's default database, opened and looked at.
struct DefaultDatabase {
    std::shared_ptr<tavo::CConfigSettings> settings;
    std::shared_ptr<tavo::ado::Connection> connection;
    std::shared_ptr<tavo::CReportingServices> reportServer;
    tavo::CDatabaseInitialize initialize;
    tavo::EDatabaseContents contents = tavo::EDatabaseContents_Empty;
    std::string target;
};

// Opens the default data source's database and looks at what it holds; the
// reason on stderr when it cannot be reached or read.
bool OpenDefaultDatabase(DefaultDatabase& db) {
    db.settings = std::make_shared<tavo::CConfigSettings>();
    auto calendar = std::make_shared<tavo::CTableCalendar>();
    calendar->SetConfigSettingsRef(db.settings.get());
    db.settings->SetCalendarRef(calendar);
    if (db.settings->DataSourceName().empty()) {
        tavo::CWebDSN store;
        std::cerr << "tavo-admin: "
                  << (store.ReadableStore() ? "no data source is the administrator's default"
                                            : store.LastErrorMessage())
                  << "\n";
        return false;
    }
    std::string reason;
    tavo::MAdoHelper::OpenAdoConnectionFor(
        db.settings->DataSourceName(), db.settings->DataSourceUserID(),
        db.settings->DataSourcePassword(), db.settings->DataSourceParams(),
        db.settings->DatabaseObjectPrefix(), db.connection, nullptr, &reason);
    if (!tavo::MAdoHelper::IsConnectionOpen(db.connection)) {
        std::cerr << "tavo-admin: Unable to make a connection to the database\n";
        if (!reason.empty()) std::cerr << reason << "\n";
        return false;
    }
    db.target = DescribeTarget(db.settings->DataSourceName(), *db.connection);
    db.initialize.SetAdoConnectionRef(db.connection);
    db.initialize.SetConfigSettingsRef(db.settings);
    db.reportServer = std::make_shared<tavo::CReportingServices>();
    db.reportServer->SetConfigSettingsRef(db.settings.get());
    db.initialize.SetReportServer(db.reportServer);
    if (db.initialize.InspectDatabase(db.contents)) return true;
    std::cerr << "tavo-admin: " << db.target << ": " << db.initialize.LastErrorMessage()
              << "\nNothing was changed.\n";
    return false;
}

// Runs from the administration folder, whose "Defaults" hold the default data.
// A database that already holds the product's tables is replaced only when
// --replace-existing asks for it.
int InitializeDatabase(const HostArguments& args) {
    DefaultDatabase db;
    if (!EnterAdminFolder() || !OpenDefaultDatabase(db)) return 1;
    if (db.contents != tavo::EDatabaseContents_Empty && !args.Has("--replace-existing")) {
        std::cerr << "tavo-admin: " << db.target
                  << (db.contents == tavo::EDatabaseContents_Initialized
                          ? " is already initialised"
                          : " holds the tables of an initialisation that did not finish")
                  << "; nothing was changed.\n"
                  << "To drop the product's tables (tables of your own stay) and initialise "
                     "it anew: tavo-admin --initialize-database --replace-existing\n";
        return 1;
    }
    db.initialize.OnProgressMessage([](const std::string& msg, bool) { std::cout << msg << "\n"; });
    if (!db.initialize.DatabaseInitialize()) {
        std::cerr << "tavo-admin: " << db.initialize.LastErrorMessage() << "\n";
        return 1;
    }
    return 0;
}

int CheckDatabase(const HostArguments&) {
    DefaultDatabase db;
    if (!EnterAdminFolder() || !OpenDefaultDatabase(db)) return 1;
    switch (db.contents) {
        case tavo::EDatabaseContents_Initialized:
            std::cout << db.target << " is initialised.\n";
            return 0;
        case tavo::EDatabaseContents_Empty:
            std::cout << db.target << " holds none of the product's tables.\n";
            return kHoldsNoProductTables;
        case tavo::EDatabaseContents_Incomplete:
            std::cout << db.target << ": " << tavo::CDatabaseInitialize::IncompleteDatabaseText
                      << "\n";
            return kIncomplete;
    }
    return 1;
}

bool SaveSnapshot(QWidget& window, const std::string& file) {
    const bool saved = window.grab().save(QString::fromStdString(file), "PNG");
    if (!saved) std::cerr << "tavo-admin: the snapshot could not be written to " << file << "\n";
    return saved;
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The window's caption and, for a message, its text; for the main window its
// tree entries.
std::string DescribeWindow(QWidget& window) {
    std::string text = "caption: " + window.windowTitle().toStdString() + "\n";
    if (auto* box = qobject_cast<QMessageBox*>(&window))
        text += "message: " + OneLine(box->text().toStdString()) + "\n";
    auto* tree = window.findChild<QTreeWidget*>("tvwMenu");
    if (tree == nullptr) return text;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        text += "entry: " + (*it)->data(0, Qt::UserRole).toString().toStdString() + "\n";
    return text;
}

// A message box where nobody is at the screen: written to standard error, and
// answered with its default button.
tavo::host::MsgBoxResult Unattended(const std::string& prompt, int style,
                                    const std::string& title) {
    const tavo::host::MsgBoxResult answer = tavo::host::DefaultButtonOf(style);
    std::cerr << "[" << title << "] " << prompt << " -> " << static_cast<int>(answer) << std::endl;
    return answer;
}

// A snapshot run, where nobody is at the screen. Message boxes take their
// default button and are written to standard error; a window other than the
// main window that start-up opens is closed as Cancel would close it. The
// file holds the first such window, else the main window once it is up, else
// what was on the screen under the first message. Every message and window of
// start-up is a reason: the run then ends with status 1, naming them. It is
// installed before the main window is created, whose load already connects
// and may show messages and windows.
class SnapshotRun : public tavo::host::IMessageBox {
  public:
    explicit SnapshotRun(std::string file) : file_(std::move(file)) {}

    tavo::host::MsgBoxResult Show(const std::string& prompt, int style,
                                  const std::string& title) override {
        const tavo::host::MsgBoxResult answer = Unattended(prompt, style, title);
        if (finished_) return answer;
        AddReason("showed the message \"" + OneLine(prompt) + "\"");
        if (!saved_) {
            QWidget* top = QApplication::activeModalWidget();
            if (top == nullptr) top = MainWindow();
            if (top != nullptr) Save(*top);
        }
        return answer;
    }

    // Looks at the screen: run every 100 ms by the window's event loop (and
    // by the loops of the windows start-up opens).
    void Tick() {
        tavo::FMain* main = MainWindow();
        QWidget* active = QApplication::activeModalWidget();
        if (active == nullptr || !active->isVisible()) return;
        if (active != main) {
            AddReason("opened the window \"" + active->windowTitle().toStdString() + "\"");
            if (!windowSaved_) Save(*active);
            windowSaved_ = true;
            active->hide();
            return;
        }
        // The main window is up. Its first activation (which may open the
        // data-source set-up) runs before it closes, whether or not the
        // platform has activated it yet: queued, so that this timer goes on
        // closing the windows it opens.
        if (settling_) return;
        settling_ = true;
        QTimer::singleShot(0, main, [this, main] {
            settling_ = false;
            if (QApplication::activeModalWidget() != main) return;
            main->Controller().Activate();
            if (QApplication::activeModalWidget() != main || !main->isVisible()) return;
            if (!windowSaved_) Save(*main);
            main->hide();
        });
    }

    // The run's exit status, once the main window has closed.
    int Finish() {
        finished_ = true;
        std::cout << description_;
        SayLockWaits();
        if (!saved_) {
            std::cerr << "tavo-admin: the main window closed before anything could be saved\n";
            return 1;
        }
        if (!written_) return 1;
        if (reasons_.empty()) return 0;
        std::cerr << "tavo-admin: start-up waits for a user: it";
        for (std::size_t i = 0; i < reasons_.size(); ++i)
            std::cerr << (i == 0 ? " " : "; then ") << reasons_[i];
        std::cerr << "\n";
        return 1;
    }

  private:
    // How often and how long start-up waited for other programs' locks, when
    // it did: the waits that every statement of a piece of start-up work
    // shared, and how many statements gave up a wait, shared or their own.
    static void SayLockWaits() {
        const tavo::ado::SharedLockWait::Tally waited = tavo::ado::SharedLockWait::InAll();
        const long givenUp = tavo::ado::Connection::LockWaitsGivenUp();
        if (waited.waits == 0 && givenUp == 0) return;
        std::cerr << "tavo-admin: start-up waited for other programs' locks in " << waited.waits
                  << (waited.waits == 1 ? " shared wait, " : " shared waits, ") << waited.waitedMs
                  << " ms in all; " << givenUp
                  << (givenUp == 1 ? " statement" : " statements") << " gave up waiting\n";
    }
    // The main window, also while it loads (before its wrapper is complete).
    static tavo::FMain* MainWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<tavo::FMain*>(widget)) return main;
        return nullptr;
    }
    void AddReason(const std::string& reason) {
        if (std::find(reasons_.begin(), reasons_.end(), reason) == reasons_.end())
            reasons_.push_back(reason);
    }
    void Save(QWidget& window) {
        saved_ = true;
        written_ = SaveSnapshot(window, file_);
        description_ = DescribeWindow(window);
    }

    std::string file_;
    std::vector<std::string> reasons_;
    std::string description_;
    bool saved_ = false;
    bool written_ = false;
    bool windowSaved_ = false;
    bool settling_ = false;
    bool finished_ = false;
};

// An entry opened unattended (--open KEY FILE): a message it shows before any
// window is what the run saves, as the message box would show it; every
// message box is answered with its default button.
class OpenRun : public tavo::host::IMessageBox {
  public:
    explicit OpenRun(std::string file) : file_(std::move(file)) {}

    tavo::host::MsgBoxResult Show(const std::string& prompt, int style,
                                  const std::string& title) override {
        const tavo::host::MsgBoxResult answer = Unattended(prompt, style, title);
        if (!opening_ || opened_) return answer;
        opened_ = true;
        auto box = tavo::MQtHost::BuildMessageBox(prompt, style, title);
        box->show();
        QApplication::processEvents();
        saved_ = SaveSnapshot(*box, file_);
        std::cout << DescribeWindow(*box);
        box->hide();
        return answer;
    }

    // From here on, what the entry shows is the run's.
    void Opening() { opening_ = true; }
    // A window, or a message, has been saved (or failed to be).
    bool Opened() const { return opened_; }
    void Opened(bool saved) {
        opened_ = true;
        saved_ = saved;
    }
    bool Saved() const { return saved_; }

  private:
    std::string file_;
    bool opening_ = false;
    bool opened_ = false;
    bool saved_ = true;
};

// Why --open cannot open `key`; "" when it can: every entry of the main
// window's tree but its branches (each opens a window or shows a message as
// its click would), and every key an openers file registers a window under.
std::string RefusalOfKey(const std::string& key) {
    tavo::CMainController::Windows windows;
    tavo::AddWindows(windows);
    if (windows.byKey.count(key) != 0) return {};
    const std::vector<std::string> tree = tavo::MNavigationMenu::AllKeys();
    if (std::find(tree.begin(), tree.end(), key) == tree.end())
        return "no window is registered under \"" + key + "\"";
    if (tavo::MNavigationMenu::IsBranchKey(key))
        return "\"" + key + "\" is a branch of the tree, which opens no window";
    return {};
}

// Shows the main window until it closes. With a snapshot file, saves the
// window once it is up, prints its caption and tree entries, and ends. With
// a window key, opens that window over the main window once it is up, as its
// tree entry would.
int RunAdministrator(int argc, char** argv, const std::string& snapshot,
                     const std::string& openKey = {}, const std::string& openSnapshot = {}) {
    if (!EnterAdminFolder()) return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName("tavo-admin");
    tavo::InstallQtHost();
    // Opening a window unattended: message boxes take their default button
    // and are written to standard error instead of waiting for a user.
    std::shared_ptr<OpenRun> openRun;
    if (!openSnapshot.empty()) {
        openRun = std::make_shared<OpenRun>(openSnapshot);
        tavo::host::SetMessageBox(openRun);
    }

    std::shared_ptr<SnapshotRun> snapshotRun;
    QTimer snapshotTimer;
    if (!snapshot.empty()) {
        snapshotRun = std::make_shared<SnapshotRun>(snapshot);
        tavo::host::SetMessageBox(snapshotRun);
        snapshotTimer.setInterval(100);
        QObject::connect(&snapshotTimer, &QTimer::timeout, [&] { snapshotRun->Tick(); });
        snapshotTimer.start();
    }
    // Creating the main window connects and takes the start-up steps before
    // it shows: the splash says meanwhile that the program is working, also
    // while the start-up waits for a database another program holds.
    auto splash = std::make_unique<tavo::CStartupSplash>();
    tavo::CFMain main;
    splash.reset();
    main.AllowCBAdmin(true);
    main.AllowSysAdmin(true);
    main.Standalone(true);
    int exitCode = 0;
    QTimer openTimer;
    QTimer openedTimer;
    if (openRun) {
        // The opened window, once it is up: saved and named unless a message
        // came first, and closed.
        openedTimer.setInterval(100);
        QObject::connect(&openedTimer, &QTimer::timeout, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (window == nullptr || window == main.Widget() || !window->isVisible()) return;
            if (!openRun->Opened()) {
                openRun->Opened(SaveSnapshot(*window, openSnapshot));
                std::cout << DescribeWindow(*window);
            }
            window->hide();
        });
    }
    if (!openKey.empty()) {
        openTimer.setInterval(100);
        QObject::connect(&openTimer, &QTimer::timeout, [&] {
            auto* window = static_cast<tavo::FMain*>(main.Widget());
            if (window == nullptr || !window->isVisible() ||
                QApplication::activeModalWidget() != window)
                return;
            openTimer.stop();
            // A key of the tree opens only where this database's tree holds
            // it, as a click could; the openers' own keys have no entry. A
            // start-up that could not connect leaves the tree empty.
            const std::vector<std::string> tree = tavo::MNavigationMenu::AllKeys();
            if (std::find(tree.begin(), tree.end(), openKey) != tree.end() &&
                !window->TreeHolds(openKey)) {
                if (!tavo::MAdoHelper::IsConnectionOpen(window->Controller().ConnectionMember()))
                    std::cerr << "tavo-admin: no database is connected, so \"" << openKey
                              << "\" cannot be opened; nothing was opened\n";
                else
                    std::cerr << "tavo-admin: the tree of this database has no entry \"" << openKey
                              << "\"; nothing was opened\n";
                exitCode = 1;
                window->hide();
                return;
            }
            if (openRun) {
                openRun->Opening();
                openedTimer.start();
            }
            window->Controller().NodeClick(openKey);
            if (!openRun) return;
            openedTimer.stop();
            if (!openRun->Opened()) {
                std::cerr << "tavo-admin: no window opened for " << openKey << "\n";
                exitCode = 1;
            } else if (!openRun->Saved()) {
                exitCode = 1;
            }
            window->hide();
        });
        openTimer.start();
    }
    main.ShowForm(1);
    if (snapshotRun) {
        snapshotTimer.stop();
        exitCode = snapshotRun->Finish();
        tavo::host::SetMessageBox(nullptr);
    }
    return exitCode;
}

// Every command line tavo-admin takes. A new one is a new row here.
std::vector<HostCommand> Commands(int argc, char** argv) {
    return {
        {"",
         {},
         "run the administrator",
         [=](const HostArguments&) { return RunAdministrator(argc, argv, ""); }},
        {"--setup-default-datasource",
         {"[ID]", "[DSN]", "[--keep-default]"},
         "add the data source ID (default \"TAVO\") on the ODBC data source DSN (default: ID) "
         "unless it exists, and make it the administrator's default; --keep-default leaves a "
         "default that names a data source of the store as it is",
         SetUpDefaultDataSource},
        {"--initialize-database",
         {"[--replace-existing]"},
         "initialise the database of the administrator's default data source when it holds "
         "none of the product's tables; --replace-existing drops and re-creates them",
         InitializeDatabase},
        {"--check-database",
         {},
         "say what the default data source's database holds; exit 0 when it is initialised, 3 "
         "when it holds none of the product's tables, 4 when its initialisation did not finish, "
         "1 when it cannot be reached or read",
         CheckDatabase},
        {"--snapshot",
         {"FILE"},
         "run, and once the main window is up save it as FILE (PNG; a relative name is taken "
         "from the folder tavo-admin was started in), print its caption and "
         "tree entries, and end; when start-up shows a message or opens another window, save "
         "what it shows (that window, closed as Cancel would) and end with 1, naming each",
         [=](const HostArguments& args) {
             return RunAdministrator(argc, argv, FromStartingFolder(args.Value("FILE")));
         }},
        {"--open",
         {"KEY", "[FILE]"},
         "run, and once the main window is up do over it what a click on the entry KEY does: "
         "KEY is every entry of the main window's tree (the \"entry:\" lines of "
         "--snapshot FILE) but its branches, or a window without an entry (e.g. "
         "KEY_PROCESS_VERSIONS; README.md names them); with FILE, save the window, or the "
         "message, it shows once it is up as FILE (PNG), print its caption, close it and end",
         [=](const HostArguments& args) {
             const std::string key = args.Value("KEY");
             if (const std::string refusal = RefusalOfKey(key); !refusal.empty()) {
                 std::cerr << "tavo-admin: unknown argument: " << refusal << "\n"
                           << tavo::app::Usage(Commands(argc, argv), "tavo-admin");
                 return kUsageExit;
             }
             return RunAdministrator(argc, argv, "", key, FromStartingFolder(args.Value("FILE")));
         }},
        {"--help", {}, "show this text", nullptr},
    };
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<HostCommand> commands = Commands(argc, argv);
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const HostCommand* command = nullptr;
    HostArguments bound;
    std::string error;
    if (!tavo::app::ParseCommandLine(commands, args, command, bound, error)) {
        std::cerr << "tavo-admin: " << error << "\n" << tavo::app::Usage(commands, "tavo-admin");
        return kUsageExit;
    }
    if (!command->run) {
        std::cout << tavo::app::Usage(commands, "tavo-admin");
        return 0;
    }
    return command->run(bound);
}
