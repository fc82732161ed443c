/*
 * Runs a complete rebuild of the database from a dialog. One click leads through the administrator
 * confirmation, a lookup of the configuration table that picks the wording of the question, and
 * then the blocking run of CDatabaseInitialize. The run's messages come back through a callback
 * into the progress tree. While running_ is set, a second start and both ways of closing are
 * ignored.
 */
#include "tools/forms/FDBInitialize.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "schema/CDatabaseInitialize.h"
#include "schema/IReportServer.h"
#include "schema/CTableManager.h"
#include "tools/MAdminWarning.h"
#include "tools/forms/CProgressLines.h"
#include "ui_FDBInitialize.h"

namespace tavo {

FDBInitialize::FDBInitialize(QWidget* parent)
    : CFormWindow(parent),
      ui(std::make_unique<Ui::FDBInitialize>()),
      initialize_(std::make_unique<CDatabaseInitialize>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("initialize_database");
    lines_ = std::make_unique<CProgressLines>(ui->tvwStatus, CProgressLines::Details::Collapsed);
    connect(ui->btnInitializeDatabase, &QPushButton::clicked, this,
            &FDBInitialize::InitializeDatabase);
    connect(ui->btnClose, &QPushButton::clicked, this, [this] {
        if (!running_) hide();
    });
    connect(ui->tvwStatus, &QTreeWidget::itemDoubleClicked, this,
            [](QTreeWidgetItem* item) { CProgressLines::ShowLine(item, /*groupsToo=*/false); });
    // The callback writes through lines_, so the tree wrapper has to be created before a run can
    // report anything.
    initialize_->OnProgressMessage(
        [this](const std::string& msg, bool group) { lines_->Add(msg, group); });
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs the complete types.
FDBInitialize::~FDBInitialize() = default;

void FDBInitialize::WebReportsVersion(std::shared_ptr<IWebReportsVersion> chooser) {
    initialize_->SetWebReportsVersion(std::move(chooser));
}

void FDBInitialize::CalendarRef(std::shared_ptr<ICalendarYears> calendar) {
    initialize_->SetCalendarRef(std::move(calendar));
}

void FDBInitialize::ReportServer(std::shared_ptr<IReportServer> server) {
    initialize_->SetReportServer(std::move(server));
}

void FDBInitialize::FormLoad() {
    lines_->Add("Choose the 'Initialize Database' button to start.", true);
}

void FDBInitialize::FormCloseBox() {
    if (!running_) hide();
}

// Uses a manager of its own, so an error message found after the lookup comes from the calls made
// here and not from an earlier action.
bool FDBInitialize::ConfigTableMayExist() {
    CTableManager manager;
    manager.SetAdoConnectionRef(AdoConnectionRef());
    manager.SetConfigSettingsRef(ConfigSettingsRef());
    if (manager.TableExists(manager.GetTableName(EAdminTable_Config))) return true;
    // A test that failed cannot rule out a live database.
    return !manager.LastErrorMessage().empty();
}

void FDBInitialize::InitializeDatabase() {
    if (running_) return;
    const auto settings = ConfigSettingsRef();
    const auto dialect = settings ? settings->DBInfo() : nullptr;
    if (dialect && !MAdminWarning::Confirm(*dialect)) return;
    const bool exists = ConfigTableMayExist();
    const std::string question =
        exists ? "It appears the database is already initialized.\n\nAll tables and database "
                 "objects will be dropped from the database.\n\nDo you want to continue anyway?"
               : "This option will create the required database tables and objects and then "
                 "populate the tables with an initial set of data.\n\nAny existing data will "
                 "be removed.\n\nDo you want to continue?";
    // The second button, No, is the default, so pressing Enter does not start the rebuild.
    if (host::MsgBox(question,
                     host::vbYesNo | (exists ? host::vbExclamation : host::vbQuestion) |
                         host::vbDefaultButton2,
                     MAdminWarning::Title) != host::vbYes)
        return;
    lines_->Clear();
    // Connection and settings are handed over at each start, so a run uses the ones the form has
    // now.
    initialize_->SetAdoConnectionRef(AdoConnectionRef());
    initialize_->SetConfigSettingsRef(settings);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Set before the blocking call, because the close handlers and the check at the top of this
    // method read it if events are handled while the run goes on.
    running_ = true;
    ui->btnInitializeDatabase->setEnabled(false);
    const bool done = initialize_->DatabaseInitialize();
    running_ = false;
    ui->btnInitializeDatabase->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (done) {
        host::MsgBox("Database Initialization Complete.", host::vbInformation);
    } else {
        host::MsgBox("Database Initialization failed: " + initialize_->LastErrorMessage(),
                     host::vbCritical);
    }
    ui->tvwStatus->setFocus();
}

}  // namespace tavo
