/*
 * Runs a web server restart from a dialog. The restart button reaches RunRestart, which locks the
 * controls through SetIdle and gives CWebServerRestart the services object and a Progress adapter.
 * That adapter carries the run's callbacks to the form's bar and status bar, and a run that
 * reports failure ends in a message box. Starting the services manager is a separate path that
 * reads its command line from the registry.
 */
#include "datasources/forms/FRestartIIS.h"

#include <QApplication>
#include <QPushButton>

#include "host/Host.h"
#include "ui_FRestartIIS.h"
#include "utilities/CExecWin32.h"
#include "vb/Strings.h"
#include "win/Registry.h"

namespace tavo {

/// The window's progress bar, status bar and message loop as the restart sees them.
class FRestartIIS::Progress : public IRestartProgress {
  public:
    explicit Progress(Ui::FRestartIIS& ui) : ui_(ui) {}
    void ProgressMaximum(int maximum) override { ui_.pgbRestart->setMaximum(maximum); }
    void ProgressValue(int value) override { ui_.pgbRestart->setValue(value); }
    void Status(const std::string& text) override {
        ui_.StatusBar1->showMessage(QString::fromStdString(text));
    }
    void Yield() override { host::Yield(); }

  private:
    Ui::FRestartIIS& ui_;
};

FRestartIIS::FRestartIIS(QWidget* parent)
    : CFormWindow(parent),
      ui(std::make_unique<Ui::FRestartIIS>()),
      services_(std::make_unique<CRestartServices>()) {
    ui->setupUi(this);
    // No system menu, no close box, no minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    HelpTopic("restart_iis");
    ui->pgbRestart->hide();
    connect(ui->btnIISRestart, &QPushButton::clicked, this, &FRestartIIS::RunRestart);
    connect(ui->btnServicesControlPanel, &QPushButton::clicked, this,
            &FRestartIIS::onServicesManager);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FRestartIIS::~FRestartIIS() = default;

void FRestartIIS::Services(std::unique_ptr<IRestartServices> services) {
    services_ = std::move(services);
}

void FRestartIIS::FormLoad() {
    ui->cmbMachine->Reset();
}

void FRestartIIS::SetIdle(bool idle) {
    ui->btnIISRestart->setVisible(idle);
    ui->btnIISRestart->setEnabled(idle);
    ui->pgbRestart->setVisible(!idle);
    ui->btnServicesControlPanel->setEnabled(idle);
    ui->btnOK->setEnabled(idle);
    ui->cmbMachine->setEnabled(idle);
}

void FRestartIIS::RunRestart() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetIdle(false);
    // A range of 0 to 1 at value 0 gives an empty bar until the run reports its own maximum. Qt
    // would show a busy indicator for a range of 0 to 0.
    ui->pgbRestart->setRange(0, 1);
    ui->pgbRestart->setValue(0);
    Progress progress(*ui);
    CWebServerRestart restart(*services_, progress);
    if (!restart.Run(ui->cmbMachine->MachineName())) {
        // Qt stacks override cursors, so each push needs its own pop. The wait cursor comes off
        // while the message waits for an answer and goes back on for the common ending below.
        QApplication::restoreOverrideCursor();
        host::MsgBox(restart.FailureMessage(), host::vbCritical, restart.FailureTitle());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    SetIdle(true);
    QApplication::restoreOverrideCursor();
}

void FRestartIIS::onServicesManager() {
    win::RegData command;
    const bool configured =
        win::Registry::QueryValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                                  ServicesManagerValue, command) == 0 &&
        !vb::Trim(command.text).empty();
    // Only a result of 1 ends quietly. A failed registry read, a blank command or another result
    // falls through to the message.
    if (configured && CExecWin32::Execute(command.text, /*AsyncFlag=*/true) == 1) return;
    host::MsgBox("Unable to start Windows Services application.", host::vbCritical);
}

}  // namespace tavo
