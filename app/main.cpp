// tavo-admin: the administrator's desktop program. It makes the
// administration folder its current directory, installs the Qt host
// services, creates the main window's entry class with both rights and shows
// it; it holds no administration logic of its own.
//
//   tavo-admin                              run the administrator
//   tavo-admin --setup-default-datasource [ID [DSN]]
//                                           add the data source ID (default
//                                           "TAVO") on the ODBC data source DSN
//                                           (default: ID) unless it exists, and
//                                           make it the administrator's default
//   tavo-admin --initialize-database        initialise the default data source's database
//   tavo-admin --snapshot FILE              run, and once the main window is up
//                                           save it as FILE, print its caption
//                                           and tree entries, and end

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CWebDSN.h"
#include "platform/MAdoHelper.h"
#include "schema/CDatabaseInitialize.h"
#include "shell/forms/CFMain.h"
#include "usage/CTableCalendar.h"
#include "utilities/forms/MQtHost.h"

namespace {

std::filesystem::path AdminFolder() {
    const char* configured = std::getenv("TAVO_ADMIN_DIR");
    return configured != nullptr && *configured != '\0' ? configured : TAVO_ADMIN_DIR_DEFAULT;
}

int SetUpDefaultDataSource(const std::string& id, const std::string& dsn) {
    tavo::CWebDSN store;
    if (!store.WebSiteUIDExists(id) && !store.UpdateDataSource(id, dsn, "", "", "", "")) {
        std::cerr << "tavo-admin: " << store.LastErrorMessage() << "\n";
        return 1;
    }
    store.SetDefaultAdminWebSiteUID(id);
    std::cout << "The administrator's data source is \"" << id << "\".\n";
    return 0;
}

// Runs from the administration folder, whose "Defaults" hold the default data.
int InitializeDatabase() {
    auto settings = std::make_shared<tavo::CConfigSettings>();
    auto calendar = std::make_shared<tavo::CTableCalendar>();
    calendar->SetConfigSettingsRef(settings.get());
    settings->SetCalendarRef(calendar);
    if (settings->DataSourceName().empty()) {
        std::cerr << "tavo-admin: no data source is the administrator's default\n";
        return 1;
    }
    std::shared_ptr<tavo::ado::Connection> connection;
    std::string reason;
    tavo::MAdoHelper::OpenAdoConnectionFor(
        settings->DataSourceName(), settings->DataSourceUserID(), settings->DataSourcePassword(),
        settings->DataSourceParams(), settings->DatabaseObjectPrefix(), connection, nullptr,
        &reason);
    if (!tavo::MAdoHelper::IsConnectionOpen(connection)) {
        std::cerr << "tavo-admin: Unable to make a connection to the database\n";
        if (!reason.empty()) std::cerr << reason << "\n";
        return 1;
    }
    tavo::CDatabaseInitialize initialize;
    initialize.SetAdoConnectionRef(connection);
    initialize.SetConfigSettingsRef(settings);
    initialize.OnProgressMessage([](const std::string& msg, bool) { std::cout << msg << "\n"; });
    if (!initialize.DatabaseInitialize()) {
        std::cerr << "tavo-admin: " << initialize.LastErrorMessage() << "\n";
        return 1;
    }
    return 0;
}

void PrintSnapshot(QWidget& window, const std::string& file) {
    window.grab().save(QString::fromStdString(file), "PNG");
    std::cout << "caption: " << window.windowTitle().toStdString() << "\n";
    auto* tree = window.findChild<QTreeWidget*>("tvwMenu");
    if (tree == nullptr) return;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        std::cout << "entry: " << (*it)->data(0, Qt::UserRole).toString().toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--setup-default-datasource") {
        const std::string id = argc > 2 ? argv[2] : "TAVO";
        return SetUpDefaultDataSource(id, argc > 3 ? argv[3] : id);
    }
    std::string snapshot;
    if (option == "--snapshot" && argc > 2) {
        snapshot = argv[2];
    } else if (!option.empty() && option != "--initialize-database") {
        std::cerr << "tavo-admin: unknown option " << option << "\n";
        return 2;
    }

    std::error_code ec;
    std::filesystem::current_path(AdminFolder(), ec);
    if (ec) {
        std::cerr << "tavo-admin: cannot use the administration folder " << AdminFolder() << ": "
                  << ec.message() << "\n";
        return 1;
    }
    if (option == "--initialize-database") return InitializeDatabase();

    QApplication app(argc, argv);
    QApplication::setApplicationName("tavo-admin");
    tavo::InstallQtHost();
    // A snapshot runs unattended: message boxes take their default button and
    // are written to standard error instead of waiting for a user.
    if (!snapshot.empty()) tavo::host::SetMessageBox(nullptr);

    tavo::CFMain main;
    main.AllowCBAdmin(true);
    main.AllowSysAdmin(true);
    main.Standalone(true);
    QTimer snapshotTimer;
    if (!snapshot.empty()) {
        // Once the window is up and active (any box of the start-up answered).
        snapshotTimer.setInterval(100);
        QObject::connect(&snapshotTimer, &QTimer::timeout, [&] {
            QWidget* window = main.Widget();
            if (window == nullptr || !window->isVisible() ||
                QApplication::activeModalWidget() != window)
                return;
            snapshotTimer.stop();
            PrintSnapshot(*window, snapshot);
            window->hide();
        });
        snapshotTimer.start();
    }
    main.ShowForm(1);
    return 0;
}
