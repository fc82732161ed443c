/*
 * Edits one stored report in a window: RefreshReport loads it into the controls, and OK writes the
 * entries back through a CTableReport created for that call. A successful RefreshReport has to
 * come before OK, because it sets both the id label and the read_ snapshot that onOk hands to the
 * store. Edited() produces the snapshot as well as the values to save, so the two are compared in
 * the same form. After a save, a definition that MReportEditor counts as deployed also goes to the
 * report server, and its outcome does not change the saved answer.
 */
#include "reports/forms/FReportMaint.h"

#include <QLineEdit>
#include <QPushButton>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CLockWaitInAll.h"
#include "reports/CReportingServices.h"
#include "reports/CTableReport.h"
#include "reports/MReportFormatter.h"
#include "reports/forms/MReportEditor.h"
#include "ui_FReportMaint.h"
#include "utilities/forms/CDlgFileOpenSave.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

/// Why the report `id` could not be read: that it no longer exists when the
/// catalogue, read again, does not hold it (`removed`), else the store's text.
std::string WhyUnread(CTableReport& store, int32_t id, bool& removed) {
    // Taken before the catalogue is read, since that read uses the same store and could replace
    // its message.
    const std::string reason = store.LastErrorMessage();
    removed = false;
    vb::Variant list;
    long count = 0;
    // When the catalogue cannot be read either, the absence of the report is not established, so
    // removed stays false and the first reason is given.
    if (!store.GetReportList(list, count)) return reason;
    // Catalogue rows count from 1 with the id in column 1. A count of 0 skips the loop, so the
    // report is then taken as removed.
    for (long r = 1; r <= count; ++r)
        if (vb::CLng(list.Array().At(1, r)) == id) return reason;
    removed = true;
    return "Report " + std::to_string(id) + " no longer exists.";
}

// Descriptions and patterns alternate between bars, so each description must be followed by its
// pattern. The literals join into one string, which is why a description can run across two of
// them.
constexpr const char* DefinitionFilter =
    "All Files (*.*) | *.*|Crystal Reports Definition (*.rpt) | *.rpt|MS Report Services "
    "Definition (*.rdl) | *.rdl|TAVO Advanced Spreadsheets Definition (*.xml)| *.xml";

}  // namespace

FReportMaint::FReportMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FReportMaint>()) {
    ui->setupUi(this);
    HelpTopic("reports_edit");
    UserCancel(false);
    for (const std::string& file : MReportEditor::TemplateFiles())
        ui->cmbReportTemplateFileName->addItem(Q(file));
    // Qt makes the first item added to an empty combo box current, so the choice and its text are
    // cleared to avoid showing a template that no report named.
    ui->cmbReportTemplateFileName->setCurrentIndex(-1);
    ui->cmbReportTemplateFileName->setEditText(QString());
    for (QLineEdit* box : {ui->txtReportName, ui->txtReportFileName, ui->txtReportDescription})
        MTextBoxes::SelectAllOnFocus(*box);
    connect(ui->btnBrowseFileName, &QPushButton::clicked, this, &FReportMaint::onBrowse);
    connect(ui->btnOk, &QPushButton::clicked, this, &FReportMaint::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FReportMaint::onCancel);
}

FReportMaint::~FReportMaint() = default;

bool FReportMaint::RefreshReport(int32_t ReportID) {
    // The report and the catalogue read again to say why it could not be
    // read wait for another program's lock once in all.
    const CLockWaitInAll lockWait(AdoConnectionRef());
    CTableReport store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    std::string name, file, description, templateFile;
    // Reset on each call, so that Removed() speaks for this read and not for an earlier one.
    removed_ = false;
    if (!store.GetReport(ReportID, name, file, description, templateFile)) {
        // Building the message also sets removed_ through WhyUnread. The controls and read_ are
        // still untouched here, so a failed read leaves them as they were.
        host::MsgBox("Unable to load report: " +
                         lockWait.Unread(WhyUnread(store, ReportID, removed_), "the report"),
                     host::vbCritical);
        return false;
    }
    ui->lblReportID->setText(QString::number(ReportID));
    ui->txtReportName->setText(Q(vb::Trim(name)));
    ui->txtReportFileName->setText(Q(vb::Trim(file)));
    ui->txtReportDescription->setText(Q(vb::Trim(description)));
    QComboBox& templates = *ui->cmbReportTemplateFileName;
    std::vector<std::string> entries;
    for (int i = 0; i < templates.count(); ++i) entries.push_back(S(templates.itemText(i)));
    const int chosen = MReportEditor::TemplateIndex(entries, templateFile);
    templates.setCurrentIndex(chosen);
    // A template file that is not among the entries is kept as typed text. Edited() then returns
    // it unchanged, and saving the other fields does not lose it.
    if (chosen < 0) templates.setEditText(Q(templateFile));
    // Taken from the filled controls, not from the strings read, so trimming does not count as an
    // edit: a stored name "Sales " gives "Sales" both here and at OK. It must stay after the last
    // control is filled.
    read_ = Edited();
    return true;
}

// The name, file and description are trimmed, while the template text is passed on exactly as the
// combo box shows it.
CTableReport::ReportValues FReportMaint::Edited() const {
    return {vb::Trim(S(ui->txtReportName->text())), vb::Trim(S(ui->txtReportFileName->text())),
            vb::Trim(S(ui->txtReportDescription->text())),
            S(ui->cmbReportTemplateFileName->currentText())};
}

void FReportMaint::onBrowse() {
    std::string folder;
    try {
        // Without settings the folder stays empty, the same as when reading the paths throws.
        if (const std::shared_ptr<CConfigSettings>& settings = ConfigSettingsRef())
            folder = MReportEditor::BrowseFolder(settings->ReportCustomPath(),
                                                 settings->ReportStandardPath());
    } catch (const std::exception&) {
        // The dialog opens in the current folder.
    }
    CDlgFileOpenSave dialog;
    dialog.hwndOwner(this);
    // Starting from an empty name lets the test after ShowOpen tell whether a file was chosen;
    // otherwise the file box keeps its text.
    dialog.FileName(vb::Variant(std::string()));
    dialog.Flags(6156);
    dialog.Filter(DefinitionFilter);
    dialog.Title("Select a Report Definition File:");
    dialog.InitDir(MReportFormatter::FolderOf(folder));
    dialog.ShowOpen();
    if (!dialog.FileName().empty())
        ui->txtReportFileName->setText(Q(CDlgFileOpenSave::GetFileTitle(dialog.FileName())));
}

void FReportMaint::onOk() {
    try {
        CTableReport store;
        store.SetAdoConnectionRef(AdoConnectionRef());
        store.SetConfigSettingsRef(ConfigSettingsRef().get());
        const CTableReport::ReportValues edited = Edited();
        const std::string& reportFile = edited.File;
        {
            // The enclosing block ends this lock wait before any deployment starts.
            const CLockWaitInAll lockWait(AdoConnectionRef());
            if (!store.UpdateReportChanges(ui->lblReportID->text().toInt(), read_, edited)) {
                host::MsgBox("Unable to update report : " +
                                 lockWait.Reason(store.LastErrorMessage(),
                                                 "the report was not saved. Try again when "
                                                 "that program has finished."),
                             host::vbCritical);
                // Returning here skips hide(), so the window stays open with the entries and read_
                // still describes the report as loaded.
                return;
            }
        }
        // Set before the deployment, so a caller sees the edit as accepted even when deploying
        // throws.
        UserCancel(false);
        if (MReportEditor::IsDeployed(reportFile)) DeployReport(reportFile);
    } catch (const std::exception& error) {
        // A vb::RuntimeError carries its text in Description; other exceptions give theirs through
        // what().
        const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&error);
        host::MsgBox(runtime != nullptr ? runtime->Description : std::string(error.what()),
                     host::vbCritical, "Error deploying report");
    }
    hide();
}

void FReportMaint::DeployReport(const std::string& reportFile) {
    std::string outcome;
    {
        // The inner block ends the wait cursor before the outcome box opens and waits for the
        // user.
        CWaitCursor hourglass;
        CReportingServices server;
        server.SetConfigSettingsRef(ConfigSettingsRef().get());
        outcome = MReportEditor::Deploy(server, reportFile);
    }
    host::MsgBox(outcome, host::vbInformation);
}

void FReportMaint::onCancel() {
    UserCancel(true);
    hide();
}

}  // namespace tavo
