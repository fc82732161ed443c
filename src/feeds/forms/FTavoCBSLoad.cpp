/*
 * Lets the user pick one of four server file types and a file, and hands both to the loader. The
 * index of the checked button selects the row of `kFileTypes`, which gives the loader's type code
 * and the setting that remembers the file. `OnLoad` runs the load through the base class's
 * `LoadFile`; meanwhile the loader calls back into this window for progress, status texts and
 * duplicate questions. Those callbacks answer through `CancelFlag`, so the load waits while a
 * question is open.
 */
#include "feeds/forms/FTavoCBSLoad.h"

#include <QRadioButton>

#include "feeds/CTavoCBSLoad.h"
#include "feeds/forms/MFeedLoadWindow.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "ui_FTavoCBSLoad.h"
#include "vb/Format.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

// One row per option button. The rows and `options_` are matched by index alone, so both must keep
// the same order: button 2 gives `EAdminLoadCBS_Detail` and "LastDetailFile".
struct FileType {
    long loadType;
    const char* remembered;
};

/// The option buttons in order: Ident, TAVOACCT Detail, TAVOBILL Detail, Summary.
constexpr std::array<FileType, 4> kFileTypes{{
    {EAdminLoadCBS_Ident, "LastIdentFile"},
    {EAdminLoadCBS_ResourceUtil, "LastResourceFile"},
    {EAdminLoadCBS_Detail, "LastDetailFile"},
    {EAdminLoadCBS_Summary, "LastSummaryFile"},
}};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string ShortDate(vb::Date date) {
    return vb::Format(vb::Variant(date), "Short Date");
}

/// Asks a duplicate question; No sets the cancel flag.
void AskDuplicate(const char* kind, vb::Date start, vb::Date end, bool& cancel) {
    // Cleared first, so that Yes leaves a definite False whatever the caller passed in.
    cancel = false;
    const std::string prompt = std::string("A ") + kind + " file with the date range of " +
                               ShortDate(start) + " - " + ShortDate(end) +
                               " appears to have already been loaded.\n\nDo you want to "
                               "continue loading the " +
                               kind + " file?";
    // The second button, No, is the default, so pressing Enter without reading stops the load
    // instead of storing the data twice.
    if (host::MsgBox(prompt, host::vbYesNo | host::vbExclamation | host::vbDefaultButton2) ==
        host::vbNo)
        cancel = true;
}

}  // namespace

FTavoCBSLoad::FTavoCBSLoad(QWidget* parent)
    : CFeedLoadWindow(parent),
      ui(std::make_unique<Ui::FTavoCBSLoad>()),
      loader_(std::make_unique<CTavoCBSLoad>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("tavo_server_file_load");
    RememberPlacement("TAVOCBSLoad");
    SetCancelButton(ui->btnCancel);
    options_ = {ui->optFileType0, ui->optFileType1, ui->optFileType2, ui->optFileType3};
    SetUpOptions(options_, "optFileType", [this](int i) { OnFileType(i); });
    MFeedLoadWindow::AddViewMenu(*this, "Reset Form Position to Default");
    ui->fraProgress->hide();
    // The window owns the loader through `loader_`, so the loader does not outlive the window it
    // reports to.
    loader_->SetEvents(this);
    connect(ui->btnSelectFileName, &QPushButton::clicked, this, &FTavoCBSLoad::OnSelectFile);
    connect(ui->btnViewFile, &QPushButton::clicked, this, &FTavoCBSLoad::OnViewFile);
    connect(ui->btnLoad, &QPushButton::clicked, this, &FTavoCBSLoad::OnLoad);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FTavoCBSLoad::OnClose);
}

// Defined here because the header only forward-declares the loader and the `Ui` class, and
// `unique_ptr` needs the complete types to delete them.
FTavoCBSLoad::~FTavoCBSLoad() = default;

void FTavoCBSLoad::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    // The name is read before `std::move` hands the pointer on, as `settings` is empty afterwards.
    if (settings) ui->lblDSNDestination->setText(Text(settings->DataSourceName()));
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

MFeedLoadWindow::LoadControls FTavoCBSLoad::Controls() const {
    return {ui->fraFileType, ui->fraFileInfo, ui->fraProgress, ui->btnLoad,
            ui->btnCancel,   ui->sbStatus,    ui->pbLoad,      ui->lblProgressPercent};
}

void FTavoCBSLoad::FormLoad() {
    options_[0]->setChecked(true);
    // `setChecked` does not emit `clicked`, so the handler has to be called by hand to fill in the
    // first type's file.
    OnFileType(0);
}

void FTavoCBSLoad::OnFileType(int index) {
    const std::string value = Remembered(kFileTypes[static_cast<std::size_t>(index)].remembered);
    // Set even when nothing is remembered, so that the previous type's file does not stay in the
    // box.
    ui->txtFileName->setText(Text(value));
}

void FTavoCBSLoad::OnSelectFile() {
    MFeedLoadWindow::SelectFile(*this, *ui->txtFileName, "TAVO Server File Load",
                                "Text Files (*.txt) | *.txt|All Files (*.*) | *.*");
    ui->txtFileName->selectAll();
}

void FTavoCBSLoad::OnViewFile() {
    MFeedLoadWindow::ViewFile(*ui->txtFileName);
}

void FTavoCBSLoad::SetLoading(bool loading) {
    loading_ = loading;
    Controls().SetLoading(loading, "C&lose");
}

void FTavoCBSLoad::OnLoad() {
    if (loading_) return;  // no second load from inside a yield
    const int selected = CheckedOption(options_);
    if (selected < 0) {
        host::MsgBox("No file type selected!", host::vbCritical);
        return;
    }
    // Passed on at every load, so the loader follows the check box as it stands at this click.
    loader_->SetUseBulkLoad(ui->chkUseBulkLoad->isChecked());
    const FileType& type = kFileTypes[static_cast<std::size_t>(selected)];
    // Capturing by reference is enough, since `LoadFile` calls the lambda before it returns.
    LoadFile(*loader_, ui->txtFileName->text().toStdString(), type.remembered,
             [&] { return loader_->LoadFileFromCBS(type.loadType); });
}

void FTavoCBSLoad::StatusMessage(const std::string& Msg) {
    Controls().ShowStatus(Msg);
}

void FTavoCBSLoad::PercentDone(long PctDone, bool& CancelFlag) {
    FilePercentDone(PctDone, CancelFlag);
}

void FTavoCBSLoad::DetailDuplicateData(vb::Date StartDate, vb::Date EndDate, const std::string&,
                                       bool& CancelFlag) {
    // The account code is left unnamed because the question shows only the kind of file and its
    // dates.
    AskDuplicate("Detail", StartDate, EndDate, CancelFlag);
}

void FTavoCBSLoad::SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate, const std::string&,
                                        bool& CancelFlag) {
    AskDuplicate("Summary", StartDate, EndDate, CancelFlag);
}

}  // namespace tavo
