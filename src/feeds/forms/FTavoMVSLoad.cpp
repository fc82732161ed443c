/*
 * Lets the user load a Client, Rate or Summary file from the mainframe. The checked button's index
 * selects the row of `kFileTypes`, and `OnLoad` passes that row's type code to the loader through
 * the base class's `LoadFile`. During the load the loader calls back with progress and status
 * texts, and for Summary files it can ask about differing break levels or overlapping dates. A
 * question holds the load until it is answered, and setting `CancelFlag` stops it.
 */
#include "feeds/forms/FTavoMVSLoad.h"

#include <QRadioButton>

#include "feeds/forms/MFeedLoadWindow.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "ui_FTavoMVSLoad.h"
#include "vb/Format.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

// One row per option button, matched with `options_` by index, so a new type needs its row and its
// button at the same place.
struct FileType {
    long loadType;
    const char* remembered;
};

/// The option buttons in order: Client, Rate, Summary.
constexpr std::array<FileType, 3> kFileTypes{{
    {EAdminLoadMVS_Client, "LastClientFile"},
    {EAdminLoadMVS_Rate, "LastRateFile"},
    {EAdminLoadMVS_Summary, "LastSummaryFile"},
}};

// The index of the Rate row and button. It must follow if the order changes, or the subtotals box
// would show up for another file type.
constexpr int kRate = 1;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

/// A yes/no warning with No as the default; True for Yes.
bool AskYes(const std::string& prompt) {
    // Compares with Yes, so whatever else the box returns counts as a refusal.
    return host::MsgBox(prompt, host::vbYesNo | host::vbExclamation | host::vbDefaultButton2) ==
           host::vbYes;
}

}  // namespace

FTavoMVSLoad::FTavoMVSLoad(QWidget* parent)
    : CFeedLoadWindow(parent),
      ui(std::make_unique<Ui::FTavoMVSLoad>()),
      loader_(std::make_unique<CTavoMVSLoad>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("tavo_mvs_file_load");
    RememberPlacement("TAVOMVSLoad");
    SetCancelButton(ui->btnCancel);
    options_ = {ui->optFileType0, ui->optFileType1, ui->optFileType2};
    // The handler runs on user clicks only; `FormLoad` calls it directly for the first button.
    SetUpOptions(options_, "optFileType", [this](int i) { OnFileType(i); });
    MFeedLoadWindow::AddViewMenu(*this, "Reset Form Position to Default ");
    ui->fraProgress->hide();
    // The loader is owned by this window, so the pointer it is given here stays good for the
    // loader's whole life.
    loader_->SetEvents(this);
    connect(ui->btnSelectFileName, &QPushButton::clicked, this, [this] {
        MFeedLoadWindow::SelectFile(*this, *ui->txtFileName, "TAVO Mainframe File Load",
                                    "Text Files (*.txt) | *.txt|All Files (*.*) | *.*");
        ui->txtFileName->selectAll();
    });
    connect(ui->btnViewFile, &QPushButton::clicked, this,
            [this] { MFeedLoadWindow::ViewFile(*ui->txtFileName); });
    connect(ui->btnLoad, &QPushButton::clicked, this, &FTavoMVSLoad::OnLoad);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FTavoMVSLoad::OnClose);
}

FTavoMVSLoad::~FTavoMVSLoad() = default;

void FTavoMVSLoad::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    // Done before the move below, which leaves `settings` empty.
    if (settings) ui->lblDSNDestination->setText(Text(settings->DataSourceName()));
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

MFeedLoadWindow::LoadControls FTavoMVSLoad::Controls() const {
    return {ui->fraFileType, ui->fraFileInfo, ui->fraProgress, ui->btnLoad,
            ui->btnCancel,   ui->sbStatus,    ui->pbLoad,      ui->lblProgressPercent};
}

void FTavoMVSLoad::FormLoad() {
    options_[0]->setChecked(true);
    // `setChecked` emits no `clicked`, so without this call the file box would stay unfilled and
    // the subtotals box would not be hidden.
    OnFileType(0);
}

void FTavoMVSLoad::OnFileType(int index) {
    // The subtotals option applies to Rate files alone, so index 0 or 2 hides it and index 1 shows
    // it.
    ui->chkUseMVSSubtotals->setVisible(index == kRate);
    const std::string value = Remembered(kFileTypes[static_cast<std::size_t>(index)].remembered);
    // An empty remembered value clears the box, so a Client file is not offered for a Rate load.
    ui->txtFileName->setText(Text(value));
}

void FTavoMVSLoad::SetLoading(bool loading) {
    loading_ = loading;
    Controls().SetLoading(loading, "C&lose");
}

void FTavoMVSLoad::OnLoad() {
    if (loading_) return;  // no second load from inside a yield
    const int selected = CheckedOption(options_);
    if (selected < 0) {
        host::MsgBox("No file type selected!", host::vbCritical);
        return;
    }
    // Other types leave the loader's setting alone; since the loader lives as long as the window,
    // it keeps the value of the last Rate load.
    if (selected == kRate)
        loader_->SetUseMVSSubtotalsForRateGroups(ui->chkUseMVSSubtotals->isChecked());
    const FileType& type = kFileTypes[static_cast<std::size_t>(selected)];
    // `LoadFile` opens the load group, calls the lambda and closes the group before it reports, so
    // the references it captures are still valid.
    LoadFile(*loader_, ui->txtFileName->text().toStdString(), type.remembered,
             [&] { return loader_->LoadFileFromMVS(type.loadType); });
}

void FTavoMVSLoad::StatusMessage(const std::string& Msg) {
    Controls().ShowStatus(Msg);
}

void FTavoMVSLoad::PercentDone(long PctDone, bool& CancelFlag) {
    // The base class yields at every fifth percent and hands back `cancel_`, which is how the
    // close button stops a running load.
    FilePercentDone(PctDone, CancelFlag);
}

void FTavoMVSLoad::SummaryBreakMismatch(std::vector<long>& DefaultBreaks,
                                        std::vector<long>& SummaryBreaks, long, bool& CancelFlag) {
    // Cleared up front, so the load goes on unless the answer below refuses it.
    CancelFlag = false;
    std::string prompt =
        "The break levels in the Summary file do not match the default break levels.\r\n\r\n"
        "The break levels are as follows:\r\n\r\n";
    for (std::size_t i = 0; i < DefaultBreaks.size(); ++i) {
        // The lists may differ in length, and a level the file lacks is shown as 0. With defaults
        // 3 and 5 and a file holding only 3, level 1 reads "Default: 005  Summary File: 000".
        const long summary = i < SummaryBreaks.size() ? SummaryBreaks[i] : 0;
        prompt +=
            "  Break Level#" + std::to_string(i) + ":" +
            "  Default: " + vb::Format(vb::Variant(static_cast<int32_t>(DefaultBreaks[i])), "000") +
            "  Summary File: " + vb::Format(vb::Variant(static_cast<int32_t>(summary)), "000") +
            "\r\n";
    }
    prompt += "\r\n\r\nDo you want to continue loading the Summary file?";
    // The flag is the only answer the loader gets; both lists are left unchanged although they
    // come in as modifiable references.
    if (!AskYes(prompt)) CancelFlag = true;
}

void FTavoMVSLoad::SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                        const std::string& SourceSystem, bool& CancelFlag) {
    // Yes must leave the flag False, as the load then goes on despite the overlap.
    CancelFlag = false;
    const std::string prompt =
        "Warning: You are attempting to load a Summary file with a \"From Date\" of " +
        vb::Format(vb::Variant(StartDate), "Short Date") + " and a \"To Date\" of " +
        vb::Format(vb::Variant(EndDate), "Short Date") + " from the '" + SourceSystem +
        "' source system.\r\nThis period overlaps what is currently loaded in the Summary "
        "Table.\r\n\r\nDoing this will probably cause a duplication of data in the Summary "
        "Table.\r\n\r\nCheck the Loading Tracking form to verify what is loaded and delete a "
        "previous load, if necessary.\r\n\r\nDo you want to continue the load?";
    // No is the default button, so a hasty Enter gives up the load and does not risk duplicate
    // rows.
    if (!AskYes(prompt)) CancelFlag = true;
}

}  // namespace tavo
