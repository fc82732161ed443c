/*
 * Builds a period window whose load step shows a message and answers false, so a caller that tests
 * the answer does not open it. Escape is routed to the close box handling.
 */
#include "reports/forms/FReportPeriodMaint.h"

#include <QKeyEvent>

#include "host/Host.h"
#include "reports/CTableReport.h"
#include "ui_FReportPeriodMaint.h"

namespace tavo {

FReportPeriodMaint::FReportPeriodMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FReportPeriodMaint>()) {
    ui->setupUi(this);
    UserCancel(false);
}

FReportPeriodMaint::~FReportPeriodMaint() = default;

bool FReportPeriodMaint::RefreshPeriod(int32_t /*ReportPeriodID*/) {
    CTableReport store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    host::MsgBox("Call commented out", host::vbOKOnly);
    return false;
}

void FReportPeriodMaint::keyPressEvent(QKeyEvent* e) {
    // Only Escape without modifiers closes the window; Shift+Escape, for example, goes to the base
    // class. Accepting the event keeps it from passing on to a parent widget.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        FormCloseBox();
        return;
    }
    CFormWindow::keyPressEvent(e);
}

}  // namespace tavo
