/*
 * Looks up three processing engines by ProgID and writes their paths and versions into a window.
 * The constructor only builds the menu and connects the signals, so the labels keep their design
 * texts until RefreshList runs, either from a caller or from the Refresh action. RefreshList sends
 * each engine through ShowEngine and keeps only the account engine's location, because the
 * resource library is looked for beside that file.
 */
#include "processing/forms/FProcessVersions.h"

#include <filesystem>

#include <QAction>
#include <QMenuBar>

#include "processing/MProcessingEngines.h"
#include "ui_FProcessVersions.h"

namespace tavo {

namespace Engines = MProcessingEngines;

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

/// Shows one engine: its file in `path`, "Not found" when its class is not
/// registered; its version after `title` in the check box, the box's design
/// caption when not registered.
Engines::Location ShowEngine(const char* progId, const char* title, QCheckBox& box, QLabel& path) {
    const Engines::Location location = Engines::Locate(progId);
    if (!location.found) {
        box.setText(title);
        path.setText("Not found");
        return location;
    }
    std::string caption = std::string(title) + " " + location.fileVersion;
    // A built-in engine is marked as such even without a version: version "2.1" gives "TAVO Sort
    // 2.1 (built in)", an empty one "TAVO Sort (built in)".
    if (location.builtIn) {
        caption =
            std::string(title) + " " +
            (location.fileVersion.empty() ? "(built in)" : location.fileVersion + " (built in)");
    }
    box.setText(Text(caption));
    path.setText(Text(location.path));
    return location;
}

}  // namespace

FProcessVersions::FProcessVersions(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FProcessVersions>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("tavo_admin");
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    refreshAction_ = view->addAction("&Refresh");
    refreshAction_->setObjectName("mnuViewRefresh");
    refreshAction_->setShortcut(QKeySequence(Qt::Key_F5));
    layout()->setMenuBar(menuBar);
    connect(refreshAction_, &QAction::triggered, this, [this] { RefreshList(); });
    // Closing hides the window without destroying it, so the texts of the last refresh are still
    // there when it is shown again.
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FProcessVersions::~FProcessVersions() = default;

bool FProcessVersions::RefreshList() {
    const Engines::Location account = ShowEngine(Engines::AccountEngineProgID, "TAVO Account",
                                                 *ui->chkTavoAcct, *ui->lblAcctEnginePath);
    std::string resourceVersion;
    // Without an account engine there is no folder to search, so the version stays empty and the
    // label reads "Unknown", just as when the library yields no version.
    if (account.found) {
        const std::filesystem::path library =
            std::filesystem::path(account.path).parent_path() / Engines::ResourceLibraryName;
        resourceVersion = Engines::FileVersionOf(library.string());
    }
    ui->lblAcctResr1Version->setText(resourceVersion.empty()
                                         ? QString("TAVOResr1 Version Unknown")
                                         : Text("TAVOResr1 " + resourceVersion));
    ShowEngine(Engines::BillEngineProgID, "TAVO Bill", *ui->chkTavoBill, *ui->lblBillEnginePath);
    ShowEngine(Engines::SortProgID, "TAVO Sort", *ui->chkTavoSort, *ui->lblSortEnginePath);
    return true;
}

}  // namespace tavo
