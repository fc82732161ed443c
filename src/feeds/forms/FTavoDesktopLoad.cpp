/*
 * Copies one of three tables from a desktop database into the server database under the user's
 * control. `FormLoad` offers a database file, and `OnLoad` checks the input, builds the connection
 * string and runs the loader inside a load group. It goes through the steps itself instead of
 * using the base class's `LoadFile`, because this loader takes a connection string rather than a
 * file name. While the loader works, `PercentDone` yields so that a click on Cancel can set
 * `cancel_`, which is then handed back to the loader.
 */
#include "feeds/forms/FTavoDesktopLoad.h"

#include <QApplication>
#include <QRadioButton>

#include "feeds/CTavoDesktopLoad.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "ui_FTavoDesktopLoad.h"
#include "utilities/CODBCDataSource.h"
#include "utilities/MAppYield.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// One row per option button, matched with `options_` by index, so both must keep the same order:
// button 1 loads the Rate table and reports "Error loading Rate table: ".
struct TableType {
    long loadType;
    const char* failure;
};

/// The option buttons in order: Client, Rate, Summary.
constexpr std::array<TableType, 3> kTableTypes{{
    {ECbsAdminLoadDesktop_Client, "Error loading Client table: "},
    {ECbsAdminLoadDesktop_Rate, "Error loading Rate table: "},
    {ECbsAdminLoadDesktop_Summary, "Error loading Summary table: "},
}};

constexpr const char* kRemembered = "LastDesktopMDB";

}  // namespace

FTavoDesktopLoad::FTavoDesktopLoad(QWidget* parent)
    : CFeedLoadWindow(parent),
      ui(std::make_unique<Ui::FTavoDesktopLoad>()),
      loader_(std::make_unique<CTavoDesktopLoad>()) {
    ui->setupUi(this);
    // No system menu and no close box: Cancel closes the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    HelpTopic("tavo_desktop_file_load");
    RememberPlacement("TAVODesktopLoad");
    SetCancelButton(ui->btnCancel);
    options_ = {ui->optTableType0, ui->optTableType1, ui->optTableType2};
    SetUpOptions(options_, "optTableType");
    MFeedLoadWindow::AddViewMenu(*this, "Reset Form Position to Default");
    ui->fraProgress->hide();
    // The loader reports to this window for as long as it lives; the window owns it, so it goes
    // when the window goes.
    loader_->SetEvents(this);
    // The three boxes select their whole text when they get the focus.
    for (QLineEdit* box : {ui->txtFileName, ui->txtUserID, ui->txtPassword})
        MTextBoxes::SelectAllOnFocus(*box, MTextBoxes::SelectWhen::AtFocusIn);
    connect(ui->btnSelectMDB, &QPushButton::clicked, this, &FTavoDesktopLoad::OnSelectFile);
    connect(ui->btnLoad, &QPushButton::clicked, this, &FTavoDesktopLoad::OnLoad);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FTavoDesktopLoad::OnClose);
}

// Needs the complete loader and `Ui` types, which the header only forward-declares.
FTavoDesktopLoad::~FTavoDesktopLoad() = default;

std::string FTavoDesktopLoad::DataSourceDatabase() {
    CODBCDataSource source;
    source.SetName("TAVO");
    for (const bool machine : {true, false}) {
        source.SetUseMachineSources(machine);
        // DBQ is the ODBC keyword for the database file. The first non-empty value wins, so a user
        // source counts only when the system source of that name gives no file.
        const std::string file = source.GetPropertyValue("DBQ");
        if (!file.empty()) return file;
    }
    return {};
}

void FTavoDesktopLoad::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    if (settings)
        ui->lblDSNDestination->setText(QString::fromStdString(settings->DataSourceName()));
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

MFeedLoadWindow::LoadControls FTavoDesktopLoad::Controls() const {
    return {ui->fraTableType, ui->fraDatabase, ui->fraProgress, ui->btnLoad,
            ui->btnCancel,    ui->sbStatus,    ui->pbLoad,      ui->lblProgressPercent};
}

void FTavoDesktopLoad::FormLoad() {
    std::string file = Remembered(kRemembered);
    // The data source is looked up only when no file is remembered, so the user's last choice goes
    // first.
    if (file.empty()) file = DataSourceDatabase();
    ui->txtFileName->setText(QString::fromStdString(file));
    // Puts the cursor at the end without selecting, which keeps the file name at the end of a long
    // path in view.
    ui->txtFileName->end(false);
}

void FTavoDesktopLoad::OnSelectFile() {
    MFeedLoadWindow::SelectFile(*this, *ui->txtFileName, "Select TAVO Desktop Database",
                                "Microsoft Access Database (*.mdb) | *.mdb|All Files (*.*) | *.*");
    ui->txtFileName->end(false);
}

void FTavoDesktopLoad::CancelRequested() {
    ui->btnCancel->setText("Canceling...");
    // Paints the new caption at once, since the loader keeps the thread busy and a normal paint
    // event could wait.
    ui->btnCancel->repaint();
    MAppYield::YieldIfInputPending(false);
}

void FTavoDesktopLoad::SetLoading(bool loading) {
    loading_ = loading;
    Controls().SetLoading(loading, "&Cancel");
    ui->fraOuter->setEnabled(!loading);
}

void FTavoDesktopLoad::OnLoad() {
    if (loading_) return;  // no second load from inside a yield
    ui->sbStatus->clearMessage();
    const std::string fileName = ui->txtFileName->text().toStdString();
    // Trimming serves the test only: "   " is refused, while a name with outer blanks is
    // remembered and loaded as typed.
    if (vb::Trim(fileName).empty()) {
        host::MsgBox("The data source name cannot be blank.", host::vbCritical);
        return;
    }
    const int selected = CheckedOption(options_);
    // `FormLoad` checks no button, so this catches a load started before a table was chosen.
    if (selected < 0) {
        host::MsgBox("No table type selected!", host::vbCritical);
        return;
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Only the file is stored; the user id and password go no further than the connection string
    // below.
    Remember(kRemembered, fileName);
    // Must come before the first yield below, because a second click on Load delivered there is
    // turned away by `loading_`.
    SetLoading(true);
    Controls().ResetProgress();
    // Also cleared before the yield: a Cancel clicked during it has to survive until the first
    // `PercentDone`.
    cancel_ = false;
    MAppYield::YieldIfInputPending(true);
    loader_->SetAdoConnection(AdoConnectionRef());
    loader_->SetConfigSettingsRef(ConfigSettingsRef().get());
    loader_->SetDesktopConnectionString(CTavoDesktopLoad::BuildConnectionString(
        fileName, ui->txtUserID->text().toStdString(), ui->txtPassword->text().toStdString()));
    const TableType& type = kTableTypes[static_cast<std::size_t>(selected)];
    loader_->LoadGroupBegin();
    const bool loaded = loader_->LoadTableFromDesktop(type.loadType);
    loader_->LoadGroupEnd();
    // Qt stacks override cursors, so this undoes the one set above, and does so before a message
    // box appears.
    QApplication::restoreOverrideCursor();
    if (loaded)
        host::MsgBox(std::to_string(loader_->RecsLoadedCount()) + " records loaded.",
                     host::vbInformation);
    else if (cancel_ || StoppedByUser(loader_->LastErrorMessage()))
        host::MsgBox(loader_->LastErrorMessage(), host::vbInformation);  // no error
    else
        host::MsgBox(type.failure + loader_->LastErrorMessage(), host::vbCritical);
    ui->pbLoad->setValue(0);
    // Last, so that `loading_` keeps a second load out until the message has been answered.
    SetLoading(false);
}

void FTavoDesktopLoad::StatusMessage(const std::string& Msg) {
    Controls().ShowStatus(Msg);
}

void FTavoDesktopLoad::PercentDone(long PctDone, bool& CancelFlag) {
    Controls().ShowPercent(PctDone);
    MAppYield::YieldIfInputPending(true);  // a click on Cancel arrives here
    // Read after the yield, so that a click just handled stops the load with this event and not
    // the next.
    CancelFlag = cancel_;
}

}  // namespace tavo
