/*
 * Builds and runs the window in which an administrator edits one process definition, saves it and
 * starts a run of it. The caller sets the path, then the name, and then asks for a refresh, which
 * loads three control files into state_ and keeps a copy in loaded_. Handlers write the user's
 * input into state_, and updateState copies state_ back to the widgets with their signals blocked.
 * Saving checks state_, takes the definition's lock and writes just the values that differ from
 * loaded_. The results pages read the run's output files from the definition's folder.
 */
#include "processing/forms/FProcessDefMaint.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <system_error>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include "clients/CTableAccountStructure.h"
#include "datasources/forms/CFSelectDSN.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "processing/CAcctTabMapping.h"
#include "processing/CBillTabMapping.h"
#include "processing/CControlFileBill.h"
#include "processing/CDefinitionLock.h"
#include "processing/CEditorCommands.h"
#include "processing/CEditorGridRules.h"
#include "processing/CProcessTabMapping.h"
#include "processing/CResultViewerRules.h"
#include "processing/MDefinitionFields.h"
#include "processing/MProcessDefinition.h"
#include "processing/forms/CFAcctTableMaint.h"
#include "processing/forms/CFProrationTableMaint.h"
#include "processing/forms/MDefinitionForms.h"
#include "tools/forms/CFEventViewer.h"
#include "utilities/CExecWin32.h"
#include "utilities/MAppYield.h"
#include "utilities/MVBHelper.h"
#include "utilities/forms/CDlgFileOpenSave.h"
#include "utilities/forms/CEditGrid.h"
#include "utilities/forms/MFormMenus.h"
#include "utilities/forms/MShellExecute.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/Cp1252.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"
#include "vb/Variant.h"
#include "win/Registry.h"

namespace tavo {

namespace {

using MDefinitionForms::NewButton;
using MDefinitionForms::Q;

/// The index each main tab has in the full editor (help topics follow it).
constexpr const char* TabIndexProperty = "tavoTabIndex";
// These values are stored on the pages of sstMain_ under TabIndexProperty and read back by
// UpdateHelpTopic. A page without the property reads as 0, the same as ProcessOptionsTab, so a new
// main page needs its own value or it shows that tab's help.
constexpr int ProcessOptionsTab = 0;
constexpr int AccountTab = 1;
constexpr int BillTab = 2;
constexpr int ResultsTab = 3;
constexpr int VersionsTab = 4;

QCheckBox* NewCheck(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// maxLength limits what the box holds, not what state_ holds. A stored value that is longer
// appears cut, but state_ keeps it whole until the user types in the box, because filling a box
// from code does not raise textEdited.
QLineEdit* NewText(QWidget* parent, const char* name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    return box;
}

/// A list that tells the window when it drops down (before it shows).
class CDropDownList : public QComboBox {
  public:
    using QComboBox::QComboBox;
    // May be left empty, in which case the list drops down like a plain combo box. It is called
    // before the base class opens the popup, so entries added by the callback are already in the
    // list that appears.
    std::function<void()> onDropDown;
    void showPopup() override {
        if (onDropDown) onDropDown();
        QComboBox::showPopup();
    }
};

/// A date picker in the user's short date format.
QDateEdit* NewPicker(QWidget* parent, const char* name) {
    auto* date = new QDateEdit(parent);
    date->setObjectName(name);
    date->setCalendarPopup(true);
    // The format is read once, when the picker is made. A change of the user's settings while the
    // window exists does not reach pickers that are already built.
    date->setDisplayFormat(QString::fromStdString(host::LocaleService().Settings().shortDateFormat));
    return date;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

/// A label that shows a folder or a definition's name, which can be longer
/// than any screen is wide: it takes the width the window gives it (cut at
/// its end) instead of widening the window, and its tip holds the whole text.
QLabel* NewValueLabel(QWidget* parent, const char* name, const char* text) {
    QLabel* label = NewLabel(parent, name, text);
    // With the Ignored policy the layout pays no attention to the label's own width hint, so a
    // long text cannot push the window wider. The vertical policy is kept as it was, so the row
    // still gets its normal height.
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    return label;
}

/// Shows `text` in a label of NewValueLabel, whole in its tip.
void SetValueLabel(QLabel* label, const QString& text) {
    label->setText(text);
    label->setToolTip(text);
}

// A size of 0 keeps the font size the label inherits from its parent. The processing page uses
// that default, while the engine headings on the versions page ask for 9 points.
QLabel* Heading(QWidget* parent, const char* text, double points = 0) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setUnderline(true);
    if (points > 0) font.setPointSizeF(points);
    label->setFont(font);
    return label;
}

// The blocker keeps setChecked from raising toggled. Without it a refresh would run the box's
// handler, which writes state_ and in many cases calls updateState again from inside updateState.
void SetCheck(QCheckBox* box, bool checked, bool enabled = true) {
    const QSignalBlocker block(box);
    box->setChecked(checked);
    box->setEnabled(enabled);
}

// An equal text is left alone because setText moves the cursor to the end and drops the selection.
// When the user types a letter in the middle of the description, its handler stores the text and
// refreshes the window; the box already holds that text, so the cursor stays where the typing is.
void SetText(QLineEdit* box, const std::string& text) {
    const QSignalBlocker block(box);
    if (box->text() != Q(text)) box->setText(Q(text));
}

/// Gives a list its entries; one that holds them already is left alone.
void SetEntries(QComboBox* list, const std::vector<std::string>& entries) {
    // The counts are compared first, so the loop never reads past the end of entries. It stops at
    // the first text that differs, and one difference is enough to rebuild the whole list.
    bool same = list->count() == static_cast<int>(entries.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = list->itemText(i) == Q(entries[static_cast<std::size_t>(i)]);
    if (same) return;
    // Clearing loses the chosen entry and raises index signals. Callers therefore block the list's
    // signals and set the index again afterwards, as updateState does for the two process type
    // lists.
    list->clear();
    for (const std::string& entry : entries) list->addItem(Q(entry));
}

/// The lines of a viewer as shown: a wrapped line counts as several, an
/// empty text as one.
int DisplayedLines(QPlainTextEdit& viewer) {
    // Walks the document block by block and adds up the laid-out lines. Three paragraphs of which
    // the second wraps into three lines give 1 + 3 + 1 = 5. A block without a layout, or with one
    // that has no lines yet, counts as one line.
    int lines = 0;
    for (QTextBlock block = viewer.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        lines += layout != nullptr && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    return std::max(lines, 1);
}

// Shows one box after another, in the order given. An empty list shows nothing, so the loaders'
// results can be passed straight in without a test.
void ShowMessages(const std::vector<std::string>& messages) {
    for (const std::string& message : messages)
        host::MsgBox(message, host::vbCritical | host::vbOKOnly);
}

/// The definition's folder went away while its editor was open.
std::string GoneText(const std::string& folder, const std::string& name) {
    return "The definition folder '" + folder + "' no longer exists: the process definition '" +
           name + "' was renamed or removed.";
}

}  // namespace

// Builds the pages first, then connects the processor, sets the grid rules, fills the widgets from
// the initial state_ and connects the remaining handlers last. That order matters: SetGridRules
// and updateState use widgets from the account and bill pages without testing for null, and the
// late tab handlers do not fire while the pages are still being added.
FProcessDefMaint::FProcessDefMaint(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FProcessDefMaint");
    setWindowTitle("Edit Process Definition");
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    RememberPlacement("ProcessDefMaint");
    QFont font("Arial");
    font.setPointSizeF(8.25);
    setFont(font);

    sstMain_ = new QTabWidget(this);
    sstMain_->setObjectName("sstMain");

    // "Process Options" with its three inner tabs.
    sstProcess_ = new QTabWidget(sstMain_);
    sstProcess_->setObjectName("sstProcess");
    // The index travels with the page as a property and not as its position in sstMain_, so help
    // topics stay right even if pages are moved or left out.
    sstProcess_->setProperty(TabIndexProperty, ProcessOptionsTab);
    sstMain_->addTab(sstProcess_, "Process Options");

    auto* general = new QWidget(sstProcess_);
    auto* generalForm = new QFormLayout(general);
    // The path and name shown here are placeholders. updateState replaces both, and shows "New
    // Process" again for as long as the definition has no name.
    lblProcessDefinitionPath_ = NewValueLabel(general, "lblProcessDefinitionPath", "/");
    lblProcessDefinitionName_ = NewValueLabel(general, "lblProcessDefinitionName", "New Process");
    txtProcessDescription_ = NewText(general, "txtProcessDescription", 255);
    generalForm->addRow("Process Definition Path:", lblProcessDefinitionPath_);
    generalForm->addRow("Process Name:", lblProcessDefinitionName_);
    generalForm->addRow("Process Description:", txtProcessDescription_);
    sstProcess_->addTab(general, "General");

    auto* processing = new QWidget(sstProcess_);
    auto* processingBox = new QVBoxLayout(processing);
    chkProcessRunAcct_ = NewCheck(processing, "chkProcessRunAcct", "Run TAVO Account");
    chkProcessRunBill_ = NewCheck(processing, "chkProcessRunBill", "Run TAVO Bill");
    chkProcessRemoveOutput_ = NewCheck(processing, "chkProcessRemoveOutput",
                                       "Remove output files before processing");
    chkProcessArchiveFiles_ =
        NewCheck(processing, "chkProcessArchiveFiles", "Archive process files");
    chkProcessAutoloadIdentFile_ =
        NewCheck(processing, "chkProcessAutoloadIdentFile", "Load Ident records");
    chkProcessAutoloadSummaryFile_ =
        NewCheck(processing, "chkProcessAutoloadSummaryFile", "Load Summary records");
    chkProcessAutoloadDetailFile_ =
        NewCheck(processing, "chkProcessAutoloadDetailFile", "Load TAVOBILL Detail records");
    chkProcessAutoloadResourceFile_ = NewCheck(processing, "chkProcessAutoloadResourceFile",
                                               "Load TAVOACCT Detail records");
    chkProcessUseBulkLoadInterface_ =
        NewCheck(processing, "chkProcessUseBulkLoadInterface", "Use bulk load interface");
    QCheckBox* updateRateIdentifiers = NewCheck(
        processing, "chkProcessAutoLoadUpdateRateIdentifiers", "Update rate identifiers table");
    updateRateIdentifiers->setChecked(true);
    updateRateIdentifiers->hide();
    processingBox->addWidget(Heading(processing, "Processing:"));
    for (QCheckBox* box : {chkProcessRunAcct_, chkProcessRunBill_, chkProcessRemoveOutput_,
                           chkProcessArchiveFiles_})
        processingBox->addWidget(box);
    processingBox->addWidget(Heading(processing, "Database Loading:"));
    processingBox->addWidget(chkProcessAutoloadIdentFile_);
    processingBox->addWidget(chkProcessAutoloadSummaryFile_);
    processingBox->addWidget(chkProcessAutoloadDetailFile_);
    auto* resourceRow = new QHBoxLayout;
    resourceRow->addWidget(chkProcessAutoloadResourceFile_);
    resourceRow->addWidget(NewLabel(processing, "lblProcessAutoloadResourceFile",
                                    " (Note: Should be used only after consultation with TAVO "
                                    "Lab)"));
    resourceRow->addStretch();
    processingBox->addLayout(resourceRow);
    processingBox->addWidget(chkProcessUseBulkLoadInterface_);
    processingBox->addWidget(updateRateIdentifiers);
    processingBox->addStretch();
    sstProcess_->addTab(processing, "Processing");

    auto* database = new QWidget(sstProcess_);
    auto* databaseBox = new QVBoxLayout(database);
    chkProcessUseAdminDBInfo_ =
        NewCheck(database, "chkProcessUseAdminDBInfo",
                 "Use same database connection information as TAVO Administrator");
    chkProcessGenerateODBCINF_ = NewCheck(database, "chkProcessGenerateODBCINF",
                                          "Automatically generate ODBC INF file");
    // updateState enables or disables this frame and its boxes from state_.DataSourceEnabled(), so
    // the enabled state is not set here.
    fraProcessOptionsDatabase_ = new QGroupBox(database);
    fraProcessOptionsDatabase_->setObjectName("fraProcessOptionsDatabase");
    auto* dsnForm = new QFormLayout(fraProcessOptionsDatabase_);
    txtProcessDSN_ = NewText(fraProcessOptionsDatabase_, "txtProcessDSN", 255);
    btnProcessBrowseDSN_ = NewButton(fraProcessOptionsDatabase_, "btnProcessBrowseDSN",
                                     "Browse...");
    auto* dsnRow = new QHBoxLayout;
    dsnRow->addWidget(txtProcessDSN_);
    dsnRow->addWidget(btnProcessBrowseDSN_);
    txtProcessDSNUID_ = NewText(fraProcessOptionsDatabase_, "txtProcessDSNUID", 255);
    txtProcessDSNPWD_ = NewText(fraProcessOptionsDatabase_, "txtProcessDSNPWD", 255);
    txtProcessDSNPWD_->setEchoMode(QLineEdit::Password);
    dsnForm->addRow("Data Source Name:", dsnRow);
    dsnForm->addRow("Database User ID:", txtProcessDSNUID_);
    dsnForm->addRow("Database Password:", txtProcessDSNPWD_);
    databaseBox->addWidget(chkProcessUseAdminDBInfo_);
    databaseBox->addWidget(chkProcessGenerateODBCINF_);
    databaseBox->addWidget(fraProcessOptionsDatabase_);
    databaseBox->addStretch();
    sstProcess_->addTab(database, "Database");

    // NewAccountTab and NewBillTab create the widgets of their pages and connect most of their
    // handlers at once. Those handlers can reach updateState, which uses widgets that are made
    // further down, so nothing may trigger them before the constructor has got to its own
    // updateState call.
    sstMain_->addTab(NewAccountTab(), "TAVO Account Options");
    sstMain_->addTab(NewBillTab(), "TAVO Bill Options");

    // "Process Results".
    sstResults_ = new QTabWidget(sstMain_);
    sstResults_->setObjectName("sstResults");
    sstResults_->setProperty(TabIndexProperty, ResultsTab);
    sstMain_->addTab(sstResults_, "Process Results");
    // Makes one button that loads a file into a viewer. The file name comes from a function called
    // at the click, so a name edited in the window a moment ago is the one opened. The viewer is
    // captured by reference and the description as a bare pointer, so pass a member of the window
    // and a string literal.
    auto viewButton = [this](QLayout* buttons, const char* name, const char* caption,
                             ResultViewer& viewer, std::function<std::string()> file,
                             const char* description) {
        QPushButton* button = NewButton(sstResults_, name, caption);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, &viewer, file, description] {
            ViewResultFile(viewer, file(), description);
        });
        return button;
    };
    // NewViewerTab points this at the button column of the page it has just built. The variable is
    // used for both viewers in turn, so the buttons of the first page must be added before the
    // second call replaces it.
    QLayout* buttons = nullptr;
    QWidget* acctTab = NewViewerTab(false, acctViewer_, buttons);
    viewButton(buttons, "btnResultsAcctViewMessage", "View Message File", acctViewer_,
               [] { return std::string("AcctMsg.txt"); }, "Account Message File");
    viewButton(buttons, "btnResultsAcctViewResults", "View Results File", acctViewer_,
               [] { return std::string("AcctResults.txt"); }, "Account Results File");
    viewButton(buttons, "btnResultsAcctViewDetail", "View Detail File", acctViewer_,
               [this] { return state_.acctDetailFile; }, "Account Detail File");
    viewButton(buttons, "btnResultsAcctViewIdent", "View Ident File", acctViewer_,
               [this] { return state_.acctIdentFile; }, "Account Ident File");
    // This button and the two others kept in members are enabled by updateState according to the
    // option that produces their file. The remaining view buttons stay enabled, and ViewResultFile
    // reports a file that is not there.
    btnResultsAcctViewException_ =
        viewButton(buttons, "btnResultsAcctViewException", "View Exception File", acctViewer_,
                   [this] { return state_.acctExceptionFile; }, "Account Exception File");
    btnResultsAcctViewXSRPlus_ =
        viewButton(buttons, "btnResultsAcctViewXSRPlus", "View XSR Plus File", acctViewer_,
                   [this] { return state_.xsrpFile; }, "XSR Plus File");
    // The cast holds because NewViewerTab hands back a QVBoxLayout. It is needed since QLayout
    // itself has no addStretch.
    static_cast<QBoxLayout*>(buttons)->addStretch();
    sstResults_->addTab(acctTab, "TAVO Account");
    QWidget* billTab = NewViewerTab(true, billViewer_, buttons);
    viewButton(buttons, "btnResultsBillViewMessage", "View Message File", billViewer_,
               [] { return std::string("BillMsg.txt"); }, "Bill Message File");
    viewButton(buttons, "btnResultsBillViewResults", "View Results File", billViewer_,
               [] { return std::string("BillResults.txt"); }, "Bill Results File");
    viewButton(buttons, "btnResultsBillViewDetail", "View Detail File", billViewer_,
               [this] { return state_.billDetailFile; }, "Bill Detail File");
    viewButton(buttons, "btnResultsBillViewSummary", "View Summary File", billViewer_,
               [this] { return state_.billSummaryFile; }, "Bill Summary File");
    btnResultsBillViewProrationReport_ = viewButton(
        buttons, "btnResultsBillViewProrationReport", "View Proration Report", billViewer_,
        [] { return std::string("ProrateRep.txt"); }, "Bill Proration Report");
    static_cast<QBoxLayout*>(buttons)->addStretch();
    sstResults_->addTab(billTab, "TAVO Bill");
    auto* events = new QWidget(sstResults_);
    auto* eventsBox = new QVBoxLayout(events);
    QPushButton* processEvents =
        NewButton(events, "btnResultsEventViewer", "Show Process Events");
    QPushButton* allEvents = NewButton(events, "btnResultsEventViewerAll", "Show All TAVO  Events");
    btnResultsWindowsEventViewer_ =
        NewButton(events, "btnResultsWindowsEventViewer", "Start Windows Event Viewer");
    for (QPushButton* b : {processEvents, allEvents, btnResultsWindowsEventViewer_})
        eventsBox->addWidget(b);
    eventsBox->addStretch();
    sstResults_->addTab(events, "Event Viewer");
    connect(processEvents, &QPushButton::clicked, this, [this] { ShowEventViewer(true); });
    connect(allEvents, &QPushButton::clicked, this, [this] { ShowEventViewer(false); });
    connect(btnResultsWindowsEventViewer_, &QPushButton::clicked, this, [this] {
        if (!eventViewerCommand_.empty()) CExecWin32::Execute(eventViewerCommand_, true);
    });
    {
        // The command for the system's event viewer is read once, while the window is built.
        // QueryValue returns 0 on success; on another result, or when the value is blank after
        // trimming, eventViewerCommand_ stays empty and the button is hidden.
        win::RegData command;
        if (win::Registry::QueryValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                                      FEventViewer::EventViewerCommandValue, command) == 0)
            eventViewerCommand_ = vb::Trim(command.text);
        btnResultsWindowsEventViewer_->setVisible(!eventViewerCommand_.empty());
    }

    // "Versions".
    auto* versions = new QWidget(sstMain_);
    versions->setProperty(TabIndexProperty, VersionsTab);
    auto* versionsBox = new QVBoxLayout(versions);
    // Adds a heading and its rows of captions and values for one engine. Each row carries the
    // address of a label member, so the lambda creates the label and stores it in the window in
    // one step. Labels start as "Unknown" and without an object name; the names follow after the
    // three calls.
    auto engine = [&](const char* heading,
                      std::initializer_list<std::pair<const char*, QLabel**>> rows) {
        versionsBox->addWidget(Heading(versions, heading, 9));
        auto* form = new QFormLayout;
        for (const auto& [caption, label] : rows) {
            *label = NewLabel(versions, "", "Unknown");
            form->addRow(caption, *label);
        }
        versionsBox->addLayout(form);
    };
    engine("TAVO Account:", {{"Version:", &lblAcctEngineVersion_},
                             {"Path:", &lblAcctEnginePath_},
                             {"TavoResr1.dll version: ", &lblAcctResr1Version_}});
    engine("TAVO Bill:", {{"Version:", &lblBillEngineVersion_}, {"Path:", &lblBillEnginePath_}});
    engine("TAVO Sort:", {{"Version:", &lblSortEngineVersion_}, {"Path:", &lblSortEnginePath_}});
    lblAcctEngineVersion_->setObjectName("lblAcctEngineVersion");
    lblAcctEnginePath_->setObjectName("lblAcctEnginePath");
    lblAcctResr1Version_->setObjectName("lblAcctResr1Version");
    lblBillEngineVersion_->setObjectName("lblBillEngineVersion");
    lblBillEnginePath_->setObjectName("lblBillEnginePath");
    lblSortEngineVersion_->setObjectName("lblSortEngineVersion");
    lblSortEnginePath_->setObjectName("lblSortEnginePath");
    versionsBox->addStretch();
    sstMain_->addTab(versions, "Versions");

    btnProcess_ = NewButton(this, "btnProcess", CProcessRunState::ProcessCaption);
    btnOK_ = NewButton(this, "btnOK", "OK");
    // Enter presses this button when the focused widget does not use the key itself.
    btnOK_->setDefault(true);
    btnCancel_ = NewButton(this, "btnCancel", "Cancel");
    btnApply_ = NewButton(this, "btnApply", "Apply");
    SetCancelButton(btnApply_);  // Esc presses Apply
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName("StatusBar1");
    statusBar_->setSizeGripEnabled(false);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    MFormMenus::AddResetFormPosition(*view, *this, "mnuViewResetFormPosition");

    auto* commands = new QHBoxLayout;
    commands->addWidget(btnProcess_);
    commands->addStretch();
    for (QPushButton* b : {btnOK_, btnCancel_, btnApply_}) commands->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->setMenuBar(menuBar);
    // The stretch of 1 gives spare height to the pages, while the button row and the status bar
    // keep their natural height.
    main->addWidget(sstMain_, 1);
    main->addLayout(commands);
    main->addWidget(statusBar_);
    resize(709, 546);  // 10635 x 8190 twips

    // Hands the processor a pointer to runState_, the same object that onProcess uses to ask a run
    // to stop and to read the last status. It must therefore stay in place for as long as the
    // processor may report to it.
    processor_.Events(&runState_);
    // Needs the seven grids, so it has to come after the account and bill pages are built.
    SetGridRules();
    for (QLineEdit* edit :
         {txtProcessDescription_, txtProcessDSN_, txtProcessDSNUID_, txtProcessDSNPWD_,
          txtAcctInputFile_, txtAcctFileDetail_, txtAcctFileIdent_, txtAcctFileException_,
          txtXSRPFile_, txtAcctConversionTable_, txtBillInputFile_, txtBillFileSummary_, txtBillFileDetail_,
          txtBillProrationMatchLength_, txtBillProrationTable_, txtBillClientSearchOffset_})
        MTextBoxes::SelectAllOnFocus(*edit);
    for (QLineEdit* edit : txtBillClientSearchLength_) MTextBoxes::SelectAllOnFocus(*edit);
    // Shows the initial state_ before a definition is loaded. The handlers from the account and
    // bill pages are already connected at this point, and the blockers inside updateState keep
    // them quiet.
    updateState();
    UpdateHelpTopic();

    // Choosing the results page reads both message files afresh, so it shows the latest run and
    // replaces whatever file was being viewed. The isVisible test keeps page changes made before
    // the window is on screen from reading files.
    connect(sstMain_, &QTabWidget::currentChanged, this, [this] {
        UpdateHelpTopic();
        if (isVisible() && sstMain_->currentWidget() == sstResults_) ViewMessageFiles();
    });
    connect(sstResults_, &QTabWidget::currentChanged, this, [this] { UpdateHelpTopic(); });
    // Index 0 to 3 pick General, Files, Account Codes and Shifts, and any other index falls
    // through to the trace list. Moving a page in NewAccountTab means changing this chain too. A
    // change made while the window is hidden updates the help topic but leaves the focus alone.
    connect(sstACCT_, &QTabWidget::currentChanged, this, [this](int index) {
        UpdateHelpTopic();
        if (!isVisible()) return;
        // The focus goes to the first control of the tab.
        if (index == 1) txtAcctInputFile_->end(false);
        QWidget* target = index == 0   ? static_cast<QWidget*>(cmbAcctProcessType_)
                          : index == 1 ? static_cast<QWidget*>(txtAcctInputFile_)
                          : index == 2 ? static_cast<QWidget*>(grdAcctAccountFields_)
                          : index == 3 ? static_cast<QWidget*>(grdAcctShifts_)
                                       : static_cast<QWidget*>(cmbAcctTraceFlag_);
        target->setFocus();
    });
    connect(sstProcess_, &QTabWidget::currentChanged, this, [this](int index) {
        UpdateHelpTopic();
        if (!isVisible()) return;
        QWidget* target = index == 0   ? static_cast<QWidget*>(txtProcessDescription_)
                          : index == 1 ? static_cast<QWidget*>(chkProcessRunAcct_)
                                       : static_cast<QWidget*>(chkProcessUseAdminDBInfo_);
        // end(false) puts the cursor behind the last character without selecting. It runs before
        // setFocus, so whatever the box does on receiving the focus has the last word.
        if (index == 0) txtProcessDescription_->end(false);
        target->setFocus();
    });
    // textEdited reports the user's typing and not setText, so the refresh at the end cannot call
    // this handler again. The refresh is wanted because the window's caption and other widgets are
    // derived from state_.
    connect(txtProcessDescription_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.SetDescription(text.toStdString());
        updateState();
    });
    // Connects a box to a change of state_ followed by a full refresh, since one option can
    // enable, disable or alter others. toggled also fires when code sets the box, so updateState
    // must go through SetCheck, which blocks it.
    auto onCheck = [this](QCheckBox* box, auto apply) {
        connect(box, &QCheckBox::toggled, this, [this, apply](bool checked) {
            apply(checked);
            updateState();
        });
    };
    onCheck(chkProcessRunAcct_, [this](bool c) { state_.SetRunAcct(c); });
    onCheck(chkProcessRunBill_, [this](bool c) { state_.SetRunBill(c); });
    onCheck(chkProcessRemoveOutput_, [this](bool c) { state_.SetRemoveOutput(c); });
    onCheck(chkProcessArchiveFiles_, [this](bool c) { state_.archiveFiles = c; });
    onCheck(chkProcessAutoloadIdentFile_, [this](bool c) { state_.autoLoadIdent = c; });
    onCheck(chkProcessAutoloadSummaryFile_, [this](bool c) { state_.autoLoadSummary = c; });
    onCheck(chkProcessAutoloadDetailFile_, [this](bool c) { state_.autoLoadDetail = c; });
    onCheck(chkProcessAutoloadResourceFile_, [this](bool c) { state_.autoLoadResource = c; });
    onCheck(chkProcessUseBulkLoadInterface_, [this](bool c) { state_.useBulkLoad = c; });
    onCheck(chkProcessUseAdminDBInfo_, [this](bool c) { state_.SetUseAdminConnection(c); });
    onCheck(chkProcessGenerateODBCINF_, [this](bool c) { state_.generateOdbcInf = c; });
    // The three connection boxes store their text without a refresh. Nothing reaches the control
    // files until SaveControlFiles runs.
    connect(txtProcessDSN_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.dsn = t.toStdString(); });
    connect(txtProcessDSNUID_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.dsnUserId = t.toStdString(); });
    connect(txtProcessDSNPWD_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.dsnPassword = t.toStdString(); });
    connect(btnProcessBrowseDSN_, &QPushButton::clicked, this, [this] { onBrowseDSN(); });
    connect(btnProcess_, &QPushButton::clicked, this, [this] { onProcess(); });
    connect(btnOK_, &QPushButton::clicked, this, [this] { onOK(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(btnApply_, &QPushButton::clicked, this, [this] { onApply(); });
}

FProcessDefMaint::~FProcessDefMaint() = default;

// The control files receive the path as state_ holds it and not as it was passed in, so the four
// objects agree on one spelling. Call this before DefinitionName, because the first name builds
// the frame titles from the stored path.
void FProcessDefMaint::DefinitionPath(const std::string& path) {
    state_.SetDefinitionPath(path);
    acct_.DefinitionPath(state_.DefinitionPath());
    bill_.DefinitionPath(state_.DefinitionPath());
    process_.DefinitionPath(state_.DefinitionPath());
}

void FProcessDefMaint::DefinitionName(const std::string& name) {
    // Must be read before the new name is stored, or it could no longer tell the first name from a
    // later one. A later name changes the window's caption and the control files but leaves the
    // frame titles as they are.
    const bool first = state_.DefinitionName().empty();
    state_.SetDefinitionName(name);
    acct_.DefinitionName(name);
    bill_.DefinitionName(name);
    process_.DefinitionName(name);
    setWindowTitle(Q(state_.Caption()));
    if (first) {
        // The frames name the folder of the first name given. A folder too
        // long for half the screen is shortened in its middle, so that the
        // window fits the screen; the frame's tip names it whole.
        const QString folder = Q(state_.DefinitionPath() + name);
        const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
        // The room is measured in pixels on the window's own screen or, failing that, the primary
        // one. A screen 1920 wide gives 960; with no screen at all, 640 is used.
        const int room = shownOn != nullptr ? shownOn->availableGeometry().width() / 2 : 640;
        const QString shown =
            fraAcctInputFiles_->fontMetrics().elidedText(folder, Qt::ElideMiddle, room);
        for (QGroupBox* frame : {fraAcctInputFiles_, fraBillInputFiles_})
            frame->setTitle("[ Input File - located at " + shown + " ]");
        for (QGroupBox* frame : {fraAcctOutputFiles_, fraBillOutputFiles_})
            frame->setTitle("[ Output Files - located at " + shown + " ]");
        // The tip is set only where it adds something: if the folder fitted and was shown
        // unshortened, an empty tip is set and none appears.
        for (QGroupBox* frame :
             {fraAcctInputFiles_, fraAcctOutputFiles_, fraBillInputFiles_, fraBillOutputFiles_})
            frame->setToolTip(shown == folder ? QString() : folder);
    }
}

// Loads the definition into state_ and returns false when there is nothing to edit, after telling
// the user why. Messages from the three loaders are shown but do not stop the load, so a true
// result means the window is filled, not that every file was read without complaint.
bool FProcessDefMaint::RefreshDefinition() {
    // No definition lives at the root of the file system: nothing is read
    // or written there, and the window does not open.
    if (const std::string refusal =
            MProcessDefinition::FolderRefusal(state_.DefinitionPath(), state_.DefinitionName());
        !refusal.empty()) {
        host::MsgBox(refusal, host::vbCritical | host::vbOKOnly);
        return false;
    }
    // A definition another program removed (or renamed) is said to be gone;
    // nothing is made in its place.
    const std::string folder =
        MProcessDefinition::Folder(state_.DefinitionPath(), state_.DefinitionName());
    // The error_code overload does not throw. A folder that cannot be examined counts as missing,
    // just like a path that names something other than a directory.
    if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) {
        host::MsgBox(GoneText(folder, state_.DefinitionName()),
                     host::vbExclamation | host::vbOKOnly);
        return false;
    }
    // The first refresh writes the files a new definition lacks; a later one
    // (after Apply or a run) shows what is stored and writes nothing, so a
    // file another administrator removed meanwhile stays removed.
    const CControlFile::Missing missing =
        refreshed_ ? CControlFile::Missing::KeepMissing : CControlFile::Missing::WriteDefaults;
    // The process file is loaded first because the account and bill loaders are both given
    // process_. Each loader adds its part to the same state_, and its messages appear before the
    // next loader starts.
    ShowMessages(CProcessTabMapping::Load(process_, ConfigSettingsRef().get(), state_, missing));
    ShowMessages(CAcctTabMapping::Load(acct_, process_, state_, host::Today(), missing));
    // Without a configuration object the period list has 12 periods.
    state_.SetPeriodCount(ConfigSettingsRef() && ConfigSettingsRef()->Use13Periods());
    // Comes after SetPeriodCount, so state_ already knows how many periods there are when the
    // stored bill values are loaded into it.
    ShowMessages(CBillTabMapping::Load(bill_, process_, state_, host::Today(), missing));
    CProcessTabMapping::LoadVersions(state_);
    // Set only after a full pass. A refresh that returned early leaves it false, so the next
    // attempt still counts as the first and may write the default files.
    refreshed_ = true;
    // loaded_ is the picture of what is stored, against which SaveControlFiles finds the changes.
    // It has to be copied after the last loader; copied earlier, values loaded later would look
    // like edits by the user.
    loaded_ = state_;
    updateState();
    return true;
}

// Saves the window and says how it went. Yes means the files are written. Refused means the reason
// has been shown and the caller should add nothing. No makes onApply and onProcess add their
// general message, even where a specific one has already appeared. The order is fixed: finish cell
// edits, check, lock, write copies, then take the copies over.
FProcessDefMaint::Saved FProcessDefMaint::SaveControlFiles() {
    // An open cell edit counts; a refused one keeps the window.
    for (CEditGrid* grid : {grdAcctIncludeFields_, grdAcctAccountFields_, grdAcctDefineFields_,
                            grdAcctMoveFields_, grdAcctShifts_, grdBillIEFields_,
                            grdBillIERecords_})
        if (!grid->CommitEdit()) return Saved::No;
    // Everything is checked before anything is stored or written.
    int row = 0, column = 0;
    // row and column are filled in by the check and are used only when it returns a message. They
    // lead the user to the cell at fault, which is why the page is switched before the message
    // appears.
    const std::string shifts = state_.CheckShifts(row, column);
    if (!shifts.empty()) {
        sstMain_->setCurrentWidget(sstACCT_);
        // Index 3 is the Shifts page as ordered in NewAccountTab.
        sstACCT_->setCurrentIndex(3);
        grdAcctShifts_->SetCurrentCell(row, column);
        host::MsgBox(shifts, host::vbExclamation | host::vbOKOnly);
        return Saved::No;
    }
    // The field rows are checked only when changed: stored rows left alone
    // keep their lines whatever the check would say. The refusal names the
    // row and is the one box shown.
    const std::string refusal = state_.CheckBillFieldsToSave(loaded_, row, column);
    if (!refusal.empty()) {
        sstMain_->setCurrentWidget(sstBILL_);
        // Index 2 is the Define Fields page as ordered in NewBillTab.
        sstBILL_->setCurrentIndex(2);
        grdBillIEFields_->SetCurrentCell(row, column);
        host::MsgBox(refusal, host::vbExclamation | host::vbOKOnly);
        return Saved::Refused;
    }
    // Starts at the enumeration's zero value just to be initialised. It is read only when
    // CheckWrittenFiles returns a message, and then names the box to show.
    MProcessDefinition::WrittenFile written{};
    const std::string leaving = state_.CheckWrittenFiles(written);
    if (!leaving.empty()) {
        // The box is brought to the front and selected before the message opens, so the user sees
        // behind the message which name it is about.
        ShowFileBox(written);
        host::MsgBox(leaving + "\r\n\r\nNo control file was saved.",
                     host::vbExclamation | host::vbOKOnly);
        return Saved::Refused;
    }
    // The second check runs only when the first found nothing, so the user meets one collision at
    // a time. Correcting the first may bring up the second at the next save.
    std::string collision = CAcctTabMapping::FileCollision(state_);
    if (collision.empty()) collision = CAcctTabMapping::XsrpCollision(state_);
    if (!collision.empty()) {
        host::MsgBox(collision, host::vbExclamation | host::vbOKOnly);
        return Saved::No;
    }
    // Held while the files are written: nothing is written under a run of
    // the definition, and no run starts before the last file is written.
    // A folder that is gone (another administrator renamed or removed the
    // definition) is said so; nothing is made in its place.
    const std::string folder =
        MProcessDefinition::Folder(state_.DefinitionPath(), state_.DefinitionName());
    // A local object, so it lives until this method returns and covers the whole of SaveAll.
    // onProcess starts its run only after this method has returned.
    CDefinitionLock lock;
    std::string lockFailure;
    switch (lock.Take(folder, lockFailure)) {
        case CDefinitionLock::Result::Taken:
            break;
        case CDefinitionLock::Result::Busy:
            host::MsgBox(CDefinitionLock::BusyText(state_.DefinitionName()),
                         host::vbExclamation | host::vbOKOnly);
            return Saved::Refused;
        case CDefinitionLock::Result::Failed:
            // The folder is examined only after the lock has failed, to tell a removed definition
            // from a folder that merely cannot be locked. The first ends the save, while the
            // second falls through and goes on without a lock.
            if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) {
                host::MsgBox(GoneText(folder, state_.DefinitionName()),
                             host::vbExclamation | host::vbOKOnly);
                return Saved::Refused;
            }
            // A folder that cannot be locked is written if it can be; the
            // writers say why when it cannot.
            break;
    }
    // Changes state_ itself, so it has to run before StoreChanged for the corrections to count as
    // changes. If the write fails later, the corrections stay in state_ while loaded_ keeps the
    // stored values, and the next save finds the difference again.
    state_.CorrectBreakFields();
    // Only the values the administrator changed go into the files, into
    // copies of them as read: a value left alone keeps its line as stored,
    // and a refused save leaves the window's files as they were. A file that
    // could not be read is never saved over, and the others wait for it.
    CControlFileProcess process = process_;
    CControlFileAcct acct = acct_;
    CControlFileBill bill = bill_;
    // Points at the three local copies, not at the members. StoreChanged and SaveAll thus work on
    // the copies, and a return before the moves below leaves process_, acct_ and bill_ untouched.
    const MDefinitionFields::Files files{&process, &acct, &bill};
    // The five tables together describe the stored fields of the three files. Each pass compares
    // state_ with loaded_: if the description is the one thing edited, its field is stored and the
    // others are left as read. A field missing from these tables would not be saved.
    for (const auto* fields : {&CProcessTabMapping::Fields(), &CAcctTabMapping::GeneralFields(),
                               &CAcctTabMapping::FileFields(), &CAcctTabMapping::RestFields(),
                               &CBillTabMapping::Fields()})
        MDefinitionFields::StoreChanged(*fields, state_, loaded_, files);
    // Called once for the three copies after all changes have been stored in them. A non-empty
    // result is the reason to show; the window then keeps the user's edits and the old baseline,
    // so the save can be tried again.
    if (const std::string failure = MDefinitionFields::SaveAll(files); !failure.empty()) {
        host::MsgBox(failure, host::vbCritical | host::vbOKOnly);
        return Saved::Refused;
    }
    // Reached only when the write succeeded. Moving the copies in and setting loaded_ to state_
    // belong together: the next save must compare against what the files now hold, or it would
    // store the same changes again.
    process_ = std::move(process);
    acct_ = std::move(acct);
    bill_ = std::move(bill);
    loaded_ = state_;
    // The connection switch now fills in the data source as saved.
    std::string dsn, user, password;
    // Read back from the saved process file and not from state_, so the values handed on are the
    // ones the file now holds.
    process_.GetField_DSN(dsn);
    process_.GetField_DSNUID(user);
    process_.GetField_DSNPWD(password);
    state_.SetStoredDataSource(dsn, user, password);
    // The client search boxes show what the save corrected.
    updateState();
    return Saved::Yes;
}

// Leads the user to the box of a file name that was refused. Each value of the enumeration needs a
// case here, because box starts as null and is used without a test; a new bill file must also be
// added to the condition that picks the page.
void FProcessDefMaint::ShowFileBox(MProcessDefinition::WrittenFile file) {
    using MProcessDefinition::WrittenFile;
    const bool bill = file == WrittenFile::BillInput || file == WrittenFile::BillSummary ||
                      file == WrittenFile::BillDetail;
    QLineEdit* box = nullptr;
    switch (file) {
        case WrittenFile::AcctDetail:
            box = txtAcctFileDetail_;
            break;
        case WrittenFile::AcctIdent:
            box = txtAcctFileIdent_;
            break;
        case WrittenFile::AcctException:
            box = txtAcctFileException_;
            break;
        case WrittenFile::Xsrp:
            box = txtXSRPFile_;
            break;
        case WrittenFile::BillInput:
            box = txtBillInputFile_;
            break;
        case WrittenFile::BillSummary:
            box = txtBillFileSummary_;
            break;
        case WrittenFile::BillDetail:
            box = txtBillFileDetail_;
            break;
    }
    QTabWidget* tabs = bill ? sstBILL_ : sstACCT_;
    sstMain_->setCurrentWidget(tabs);
    tabs->setCurrentIndex(1);  // "Files"
    box->setFocus();
    box->selectAll();
}

// Copies state_ to the widgets, one way. Call it after a change to state_ that other widgets
// depend on. Widgets whose change signals have handlers are set under a blocker or through a call
// that does not raise the connected signal, so a refresh does not write back into state_ or start
// itself again.
void FProcessDefMaint::updateState() {
    setWindowTitle(Q(state_.Caption()));
    SetValueLabel(lblProcessDefinitionPath_, Q(state_.DefinitionPath()));
    SetValueLabel(lblProcessDefinitionName_,
                  Q(state_.DefinitionName().empty() ? "New Process" : state_.DefinitionName()));
    SetText(txtProcessDescription_, state_.Description());
    SetCheck(chkProcessRunAcct_, state_.RunAcct().checked, state_.RunAcct().enabled);
    SetCheck(chkProcessRunBill_, state_.RunBill().checked, state_.RunBill().enabled);
    SetCheck(chkProcessRemoveOutput_, state_.RemoveOutput().checked,
             state_.RemoveOutput().enabled);
    SetCheck(chkProcessArchiveFiles_, state_.archiveFiles);
    SetCheck(chkProcessAutoloadIdentFile_, state_.autoLoadIdent);
    SetCheck(chkProcessAutoloadSummaryFile_, state_.autoLoadSummary);
    SetCheck(chkProcessAutoloadDetailFile_, state_.autoLoadDetail);
    SetCheck(chkProcessAutoloadResourceFile_, state_.autoLoadResource);
    SetCheck(chkProcessUseBulkLoadInterface_, state_.useBulkLoad);
    SetCheck(chkProcessUseAdminDBInfo_, state_.UseAdminConnection());
    SetCheck(chkProcessGenerateODBCINF_, state_.generateOdbcInf);
    SetText(txtProcessDSN_, state_.dsn);
    SetText(txtProcessDSNUID_, state_.dsnUserId);
    SetText(txtProcessDSNPWD_, state_.dsnPassword);
    // The frame and the widgets inside it are set from the same value, so they cannot disagree.
    const bool dataSource = state_.DataSourceEnabled();
    fraProcessOptionsDatabase_->setEnabled(dataSource);
    for (QWidget* w : {static_cast<QWidget*>(txtProcessDSN_),
                       static_cast<QWidget*>(txtProcessDSNUID_),
                       static_cast<QWidget*>(txtProcessDSNPWD_),
                       static_cast<QWidget*>(btnProcessBrowseDSN_)})
        w->setEnabled(dataSource);
    // Grey boxes get the palette's disabled text colour as their background; otherwise the
    // application's normal background is put back. Only the Base colour is changed and the grey is
    // taken from a different role, so repeated refreshes give the same result.
    for (QLineEdit* box : {txtProcessDSN_, txtProcessDSNUID_, txtProcessDSNPWD_}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, state_.DataSourceGrey()
                                             ? box->palette().color(QPalette::Disabled,
                                                                    QPalette::Text)
                                             : QApplication::palette().color(QPalette::Base));
        box->setPalette(palette);
    }
    {
        // These blockers last until the end of this inner block. They cover the index, date and
        // text changes below, whose handlers would otherwise write half-updated values into
        // state_.
        const QSignalBlocker b1(cmbAcctProcessType_), b2(cmbAcctDateSelection_),
            b3(dtpAcctStartDate_), b4(dtpAcctEndDate_), b5(cmbAcctTraceFlag_);
        // The entries must be in place before the index is set, because rebuilding the list drops
        // its current entry. When the entries have not changed the list is not touched and only
        // the index is applied.
        SetEntries(cmbAcctProcessType_, state_.AcctProcessTypeEntries());
        cmbAcctProcessType_->setCurrentIndex(state_.AcctProcessType());
        lblAcctDetailFilename_->setText(state_.AcctDetailLabel());
        cmbAcctDateSelection_->setCurrentIndex(state_.AcctDateSelection());
        // Turns the program's date into Qt's by way of year, month and day. The toDate lambda in
        // NewAccountTab goes the other way.
        auto qdate = [](vb::Date d) { return QDate(vb::Year(d), vb::Month(d), vb::Day(d)); };
        dtpAcctStartDate_->setDate(qdate(state_.AcctStartDate()));
        dtpAcctEndDate_->setDate(qdate(state_.AcctEndDate()));
        dtpAcctStartDate_->setEnabled(state_.AcctDatesEnabled());
        dtpAcctEndDate_->setEnabled(state_.AcctDatesEnabled());
        // Setting the index also sets the list's edit text. A flag the user typed freely has entry
        // -1, which would leave the text empty, so the text is compared and put back right after.
        cmbAcctTraceFlag_->setCurrentIndex(state_.acctTraceEntry);
        if (cmbAcctTraceFlag_->currentText() != Q(state_.acctTraceText))
            cmbAcctTraceFlag_->setEditText(Q(state_.acctTraceText));
    }
    SetText(txtAcctInputFile_, state_.acctInputFile);
    SetText(txtAcctFileDetail_, state_.acctDetailFile);
    SetText(txtAcctFileIdent_, state_.acctIdentFile);
    // The file boxes below are filled even while disabled, so a name that is not in use at the
    // moment stays visible and comes back unchanged when its option is turned on again.
    txtAcctFileIdent_->setEnabled(state_.AcctIdentEnabled());
    SetCheck(chkAcctEliminateDuplicateIdentifiers_, state_.eliminateDuplicateIdentifiers);
    SetText(txtAcctFileException_, state_.acctExceptionFile);
    txtAcctFileException_->setEnabled(state_.ExceptionFileEnabled());
    SetCheck(ChkCreateXSRPFile_, state_.createXsrp);
    SetText(txtXSRPFile_, state_.xsrpFile);
    txtXSRPFile_->setEnabled(state_.XsrpFileEnabled());
    SetCheck(chkAcctVerifyData_, state_.verifyData);
    SetCheck(chkAcctUppercaseAccountFields_, state_.uppercaseAccountFields);
    SetCheck(chkAcctCodeConversion_, state_.accountCodeConversion);
    SetCheck(chkAcctExceptionProcessing_, state_.exceptionProcessing);
    SetText(txtAcctConversionTable_, state_.acctConversionTable);
    {
        // Same arrangement as for the account page: one blocker per widget, alive to the end of
        // this block. A widget added to the block needs its own blocker if it has a handler on a
        // change signal.
        const QSignalBlocker b1(cmbBillProcessType_), b2(cmbBillDefaultCloseDay_),
            b3(cmbBillDateSelection_), b4(dtpBillStartDate_), b5(dtpBillEndDate_),
            b6(cmbBillReportDateSelection_), b7(dtpBillReportStartDate_),
            b8(dtpBillReportEndDate_), b9(lvwBillGeneralOptions_), b10(cmbBILLPeriod_),
            b11(cmbBillTraceFlag_);
        SetEntries(cmbBillProcessType_, state_.BillProcessTypeEntries());
        cmbBillProcessType_->setCurrentIndex(state_.billProcessType);
        cmbBillDefaultCloseDay_->setCurrentIndex(state_.billCloseDay);
        // Applies one date selection to its keyword list and its two pickers. The input dates and
        // the summary range have the same shape, so both go through it; whether the pickers can be
        // used depends on the selection itself.
        auto dates = [](const EditorDateSelection& d, QComboBox* list, QDateEdit* from,
                        QDateEdit* to) {
            auto qdate = [](vb::Date v) { return QDate(vb::Year(v), vb::Month(v), vb::Day(v)); };
            list->setCurrentIndex(d.Entry());
            from->setDate(qdate(d.Start()));
            to->setDate(qdate(d.End()));
            from->setEnabled(d.DatesEnabled());
            to->setEnabled(d.DatesEnabled());
        };
        dates(state_.billDates, cmbBillDateSelection_, dtpBillStartDate_, dtpBillEndDate_);
        dates(state_.billReportDates, cmbBillReportDateSelection_, dtpBillReportStartDate_,
              dtpBillReportEndDate_);
        // Brings the period list to the wanted length from its end, so entry 0, "Default", stays.
        // A new entry is named after the count before it is added: a list holding just "Default"
        // gets "1", then "2". With PeriodEntries() at 13 the last entry is "12".
        while (cmbBILLPeriod_->count() > state_.PeriodEntries())
            cmbBILLPeriod_->removeItem(cmbBILLPeriod_->count() - 1);
        while (cmbBILLPeriod_->count() < state_.PeriodEntries())
            cmbBILLPeriod_->addItem(QString::number(cmbBILLPeriod_->count()));
        cmbBILLPeriod_->setCurrentIndex(state_.BillPeriod());
        // The order here must match the rows made in NewBillTab and the row test in its
        // itemChanged handler, because the three are tied together by position alone.
        const bool options[] = {state_.backLoadData, state_.normalizeCpu, state_.useShiftCodes};
        for (int i = 0; i < 3; ++i)
            lvwBillGeneralOptions_->item(i)->setCheckState(options[i] ? Qt::Checked
                                                                      : Qt::Unchecked);
        cmbBillTraceFlag_->setCurrentIndex(state_.billTraceEntry);
        if (cmbBillTraceFlag_->currentText() != Q(state_.billTraceText))
            cmbBillTraceFlag_->setEditText(Q(state_.billTraceText));
        // Button i stands for proration type i + 1, so type 2 checks the middle button. The
        // handlers listen to clicked, which setChecked does not raise.
        for (int i = 0; i < 3; ++i) {
            const QSignalBlocker b(optBillProrationType_[i]);
            optBillProrationType_[i]->setChecked(state_.ProrationType() == i + 1);
        }
    }
    // The grids are filled again only when gridGeneration has moved. A cell edit writes its value
    // to state_ without raising the number, so an ordinary refresh does not disturb the current
    // cell or an edit in progress. Code that inserts or removes rows must raise the number, or the
    // grid goes on showing the old rows.
    if (filledGeneration_ != state_.gridGeneration) {
        filledGeneration_ = state_.gridGeneration;
        auto fill = [](CEditGrid* grid, const CDefinitionEditorState::GridRows& rows) {
            // Passes a copy of the rows, so state_ keeps its own for the handlers and for saving.
            grid->SetDataRowsUtf8(CDefinitionEditorState::GridRows(rows));
        };
        fill(grdAcctIncludeFields_, state_.acctInclude);
        fill(grdAcctAccountFields_, state_.acctAccount);
        fill(grdAcctDefineFields_, state_.acctDefine);
        fill(grdAcctMoveFields_, state_.acctMove);
        fill(grdAcctShifts_, state_.acctShifts);
        grdBillIEFields_->SetDataRowsUtf8(CDefinitionEditorState::GridRows(state_.billFields));
        grdBillIERecords_->SetDataRowsUtf8(CDefinitionEditorState::GridRows(state_.billRecords));
    }
    SetText(txtBillInputFile_, state_.billInputFile);
    SetText(txtBillFileSummary_, state_.billSummaryFile);
    SetText(txtBillFileDetail_, state_.billDetailFile);
    txtBillFileDetail_->setEnabled(state_.BillDetailEnabled());
    SetText(txtBillProrationMatchLength_, state_.MatchLength());
    SetText(txtBillProrationTable_, state_.billProrationTable);
    for (QWidget* w : {static_cast<QWidget*>(lblBillProrationMatchLength_),
                       static_cast<QWidget*>(txtBillProrationMatchLength_),
                       static_cast<QWidget*>(lblBillProrationTable_),
                       static_cast<QWidget*>(txtBillProrationTable_),
                       static_cast<QWidget*>(btnBillBrowseProrationTable_),
                       static_cast<QWidget*>(btnBillEditProrationTable_),
                       static_cast<QWidget*>(chkBillProrationPrintReport_)})
        w->setEnabled(state_.ProrationEnabled());
    // The print box takes its enabled state from here as well as from the loop above. Both use
    // ProrationEnabled(), so the order of the two does not matter.
    SetCheck(chkBillProrationPrintReport_, state_.printProrationReport, state_.ProrationEnabled());
    SetCheck(chkBillEnableClientSearch_, state_.clientSearch);
    SetCheck(chkBillAddNewClients_, state_.addNewClients);
    SetText(txtBillClientSearchOffset_, state_.clientOffset);
    for (int i = 0; i < 9; ++i) SetText(txtBillClientSearchLength_[i], state_.clientLengths[i]);
    // Each of these three buttons follows the option that makes the run write its file, so
    // handlers of those options have to refresh the window.
    btnResultsAcctViewException_->setEnabled(state_.exceptionProcessing);
    btnResultsAcctViewXSRPlus_->setEnabled(state_.createXsrp);
    btnResultsBillViewProrationReport_->setEnabled(state_.printProrationReport);
    const EditorVersions& v = state_.versions;
    lblAcctEngineVersion_->setText(Q(v.acctVersion));
    lblAcctEnginePath_->setText(Q(v.acctPath));
    lblAcctResr1Version_->setText(Q(v.resr1Version));
    lblBillEngineVersion_->setText(Q(v.billVersion));
    lblBillEnginePath_->setText(Q(v.billPath));
    lblSortEngineVersion_->setText(Q(v.sortVersion));
    lblSortEnginePath_->setText(Q(v.sortPath));
}

// Works out the help topic from the main page and the inner page that is showing. It is called on
// each change of either, and uses the page's stored index and not its position.
void FProcessDefMaint::UpdateHelpTopic() {
    QWidget* page = sstMain_->currentWidget();
    const int mainTab = page ? page->property(TabIndexProperty).toInt() : 0;
    // Both tables map an inner page to itself, so index 3 gives 3. The clamp turns -1, which Qt
    // reports when there is no current page, into 0 and keeps the lookup inside the table. A page
    // added to either inner tab needs a longer table and a higher limit.
    static const int accountInner[] = {0, 1, 2, 3, 4};
    static const int billInner[] = {0, 1, 2, 3, 4, 5, 6};
    const int innerTab = mainTab == ProcessOptionsTab ? sstProcess_->currentIndex()
                         : mainTab == AccountTab      ? accountInner[std::clamp(
                                                       sstACCT_->currentIndex(), 0, 4)]
                         : mainTab == BillTab         ? billInner[std::clamp(
                                                       sstBILL_->currentIndex(), 0, 6)]
                         : mainTab == ResultsTab      ? sstResults_->currentIndex()
                                                      : 0;
    HelpTopic(CDefinitionEditorState::HelpTopic(mainTab, innerTab));
}

// The window stays open unless the save went through, so the user can correct what was refused.
// The cancel flag is set before hide, so it is already right for a caller that reads it once the
// window is gone.
void FProcessDefMaint::onOK() {
    if (SaveControlFiles() != Saved::Yes) return;
    UserCancel(false);
    hide();
}

// Writes nothing and does not restore state_. Edits that were not saved simply remain in this
// object, which is hidden and not destroyed here.
void FProcessDefMaint::onCancel() {
    UserCancel(true);
    hide();
}

// After a good save the definition is read again, so the window shows what the files now hold and
// loaded_ is taken from that reading. Its result is ignored: if the folder has gone meanwhile, the
// refresh says so and the window stays as it is.
void FProcessDefMaint::onApply() {
    switch (SaveControlFiles()) {
        case Saved::Yes:
            RefreshDefinition();
            break;
        case Saved::No:
            host::MsgBox("Control files could not be updated.", host::vbCritical | host::vbOKOnly);
            break;
        case Saved::Refused:
            break;
    }
}

void FProcessDefMaint::FormCloseBox() {
    // During a run the close box asks the run to stop, as its button does;
    // otherwise it is Cancel.
    if (runState_.Running()) {
        // With a run going, onProcess does nothing but ask it to stop, and the window stays open.
        // A second click on the close box after the run has ended then acts as Cancel.
        onProcess();
        return;
    }
    onCancel();
}

// Opens the picker with the current connection and takes all three values back together.
// Cancelling leaves state_ as it was. The refresh is needed because state_ is changed directly,
// without the boxes having been edited.
void FProcessDefMaint::onBrowseDSN() {
    CFSelectDSN picker;
    picker.AllowMachineSelection(false);
    picker.DataSourceName(state_.dsn);
    picker.DataSourceUserID(state_.dsnUserId);
    picker.DataSourcePassword(state_.dsnPassword);
    picker.ShowForm(1);
    if (picker.UserCancelFlag()) return;
    state_.dsn = picker.DataSourceName();
    state_.dsnUserId = picker.DataSourceUserID();
    state_.dsnPassword = picker.DataSourcePassword();
    updateState();
}

// The process button is left out on purpose of its double role: it stays usable during a run,
// since pressing it again is how the run is asked to stop. onProcess calls this in a pair, off
// before the run and on after it.
void FProcessDefMaint::EnableForRun(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(sstMain_), static_cast<QWidget*>(btnOK_),
                       static_cast<QWidget*>(btnApply_), static_cast<QWidget*>(btnCancel_)})
        w->setEnabled(enabled);
}

// One button, two meanings. With no run going it passes the definition to the processor, saves the
// window, confirms the data source, runs and reports. During a run it asks that run to stop and
// returns at once, because the first call is still waiting further down for ProcessTAVO.
void FProcessDefMaint::onProcess() {
    if (runState_.Running()) {
        runState_.RequestCancel();
        return;
    }
    // May be null. It is tested before the data source name is read from it, and an empty name is
    // used in its place.
    CConfigSettings* settings = ConfigSettingsRef().get();
    processor_.AdoConnectionRef(AdoConnectionRef());
    processor_.ConfigSettingsRef(settings);
    processor_.DefinitionPath(state_.DefinitionPath());
    processor_.DefinitionName(state_.DefinitionName());

    // Saving would change the control files under a run of this definition
    // that is at work elsewhere; this run would be refused anyway.
    if (CDefinitionLock::Busy(
            MProcessDefinition::Folder(state_.DefinitionPath(), state_.DefinitionName()))) {
        // Ends before the save, so neither the control files nor the window's own state is
        // touched. The outcome is shown as a failure with the busy text as its reason.
        CProcessRunState::ShowEditorOutcome(false, {},
                                            CDefinitionLock::BusyText(state_.DefinitionName()));
        return;
    }
    StatusText("Updating control files...");
    const Saved saved = SaveControlFiles();
    // Refused has already told the user why, so the general message is added for No alone. No run
    // starts in either case, because it would work from control files that do not match the
    // window.
    if (saved != Saved::Yes) {
        StatusText("");
        if (saved == Saved::No)
            host::MsgBox("Control files could not be updated.", host::vbCritical | host::vbOKOnly);
        StatusText("Ready.");
        return;
    }
    // Asked after the save, so declining leaves the control files updated. It comes before the
    // cursor, the caption and the enabled state are changed, which is why it can return directly.
    if (!CProcessRunState::ConfirmDataSource(
            state_.UseAdminConnection(), state_.dsn,
            settings ? settings->DataSourceName() : std::string()))
        return;

    // Override cursors are stacked, so this call must be matched by the restore after the run.
    // There is no return between the two; one added there would leave the busy cursor on for the
    // whole application.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Kept so the button can get its old minimum back afterwards. BeginEditor is given the present
    // width and returns the minimum to use while the run's caption is showing.
    const int idleMin = btnProcess_->minimumWidth();
    btnProcess_->setMinimumWidth(runState_.BeginEditor(btnProcess_->width()));
    btnProcess_->setText(runState_.Caption());
    // Painted at once, because the run starts within this same call and an ordinary update would
    // wait for the event loop.
    btnProcess_->repaint();
    EnableForRun(false);
    StatusText("Starting process...");
    MAppYield::YieldIfInputPending(false);

    // Does not return until the run is over. The steps that follow undo the preparations above
    // whether or not it succeeded.
    const bool succeeded = processor_.ProcessTAVO();

    // Ends the run state before the caption is read, since Caption() is what changed the button's
    // text when the run began. From here on a click starts a new run again.
    runState_.End();
    btnProcess_->setText(runState_.Caption());
    btnProcess_->setMinimumWidth(idleMin);
    btnProcess_->repaint();
    EnableForRun(true);
    MAppYield::YieldIfInputPending(false);
    QApplication::restoreOverrideCursor();

    // The message files are loaded after a failed run too, as they are where its reasons can be
    // read. The definition is reloaded only after success, so a failed run leaves the window as
    // the user had it.
    ViewMessageFiles();
    if (succeeded) RefreshDefinition();
    // Comes last, so the viewers and the refreshed window are already up to date behind the result
    // box.
    CProcessRunState::ShowEditorOutcome(succeeded, runState_.LastStatus(),
                                        vb::CStr(processor_.LastErrorMessage()));
    StatusText("Ready.");
}

// Builds the account pages in the order General, Files, Account Codes, Shifts, Trace, that is 0 to
// 4. Those numbers are used in the focus handler of the constructor, in SaveControlFiles, in
// ShowFileBox and in UpdateHelpTopic, so a change of order has to be carried into all four.
QWidget* FProcessDefMaint::NewAccountTab() {
    sstACCT_ = new QTabWidget(sstMain_);
    sstACCT_->setObjectName("sstACCT");
    sstACCT_->setProperty(TabIndexProperty, AccountTab);
    auto list = [](QWidget* parent, const char* name, const std::vector<std::string>& entries) {
        auto* box = new QComboBox(parent);
        box->setObjectName(name);
        for (const std::string& entry : entries) box->addItem(Q(entry));
        return box;
    };

    auto* general = new QWidget(sstACCT_);
    auto* generalBox = new QVBoxLayout(general);
    auto* typeForm = new QFormLayout;
    cmbAcctProcessType_ =
        list(general, "cmbAcctProcessType", CDefinitionEditorState::AcctProcessTypes());
    typeForm->addRow("Process Type:", cmbAcctProcessType_);
    generalBox->addLayout(typeForm);
    auto* dates = new QGroupBox("[ Date Selection ]", general);
    auto* datesForm = new QFormLayout(dates);
    cmbAcctDateSelection_ =
        list(dates, "cmbAcctDateSelection", CDefinitionEditorState::DateSelections());
    dtpAcctStartDate_ = NewPicker(dates, "dtpAcctStartDate");
    dtpAcctEndDate_ = NewPicker(dates, "dtpAcctEndDate");
    auto* orLabel = new QLabel(" OR ", dates);
    QFont italic = orLabel->font();
    italic.setItalic(true);
    orLabel->setFont(italic);
    datesForm->addRow("Keyword:", cmbAcctDateSelection_);
    datesForm->addRow(orLabel);
    datesForm->addRow("Start Date:", dtpAcctStartDate_);
    datesForm->addRow("End Date:", dtpAcctEndDate_);
    generalBox->addWidget(dates);
    auto* includeFrame = new QGroupBox("[ Include Fields ]", general);
    auto* includeBox = new QHBoxLayout(includeFrame);
    // The grid keeps a reference to state_.acctInclude and edits it in place. The validation of
    // its cells is added later, in SetGridRules.
    grdAcctIncludeFields_ = NewSlotGrid(includeFrame, includeBox, "grdAcctIncludeFields",
                                        {"Identifier", "Offset", "Length"},
                                        "btnAcctIncludeFieldsInsertRow",
                                        "btnAcctIncludeFieldsRemoveRow", state_.acctInclude);
    generalBox->addWidget(includeFrame, 1);
    sstACCT_->addTab(general, "General");

    auto* files = new QWidget(sstACCT_);
    auto* filesBox = new QVBoxLayout(files);
    // This frame and the output frame are made without titles. DefinitionName sets them when the
    // first name arrives, as they quote the definition's folder.
    fraAcctInputFiles_ = new QGroupBox(files);
    fraAcctInputFiles_->setObjectName("fraAcctInputFiles");
    auto* inputForm = new QFormLayout(fraAcctInputFiles_);
    txtAcctInputFile_ = NewText(fraAcctInputFiles_, "txtAcctInputFile", 255);
    auto* acctInputRow = new QHBoxLayout;
    acctInputRow->addWidget(txtAcctInputFile_);
    QPushButton* acctBrowse = NewButton(fraAcctInputFiles_, "btnAcctBrowseInput", "Browse ...");
    QPushButton* acctEdit = NewButton(fraAcctInputFiles_, "btnAcctEditInput", "Edit ...");
    acctInputRow->addWidget(acctBrowse);
    acctInputRow->addWidget(acctEdit);
    inputForm->addRow("Input:", acctInputRow);
    connect(acctBrowse, &QPushButton::clicked, this, [this] {
        BrowseInput(txtAcctInputFile_, "TAVO Account Input File",
                    "Text Files (*.txt;*.csv) | *.txt;*.csv|All Files (*.*) | *.*");
    });
    connect(acctEdit, &QPushButton::clicked, this, [this] { EditInput(txtAcctInputFile_); });
    fraAcctOutputFiles_ = new QGroupBox(files);
    fraAcctOutputFiles_->setObjectName("fraAcctOutputFiles");
    auto* outputForm = new QFormLayout(fraAcctOutputFiles_);
    lblAcctDetailFilename_ = NewLabel(fraAcctOutputFiles_, "lblAcctDetailFilename", "Detail:");
    txtAcctFileDetail_ = NewText(fraAcctOutputFiles_, "txtAcctFileDetail", 255);
    txtAcctFileIdent_ = NewText(fraAcctOutputFiles_, "txtAcctFileIdent", 255);
    chkAcctEliminateDuplicateIdentifiers_ = NewCheck(
        fraAcctOutputFiles_, "chkAcctEliminateDuplicateIdentifiers", "Eliminate duplicates");
    auto* identRow = new QHBoxLayout;
    identRow->addWidget(txtAcctFileIdent_);
    identRow->addWidget(chkAcctEliminateDuplicateIdentifiers_);
    txtAcctFileException_ = NewText(fraAcctOutputFiles_, "txtAcctFileException", 255);
    ChkCreateXSRPFile_ = NewCheck(fraAcctOutputFiles_, "ChkCreateXSRPFile", "Create XSR Plus");
    txtXSRPFile_ = NewText(fraAcctOutputFiles_, "txtXSRPFile", 255);
    outputForm->addRow(lblAcctDetailFilename_, txtAcctFileDetail_);
    outputForm->addRow("Identifiers:", identRow);
    outputForm->addRow("Exception:", txtAcctFileException_);
    outputForm->addRow(ChkCreateXSRPFile_);
    outputForm->addRow("XSR Plus:", txtXSRPFile_);
    filesBox->addWidget(fraAcctInputFiles_);
    filesBox->addWidget(fraAcctOutputFiles_);
    filesBox->addStretch();
    sstACCT_->addTab(files, "Files");
    sstACCT_->addTab(NewAccountCodesTab(), "Account Codes");
    sstACCT_->addTab(NewShiftsTab(), "Shifts");

    auto* trace = new QWidget(sstACCT_);
    auto* traceBox = new QVBoxLayout(trace);
    auto* traceFrame = new QGroupBox("[ Trace ]", trace);
    auto* traceForm = new QFormLayout(traceFrame);
    cmbAcctTraceFlag_ =
        list(traceFrame, "cmbAcctTraceFlag", CDefinitionEditorState::AcctTraceFlags());
    cmbAcctTraceFlag_->setEditable(true);
    // Without this policy, pressing Enter on a free text would add it to the list. The entries are
    // fixed, and a text not among them is meant to have the entry -1.
    cmbAcctTraceFlag_->setInsertPolicy(QComboBox::NoInsert);
    traceForm->addRow(NewLabel(traceFrame, "lblAcctTestFlag", "Trace flag:"), cmbAcctTraceFlag_);
    chkAcctVerifyData_ = NewCheck(trace, "chkAcctVerifyData", "Check for bad file input");
    traceBox->addWidget(traceFrame);
    traceBox->addWidget(chkAcctVerifyData_);
    traceBox->addStretch();
    sstACCT_->addTab(trace, "Trace");

    // Runs a change of state_ and then refreshes the window. It is captured by value in the
    // handlers below, since it is a local that is gone when they run; the lambda itself holds just
    // the window's pointer.
    auto apply = [this](auto change) {
        change();
        updateState();
    };
    connect(cmbAcctProcessType_, &QComboBox::currentIndexChanged, this,
            [this, apply](int i) { apply([&] { state_.SetAcctProcessType(i); }); });
    connect(cmbAcctDateSelection_, &QComboBox::currentIndexChanged, this,
            [this, apply](int i) { apply([&] { state_.SetAcctDateSelection(i); }); });
    auto toDate = [](const QDate& d) { return vb::DateSerial(d.year(), d.month(), d.day()); };
    // The date is stored without a refresh. The pickers can be changed by the user only while
    // state_ has them enabled, and updateState sets them under a blocker.
    connect(dtpAcctStartDate_, &QDateEdit::dateChanged, this, [this, toDate](const QDate& d) {
        state_.SetAcctStartDate(toDate(d));
    });
    connect(dtpAcctEndDate_, &QDateEdit::dateChanged, this, [this, toDate](const QDate& d) {
        state_.SetAcctEndDate(toDate(d));
    });
    connect(txtAcctInputFile_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.acctInputFile = t.toStdString(); });
    // Goes through a setter of state_ and refreshes the window, unlike the plain file names below,
    // which are stored as typed. The refresh leaves this box and its cursor alone as long as
    // state_ holds the same text.
    connect(txtAcctFileDetail_, &QLineEdit::textEdited, this,
            [this](const QString& t) {
                state_.SetAcctDetailFile(t.toStdString());
                updateState();
            });
    connect(txtAcctFileIdent_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.acctIdentFile = t.toStdString(); });
    connect(txtAcctFileException_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.acctExceptionFile = t.toStdString(); });
    connect(txtXSRPFile_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.xsrpFile = t.toStdString(); });
    connect(chkAcctEliminateDuplicateIdentifiers_, &QCheckBox::toggled, this,
            [this](bool c) { state_.eliminateDuplicateIdentifiers = c; });
    // The refresh brings the file name box and the button that views this file in line with the
    // option.
    connect(ChkCreateXSRPFile_, &QCheckBox::toggled, this,
            [this, apply](bool c) { apply([&] { state_.createXsrp = c; }); });
    connect(chkAcctVerifyData_, &QCheckBox::toggled, this,
            [this](bool c) { state_.verifyData = c; });
    // currentTextChanged covers both choosing an entry and typing. The text and its entry are
    // stored together: an exact match gives the entry's index, a free text gives -1, and
    // updateState relies on that pair to show either kind again.
    connect(cmbAcctTraceFlag_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        state_.acctTraceText = t.toStdString();
        const int entry = cmbAcctTraceFlag_->findText(t, Qt::MatchExactly);
        state_.acctTraceEntry = entry;
    });
    return sstACCT_;
}

namespace {

/// The dialog's flags: no read-only box, the current folder kept, the path
/// and the file must exist.
constexpr long OpenExistingFlags = 6156;

/// Puts the focus on a box with its whole text selected.
void FocusWhole(QLineEdit* box) {
    box->setFocus();
    box->selectAll();
}

}  // namespace

// Builds a grid of numbered slots with its insert and remove buttons. The handlers keep a
// reference to rows, so it must be a list that lives as long as the window, such as a member of
// state_; assigning a new value to that list is fine, since its address stays the same.
CEditGrid* FProcessDefMaint::NewSlotGrid(QWidget* parent, QBoxLayout* box, const char* name,
                                         const std::vector<const char*>& headers,
                                         const char* insertName, const char* removeName,
                                         CDefinitionEditorState::GridRows& rows) {
    auto* grid = new CEditGrid(parent);
    grid->setObjectName(name);
    // One column more than there are headers, because column 0 is fixed: three headers give four
    // columns. The 11 rows are the header line and ten slots.
    grid->SetCols(static_cast<int>(headers.size()) + 1);
    grid->SetFixedCols(1);
    grid->SetRows(11);
    for (std::size_t c = 0; c < headers.size(); ++c) {
        const int col = static_cast<int>(c) + 1;
        // The header's text decides the column's mask and alignment. Renaming "Offset", "Length"
        // or "Literal" in a caller would silently leave that column without its mask, which allows
        // three places for the numbers and forty for the literal.
        const std::string header = headers[c];
        grid->SetTextMatrix(0, col, headers[c]);
        if (header == "Offset" || header == "Length") {
            grid->SetColumnEditMask(col, "999; ");
            grid->SetColumnAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
        } else if (header == "Literal") {
            grid->SetColumnEditMask(col, QString(40, '&') + "; ");
        }
    }
    box->addWidget(grid, 1);
    auto* buttons = new QVBoxLayout;
    QPushButton* insert = NewButton(parent, insertName, "Insert Entry");
    QPushButton* remove = NewButton(parent, removeName, "Remove Entry");
    buttons->addWidget(insert);
    buttons->addWidget(remove);
    buttons->addStretch();
    box->addLayout(buttons);
    // Grid row 1 is rows[0], because row 0 is the header. The column needs no shift, since the
    // first element of a row belongs to the fixed column: an edit in row 2, column 3 goes to
    // rows[1][3]. Rows outside the list are ignored.
    connect(grid, &CEditGrid::cellEdited, this, [grid, &rows](int row, int col) {
        if (row < 1 || row > static_cast<int>(rows.size())) return;
        rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)] =
            grid->TextMatrix(row, col).toStdString();
    });
    connect(insert, &QPushButton::clicked, this, [this, grid, &rows] {
        // An open edit is finished first, because the insertion moves the slots and the text would
        // otherwise land in a different one. If the edit is refused, nothing is inserted.
        if (!grid->CommitEdit()) return;
        const int row = grid->Row();
        // A non-empty result is the reason no slot could be inserted. The method then returns
        // before raising the generation, so the grid is not filled again.
        const std::string refusal = CDefinitionEditorState::InsertSlot(rows, row);
        if (!refusal.empty()) {
            host::MsgBox(refusal, host::vbCritical | host::vbOKOnly);
            return;
        }
        // Raising the number makes updateState fill the grids again; the refresh alone would skip
        // them. The current cell is set afterwards so that the user is left on the new slot.
        ++state_.gridGeneration;
        updateState();
        grid->SetCurrentCell(row, 1);
    });
    connect(remove, &QPushButton::clicked, this, [this, grid, &rows] {
        const int row = grid->Row();
        if (row < 1) return;
        // Removal drops an open edit instead of committing it: its text belongs to the slot that
        // is going away, and a refused check would only stand in the way of removing it.
        grid->CancelEdit();
        CDefinitionEditorState::RemoveSlot(rows, row);
        ++state_.gridGeneration;
        updateState();
        grid->SetCurrentCell(row, 1);
    });
    return grid;
}

// Builds the shift grid with a fixed column and nine pairs of columns, under a header row and with
// seven rows below. Odd columns hold a shift number and even ones its end time, so columns 3 and 4
// are the second pair. SetGridRules depends on that layout when it clears the neighbour of a
// shift.
QWidget* FProcessDefMaint::NewShiftsTab() {
    auto* tab = new QWidget(sstACCT_);
    auto* box = new QVBoxLayout(tab);
    grdAcctShifts_ = new CEditGrid(tab);
    grdAcctShifts_->setObjectName("grdAcctShifts");
    grdAcctShifts_->SetCols(19);
    grdAcctShifts_->SetFixedCols(1);
    grdAcctShifts_->SetRows(8);
    for (int c = 1; c <= 18; ++c) {
        grdAcctShifts_->SetTextMatrix(0, c, c % 2 == 1 ? "Shift #" : "End Time");
        grdAcctShifts_->SetColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    box->addWidget(grdAcctShifts_, 1);
    auto* note = new QLabel("Keyboard Usage: Press the Enter key to edit a cell.  Use the arrow "
                            "keys to navigate between cells.",
                            tab);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    box->addWidget(note);
    // The mask of each edit is the column's.
    grdAcctShifts_->SetStartEdit([this](int, int col) {
        grdAcctShifts_->SetColumnEditMask(col, CEditorGridRules::ShiftMask(col));
    });
    // Rows 1 to 7 map to elements 0 to 6. Besides storing the text, an edit clears the row's
    // shiftsKept mark, so changing a cell in row 2 sets shiftsKept[1] to false and the row no
    // longer counts as kept.
    connect(grdAcctShifts_, &CEditGrid::cellEdited, this, [this](int row, int col) {
        if (row < 1 || row > 7) return;
        state_.acctShifts[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)] =
            grdAcctShifts_->TextMatrix(row, col).toStdString();
        state_.shiftsKept[row - 1] = false;
    });
    return tab;
}

// Attaches the checks that run when a cell edit is about to be accepted. They decide whether the
// edit may close; the cellEdited handlers of the grids store the value. CommitEdit in
// SaveControlFiles returning false is how a refused edit holds up a save.
void FProcessDefMaint::SetGridRules() {
    // Shows what a check found; true to let the edit through.
    auto apply = [](const CEditorGridRules::Check& check, QString& text) {
        // The text is replaced by the check's version whether or not the edit is let through, so a
        // rule can correct what was typed. Beep, message and refusal are separate: a check can
        // warn and still accept.
        text = Q(check.text);
        if (check.beep) QApplication::beep();
        if (!check.message.empty())
            host::MsgBox(check.message, host::vbCritical | host::vbOKOnly);
        return !check.keepEditing;
    };
    // This rule is also given the existing rows and the row being edited, so it can judge the
    // entry in relation to the others. The move, include and bill rules look at the column and the
    // text alone.
    grdAcctDefineFields_->SetValidateEdit([this, apply](int row, int col, QString& text) {
        return apply(CEditorGridRules::DefineField(state_.acctDefine, row, col, text.toStdString()),
                     text);
    });
    grdAcctMoveFields_->SetValidateEdit([apply](int, int col, QString& text) {
        return apply(CEditorGridRules::MoveField(col, text.toStdString()), text);
    });
    grdAcctIncludeFields_->SetValidateEdit([apply](int, int col, QString& text) {
        return apply(CEditorGridRules::IncludeField(col, text.toStdString()), text);
    });
    grdBillIEFields_->SetValidateEdit([apply](int, int col, QString& text) {
        return apply(CEditorGridRules::BillField(col, text.toStdString()), text);
    });
    grdAcctShifts_->SetValidateEdit([this, apply](int row, int col, QString& text) {
        // The mask was set when the edit began and is taken off here before the text is checked
        // and possibly replaced. The next edit sets it again for its own column.
        grdAcctShifts_->SetColumnEditMask(col, "");
        const CEditorGridRules::Check check = CEditorGridRules::Shift(col, text.toStdString());
        // When the check asks for it, the end time beside the shift number is emptied; an edit in
        // column 3 clears column 4. Grid and state_ are both changed here, because this cell is
        // not the one being edited and the two must not drift apart.
        if (check.clearEndTime && row >= 1 && row <= 7) {
            grdAcctShifts_->SetTextMatrix(row, col + 1, "");
            state_.acctShifts[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col + 1)]
                .clear();
        }
        return apply(check, text);
    });
    // Typing always edits a cell of the account grids; the bill grids only
    // while they have rows.
    for (CEditGrid* grid : {grdAcctIncludeFields_, grdAcctAccountFields_, grdAcctDefineFields_,
                            grdAcctMoveFields_, grdAcctShifts_, grdBillIEFields_,
                            grdBillIERecords_})
        grid->EditOnFocus(true);
}

// Builds the account fields and the code conversion options. Its three slot grids share
// NewSlotGrid and differ in their headers and in the list of state_ they edit; the define grid has
// no identifier, so its offset is in column 1 and not 2.
QWidget* FProcessDefMaint::NewAccountCodesTab() {
    auto* tab = new QWidget(sstACCT_);
    auto* box = new QVBoxLayout(tab);
    auto* accountFrame = new QGroupBox("[ Account Fields ]", tab);
    auto* accountBox = new QVBoxLayout(accountFrame);
    auto* accountRow = new QHBoxLayout;
    grdAcctAccountFields_ = NewSlotGrid(accountFrame, accountRow, "grdAcctAccountFields",
                                        {"Identifier", "Offset", "Length"},
                                        "btnAcctAccountFieldsInsertRow",
                                        "btnAcctAccountFieldsRemoveRow", state_.acctAccount);
    accountBox->addLayout(accountRow);
    chkAcctUppercaseAccountFields_ =
        NewCheck(accountFrame, "chkAcctUppercaseAccountFields",
                 "Convert account fields to uppercase during processing");
    accountBox->addWidget(chkAcctUppercaseAccountFields_);
    box->addWidget(accountFrame, 1);

    auto* conversionFrame = new QGroupBox("[ Account Code Conversion ]", tab);
    auto* conversionBox = new QVBoxLayout(conversionFrame);
    chkAcctCodeConversion_ =
        NewCheck(conversionFrame, "chkAcctCodeConversion", "Perform Account Code Conversion");
    conversionBox->addWidget(chkAcctCodeConversion_);
    auto* grids = new QHBoxLayout;
    auto* defineBox = new QVBoxLayout;
    defineBox->addWidget(new QLabel("Define Fields:", conversionFrame));
    auto* defineRow = new QHBoxLayout;
    grdAcctDefineFields_ = NewSlotGrid(conversionFrame, defineRow, "grdAcctDefineFields",
                                       {"Offset", "Length"}, "btnAcctDefineFieldsInsertRow",
                                       "btnAcctDefineFieldsRemoveRow", state_.acctDefine);
    defineBox->addLayout(defineRow);
    auto* moveBox = new QVBoxLayout;
    moveBox->addWidget(new QLabel("Move Fields:", conversionFrame));
    auto* moveRow = new QHBoxLayout;
    grdAcctMoveFields_ = NewSlotGrid(conversionFrame, moveRow, "grdAcctMoveFields",
                                     {"Offset", "Length", "Literal"},
                                     "btnAcctMoveFieldsInsertRow", "btnAcctMoveFieldsRemoveRow",
                                     state_.acctMove);
    moveBox->addLayout(moveRow);
    grids->addLayout(defineBox);
    grids->addLayout(moveBox);
    conversionBox->addLayout(grids, 1);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel("Conversion Table:", conversionFrame));
    txtAcctConversionTable_ = NewText(conversionFrame, "txtAcctConversionTable", 255);
    tableRow->addWidget(txtAcctConversionTable_, 1);
    QPushButton* browse =
        NewButton(conversionFrame, "btnAcctBrowseConversionTable", "Browse ...");
    QPushButton* edit = NewButton(conversionFrame, "btnAcctEditConversionTable", "Edit ...");
    tableRow->addWidget(browse);
    tableRow->addWidget(edit);
    conversionBox->addLayout(tableRow);
    QCheckBox* sorted = NewCheck(conversionFrame, "chkAcctSorted",
                                 "Input file and conversion table are in sorted order");
    sorted->hide();
    chkAcctExceptionProcessing_ = NewCheck(conversionFrame, "chkAcctExceptionProcessing",
                                           "Enable Exception Processing");
    conversionBox->addWidget(chkAcctExceptionProcessing_);
    box->addWidget(conversionFrame, 2);

    connect(chkAcctUppercaseAccountFields_, &QCheckBox::toggled, this,
            [this](bool c) { state_.uppercaseAccountFields = c; });
    connect(chkAcctCodeConversion_, &QCheckBox::toggled, this,
            [this](bool c) { state_.accountCodeConversion = c; });
    // Needs a refresh, unlike the two boxes above, because this option controls the button that
    // views the exception file.
    connect(chkAcctExceptionProcessing_, &QCheckBox::toggled, this, [this](bool c) {
        state_.exceptionProcessing = c;
        updateState();
    });
    connect(txtAcctConversionTable_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.acctConversionTable = t.toStdString(); });
    connect(browse, &QPushButton::clicked, this, [this] { BrowseConversionTable(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditConversionTable(); });
    return tab;
}

// Lets the user choose a table, starting from the folder of the present one. ChosenTable judges
// the dialog's result and supplies the text to store; when it says no, the old table name is kept.
// Either way the box ends up focused and selected, ready for typing.
void FProcessDefMaint::BrowseConversionTable() {
    CDlgFileOpenSave dialog;
    dialog.InitDir(CEditorCommands::TableInitialFolder(state_.acctConversionTable,
                                                       state_.DefinitionFolder()));
    dialog.hwndOwner(this);
    dialog.Flags(OpenExistingFlags);
    dialog.Title("TAVO Account Code Conversion Table");
    dialog.Filter("Text Files (*.txt) | *.txt|All Files (*.*) | *.*");
    dialog.ShowOpen();
    std::string text;
    if (CEditorCommands::ChosenTable(dialog.FileName(), state_.DefinitionFolder(), text)) {
        state_.acctConversionTable = text;
        updateState();
    }
    FocusWhole(txtAcctConversionTable_);
}

void FProcessDefMaint::EditConversionTable() {
    const std::string path =
        CEditorCommands::TablePath(state_.acctConversionTable, state_.DefinitionFolder());
    CFAcctTableMaint editor;
    editor.ConfigSettingsRef(ConfigSettingsRef());
    // The table is loaded before the form is shown, so a failure gives a message with the full
    // path instead of an empty editor. The editor is a local object, and ShowForm has to finish
    // before the method returns.
    if (editor.LoadTable(path))
        editor.ShowForm(1);
    else
        host::MsgBox("Unable to open conversion table '" + path + "'",
                     host::vbCritical | host::vbOKOnly);
}

// Builds either of the two bill grids, which have four columns and the same buttons. The flag
// picks the captions, the column rules, the member that is set and the list of state_ that is
// edited.
QWidget* FProcessDefMaint::NewBillGridTab(bool records) {
    auto* tab = new QWidget(sstBILL_);
    auto* box = new QVBoxLayout(tab);
    auto* frame = new QGroupBox(records ? "[ Define Include/ Exclude Records ]"
                                        : "[ Define Include/ Exclude Fields ]",
                                tab);
    frame->setObjectName(records ? "fraIncludeExcludeFields" : "fraBillDefineFields");
    auto* frameBox = new QHBoxLayout(frame);
    auto* grid = new CEditGrid(frame);
    grid->setObjectName(records ? "grdBillIERecords" : "grdBillIEFields");
    // There is no fixed column here, so column c of the grid is element c of a row, starting with
    // 0. Rows are still shifted by one for the header. The grid starts with the header alone and
    // grows with the list, unlike the slot grids with their fixed number of rows.
    grid->SetFixedCols(0);
    grid->SetCols(4);
    grid->SetRows(1);
    const char* const headers[2][4] = {{"Identifier", "Offset", "Length", "Description"},
                                       {"Include/Exclude", "Identifier", "Low Value",
                                        "High Value"}};
    // The flag is used as an index: false takes the first set of headers and true the second.
    for (int c = 0; c < 4; ++c) grid->SetTextMatrix(0, c, headers[records][c]);
    if (records) {
        grid->SetColumnComboList(0, {"INCLUDE", "EXCLUDE"});
        // "NA" stands in until the records page is chosen. The handler on sstBILL_ then builds the
        // list from the identifiers known at that moment.
        grid->SetColumnComboList(1, {"NA"});
        grdBillIERecords_ = grid;
    } else {
        grid->SetColumnEditMask(0, "AA");
        grid->SetColumnEditMask(1, "999999");
        grid->SetColumnEditMask(2, "999999");
        grid->SetColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        grid->SetColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        grdBillIEFields_ = grid;
    }
    frameBox->addWidget(grid, 1);
    auto* buttons = new QVBoxLayout;
    const std::string prefix = records ? "btnBillIERecords" : "btnBillIEFields";
    QPushButton* add = NewButton(frame, (prefix + "AddEntry").c_str(), "Add Entry");
    QPushButton* remove = NewButton(frame, (prefix + "RemoveEntry").c_str(), "Remove Entry");
    QPushButton* insert = NewButton(frame, (prefix + "InsertEntry").c_str(), "Insert Entry");
    for (QPushButton* b : {add, remove, insert}) buttons->addWidget(b);
    buttons->addStretch();
    frameBox->addLayout(buttons);
    box->addWidget(frame);

    // Gives the list this grid edits. The return type must stay a reference; without it the lambda
    // would return a copy, and edits, insertions and removals would be lost.
    auto rows = [this, records]() -> CDefinitionEditorState::GridRows& {
        return records ? state_.billRecords : state_.billFields;
    };
    connect(grid, &CEditGrid::cellEdited, this, [this, grid, rows](int row, int col) {
        auto& list = rows();
        if (row < 1 || row > static_cast<int>(list.size())) return;
        list[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)] =
            grid->TextMatrix(row, col).toStdString();
    });
    // Adds a row at the end after finishing an open edit. The cell to go to is worked out after
    // the refresh, when the grid has its new row: with two entries and the header there were three
    // rows, now there are four, and row 3 is selected.
    connect(add, &QPushButton::clicked, this, [this, grid, rows, records] {
        if (!grid->CommitEdit()) return;
        rows().push_back({records ? "Exclude" : "", "", "", ""});
        ++state_.gridGeneration;
        updateState();
        grid->SetCurrentCell(grid->Rows() - 1, 0);
    });
    // Puts an empty row of four cells above the current one: row 1 inserts at the front of the
    // list. With no entry selected there is nothing to insert above, and the method stops before
    // touching an open edit.
    connect(insert, &QPushButton::clicked, this, [this, grid, rows] {
        const int row = grid->Row();
        if (row < 1 || !grid->CommitEdit()) return;
        rows().insert(rows().begin() + (row - 1), std::vector<std::string>(4));
        ++state_.gridGeneration;
        updateState();
    });
    // A grid of one row has just its header, so there is nothing to remove. The open edit is
    // cancelled and not committed, since it would be checked and stored for a row that is about to
    // go.
    connect(remove, &QPushButton::clicked, this, [this, grid, rows] {
        const int row = grid->Row();
        if (grid->Rows() < 2 || row < 1) return;
        grid->CancelEdit();
        rows().erase(rows().begin() + (row - 1));
        ++state_.gridGeneration;
        updateState();
    });
    return tab;
}

// Builds the bill pages in the order General, Files, Define Fields, Include / Exclude Records,
// Proration, Client, Trace, that is 0 to 6. SaveControlFiles, ShowFileBox, UpdateHelpTopic and the
// handler at the end of this method use those numbers, so keep them in step.
QWidget* FProcessDefMaint::NewBillTab() {
    sstBILL_ = new QTabWidget(sstMain_);
    sstBILL_->setObjectName("sstBILL");
    sstBILL_->setProperty(TabIndexProperty, BillTab);
    auto list = [](QWidget* parent, const char* name, const std::vector<std::string>& entries) {
        auto* box = new QComboBox(parent);
        box->setObjectName(name);
        for (const std::string& entry : entries) box->addItem(Q(entry));
        return box;
    };
    // Builds a frame with a keyword list and two pickers, and stores the three through references
    // to the window's members. The members must be set this way before updateState runs, because
    // it uses them untested.
    auto dateFrame = [&list](QWidget* parent, const char* title, const char* listName,
                                   const std::vector<std::string>& entries, const char* fromName,
                                   const char* toName, QComboBox*& box, QDateEdit*& from,
                                   QDateEdit*& to) {
        auto* frame = new QGroupBox(title, parent);
        auto* form = new QFormLayout(frame);
        box = list(frame, listName, entries);
        from = NewPicker(frame, fromName);
        to = NewPicker(frame, toName);
        form->addRow("Keyword:", box);
        form->addRow(new QLabel(" OR ", frame));
        form->addRow("Start Date:", from);
        form->addRow("End Date:", to);
        return frame;
    };

    auto* general = new QWidget(sstBILL_);
    auto* generalBox = new QVBoxLayout(general);
    auto* generalForm = new QFormLayout;
    cmbBillProcessType_ =
        list(general, "cmbBillProcessType", CDefinitionEditorState::BillProcessTypes());
    // With "Default" at 0 the index of an entry is the day itself: entry 15 reads "15".
    // state_.billCloseDay stores that index, so the list must keep its 32 entries in this order.
    std::vector<std::string> days{"Default"};
    for (int d = 1; d <= 31; ++d) days.push_back(std::to_string(d));
    cmbBillDefaultCloseDay_ = list(general, "cmbBillDefaultCloseDay", days);
    generalForm->addRow("Process Type:", cmbBillProcessType_);
    generalForm->addRow("Default Close Day:", cmbBillDefaultCloseDay_);
    generalBox->addLayout(generalForm);
    generalBox->addWidget(dateFrame(general, "[ Input - Date Selection ]", "cmbBillDateSelection",
                                    CDefinitionEditorState::DateSelections(), "dtpBillStartDate",
                                    "dtpBillEndDate", cmbBillDateSelection_, dtpBillStartDate_,
                                    dtpBillEndDate_));
    generalBox->addWidget(dateFrame(general, "[ Output - Summary Date Range ]",
                                    "cmbBillReportDateSelection",
                                    CDefinitionEditorState::ReportDateSelections(),
                                    "dtpBillReportStartDate", "dtpBillReportEndDate",
                                    cmbBillReportDateSelection_, dtpBillReportStartDate_,
                                    dtpBillReportEndDate_));
    lvwBillGeneralOptions_ = new QListWidget(general);
    lvwBillGeneralOptions_->setObjectName("lvwBillGeneralOptions");
    static const char* const optionKeys[] = {"BILL_GENERALOPTION_BACKLOADDATA",
                                             "BILL_GENERALOPTION_NORMALIZECPU",
                                             "BILL_GENERALOPTION_USESHIFTCODES"};
    static const char* const optionTexts[] = {"Back Load Data", "Normalize CPU Values",
                                              "Use Shift Codes"};
    // The rows are checked and read by position elsewhere: row 0 is back loading, row 1
    // normalising, row 2 shift codes. Their initial state is set before itemChanged is connected,
    // so building the list does not write into state_.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QListWidgetItem(optionTexts[i], lvwBillGeneralOptions_);
        item->setData(Qt::UserRole, QString(optionKeys[i]));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    generalBox->addWidget(new QLabel("General Options:", general));
    generalBox->addWidget(lvwBillGeneralOptions_);
    // This list is hidden, but updateState still sizes it and sets its entry, and its handler
    // passes the entry to state_. It must therefore exist even though the user does not see it.
    cmbBILLPeriod_ = list(general, "cmbBILLPeriod", {"Default"});
    cmbBILLPeriod_->hide();
    sstBILL_->addTab(general, "General");

    auto* files = new QWidget(sstBILL_);
    auto* filesBox = new QVBoxLayout(files);
    fraBillInputFiles_ = new QGroupBox(files);
    fraBillInputFiles_->setObjectName("fraBillInputFiles");
    auto* inputForm = new QFormLayout(fraBillInputFiles_);
    txtBillInputFile_ = NewText(fraBillInputFiles_, "txtBillInputFile", 255);
    auto* billInputRow = new QHBoxLayout;
    billInputRow->addWidget(txtBillInputFile_);
    QPushButton* billBrowse = NewButton(fraBillInputFiles_, "btnBillBrowseInput", "Browse ...");
    QPushButton* billEdit = NewButton(fraBillInputFiles_, "btnBillEditInput", "Edit ...");
    billInputRow->addWidget(billBrowse);
    billInputRow->addWidget(billEdit);
    inputForm->addRow("Detail:", billInputRow);
    connect(billBrowse, &QPushButton::clicked, this, [this] {
        BrowseInput(txtBillInputFile_, "TAVO Bill Input File",
                    "Text Files (*.txt) | *.txt|All Files (*.*) | *.*");
    });
    connect(billEdit, &QPushButton::clicked, this, [this] { EditInput(txtBillInputFile_); });
    fraBillOutputFiles_ = new QGroupBox(files);
    fraBillOutputFiles_->setObjectName("fraBillOutputFiles");
    auto* outputForm = new QFormLayout(fraBillOutputFiles_);
    txtBillFileSummary_ = NewText(fraBillOutputFiles_, "txtBillFileSummary", 255);
    txtBillFileDetail_ = NewText(fraBillOutputFiles_, "txtBillFileDetail", 255);
    outputForm->addRow("Summary:", txtBillFileSummary_);
    outputForm->addRow("Detail:", txtBillFileDetail_);
    filesBox->addWidget(fraBillInputFiles_);
    filesBox->addWidget(fraBillOutputFiles_);
    filesBox->addStretch();
    sstBILL_->addTab(files, "Files");
    sstBILL_->addTab(NewBillGridTab(false), "Define Fields");
    sstBILL_->addTab(NewBillGridTab(true), "Include / Exclude Records");

    auto* proration = new QWidget(sstBILL_);
    auto* prorationBox = new QVBoxLayout(proration);
    auto* prorationFrame = new QGroupBox("[ Proration Parameters ]", proration);
    prorationFrame->setObjectName("fraBillProration");
    auto* prorationForm = new QFormLayout(prorationFrame);
    auto* types = new QHBoxLayout;
    // The object names count from 1, like the types that SetProrationType takes, while the array
    // counts from 0. The captions are in the same order, so "None" is type 1.
    static const char* const optionNames[] = {"optBillProrationType(1)",
                                              "optBillProrationType(2)",
                                              "optBillProrationType(3)"};
    static const char* const optionCaptions[] = {"None", "Resources", "Money"};
    for (int i = 0; i < 3; ++i) {
        optBillProrationType_[i] = new QRadioButton(optionCaptions[i], prorationFrame);
        optBillProrationType_[i]->setObjectName(optionNames[i]);
        types->addWidget(optBillProrationType_[i]);
        connect(optBillProrationType_[i], &QRadioButton::clicked, this, [this, i] {
            state_.SetProrationType(i + 1);
            updateState();
        });
    }
    lblBillProrationMatchLength_ =
        NewLabel(prorationFrame, "lblBillProrationMatchLength", "Match Length:");
    txtBillProrationMatchLength_ = NewText(prorationFrame, "txtBillProrationMatchLength", 3);
    txtBillProrationMatchLength_->setAlignment(Qt::AlignRight);
    lblBillProrationTable_ = NewLabel(prorationFrame, "lblBillProrationTable", "Proration Table:");
    txtBillProrationTable_ = NewText(prorationFrame, "txtBillProrationTable", 255);
    chkBillProrationPrintReport_ =
        NewCheck(prorationFrame, "chkBillProrationPrintReport", "Print Proration Report");
    prorationForm->addRow("Proration Type:", types);
    prorationForm->addRow(lblBillProrationMatchLength_, txtBillProrationMatchLength_);
    btnBillBrowseProrationTable_ =
        NewButton(prorationFrame, "btnBillBrowseProrationTable", "Browse ...");
    btnBillEditProrationTable_ = NewButton(prorationFrame, "btnBillEditProrationTable", "Edit ...");
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(txtBillProrationTable_);
    tableRow->addWidget(btnBillBrowseProrationTable_);
    tableRow->addWidget(btnBillEditProrationTable_);
    prorationForm->addRow(lblBillProrationTable_, tableRow);
    connect(btnBillBrowseProrationTable_, &QPushButton::clicked, this,
            [this] { BrowseProrationTable(); });
    connect(btnBillEditProrationTable_, &QPushButton::clicked, this,
            [this] { EditProrationTable(); });
    prorationForm->addRow(chkBillProrationPrintReport_);
    prorationBox->addWidget(prorationFrame);
    prorationBox->addStretch();
    sstBILL_->addTab(proration, "Proration");

    auto* client = new QWidget(sstBILL_);
    auto* clientBox = new QVBoxLayout(client);
    chkBillEnableClientSearch_ =
        NewCheck(client, "chkBillEnableClientSearch", "Enable client search");
    chkBillAddNewClients_ =
        NewCheck(client, "chkBillAddNewClients", "Add new clients to Client table");
    auto* searchFrame = new QGroupBox("[ Account Code Search Fields ]", client);
    searchFrame->setObjectName("fraBillAccountCodeSearchFields");
    auto* grid = new QGridLayout(searchFrame);
    grid->addWidget(new QLabel("Starting Offset:", searchFrame), 0, 1);
    grid->addWidget(new QLabel("Full Length:", searchFrame), 0, 2);
    txtBillClientSearchOffset_ = NewText(searchFrame, "txtBillClientSearchOffset", 3);
    txtBillClientSearchOffset_->setAlignment(Qt::AlignRight);
    grid->addWidget(txtBillClientSearchOffset_, 1, 1);
    // Field i + 1 sits in layout row i + 1 and edits state_.clientLengths[i]. The first of them
    // shares row 1 with the offset box, which has the column between the captions and the lengths
    // to itself.
    for (int i = 0; i < 9; ++i) {
        const std::string name = "txtBillClientSearchLength" + std::to_string(i + 1);
        grid->addWidget(new QLabel(Q("Field " + std::to_string(i + 1) + " ............"),
                                   searchFrame),
                        i + 1, 0);
        txtBillClientSearchLength_[i] = NewText(searchFrame, name.c_str(), 3);
        txtBillClientSearchLength_[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(txtBillClientSearchLength_[i], i + 1, 2);
        connect(txtBillClientSearchLength_[i], &QLineEdit::textEdited, this,
                [this, i](const QString& t) { state_.clientLengths[i] = t.toStdString(); });
    }
    auto* populate = new QGroupBox("[ Populate Fields from Account Structure ]", searchFrame);
    auto* populateRow = new QHBoxLayout(populate);
    auto* structures = new CDropDownList(populate);
    structures->setObjectName("cmbBillAcctStruct");
    structures->addItem("None");
    // The structures are fetched when the list is first opened, not when the window is built, so
    // opening a definition does not need the account structure table.
    structures->onDropDown = [this] { FillStructureList(); };
    cmbBillAcctStruct_ = structures;
    QPushButton* fill = NewButton(populate, "btnBillPopulateSearchFields", "Populate Fields");
    populateRow->addWidget(new QLabel("Account Structure:", populate));
    populateRow->addWidget(cmbBillAcctStruct_, 1);
    populateRow->addWidget(fill);
    // Row 10 is the first one below the nine length boxes; the frame spans the three columns. More
    // length boxes would need this row moved down.
    grid->addWidget(populate, 10, 0, 1, 3);
    connect(fill, &QPushButton::clicked, this, [this] { PopulateSearchFields(); });
    clientBox->addWidget(chkBillEnableClientSearch_);
    clientBox->addWidget(chkBillAddNewClients_);
    clientBox->addWidget(searchFrame);
    clientBox->addStretch();
    sstBILL_->addTab(client, "Client");

    auto* trace = new QWidget(sstBILL_);
    auto* traceBox = new QVBoxLayout(trace);
    auto* traceFrame = new QGroupBox("[ Trace ]", trace);
    auto* traceForm = new QFormLayout(traceFrame);
    cmbBillTraceFlag_ =
        list(traceFrame, "cmbBillTraceFlag", CDefinitionEditorState::BillTraceFlags());
    cmbBillTraceFlag_->setEditable(true);
    cmbBillTraceFlag_->setInsertPolicy(QComboBox::NoInsert);
    traceForm->addRow("Trace flag:", cmbBillTraceFlag_);
    traceBox->addWidget(traceFrame);
    traceBox->addStretch();
    sstBILL_->addTab(trace, "Trace");

    auto apply = [this](auto change) {
        change();
        updateState();
    };
    auto toDate = [](const QDate& d) { return vb::DateSerial(d.year(), d.month(), d.day()); };
    connect(cmbBillProcessType_, &QComboBox::currentIndexChanged, this,
            [this](int i) { state_.billProcessType = i; });
    connect(cmbBillDefaultCloseDay_, &QComboBox::currentIndexChanged, this,
            [this](int i) { state_.billCloseDay = i; });
    connect(cmbBillDateSelection_, &QComboBox::currentIndexChanged, this,
            [this, apply](int i) { apply([&] { state_.billDates.SetEntry(i); }); });
    connect(dtpBillStartDate_, &QDateEdit::dateChanged, this,
            [this, toDate](const QDate& d) { state_.billDates.SetStart(toDate(d)); });
    connect(dtpBillEndDate_, &QDateEdit::dateChanged, this,
            [this, toDate](const QDate& d) { state_.billDates.SetEnd(toDate(d)); });
    // The choice is stored and shown first, so the warning does not take it back. It is given only
    // for an entry other than the first and while the window is visible; updateState cannot
    // trigger it, because the list is blocked there.
    connect(cmbBillReportDateSelection_, &QComboBox::currentIndexChanged, this,
            [this, apply](int i) {
                apply([&] { state_.billReportDates.SetEntry(i); });
                if (i > 0 && isVisible())
                    host::MsgBox("Warning: The default should only be changed from Auto based "
                                 "on consultation with TAVO Lab, Inc.",
                                 host::vbExclamation | host::vbOKOnly);
            });
    connect(dtpBillReportStartDate_, &QDateEdit::dateChanged, this,
            [this, toDate](const QDate& d) { state_.billReportDates.SetStart(toDate(d)); });
    connect(dtpBillReportEndDate_, &QDateEdit::dateChanged, this,
            [this, toDate](const QDate& d) { state_.billReportDates.SetEnd(toDate(d)); });
    connect(cmbBILLPeriod_, &QComboBox::currentIndexChanged, this,
            [this](int i) { state_.SetBillPeriod(i); });
    // itemChanged does not say what changed, so the check state is read from the item and stored
    // under the option that belongs to its row. updateState blocks the list while it sets the
    // three states.
    connect(lvwBillGeneralOptions_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const bool on = item->checkState() == Qt::Checked;
        const int row = lvwBillGeneralOptions_->row(item);
        (row == 0 ? state_.backLoadData : row == 1 ? state_.normalizeCpu : state_.useShiftCodes) =
            on;
    });
    connect(txtBillInputFile_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.billInputFile = t.toStdString(); });
    connect(txtBillFileSummary_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.billSummaryFile = t.toStdString(); });
    connect(txtBillFileDetail_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.billDetailFile = t.toStdString(); });
    // SetMatchLength may hold something other than what was typed, and the refresh then writes its
    // version back into the box. The cursor is put at the end afterwards, so typing can go on from
    // there.
    connect(txtBillProrationMatchLength_, &QLineEdit::textEdited, this,
            [this, apply](const QString& t) {
                apply([&] { state_.SetMatchLength(t.toStdString()); });
                txtBillProrationMatchLength_->end(false);
            });
    connect(txtBillProrationTable_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.billProrationTable = t.toStdString(); });
    connect(chkBillProrationPrintReport_, &QCheckBox::toggled, this,
            [this, apply](bool c) { apply([&] { state_.printProrationReport = c; }); });
    connect(chkBillEnableClientSearch_, &QCheckBox::toggled, this,
            [this](bool c) { state_.clientSearch = c; });
    connect(chkBillAddNewClients_, &QCheckBox::toggled, this,
            [this](bool c) { state_.addNewClients = c; });
    connect(txtBillClientSearchOffset_, &QLineEdit::textEdited, this,
            [this](const QString& t) { state_.clientOffset = t.toStdString(); });
    connect(cmbBillTraceFlag_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        state_.billTraceText = t.toStdString();
        state_.billTraceEntry = cmbBillTraceFlag_->findText(t, Qt::MatchExactly);
    });
    // Fields defined on page 2 supply the identifiers offered on page 3, so the list is built from
    // state_ at each visit. Entries are separated by a bar and empty parts are kept: "NA||AB"
    // would give three entries, the middle one blank.
    connect(sstBILL_, &QTabWidget::currentChanged, this, [this](int index) {
        UpdateHelpTopic();
        // The records' identifier list is rebuilt whenever its tab is chosen.
        if (index == 3) {
            grdBillIERecords_->SetColumnComboList(
                1, Q(state_.IdentifierList()).split('|', Qt::KeepEmptyParts));
            if (isVisible()) grdBillIERecords_->setFocus();
        }
    });
    return sstBILL_;
}

// Serves the input file boxes of both engines. The dialog starts in the definition's folder, and
// ChosenInput decides whether its result is used and in what form; otherwise the box keeps its
// text.
void FProcessDefMaint::BrowseInput(QLineEdit* box, const char* title, const char* filter) {
    CDlgFileOpenSave dialog;
    dialog.InitDir(state_.DefinitionFolder());
    dialog.hwndOwner(this);
    dialog.Flags(OpenExistingFlags);
    dialog.Title(title);
    dialog.Filter(filter);
    dialog.ShowOpen();
    std::string text;
    if (CEditorCommands::ChosenInput(dialog.FileName(), text)) {
        box->setText(Q(text));
        // setText does not raise textEdited, and the handler of that signal is what stores the
        // name in state_. Raising it by hand makes a chosen file count like a typed one; without
        // it the box would show the new name and the save would use the old one.
        box->textEdited(box->text());
    }
    FocusWhole(box);
}

// CEditorCommands decides what is to be done with the name in the box. The file is opened or a
// refusal is shown, and for another action nothing happens. The name is taken from the box and not
// from state_, so one method serves both engines.
void FProcessDefMaint::EditInput(QLineEdit* box) {
    const CEditorCommands::InputEdit edit =
        CEditorCommands::EditInput(box->text().toStdString(), state_.DefinitionFolder());
    if (edit.action == CEditorCommands::InputEdit::Action::Open)
        MShellExecute::ShellOpen(edit.path);
    else if (edit.action == CEditorCommands::InputEdit::Action::Refuse)
        host::MsgBox(edit.message, host::vbCritical | host::vbOKOnly);
}

// Follows the same course as BrowseConversionTable, but here the table name is kept in
// state_.billProrationTable. Since state_ is set directly, the refresh is what puts the new name
// into the box.
void FProcessDefMaint::BrowseProrationTable() {
    CDlgFileOpenSave dialog;
    dialog.InitDir(CEditorCommands::TableInitialFolder(state_.billProrationTable,
                                                       state_.DefinitionFolder()));
    dialog.hwndOwner(this);
    dialog.Flags(OpenExistingFlags);
    dialog.Title("TAVO Bill Proration Table");
    dialog.Filter("Text Files (*.txt) | *.txt|All Files (*.*) | *.*");
    dialog.ShowOpen();
    std::string text;
    if (CEditorCommands::ChosenTable(dialog.FileName(), state_.DefinitionFolder(), text)) {
        state_.billProrationTable = text;
        updateState();
    }
    FocusWhole(txtBillProrationTable_);
}

void FProcessDefMaint::FillStructureList() {
    // Loads only while the list is in its initial form, with "None" as its single entry. A failed
    // or empty read leaves it that way, so the next opening tries again; once names are in, the
    // list is not read anew.
    if (cmbBillAcctStruct_->count() != 1 || cmbBillAcctStruct_->itemText(0) != "None") return;
    CTableAccountStructure store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    vb::Variant names;
    long count = 0;
    if (!store.GetAccountStructureList(names, count)) {
        host::MsgBox("Unable to load account code structure list: " + store.LastErrorMessage(),
                     host::vbCritical | host::vbOKOnly);
        return;
    }
    if (count < 1) return;
    // Takes "None" out as well, so afterwards the list offers just the names that were read.
    // Clearing waits until the read has succeeded and found something. The names are counted from
    // 1 to count, not from 0.
    cmbBillAcctStruct_->clear();
    for (long i = 1; i <= count; ++i)
        cmbBillAcctStruct_->addItem(Q(vb::Trim(vb::CStr(names.Array().At(i)))));
    cmbBillAcctStruct_->setCurrentIndex(0);
}

// Fills the search offset and lengths from the chosen structure. With "None" or an empty name the
// database is not asked, and the fields are filled from an offset of 1 and no lengths.
void FProcessDefMaint::PopulateSearchFields() {
    const std::string name = cmbBillAcctStruct_->currentText().toStdString();
    std::vector<long> lengths;
    long offset = 1;
    bool filled = true;
    if (!name.empty() && name != "None") {
        CTableAccountStructure store;
        store.SetAdoConnectionRef(AdoConnectionRef());
        store.SetConfigSettingsRef(ConfigSettingsRef().get());
        vb::Variant list;
        long count = 0;
        if (!store.GetAccountStructure(name, offset, list, count)) {
            // A structure that could not be read changes no field: OK would
            // store what the failed read left.
            host::MsgBox("Unable to load account code structure: " + store.LastErrorMessage(),
                         host::vbCritical | host::vbOKOnly);
            txtBillClientSearchOffset_->setFocus();
            return;
        }
        // The result is a table with two indexes, both counted from 1. The lengths are in its
        // first row, so At(1, 3) is the length of the third part.
        for (long i = 1; i <= count; ++i) lengths.push_back(vb::CLng(list.Array().At(1, i)));
    }
    filled = CEditorCommands::FillSearchFields(state_, name, offset, lengths);
    // Refreshes whatever FillSearchFields returned, so the boxes agree with state_ in either case.
    // The focus moves to the offset only when the fields were filled.
    updateState();
    if (filled) txtBillClientSearchOffset_->setFocus();
}

// Uses the path worked out from the name and the definition's folder, so the message names the
// file that was really tried. The form opens only when the table could be loaded.
void FProcessDefMaint::EditProrationTable() {
    const std::string path =
        CEditorCommands::TablePath(state_.billProrationTable, state_.DefinitionFolder());
    CFProrationTableMaint editor;
    editor.ConfigSettingsRef(ConfigSettingsRef());
    if (editor.LoadTable(path))
        editor.ShowForm(1);
    else
        host::MsgBox("Unable to load '" + path + "'", host::vbCritical | host::vbOKOnly);
}

// Builds one results page, stores its widgets in viewer and hands back the button column for the
// caller to fill. Two handlers keep a reference to viewer, so it has to be a member of the window.
QWidget* FProcessDefMaint::NewViewerTab(bool bill, ResultViewer& viewer, QLayout*& buttons) {
    const std::string p = bill ? "Bill" : "Acct";
    // Puts the engine's short name in the middle: for the account page, "lblResults" and
    // "ViewDescription" give "lblResultsAcctViewDescription".
    auto name = [&p](const char* before, const char* after) {
        return QString::fromStdString(before + p + after);
    };
    auto* tab = new QWidget(sstResults_);
    auto* box = new QVBoxLayout(tab);
    auto* viewing = new QHBoxLayout;
    viewing->addWidget(new QLabel("Currently viewing:", tab));
    viewer.description = new QLabel("None", tab);
    viewer.description->setObjectName(name("lblResults", "ViewDescription"));
    viewing->addWidget(viewer.description, 1);
    box->addLayout(viewing);
    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    buttons = column;
    row->addLayout(column);
    viewer.text = new QPlainTextEdit(tab);
    viewer.text->setObjectName(name("grdResults", "FileViewer"));
    viewer.text->setReadOnly(true);
    // Matches the word wrap box, which starts unchecked.
    viewer.text->setLineWrapMode(QPlainTextEdit::NoWrap);
    row->addWidget(viewer.text, 1);
    box->addLayout(row);
    auto* bottom = new QHBoxLayout;
    viewer.lineCount = new QLabel("0", tab);
    viewer.lineCount->setObjectName(name("lblResults", "LineCnt"));
    viewer.external = new QCheckBox("Use External Viewer", tab);
    viewer.external->setObjectName(name("chkResults", "UseExternalViewer"));
    viewer.wordWrap = new QCheckBox("Word Wrap", tab);
    viewer.wordWrap->setObjectName(name("chkResults", "WordWrap"));
    viewer.clipboard = NewButton(tab, "", "Copy to Clipboard");
    viewer.clipboard->setObjectName(name("btnResults", "Clipboard"));
    bottom->addWidget(viewer.lineCount, 1);
    bottom->addWidget(viewer.external);
    bottom->addWidget(viewer.wordWrap);
    bottom->addWidget(viewer.clipboard);
    box->addLayout(bottom);
    connect(viewer.wordWrap, &QCheckBox::toggled, this, [this, &viewer] { ApplyWordWrap(viewer); });
    connect(viewer.clipboard, &QPushButton::clicked, this,
            [this, &viewer] { CopyToClipboard(viewer); });
    return tab;
}

void FProcessDefMaint::ApplyWordWrap(ResultViewer& viewer) {
    viewer.text->setLineWrapMode(viewer.wordWrap->isChecked() ? QPlainTextEdit::WidgetWidth
                                                              : QPlainTextEdit::NoWrap);
    viewer.text->viewport()->update();
}

// Shows a file of the definition's folder in the viewer or passes it to an external program. The
// old text and count are cleared first, so an early return for a missing file or a declined load
// cannot leave the previous file's lines on show.
void FProcessDefMaint::ViewResultFile(ResultViewer& viewer, const std::string& name,
                                      const std::string& description) {
    const std::string path = state_.DefinitionFolder() + name;
    viewer.lineCount->setText("No lines.");
    viewer.text->clear();
    if (viewer.external->isChecked()) {
        // ShellOpen is called only when the rule lets this path be opened. An empty reason means
        // success, so both the rule's refusal and a failed start end in the same message.
        const std::string reason = CResultViewerRules::MayOpenExternally(path)
                                       ? MShellExecute::ShellOpen(path)
                                       : std::string("Access denied");
        if (!reason.empty())
            host::MsgBox("Unable to use external viewer: " + reason,
                         host::vbCritical | host::vbOKOnly);
        return;
    }
    struct stat info {};
    // Demands a regular file, not just an existing path. If the name is empty, the path is the
    // folder itself, which exists but is not a regular file, so it is reported as not available.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        viewer.description->setText(Q(CResultViewerRules::NotAvailable(description)));
        return;
    }
    std::tm local{};
    ::localtime_r(&info.st_mtime, &local);
    // The C library counts years from 1900 and months from 0, hence the additions: a tm_year of
    // 124 and a tm_mon of 0 become January 2024. The time shown is the file's last change in local
    // time.
    viewer.description->setText(Q(CResultViewerRules::Available(
        description, vb::MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                  local.tm_hour, local.tm_min, local.tm_sec))));
    // The size is put to the user, where the rule calls for it, before the file is read, because
    // the whole text is held in memory. Declining leaves the description set and the viewer empty.
    if (!CResultViewerRules::ConfirmLoad(path, static_cast<std::uintmax_t>(info.st_size))) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    viewer.text->setReadOnly(true);
    // The wrapping must be settled before the lines are counted, because DisplayedLines counts a
    // wrapped line as several.
    ApplyWordWrap(viewer);
    // Opened in binary so that the bytes reach the conversion below unchanged; the encoding is
    // judged from them.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The engines write Windows-1252; a file with the mark or of well-formed
    // UTF-8 beyond ASCII (an editor's) reads as UTF-8.
    QString text = Q(vb::FileTextToUtf8(bytes));
    text.replace("\r\n", "\n");
    viewer.text->setPlainText(text);
    viewer.lineCount->setText(QString::number(DisplayedLines(*viewer.text)) + " lines.");
    QApplication::restoreOverrideCursor();
}

// Used after a run and when the results page is chosen. Both files go through ViewResultFile, so a
// viewer with its external box ticked opens its file outside the window here too.
void FProcessDefMaint::ViewMessageFiles() {
    ViewResultFile(acctViewer_, "AcctMsg.txt", "Account Message File");
    ViewResultFile(billViewer_, "BillMsg.txt", "Bill Message File");
}

// Copies the selection or, when nothing is selected, the whole text. The rule that may ask for
// confirmation is told which of the two it is, together with the length of the whole text.
// Declining leaves the clipboard as it was.
void FProcessDefMaint::CopyToClipboard(ResultViewer& viewer) {
    const QString selected = viewer.text->textCursor().selectedText();
    const bool selection = !selected.isEmpty();
    const QString all = viewer.text->toPlainText();
    if (!CResultViewerRules::ConfirmCopy(selection, static_cast<std::size_t>(all.size())))
        return;
    QString text = selection ? selected : all;
    // Qt returns a selection with paragraph separators in place of line breaks, which other
    // programs would not show as new lines. toPlainText already uses line breaks, so this matters
    // for a selection.
    text.replace(QChar::ParagraphSeparator, '\n');
    MVBHelper::CopyToClipboard(text.toStdString());
    CResultViewerRules::ShowCopied(selection);
}

// The two groups of events are switched off before RefreshForm, so the first load already leaves
// them out. The form is shown only if that load succeeded.
void FProcessDefMaint::ShowEventViewer(bool processingOnly) {
    CFEventViewer viewer;
    viewer.ConfigSettingsRef(ConfigSettingsRef());
    viewer.AdoConnectionRef(AdoConnectionRef());
    if (processingOnly) {
        viewer.ShowAdministration(false);
        viewer.ShowReporting(false);
    }
    if (viewer.RefreshForm()) viewer.ShowForm(1, this);
}

void FProcessDefMaint::StatusText(const std::string& text) {
    // The message is given no time limit, so it stays until the next one replaces it; an empty
    // text clears the bar.
    statusBar_->showMessage(Q(text));
}

void FProcessDefMaint::Repaint() {
    // Paints the status bar immediately instead of waiting for the event loop, so a new text can
    // be seen while the program is busy. The rest of the window is not repainted.
    statusBar_->repaint();
}

}  // namespace tavo
