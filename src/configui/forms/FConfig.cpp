/*
 * Runs the tabbed configuration dialog over a shared settings object. FormLoad fills the fixed
 * lists first, as the refreshes select rows in them. Each Refresh method carries a page's values
 * from the settings into its fields and then reads the fields back as that page's baseline; each
 * Update method hands the baseline and the present fields back to the settings. Leaving a page,
 * entering the option list and OK go through StoreSettings, which reads the stored settings again
 * before it updates and saves. page_ remembers the page being left, and unread_ bars filling and
 * storing until the stored settings have been shown.
 */
#include "configui/forms/FConfig.h"

#include <filesystem>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>

#include "configui/CConfigDialogPages.h"
#include "configui/CConfigFieldRules.h"
#include "configui/forms/COptionListController.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "ui_FConfig.h"
#include "utilities/forms/CDlgBrowseForFolder.h"
#include "utilities/forms/CDlgFileOpenSave.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/MFormMenus.h"
#include "utilities/forms/MListViewHelper.h"
#include "utilities/forms/MTextBoxes.h"

namespace tavo {

namespace {

using Pages = CConfigDialogPages;
using Rules = CConfigFieldRules;

// Q and S are the border between the page values, which hold UTF-8 std::string, and the widgets,
// which hold QString.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

// Carries the calendar day across; a time of day in the vb::Date is dropped.
QDate ToQDate(vb::Date date) {
    return QDate(vb::Year(date), vb::Month(date), vb::Day(date));
}
vb::Date FromQDate(const QDate& date) {
    return vb::MakeDate(date.year(), date.month(), date.day());
}

// A row's index in the combo box equals its place in the array, and the page values store that
// index, so the order of the array matters. Clearing and adding can change the current row and
// emit its signal; a caller that must not react blocks the combo box first.
template <std::size_t N>
void Fill(QComboBox& combo, const std::array<const char*, N>& rows) {
    combo.clear();
    for (const char* row : rows) combo.addItem(row);
}

constexpr const char* kNoSettings = "The Config Settings reference has not been set.";
constexpr const char* kNoConnection = "The Database reference has not been set.";
constexpr const char* kSaveFailed = "Unable to save configuration settings: ";
constexpr const char* kReadFailed = "Unable to read configuration settings: ";
// Said when the settings were never read in this session of the object; kLastReadShown takes its
// place once they were read at least once.
constexpr const char* kDefaultsShown =
    "The values shown are the defaults, not the stored settings.";
constexpr const char* kLastReadShown =
    "The values shown are those read before, which may not be the stored settings now.";
// Ends each message of SayUnread. It describes what StoreSettings does while unread_ is set: the
// next successful read shows the stored settings and does not save in the same step.
constexpr const char* kReadAgainOffer =
    "Nothing is saved before the stored settings are shown: OK or another page reads them again, "
    "and Escape leaves without saving.";
// ShowStoredAgain picks between this and the next text by whether the settings hold unsaved
// changes after the typed ones were taken over.
constexpr const char* kShownAgain =
    "The stored settings could be read again and are shown now; nothing was saved.";
constexpr const char* kShownAgainWithChanges =
    "The stored settings could be read again and are shown now, with the changes made in this "
    "window; nothing was saved yet. OK saves the changes.";
constexpr const char* kPagesKept = "The pages keep the values they showed.";
/// What another program's lock kept from being done, in the product's sentence of the lock.
constexpr const char* kLockedOutcome = "the settings could not be read.";
// Handed to SaveSettings by the reset alone, to follow the reason of a refused save.
constexpr const char* kResetKept =
    "The reset is kept in this window: OK stores it once the settings can be saved, and Escape "
    "leaves without storing it.";
constexpr const char* kResetQuestion = "This will reset configuration settings to their defaults.";
// Pairs of a label and a pattern, all separated by '|'; a new file type needs both halves.
constexpr const char* kReportFilter =
    "All (*.*) | *.*|Crystal Reports (*.rpt) | *.rpt|MS Reporting Services Report (*.rdl) | "
    "*.rdl|Advanced Spreadsheets (*.xml) | *.xml";
constexpr const char* kReportDialogTitle = "Select Report Definition File";
/// Open-file flags: no read-only box, current folder kept, path and file must exist.
constexpr long kOpenFlags = 6156;

/// Why the option list was not read when the settings' read before it was
/// refused, to follow the list's own opening: another program's lock in its
/// sentence; else what the read met, and how to connect anew when the
/// connection was lost.
std::string OptionListUnreadReason(const CConfigSettings& settings) {
    // An empty reason also takes the lock branch below, so the notice on the page does not end in
    // nothing.
    const std::string reason = settings.LoadFailureReason();
    if (reason.empty() || MAdoHelper::SaysDatabaseIsBusy(reason))
        return settings.UnreadSentence("");
    if (!settings.LoadLostConnection()) return reason;
    // The caller passes LoadLostConnection on to NotRead as well, which then leaves out its
    // promise that entering the page again reads the list.
    return reason + "\n\n" + MAdoHelper::LostConnectionText();
}

}  // namespace

// Builds the widgets and wires their signals; no setting is read here. Lists get their rows in
// FormLoad and fields their values in RefreshConfigInfo.
FConfig::FConfig(QWidget* parent) : CFormWindow(parent), ui(std::make_unique<Ui::FConfig>()) {
    ui->setupUi(this);
    // With CustomizeWindowHint just the hints named here apply, so the title bar has no close
    // button: the dialog is left by OK or by Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    RememberPlacement("Configuration");
    // The option buttons of the close date keep their control-array names.
    ui->optProcessCloseDate_0_->setObjectName("optProcessCloseDate(0)");
    // A name with parentheses cannot be a C++ member name, so the generated members have
    // underscores and the names are set here. A look-up by object name has to use the form with
    // parentheses.
    ui->optProcessCloseDate_1_->setObjectName("optProcessCloseDate(1)");
    ui->optProcessCloseDate_2_->setObjectName("optProcessCloseDate(2)");

    // A QDialog has no menu bar of its own, so one is made and given to the layout, which setupUi
    // must have created by then.
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    MFormMenus::AddResetFormPosition(*view, *this, "mnuViewResetForm");
    layout()->setMenuBar(menuBar);

    // The controller makes itself a child of this window, so Qt deletes it and options_ is not
    // deleted by hand. In its DialogPage mode it demands a connection, leaves the rows unsorted,
    // loads the settings again after an edit and makes a new option table object for each call.
    options_ = new COptionListController(*this, EConfigOptionScope::Global,
                                         *ui->lvwConfigOptionList, *ui->btnConfigOptionAdd,
                                         *ui->btnConfigOptionEdit, *ui->btnConfigOptionRemove,
                                         COptionListController::Mode::DialogPage());
    options_->ShowNotReadOn(*ui->lblConfigOptionListNotRead);

    // Every text field but the day of the month selects its text on focus;
    // the numeric and IP-address fields filter typed keys.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box != ui->txtProcessCloseDate && qobject_cast<QLineEdit*>(box->parent()) == nullptr &&
            box->objectName().startsWith("txt")) {
            // findChildren also returns the line edits inside combo boxes, spin boxes and date
            // pickers; the "txt" prefix keeps those inner editors out.
            MTextBoxes::SelectAllOnFocus(*box);
            box->installEventFilter(this);
        }
    // The day of the month is watched for losing the focus, not for its keys; see eventFilter.
    ui->txtProcessCloseDate->installEventFilter(this);
    // An interval of 0 fires as soon as control is back in the event loop, after the focus change
    // that started the timer has finished. Starting it again before that still gives one check.
    dayCheck_ = new QTimer(this);
    dayCheck_->setSingleShot(true);
    dayCheck_->setInterval(0);
    connect(dayCheck_, &QTimer::timeout, this, &FConfig::CheckDayOfMonth);
    // The session and script time-outs are not in this list: eventFilter screens their keys and
    // onOk checks them through Rules::CheckOk. The combo box has to be editable, as otherwise its
    // lineEdit() is null.
    for (QLineEdit* box : {ui->txtReportInvoiceNumber, ui->txtDBConnectionTimeout,
                           ui->cmbWebAccountParameterSelectionLevel->lineEdit(),
                           ui->txtWebPortNumber, ui->txtWebSecurePort, ui->txtWebMenuVertStartPos})
        MNumberBoxes::AcceptNumbers(*box, MNumberBoxes::Form::Whole);

    connect(ui->sstOptions, &QTabWidget::currentChanged, this, &FConfig::onPageChanged);
    // onPageChanged relies on this handler: when it turns the inner tabs back to the first one,
    // the focus is set here. A rule that names no existing field leaves the focus where it is.
    connect(ui->sstOptionsReport, &QTabWidget::currentChanged, this, [this](int inner) {
        if (!isVisible()) return;
        if (auto* field = findChild<QWidget*>(Q(Rules::ReportInnerPageFocus(inner))))
            field->setFocus();
    });
    connect(ui->btnOK, &QPushButton::clicked, this, &FConfig::onOk);
    // Hiding is all that Cancel does: what was typed is not handed to the settings, and hideEvent
    // ends the retry begun when the dialog was shown.
    connect(ui->btnCancel, &QPushButton::clicked, this, &QWidget::hide);
    // Cancel is not shown, but Escape presses it.
    SetCancelButton(ui->btnCancel);
    connect(ui->btnResetToDefaults, &QPushButton::clicked, this, &FConfig::onResetToDefaults);
    // One choice emits toggled twice, from the button switched off and from the one switched on.
    // The slot works from the marks as they stand, so the last run settles the fields.
    for (QRadioButton* option :
         {ui->optProcessCloseDate_0_, ui->optProcessCloseDate_1_, ui->optProcessCloseDate_2_})
        connect(option, &QRadioButton::toggled, this, &FConfig::onCloseDateOption);
    connect(ui->chkReportInvoiceAutomation, &QCheckBox::toggled, this, [this](bool ticked) {
        ui->txtReportInvoiceNumber->setEnabled(Rules::InvoiceNumberEnabled(ticked));
    });
    // Emitted for changes made by code too, but not when the row stays the same or signals are
    // blocked. FormLoad and RefreshWebSettings therefore call onCustomSite themselves.
    connect(ui->cmbWebCustomSite, &QComboBox::currentIndexChanged, this, &FConfig::onCustomSite);
    // activated comes from a choice of the user and not from setCurrentIndex, so filling the page
    // does not bring up the compression warning.
    connect(ui->cmbArchiveCompressionType, &QComboBox::activated, this,
            &FConfig::onCompressionChosen);
    connect(ui->sliArchiveCompressionLevel, &QSlider::valueChanged, this, [this](int level) {
        ui->lblArchiveCompressionLevelValue->setText(QString::number(level));
    });
    connect(ui->lvwAuditSelection, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* item) {
        // The items lack Qt::ItemIsUserCheckable. With that flag Qt would flip the mark itself on
        // a click on the box, and this second flip would undo it.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // The up-down control beside the script time-out steps its number.
    connect(ui->UpDWebReportScriptTimeout, &QSpinBox::valueChanged, this, [this](int seconds) {
        // setText does not emit textEdited, so the number written here does not come back to the
        // spin box through the next connection.
        ui->txtWebReportScriptTimeout->setText(QString::number(seconds));
    });
    connect(ui->txtWebReportScriptTimeout, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool number = false;
        const int seconds = t.toInt(&number);
        // An empty or non-numeric text leaves the spin box at its last number, from which the
        // arrows then go on.
        if (!number) return;
        // Without the block the spin box would write its number back over the text being typed:
        // "05" would turn into "5" under the cursor, and a number beyond the box's range into the
        // nearest one allowed.
        const QSignalBlocker block(ui->UpDWebReportScriptTimeout);
        ui->UpDWebReportScriptTimeout->setValue(seconds);
    });

    // The last argument makes the folder dialog start at the path in the field; with false, as for
    // the report folders, it starts at the current folder.
    connect(ui->btnProcessBrowseProcessDefPath, &QPushButton::clicked, this, [this] {
        BrowseFolder(*ui->txtProcessDefinitionPath,
                     "Specify location of folder containing Process Definitions:", true);
    });
    connect(ui->btnConfigArchivePathBrowse, &QPushButton::clicked, this, [this] {
        BrowseFolder(*ui->txtArchivePath,
                     "Specify location of folder tp store archive files:", true);
    });
    connect(ui->btnReportStandardPathBrowse, &QPushButton::clicked, this, [this] {
        BrowseFolder(*ui->txtReportStandardPath,
                     "Specify location of folder containing Standard Reports:", false);
    });
    connect(ui->btnReportCustomPathBrowse, &QPushButton::clicked, this, [this] {
        BrowseFolder(*ui->txtReportCustomPath,
                     "Specify location of folder containing Custom Reports:", false);
    });
    connect(ui->btnReportPublishedPathBrowse, &QPushButton::clicked, this, [this] {
        BrowseFolder(*ui->txtReportPublishedPath,
                     "Specify location of folder containing Published Reports:", false);
    });
    // The last argument stores the file's title without its folder; the log file below is stored
    // with its full path.
    connect(ui->btnBrowseForRateReport, &QPushButton::clicked, this, [this] {
        BrowseFile(*ui->txtReportWebDrilldown, kReportDialogTitle, kReportFilter, true);
    });
    connect(ui->btnBrowseForRateGroupReport, &QPushButton::clicked, this, [this] {
        BrowseFile(*ui->txtWebDrilldownRateGroupReport, kReportDialogTitle, kReportFilter, true);
    });
    connect(ui->btnBrowseForLogFile, &QPushButton::clicked, this, [this] {
        BrowseFile(*ui->txtWebLogFileLocation, "Select Log File", "Log Files (*.txt) | *.txt",
                   false);
    });
    HelpTopic(PageHelpTopic(Organization));
}

// Defined here, where ui_FConfig.h makes Ui::FConfig a complete type: the unique_ptr cannot delete
// it otherwise.
FConfig::~FConfig() = default;

// The cases are tab positions, so a tab moved in the form needs its enumerator moved too. The
// placeholder pages, and -1 when no tab is current, get the general topic.
const char* FConfig::PageHelpTopic(int page) {
    switch (page) {
        case Organization:
            return "organization_settings";
        case Processing:
            return "processing_settings";
        case Reporting:
            return "reporting_settings";
        case Database:
            return "database_settings";
        case Web:
            return "web_settings";
        case Auditing:
            return "audit_settings";
        case Archiving:
            return "archive_settings";
        case OptionList:
            return "config_option_settings";
        default:
            return "tavo_admin";
    }
}

// The topic is set before the base class handles the key, so a help key meets the topic of the tab
// now in front.
bool FConfig::PreviewKeyRelease(QKeyEvent& e) {
    HelpTopic(PageHelpTopic(ui->sstOptions->currentIndex()));
    return CFormWindow::PreviewKeyRelease(e);
}

// Has to run before the pages are refreshed: choosing a row in a combo box that is still empty
// selects nothing.
void FConfig::FormLoad() {
    setSizeGripEnabled(true);
    // The fixed lists and their first selections.
    const QSignalBlocker blockSite(ui->cmbWebCustomSite);
    Fill(*ui->cmbArchiveCompressionType, Pages::CompressionTypes());
    // The first selection is the default member value of a fresh page object, so the defaults are
    // kept in one place, in CConfigDialogPages.
    ui->cmbArchiveCompressionType->setCurrentIndex(Pages::Archiving{}.CompressionTypeRow);
    // Emptied first, so that a second load does not list the audit rows twice.
    ui->lvwAuditSelection->clear();
    for (const Pages::AuditRow& row : Pages::AuditRows()) {
        auto* item = new QTreeWidgetItem(ui->lvwAuditSelection, {row.Text});
        // The key goes with the row, but RefreshAuditingSettings and ReadAuditing match by row
        // position. The order of AuditRows() has to stay that of Ticked.
        item->setData(0, Qt::UserRole, row.Key);
        // The mark is flipped by a click on the row, once, also on its box.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Also makes the box appear: a tree item without a check state is drawn without one.
        item->setCheckState(0, Qt::Unchecked);
    }
    MListViewHelper::AutoSizeColumns(*ui->lvwAuditSelection, true);
    Fill(*ui->cmbDBLoadProcessPriorityClass, Pages::PriorityClasses());
    ui->cmbDBLoadProcessPriorityClass->setCurrentIndex(Pages::Database{}.PriorityRow);
    ui->cmbWebAccountParameterSelectionLevel->clear();
    for (int level = 1; level <= Pages::SelectionLevels; ++level)
        ui->cmbWebAccountParameterSelectionLevel->addItem(QString::number(level));
    // No level is chosen until RefreshWebSettings writes the stored one as the combo box's text.
    ui->cmbWebAccountParameterSelectionLevel->setCurrentIndex(-1);
    Fill(*ui->cmbWebCustomSite, Pages::CustomSites());
    ui->cmbWebCustomSite->setCurrentIndex(Pages::Web{}.CustomSiteRow);
    Fill(*ui->cmbWebDefaultCrystalViewer, Pages::CrystalViewers());
    ui->cmbWebDefaultCrystalViewer->setCurrentIndex(Pages::Web{}.DefaultCrystalViewerRow);
    Fill(*ui->CmbWebCrystalRelease, Pages::CrystalReleases());
    ui->CmbWebCrystalRelease->setCurrentIndex(Pages::Web{}.CrystalReleaseRow);
    const QString dateFormat = Q(vb::Regional().shortDateFormat);
    ui->dtpProcessCloseDate->setDisplayFormat(dateFormat);
    ui->dtpReportLastReportingDate->setDisplayFormat(dateFormat);
    ui->dtpReportLastReportingDate->setMaximumDate(QDate(9999, 12, 31));
    // RefreshProcessingSettings hands the picker's date to the page values before they are read,
    // so this is the date it starts from the first time.
    ui->dtpProcessCloseDate->setDate(ToQDate(Pages::FirstDayOfNextMonth()));
    // The combo box's signals are blocked in this method, so the custom site fields are shown or
    // hidden by a direct call.
    onCustomSite();
    // The placeholder pages stay hidden.
    for (int page : {FutureUse1, FutureUse2, FutureUse3})
        ui->sstOptions->setTabVisible(page, false);
    // Going back to the first tab must not run onPageChanged, which would treat it as the user
    // leaving a page. For the same reason page_ is set by hand below.
    const QSignalBlocker blockPages(ui->sstOptions);
    ui->sstOptions->setCurrentIndex(Organization);
    page_ = Organization;
}

// False just when there is no settings object. A missing connection is said in a box, yet the
// pages are still filled from the settings in memory and the result is True.
bool FConfig::RefreshConfigInfo() {
    if (!ConfigSettingsRef()) {
        host::MsgBox(kNoSettings, host::vbCritical);
        return false;
    }
    if (!AdoConnectionRef()) host::MsgBox(kNoConnection, host::vbCritical);
    RefreshAllSettings();
    // Opened over settings that could not be read, the pages show the
    // values read before (the defaults while they were never read): said
    // once, as the dialog opens; nothing is stored before the stored
    // settings have been read and shown.
    if (isVisible()) return true;
    // Decided while the dialog is still hidden. A call over the visible dialog, as
    // onResetToDefaults makes, returns above and leaves unread_ to its caller.
    unread_ = !ConfigSettingsRef()->SettingsRead();
    if (unread_) SayUnread(ConfigSettingsRef()->SettingsEverRead() ? kLastReadShown : kDefaultsShown);
    return true;
}

// Puts together why the read failed, what the fields show instead (`shown`) and how to go on.
// Another program's lock is told in the product's own sentence instead of the driver's text.
void FConfig::SayUnread(const char* shown) {
    const std::string reason = MAdoHelper::OtherProgramsLockReason(
        ConfigSettingsRef()->LoadFailureReason(), kLockedOutcome);
    host::MsgBox(kReadFailed + reason + "\n\n" + shown + " " + kReadAgainOffer, host::vbCritical);
}

// Changes the caller's string in place and returns a copy of the result.
std::string FConfig::AddReportFileExtension(std::string& ReportName) {
    ReportName = Pages::AddReportFileExtension(ReportName);
    return ReportName;
}

// Overwrites every field and every baseline. Text typed but not yet handed over by
// UpdateAllSettings is lost, which is why ShowStoredAgain updates first.
void FConfig::RefreshAllSettings() {
    RefreshOrganizationSettings();
    RefreshProcessingSettings();
    RefreshReportingSettings();
    RefreshDatabaseSettings();
    RefreshWebSettings();
    RefreshAuditingSettings();
    RefreshArchiveSettings();
}

// Hands the fields to the settings object and leaves the saving to the caller. StoreSettings and
// ShowStoredAgain both run it under a SaveHold.
void FConfig::UpdateAllSettings() {
    UpdateOrganizationSettings();
    UpdateProcessingSettings();
    UpdateReportingSettings();
    UpdateDatabaseSettings();
    UpdateWebSettings();
    UpdateAuditingSettings();
    UpdateArchiveSettings();
}

void FConfig::SetCheckBoxValue(QCheckBox& CheckBox, bool Value) {
    CheckBox.setCheckState(Value ? Qt::Checked : Qt::Unchecked);
}

// ---- The pages: fields to and from their values ------------------------------------------

namespace {

// Each page's fields as the page values hold them.
struct OrganizationFields {
    // Entries 0 to 3 of AddressLine belong to the boxes 1 to 4; Read and Show must keep the same
    // order, or lines would change places on a save.
    static void Read(const Ui::FConfig& ui, Pages::Organization& v) {
        v.OrgName = S(ui.txtOrgName->text());
        v.AddressLine = {S(ui.txtAddressLine1->text()), S(ui.txtAddressLine2->text()),
                         S(ui.txtAddressLine3->text()), S(ui.txtAddressLine4->text())};
    }
    static void Show(Ui::FConfig& ui, const Pages::Organization& v) {
        ui.txtOrgName->setText(Q(v.OrgName));
        ui.txtAddressLine1->setText(Q(v.AddressLine[0]));
        ui.txtAddressLine2->setText(Q(v.AddressLine[1]));
        ui.txtAddressLine3->setText(Q(v.AddressLine[2]));
        ui.txtAddressLine4->setText(Q(v.AddressLine[3]));
    }
};

// Gives CloseDateNone when no button is marked, the state RefreshProcessingSettings sets up for a
// stored value without a button.
long CheckedCloseDate(const Ui::FConfig& ui) {
    if (ui.optProcessCloseDate_0_->isChecked()) return Pages::CloseDateNoDate;
    if (ui.optProcessCloseDate_1_->isChecked()) return Pages::CloseDateSpecific;
    if (ui.optProcessCloseDate_2_->isChecked()) return Pages::CloseDateDayOfMonth;
    return Pages::CloseDateNone;
}

}  // namespace

void FConfig::RefreshOrganizationSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Organization v;
    Pages::RefreshOrganization(*ConfigSettingsRef(), v);
    OrganizationFields::Show(*ui, v);
    // The baseline is read back from the fields, not copied from v, because a widget may alter
    // what it is given: a line edit cuts a text at its maximum length. Taken from v, such an
    // alteration would look like a change typed by the user.
    OrganizationFields::Read(*ui, shownOrganization_);
}

// Hands over the baseline together with the present fields, so that a field the user left alone
// can be told from one that was edited. The other Update methods work the same way.
void FConfig::UpdateOrganizationSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Organization v;
    OrganizationFields::Read(*ui, v);
    Pages::UpdateOrganizationChanges(*ConfigSettingsRef(), shownOrganization_, v);
}

void FConfig::RefreshProcessingSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Processing v;
    // v goes in with what the fields show, so a date or a day that RefreshProcessing does not set
    // stays as it is on the page.
    v.CloseDate = FromQDate(ui->dtpProcessCloseDate->date());
    v.CloseDay = S(ui->txtProcessCloseDate->text());
    Pages::RefreshProcessing(*ConfigSettingsRef(), v);
    ui->txtProcessDefinitionPath->setText(Q(v.ProcessDefinitionPath));
    QRadioButton* options[] = {ui->optProcessCloseDate_0_, ui->optProcessCloseDate_1_,
                               ui->optProcessCloseDate_2_};
    if (v.CloseDateOption == Pages::CloseDateNone) {
        // A stored value the page cannot show: no option is chosen.
        for (QRadioButton* option : options) option->setAutoExclusive(false);
        // A marked button in an auto-exclusive group cannot be unmarked by setChecked(false). The
        // exclusiveness is lifted for all three, the marks are cleared, and then it is restored;
        // the order of the three loops matters.
        for (QRadioButton* option : options) option->setChecked(false);
        for (QRadioButton* option : options) option->setAutoExclusive(true);
    } else {
        // The option is used as an index into the three buttons, so any value but CloseDateNone
        // must be 0, 1 or 2.
        options[v.CloseDateOption]->setChecked(true);
    }
    ui->dtpProcessCloseDate->setDate(ToQDate(v.CloseDate));
    ui->txtProcessCloseDate->setText(Q(v.CloseDay));
    // toggled is not emitted when the right button was marked already, so the picker and the day
    // field are enabled or disabled here in any case.
    onCloseDateOption();
    SetCheckBoxValue(*ui->chkProcessUseCalendar, v.UseCalendar);
    SetCheckBoxValue(*ui->chkProcessUse13Periods, v.Use13Periods);
    ReadProcessing(shownProcessing_);
}

// Used for the baseline and for the update alike, so untouched fields give equal values in both. A
// field added to the page has to be added here as well as in the refresh.
void FConfig::ReadProcessing(Pages::Processing& v) const {
    v.ProcessDefinitionPath = S(ui->txtProcessDefinitionPath->text());
    v.CloseDateOption = CheckedCloseDate(*ui);
    v.CloseDate = FromQDate(ui->dtpProcessCloseDate->date());
    v.CloseDay = S(ui->txtProcessCloseDate->text());
    v.UseCalendar = ui->chkProcessUseCalendar->isChecked();
    v.Use13Periods = ui->chkProcessUse13Periods->isChecked();
}

void FConfig::UpdateProcessingSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Processing v;
    ReadProcessing(v);
    Pages::UpdateProcessingChanges(*ConfigSettingsRef(), shownProcessing_, v);
}

void FConfig::RefreshReportingSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Reporting v;
    Pages::RefreshReporting(*ConfigSettingsRef(), v);
    ui->txtReportStandardPath->setText(Q(v.ReportStandardPath));
    ui->txtReportCustomPath->setText(Q(v.ReportCustomPath));
    ui->txtReportPublishedPath->setText(Q(v.ReportPublishedPath));
    SetCheckBoxValue(*ui->chkReportInvoiceAutomation, v.InvoiceNumberAutomation);
    ui->txtReportInvoiceNumber->setText(Q(v.InvoiceNumber));
    // Set directly because the check box emits toggled just when its tick changes; on a refresh
    // with the same tick the handler would not run.
    ui->txtReportInvoiceNumber->setEnabled(Rules::InvoiceNumberEnabled(v.InvoiceNumberAutomation));
    SetCheckBoxValue(*ui->chkReportUseReportAccessSecurity, v.UseReportAccessSecurity);
    ui->dtpReportLastReportingDate->setDate(ToQDate(v.LastReportingDate));
    ui->txtReportWebDrilldown->setText(Q(v.WebDrillDownReport));
    ui->txtWebDrilldownRateGroupReport->setText(Q(v.WebDrilldownRateGroupReport));
    SetCheckBoxValue(*ui->ChkWebMinimumLicenseUsage, v.WebMinimumLicenseUsage);
    ui->txtWebReportScriptTimeout->setText(Q(v.WebReportScriptTimeout));
    {
        // Keeps the spin box from replacing the stored text just shown. An empty text converts to
        // 0, and unblocked the field could then show a number where none is stored.
        const QSignalBlocker block(ui->UpDWebReportScriptTimeout);
        ui->UpDWebReportScriptTimeout->setValue(
            QString::fromStdString(v.WebReportScriptTimeout).toInt());
    }
    ui->txtCurrencySymbol->setText(Q(v.CurrencySymbol));
    ui->txtCurrencyDescription->setText(Q(v.CurrencyDescription));
    ReadReporting(shownReporting_);
}

void FConfig::ReadReporting(Pages::Reporting& v) const {
    v.ReportStandardPath = S(ui->txtReportStandardPath->text());
    v.ReportCustomPath = S(ui->txtReportCustomPath->text());
    v.ReportPublishedPath = S(ui->txtReportPublishedPath->text());
    v.UseReportAccessSecurity = ui->chkReportUseReportAccessSecurity->isChecked();
    // Read even while the field is disabled, so a number kept beside a switched-off automation
    // stays part of the values.
    v.InvoiceNumber = S(ui->txtReportInvoiceNumber->text());
    v.InvoiceNumberAutomation = ui->chkReportInvoiceAutomation->isChecked();
    v.LastReportingDate = FromQDate(ui->dtpReportLastReportingDate->date());
    v.WebDrillDownReport = S(ui->txtReportWebDrilldown->text());
    v.WebDrilldownRateGroupReport = S(ui->txtWebDrilldownRateGroupReport->text());
    v.WebReportScriptTimeout = S(ui->txtWebReportScriptTimeout->text());
    v.WebMinimumLicenseUsage = ui->ChkWebMinimumLicenseUsage->isChecked();
    v.CurrencySymbol = S(ui->txtCurrencySymbol->text());
    v.CurrencyDescription = S(ui->txtCurrencyDescription->text());
}

void FConfig::UpdateReportingSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Reporting v;
    ReadReporting(v);
    Pages::UpdateReportingChanges(*ConfigSettingsRef(), shownReporting_, v);
    // v is passed for changing, so the fields are set to what the update left in it. The baseline
    // remains that of the last refresh: when a save fails, the next update is compared with the
    // same starting point.
    ui->txtReportInvoiceNumber->setText(Q(v.InvoiceNumber));
    ui->txtWebReportScriptTimeout->setText(Q(v.WebReportScriptTimeout));
}

void FConfig::RefreshDatabaseSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Database v;
    Pages::RefreshDatabase(*ConfigSettingsRef(), v);
    ui->cmbDBLoadProcessPriorityClass->setCurrentIndex(static_cast<int>(v.PriorityRow));
    ui->txtDBConnectionTimeout->setText(Q(v.ConnectionTimeout));
    ReadDatabase(shownDatabase_);
}

void FConfig::ReadDatabase(Pages::Database& v) const {
    v.ConnectionTimeout = S(ui->txtDBConnectionTimeout->text());
    v.PriorityRow = ui->cmbDBLoadProcessPriorityClass->currentIndex();
}

void FConfig::UpdateDatabaseSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Database v;
    ReadDatabase(v);
    Pages::UpdateDatabaseChanges(*ConfigSettingsRef(), shownDatabase_, v);
    // Shows the time-out as the update left it in v, as on the reporting page.
    ui->txtDBConnectionTimeout->setText(Q(v.ConnectionTimeout));
}

void FConfig::RefreshWebSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Web v;
    Pages::RefreshWeb(*ConfigSettingsRef(), v);
    ui->txtWebSessionTimeoutMinutes->setText(Q(v.SessionTimeoutMinutes));
    // Written as text and not chosen by row, so a stored level that is empty or not among the
    // listed ones is shown as it is.
    ui->cmbWebAccountParameterSelectionLevel->setEditText(Q(v.AccountParameterSelectionLevel));
    ui->cmbWebDefaultCrystalViewer->setCurrentIndex(static_cast<int>(v.DefaultCrystalViewerRow));
    SetCheckBoxValue(*ui->chkWebEnableIntarnetAutologin, v.IntranetAutoLogin);
    ui->cmbWebCustomSite->setCurrentIndex(static_cast<int>(v.CustomSiteRow));
    ui->CmbWebCrystalRelease->setCurrentIndex(static_cast<int>(v.CrystalReleaseRow));
    ui->txtWebLogFileLocation->setText(Q(v.WebLogFileLocation));
    ui->txtWebLogIPAddressToSkip->setText(Q(v.WebLogIPAddressToSkip));
    ui->txtWebPortNumber->setText(Q(v.WebPortNumber));
    ui->txtWebSecurePort->setText(Q(v.WebSecurePort));
    ui->txtWebLCID->setText(Q(v.WebLCID));
    SetCheckBoxValue(*ui->chkWebSecureLogin, v.WebSecureLogin);
    SetCheckBoxValue(*ui->chkWebTrackCompanyName, v.WebTrackCompanyName);
    SetCheckBoxValue(*ui->chkWebAllowPasswordChange, v.WebAllowPasswordChange);
    SetCheckBoxValue(*ui->chkWebAccountCodeListNoName, v.WebAccountCodeListNoName);
    SetCheckBoxValue(*ui->ChkClientDropdownExactLen, v.ClientDropdownExactLen);
    ui->txtWebBGColor->setText(Q(v.WebBGColor));
    ui->txtWebCSSLocation->setText(Q(v.WebCSSLocation));
    ui->txtWebImageLocation->setText(Q(v.WebImageLocation));
    ui->txtWebMenuVertStartPos->setText(Q(v.WebMenuVertStartPos));
    // The custom site signal comes only with a changed row, so the visibility of the site's fields
    // is settled here for an unchanged one.
    onCustomSite();
    ReadWeb(shownWeb_);
}

void FConfig::ReadWeb(Pages::Web& v) const {
    v.SessionTimeoutMinutes = S(ui->txtWebSessionTimeoutMinutes->text());
    v.AccountParameterSelectionLevel = S(ui->cmbWebAccountParameterSelectionLevel->currentText());
    v.DefaultCrystalViewerRow = ui->cmbWebDefaultCrystalViewer->currentIndex();
    v.CrystalReleaseRow = ui->CmbWebCrystalRelease->currentIndex();
    v.WebPortNumber = S(ui->txtWebPortNumber->text());
    v.WebSecurePort = S(ui->txtWebSecurePort->text());
    v.WebLCID = S(ui->txtWebLCID->text());
    v.IntranetAutoLogin = ui->chkWebEnableIntarnetAutologin->isChecked();
    v.WebSecureLogin = ui->chkWebSecureLogin->isChecked();
    v.WebAllowPasswordChange = ui->chkWebAllowPasswordChange->isChecked();
    v.WebAccountCodeListNoName = ui->chkWebAccountCodeListNoName->isChecked();
    v.ClientDropdownExactLen = ui->ChkClientDropdownExactLen->isChecked();
    v.WebLogFileLocation = S(ui->txtWebLogFileLocation->text());
    v.WebLogIPAddressToSkip = S(ui->txtWebLogIPAddressToSkip->text());
    v.WebTrackCompanyName = ui->chkWebTrackCompanyName->isChecked();
    v.CustomSiteRow = ui->cmbWebCustomSite->currentIndex();
    // This field and the three after it are read even while onCustomSite hides them, so choosing
    // another site does not empty their values.
    v.WebBGColor = S(ui->txtWebBGColor->text());
    v.WebCSSLocation = S(ui->txtWebCSSLocation->text());
    v.WebImageLocation = S(ui->txtWebImageLocation->text());
    v.WebMenuVertStartPos = S(ui->txtWebMenuVertStartPos->text());
}

void FConfig::UpdateWebSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Web v;
    ReadWeb(v);
    Pages::UpdateWebChanges(*ConfigSettingsRef(), shownWeb_, v);
    // These five fields, the page's numeric ones, are set to what the update left in v; the other
    // fields keep what was typed.
    ui->txtWebSessionTimeoutMinutes->setText(Q(v.SessionTimeoutMinutes));
    ui->cmbWebAccountParameterSelectionLevel->setEditText(Q(v.AccountParameterSelectionLevel));
    ui->txtWebPortNumber->setText(Q(v.WebPortNumber));
    ui->txtWebSecurePort->setText(Q(v.WebSecurePort));
    ui->txtWebMenuVertStartPos->setText(Q(v.WebMenuVertStartPos));
}

void FConfig::RefreshAuditingSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Auditing v;
    Pages::RefreshAuditing(*ConfigSettingsRef(), v);
    // The 5 bounds the index into Ticked, and the item count covers a list that FormLoad has not
    // filled yet.
    for (int row = 0; row < ui->lvwAuditSelection->topLevelItemCount() && row < 5; ++row)
        ui->lvwAuditSelection->topLevelItem(row)->setCheckState(
            0, v.Ticked[static_cast<std::size_t>(row)] ? Qt::Checked : Qt::Unchecked);
    ReadAuditing(shownAuditing_);
}

void FConfig::ReadAuditing(Pages::Auditing& v) const {
    for (int row = 0; row < ui->lvwAuditSelection->topLevelItemCount() && row < 5; ++row)
        v.Ticked[static_cast<std::size_t>(row)] =
            ui->lvwAuditSelection->topLevelItem(row)->checkState(0) == Qt::Checked;
}

void FConfig::UpdateAuditingSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Auditing v;
    ReadAuditing(v);
    Pages::UpdateAuditingChanges(*ConfigSettingsRef(), shownAuditing_, v);
}

void FConfig::RefreshArchiveSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Archiving v;
    Pages::RefreshArchive(*ConfigSettingsRef(), v);
    ui->txtArchivePath->setText(Q(v.ArchivePath));
    ui->cmbArchiveCompressionType->setCurrentIndex(static_cast<int>(v.CompressionTypeRow));
    ui->sliArchiveCompressionLevel->setValue(v.CompressionLevel);
    // The slider emits valueChanged just for a new value, so the number beside it is also written
    // here; otherwise a refresh to the slider's present level could leave the form's initial
    // label.
    ui->lblArchiveCompressionLevelValue->setText(QString::number(v.CompressionLevel));
    ReadArchiving(shownArchiving_);
}

void FConfig::ReadArchiving(Pages::Archiving& v) const {
    v.ArchivePath = S(ui->txtArchivePath->text());
    v.CompressionLevel = ui->sliArchiveCompressionLevel->value();
    v.CompressionTypeRow = ui->cmbArchiveCompressionType->currentIndex();
}

void FConfig::UpdateArchiveSettings() {
    if (!ConfigSettingsRef()) return;
    Pages::Archiving v;
    ReadArchiving(v);
    Pages::UpdateArchiveChanges(*ConfigSettingsRef(), shownArchiving_, v);
}

// ---- Page changes, OK, reset -------------------------------------------------------------

void FConfig::showEvent(QShowEvent* e) {
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not begin a second retry. The retry spans the time from the program's show to its hide.
    if (!e->spontaneous() && !retry_ && ConfigSettingsRef()) {
        // Holds on to the settings object that retry_ refers to, so it stays alive even if the
        // window is given another one in the meantime.
        retrySettings_ = ConfigSettingsRef();
        retry_.emplace(*retrySettings_);
    }
    CFormWindow::showEvent(e);
}

void FConfig::hideEvent(QHideEvent* e) {
    if (!e->spontaneous()) {
        // retry_ refers to the object held by retrySettings_, so it has to end first.
        retry_.reset();
        retrySettings_.reset();
    }
    CFormWindow::hideEvent(e);
}

// True, without a box, when the save succeeded. Otherwise the box gives the reason and, when
// `kept` is not null, that text after a blank line.
bool FConfig::SaveSettings(const char* kept) {
    if (ConfigSettingsRef()->Save()) return true;
    std::string text = kSaveFailed + ConfigSettingsRef()->LastErrorMessage();
    if (kept != nullptr) {
        // The reason's own line ends go before what follows it.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        text += std::string("\n\n") + kept;
    }
    host::MsgBox(text, host::vbCritical);
    return false;
}

// Reads the stored settings, lets `update` bring in the fields and saves. True means saved or
// nothing to save. False means that the user has had a box and the dialog should stay open. With
// saveAlways false the save is left out when the update changed nothing.
bool FConfig::StoreSettings(const std::function<void()>& update, bool saveAlways) {
    CConfigSettings& settings = *ConfigSettingsRef();
    // What is stored is decided on the settings as stored now. When they
    // cannot be read, nothing is written: the fields keep what was typed
    // (and the settings a reset) for a later try, and the save says why.
    if (!settings.ReadAgain()) {
        // From here on the pages are not filled, so a page change cannot replace typed text with
        // values that were not read.
        unread_ = true;
        return SaveSettings();
    }
    // The read works again after a failure, but the user typed over values that were not the
    // stored ones. They are shown first and False is returned, so that OK does not save and close
    // over settings nobody has seen.
    if (unread_) {
        ShowStoredAgain();
        return false;
    }
    {
        // The hold ends with this block, before the save below; that lets all changes of one
        // update go out in a single save.
        const CConfigSettings::SaveHold hold(settings);
        update();
    }
    if (!saveAlways && !settings.HasUnsavedChanges()) return true;
    return SaveSettings();
}

// To be called after a successful ReadAgain while the fields still have their old baselines.
void FConfig::ShowStoredAgain() {
    CConfigSettings& settings = *ConfigSettingsRef();
    {
        // The changes typed, kept by the settings for the next save.
        const CConfigSettings::SaveHold hold(settings);
        // Has to come before the refresh. If a line showed "A", "B" was typed and "C" is now
        // stored, the change from "A" to "B" is carried into the settings and the refresh shows
        // "B", while an untouched line goes to its stored value. The other way round, the refresh
        // would wipe out the typed text.
        UpdateAllSettings();
    }
    RefreshAllSettings();
    unread_ = false;
    host::MsgBox(settings.HasUnsavedChanges() ? kShownAgainWithChanges : kShownAgain,
                 host::vbInformation);
}

// With an empty SelectName the row current before the refill is selected again.
bool FConfig::RefreshConfigOptionList(const std::string& SelectName) {
    return options_->Refill(SelectName);
}

// Runs after the tab widget has already turned to the new page. When the page left is refused,
// CheckPage turns the tabs back through ShowField, with signals blocked, and page_ still names the
// old page.
void FConfig::onPageChanged(int page) {
    const int left = page_;
    // A page whose numbers cannot be stored is not left.
    if (isVisible() && ConfigSettingsRef() && !CheckPage(left)) return;
    page_ = page;
    HelpTopic(PageHelpTopic(page));
    // Without settings there is nothing to store or fill; the page and its help topic have changed
    // all the same.
    if (!ConfigSettingsRef()) return;
    // The option list has no fields to store, but its actions may have changed stored options, so
    // the settings are read again before the next page is filled from them.
    if (isVisible() && left == OptionList) ReadBeforeShowing();
    // Entering "Option List" stores every page, the one left among them,
    // from one read of the settings.
    if (isVisible() && left != OptionList && page != OptionList) {
        // Stores just the page being left. The result is not used: a failure has had its box, and
        // the page change goes on, with unread_ deciding below whether the new page is filled.
        StoreSettings(
            [this, left] {
                // `left` is captured because page_ names the new page by now.
                switch (left) {
                    case Organization:
                        UpdateOrganizationSettings();
                        break;
                    case Processing:
                        UpdateProcessingSettings();
                        break;
                    case Reporting:
                        UpdateReportingSettings();
                        break;
                    case Database:
                        UpdateDatabaseSettings();
                        break;
                    case Web:
                        UpdateWebSettings();
                        break;
                    case Auditing:
                        UpdateAuditingSettings();
                        break;
                    case Archiving:
                        UpdateArchiveSettings();
                        break;
                    default:
                        break;
                }
            },
            /*saveAlways=*/false);
    }
    QWidget* focus = nullptr;
    // A page is filled only from settings read from the database: while they
    // cannot be read, each page keeps what it shows.
    const bool fill = !unread_;
    // unread_ is looked at after the store and ReadBeforeShowing above, since both can set or
    // clear it.
    switch (page) {
        case Organization:
            if (fill) RefreshOrganizationSettings();
            focus = ui->txtOrgName;
            break;
        case Processing:
            if (fill) RefreshProcessingSettings();
            focus = ui->txtProcessDefinitionPath;
            break;
        case Reporting:
            if (fill) RefreshReportingSettings();
            // Turning the inner tabs to the first one emits their signal, whose handler sets the
            // focus. When they are there already no signal comes, so the focus is set from here.
            if (ui->sstOptionsReport->currentIndex() != 0)
                ui->sstOptionsReport->setCurrentIndex(0);
            else if (isVisible())
                focus = ui->txtReportStandardPath;
            break;
        case Database:
            if (fill) RefreshDatabaseSettings();
            focus = ui->txtDBConnectionTimeout;
            break;
        case Web:
            if (fill) RefreshWebSettings();
            focus = ui->txtWebSessionTimeoutMinutes;
            break;
        case Auditing:
            if (fill) RefreshAuditingSettings();
            focus = ui->lvwAuditSelection;
            break;
        case Archiving:
            if (fill) RefreshArchiveSettings();
            focus = ui->txtArchivePath;
            break;
        // StoreSettings may return False although the settings were read: when the save was
        // refused, or when they have just been shown again. unread_ is then false and the list is
        // still refilled. It counts as not read just while the settings themselves are unreadable.
        case OptionList:
            // Settings that could not be read have had their box; the list,
            // of the same tables, is not read past that again, and the page
            // says so.
            if (StoreSettings([this] { UpdateAllSettings(); }, /*saveAlways=*/true) || !unread_)
                RefreshConfigOptionList("");
            else
                options_->NotRead(OptionListUnreadReason(*ConfigSettingsRef()),
                                  ConfigSettingsRef()->LoadLostConnection());
            focus = ui->lvwConfigOptionList;
            break;
        default:
            break;
    }
    if (focus != nullptr && isVisible()) focus->setFocus();
}

// Checks every page that has a rule on its numbers, whether it was visited or not, before anything
// is stored. The first refusal ends the check with its page and field in front.
void FConfig::onOk() {
    for (int page : {Processing, Reporting, Database, Web})
        if (!CheckPage(page)) return;
    // The two time-outs are not among NumberFields, so leaving a page does not check them; OK is
    // where they are refused.
    const std::optional<Rules::Failure> failure = Rules::CheckOk(
        S(ui->txtWebSessionTimeoutMinutes->text()), S(ui->txtWebReportScriptTimeout->text()));
    if (failure) {
        host::MsgBox(failure->Text, host::vbExclamation, failure->Title);
        if (auto* field = findChild<QWidget*>(Q(failure->Field))) ShowField(*field);
        return;
    }
    // A change that cannot be stored keeps the dialog open with the fields
    // as typed; the settings keep it marked while the dialog is shown, so
    // the next OK stores it.
    if (!StoreSettings([this] { UpdateAllSettings(); }, /*saveAlways=*/false)) return;
    // Reached after a save or when there was nothing to save.
    hide();
}

// Brings the field into view by climbing through its parents. For a field on an inner reporting
// tab the inner tabs are turned first and the outer ones after them.
void FConfig::ShowField(QWidget& field) {
    for (QWidget* w = field.parentWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        // A QTabWidget keeps its pages in a stacked widget, so a page's tab widget is its
        // grandparent, not its parent.
        auto* tabs = qobject_cast<QTabWidget*>(stack != nullptr ? stack->parentWidget() : nullptr);
        if (tabs == nullptr) continue;
        // Unblocked, the turn would run onPageChanged, which stores and refills pages and could
        // replace the very text that was refused.
        const QSignalBlocker block(tabs);
        tabs->setCurrentWidget(w);
        if (tabs == ui->sstOptions) {
            // onPageChanged is blocked, so the page and its help topic are brought up to date
            // here; otherwise the next page change would store the wrong page.
            page_ = tabs->currentIndex();
            HelpTopic(PageHelpTopic(page_));
        }
    }
    field.setFocus();
}

// Lists the fields of a page whose text must be a number, each with the label used for it. Pages
// without such fields give an empty list and so pass CheckPage.
std::vector<MNumberBoxes::Field> FConfig::NumberFields(int page) const {
    using MNumberBoxes::Form;
    std::vector<MNumberBoxes::Field> fields;
    switch (page) {
        case Reporting:
            // A disabled field is left out, as the user could not correct it.
            if (ui->txtReportInvoiceNumber->isEnabled())
                fields.push_back({ui->txtReportInvoiceNumber, "Invoice Number", Form::Whole});
            break;
        case Database:
            fields.push_back(
                {ui->txtDBConnectionTimeout, "Connection Timeout (seconds)", Form::Whole});
            break;
        case Web:
            fields.push_back({ui->cmbWebAccountParameterSelectionLevel->lineEdit(),
                              "Display Account Code Selection to Level", Form::Whole});
            fields.push_back({ui->txtWebPortNumber, "Port Number", Form::Whole});
            fields.push_back({ui->txtWebSecurePort, "Secure Port", Form::Whole});
            // While the site hides this field it is not checked: a refusal would point to a field
            // that cannot be seen.
            if (Rules::CustomSiteFieldsVisible(S(ui->cmbWebCustomSite->currentText())))
                fields.push_back(
                    {ui->txtWebMenuVertStartPos, "Menu Vertical Start Position", Form::Whole});
            break;
        default:
            break;
    }
    return fields;
}

// False when the page holds a value that cannot be stored; the user has then had a box and the
// field is in front.
bool FConfig::CheckPage(int page) {
    if (page == Processing) return CheckCloseDay();
    for (const MNumberBoxes::Field& field : NumberFields(page)) {
        // Tested without a box first, so that the field can be brought into view before
        // CheckNumbers speaks of it. That call gets the single failing field, so one refusal gives
        // one box.
        if (MNumberBoxes::IsNumber(S(field.box->text()), field.form, field.emptyAllowed)) continue;
        ShowField(*field.box);
        return MNumberBoxes::CheckNumbers({field});
    }
    return true;
}

void FConfig::onResetToDefaults() {
    if (!ConfigSettingsRef()) return;
    // The second button, Cancel, is the default, so pressing Enter does not reset anything.
    if (host::MsgBox(kResetQuestion,
                     host::vbOKCancel | host::vbQuestion | host::vbDefaultButton2) != host::vbOK)
        return;
    // The id counters keep their values: existing loads hold the ids below them.
    ConfigSettingsRef()->ResetToDefaults(/*KeepIdCounters=*/true);
    // The result is not used: saved or not, the settings object holds the reset, and the refresh
    // below shows it and takes new baselines from it.
    SaveSettings(kResetKept);
    RefreshConfigInfo();
    // Every field now shows the reset, the administrator's own change, which
    // a save the settings refused keeps for the next OK.
    unread_ = false;
}

// Called when the option list is left, before the next page is filled. It stores no page; it
// settles whether unread_ allows the filling.
void FConfig::ReadBeforeShowing() {
    CConfigSettings& settings = *ConfigSettingsRef();
    if (unread_) {
        // Still unreadable: the box every page change gives then.
        if (settings.ReadAgain())
            ShowStoredAgain();
        else
            SaveSettings();
        return;
    }
    // A good read needs no word: the caller fills the page being entered from it.
    if (settings.ReadAgain()) return;
    // The settings have just become unreadable. No fields are waiting to be saved, so the box
    // speaks of a failed read and not of a failed save.
    unread_ = true;
    SayUnread(kPagesKept);
}

// ---- Field rules -------------------------------------------------------------------------

void FConfig::onCloseDateOption() {
    const Rules::CloseDateEnabling enabling = Rules::CloseDateFields(CheckedCloseDate(*ui));
    ui->dtpProcessCloseDate->setEnabled(enabling.PickerEnabled);
    ui->txtProcessCloseDate->setEnabled(enabling.DayEnabled);
}

void FConfig::onCustomSite() {
    const bool shown = Rules::CustomSiteFieldsVisible(S(ui->cmbWebCustomSite->currentText()));
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->lblWebBGColor, ui->txtWebBGColor, ui->lblWebCSSLocation, ui->txtWebCSSLocation,
             ui->lblWebImageLocation, ui->txtWebImageLocation, ui->lblWebMenuVertStartPos,
             ui->txtWebMenuVertStartPos})
        w->setVisible(shown);
}

void FConfig::onCompressionChosen(int row) {
    if (Rules::CompressionWarningDue(row, isVisible()))
        host::MsgBox(Rules::CompressionWarningText, host::vbInformation,
                     Rules::CompressionWarningTitle);
}

// Runs from dayCheck_ once the focus has settled. Nothing is checked when the dialog was hidden
// meanwhile or when the focus is back in the field.
void FConfig::CheckDayOfMonth() {
    if (!isVisible()) return;
    QWidget* now = QApplication::focusWidget();
    // Reached for instance when the focus left the field and returned before the timer fired; the
    // user is still typing.
    if (now == ui->txtProcessCloseDate) return;
    // Choosing one of the close-date options lets the focus go.
    for (QWidget* option :
         {ui->optProcessCloseDate_0_, ui->optProcessCloseDate_1_, ui->optProcessCloseDate_2_})
        if (now == option) return;
    CheckCloseDay();
}

// Validity depends on the chosen close-date option as well as on the text, so the same text may
// pass under one option and be refused under another.
bool FConfig::CheckCloseDay() {
    if (Rules::DayOfMonthValid(CheckedCloseDate(*ui), S(ui->txtProcessCloseDate->text())))
        return true;
    // One box for one refusal: the check due from the focus leaving the field is this one.
    dayCheck_->stop();
    host::MsgBox(Rules::DayOfMonthText, host::vbCritical);
    ShowField(*ui->txtProcessCloseDate);
    return false;
}

// Returning true swallows the event, so a refused key does not reach its field; whatever is not
// refused goes on to the base class.
bool FConfig::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) return CFormWindow::eventFilter(watched, event);
    if (box == ui->txtProcessCloseDate) {
        // Checked once the focus change has finished, so the box never
        // interrupts it and the focus can be given back. Focus taken by
        // another window (a message box among them) leaves the field in place.
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                dayCheck_->start();
        }
        // The keys of the day field are not screened here; its text is checked as a whole by
        // CheckCloseDay.
        return CFormWindow::eventFilter(watched, event);
    }
    // Escape is the window's (it presses Cancel), never a typed character.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Arrow and function keys have an empty text and pass. Control characters such as
        // Backspace have a text of one character, so the rules below get to see them too. Text
        // pasted with the mouse makes no key press, so the checks on leaving a page and on OK
        // remain needed.
        if (typed.size() == 1) {
            // A character outside ASCII becomes 0x7f instead of being cut to its low byte. Cut
            // that way, U+0131 would turn into 0x31, the digit "1", and pass as a number.
            const char key =
                typed[0].unicode() < 128 ? static_cast<char>(typed[0].unicode()) : '\x7f';
            if (box == ui->txtWebLogIPAddressToSkip) {
                // The rule gets the text already in the field as well as the key, since whether a
                // key fits an address depends on what precedes it.
                if (!Rules::IpAddressKeyAccepted(S(box->text()), key)) {
                    host::MsgBox(Rules::IpAddressRefusedText, host::vbInformation,
                                 Rules::IpAddressRefusedTitle);
                    return true;
                }
            } else if (box == ui->txtDBConnectionTimeout ||
                       box == ui->txtWebSessionTimeoutMinutes || box == ui->txtWebPortNumber ||
                       box == ui->txtWebSecurePort || box == ui->txtWebReportScriptTimeout) {
                // Refused without a box, unlike the address field.
                if (!Rules::NumericKeyAccepted(key)) return true;
            }
        }
    }
    return CFormWindow::eventFilter(watched, event);
}

// ---- Browse buttons ----------------------------------------------------------------------

void FConfig::BrowseFolder(QLineEdit& field, const char* title, bool startAtField) {
    CDlgBrowseForFolder dialog;
    dialog.DialogTitle(title);
    // With an error code current_path does not throw; on failure it gives an empty path, and the
    // dialog gets an empty start folder.
    std::error_code ec;
    const std::string text = S(field.text());
    dialog.InitDir(startAtField && !text.empty() ? text
                                                 : std::filesystem::current_path(ec).string());
    dialog.WindowHandle(this);
    dialog.ShowBrowseForFolder();
    // Without a chosen folder the field keeps its text.
    if (!dialog.FolderName().empty()) field.setText(Q(dialog.FolderName()));
}

void FConfig::BrowseFile(QLineEdit& field, const char* title, const char* filter, bool nameOnly) {
    CDlgFileOpenSave dialog;
    dialog.hwndOwner(this);
    std::error_code ec;
    dialog.InitDir(std::filesystem::current_path(ec).string());
    // The dialog opens with the field's present text as its file name.
    dialog.FileName(vb::Variant(S(field.text())));
    dialog.Title(title);
    dialog.Flags(kOpenFlags);
    dialog.Filter(filter);
    dialog.ShowOpen();
    const std::string chosen = dialog.FileName();
    if (!chosen.empty())
        field.setText(Q(nameOnly ? CDlgFileOpenSave::GetFileTitle(chosen) : chosen));
    // The focus and the selection return to the field whether or not a file was chosen, so typing
    // replaces the whole text.
    field.setFocus();
    field.selectAll();
}

}  // namespace tavo
