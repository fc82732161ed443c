/*
 * Edits or adds the CPU normalisation factor of one pair of ids. RefreshCpuNorm reads the factor
 * and remembers the ids and the value, and onOk later uses them to update that same row, or in add
 * mode takes the ids from the boxes. Both build a short-lived CTableProcess from the window's
 * connection and settings, so these must be set first. AddMode has to come before RefreshCpuNorm,
 * which locks the id boxes unless add mode is on.
 */
#include "rates/forms/FCPUNormMaint.h"

#include <QLineEdit>
#include <QPushButton>

#include "host/Host.h"
#include "rates/CTableProcess.h"
#include "ui_FCPUNormMaint.h"
#include "utilities/forms/MNumberBoxes.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/Information.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

FCPUNormMaint::FCPUNormMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FCPUNormMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("normalizing_cpu");
    for (QLineEdit* box : {ui->txtSystemID, ui->txtWorkID, ui->txtFactor})
        MTextBoxes::SelectAllOnFocus(*box);
    MNumberBoxes::AcceptNumbers(*ui->txtFactor, MNumberBoxes::Form::Decimal);
    connect(ui->btnOk, &QPushButton::clicked, this, &FCPUNormMaint::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        UserCancel(true);
        hide();
    });
}

FCPUNormMaint::~FCPUNormMaint() = default;

void FCPUNormMaint::AddMode(bool addMode) {
    addMode_ = addMode;
    if (addMode) setWindowTitle("Add CPU Normalization Factor");
}

bool FCPUNormMaint::RefreshCpuNorm(const std::string& systemId, const std::string& workId) {
    CTableProcess process;
    process.SetAdoConnectionRef(AdoConnectionRef());
    process.SetConfigSettingsRef(ConfigSettingsRef().get());
    double factor = 0;
    const bool found = process.GetCpuNormFactor(systemId, workId, factor);
    // An empty text after a success also clears the message of an earlier failed read.
    lastErrorMessage_ = found ? std::string() : process.LastErrorMessage();
    if (found) {
        systemId_ = systemId;
        workId_ = workId;
        ui->txtSystemID->setText(QString::fromStdString(systemId));
        ui->txtWorkID->setText(QString::fromStdString(workId));
        ui->txtFactor->setText(QString::fromStdString(vb::CStr(factor)));
        // As OK reads the box: an untouched box is no change.
        readFactor_ = vb::CDbl(vb::CStr(factor));
    } else {
        ui->txtSystemID->clear();
        ui->txtWorkID->clear();
        ui->txtFactor->setText("0.00");
    }
    // The ids are locked even when nothing was read. Selecting the factor lets the first key typed
    // replace it.
    if (!addMode_) {
        ui->txtSystemID->setEnabled(false);
        ui->txtWorkID->setEnabled(false);
        ui->txtFactor->selectAll();
    }
    return found;
}

void FCPUNormMaint::onOk() {
    if (!MNumberBoxes::CheckNumbers({{ui->txtFactor, "Factor"}})) return;
    CTableProcess process;
    process.SetAdoConnectionRef(AdoConnectionRef());
    process.SetConfigSettingsRef(ConfigSettingsRef().get());
    const std::string factorText = ui->txtFactor->text().toStdString();
    // CDbl is called only on numeric text; anything else that passed the check counts as 0.
    const double factor = vb::IsNumericText(factorText) ? vb::CDbl(factorText) : 0.0;
    bool done = false;
    if (addMode_) {
        // Only the ids of a new pair are trimmed, so " A1 " is added as "A1".
        done = process.AddCPUNormFactor(vb::Trim(ui->txtSystemID->text().toStdString()),
                                        vb::Trim(ui->txtWorkID->text().toStdString()), factor);
    } else {
        // The row is updated by the ids it was read with, exactly as stored.
        done = process.UpdateCpuNormFactorChanges(systemId_, workId_, readFactor_, factor);
    }
    if (done) {
        // Set before hiding, because the caller reads UserCancel once the dialog has closed and
        // refills its list only when it is false.
        UserCancel(false);
        hide();
    } else {
        host::MsgBox("Unable to update CPU Normalization table: " + process.LastErrorMessage(),
                     host::vbCritical);
    }
}

}  // namespace tavo
