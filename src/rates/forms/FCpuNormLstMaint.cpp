/*
 * Lists the CPU normalisation factors and lets the user add, edit and remove them. One
 * CTableProcess, process_, serves the list, the existence check and the removal, while adding and
 * editing go through a CFCPUNormMaint dialog that gets the same connection and settings. Both
 * references must therefore be set before RefreshList is called. A saved dialog leads to a full
 * refill, whereas a removal takes just its own row out of the list.
 */
#include "rates/forms/FCpuNormLstMaint.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>

#include "host/Host.h"
#include "rates/forms/CFCPUNormMaint.h"
#include "rates/forms/MRateKeys.h"
#include "ui_FCpuNormLstMaint.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Positions in the value list {systemId, workId} that RefreshList stores with each row; onEdit and
// onRemove read the ids back by them, so the two orders must agree.
constexpr int ValueSystemId = 0;
constexpr int ValueWorkId = 1;

}  // namespace

FCpuNormLstMaint::FCpuNormLstMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FCpuNormLstMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("normalizing_cpu");
    ui->lvwMain->SetColumns(
        {{"System ID"}, {"Application or Subsystem"}, {"Normalization Factor"}});
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("View");
    view->setObjectName("mnuView");
    refreshAction_ = view->addAction("Refresh");
    refreshAction_->setObjectName("mnuViewRefresh");
    refreshAction_->setShortcut(QKeySequence(Qt::Key_F5));
    layout()->setMenuBar(menuBar);
    connect(refreshAction_, &QAction::triggered, this, [this] { RefreshList(); });
    connect(ui->btnAdd, &QPushButton::clicked, this, &FCpuNormLstMaint::onAdd);
    connect(ui->btnEdit, &QPushButton::clicked, this, &FCpuNormLstMaint::onEdit);
    connect(ui->lvwMain, &QAbstractItemView::doubleClicked, this, &FCpuNormLstMaint::onEdit);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FCpuNormLstMaint::onRemove);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FCpuNormLstMaint::~FCpuNormLstMaint() = default;

void FCpuNormLstMaint::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    // process_ gets its copy first, because the move on the next line empties the parameter.
    process_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FCpuNormLstMaint::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    // process_ gets a plain pointer, and the base window is given the shared one. The pointer must
    // be taken before the move, which would leave get() returning null.
    process_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

bool FCpuNormLstMaint::RefreshList() {
    CKeyedList& list = *ui->lvwMain;
    vb::Variant rows;
    long count = 0;
    // Read before the list is emptied: a list that cannot be read keeps the
    // factors last read rather than showing none as if none were stored.
    if (!process_.GetCpuNormFactorList(rows, count)) {
        MsgBox("Unable to load CPU Normalization list: " + process_.LastErrorMessage(),
               host::vbCritical);
        return false;
    }
    auto fill = list.Refill();
    try {
        // The array is addressed by column, then row, both from 1: At(2, 3) is the work id of the
        // third factor.
        for (long r = 1; r <= count; ++r) {
            const std::string systemId = vb::CStr(rows.Array().At(1, r));
            const std::string workId = vb::CStr(rows.Array().At(2, r));
            // The key identifies the row, the first braces hold the text shown, and the second
            // hold the ids for later calls to the database.
            fill.Add(Q(MRateKeys::CpuNormKey(systemId, workId)),
                     {Q(systemId), Q(workId), Q(vb::CStr(rows.Array().At(3, r)))},
                     {systemId, workId});
        }
    } catch (const vb::RuntimeError& e) {
        // The refill is ended before the error box opens, so the list is not left in the middle of
        // a refill while the box waits.
        fill.End();
        MErrorBox::ShowRunTimeError(e);
        return false;
    }
    // The row selected before when it is still there, else the first.
    if (!fill.End() && list.Count() > 0) list.SelectRow(0);
    return true;
}

void FCpuNormLstMaint::onAdd() {
    CFCPUNormMaint dialog;
    dialog.AdoConnectionRef(AdoConnectionRef());
    dialog.ConfigSettingsRef(ConfigSettingsRef());
    // RefreshCpuNorm is not called here: there is no row to read yet, and without add mode that
    // call would lock the id boxes.
    dialog.AddMode(true);
    dialog.ShowForm(1);
    if (!dialog.UserCancel()) RefreshList();
    ui->lvwMain->setFocus();
}

void FCpuNormLstMaint::onEdit() {
    const int row = ui->lvwMain->SelectedRow();
    if (row < 0) return;
    const std::string systemId = ui->lvwMain->Value(row, ValueSystemId);
    const std::string workId = ui->lvwMain->Value(row, ValueWorkId);
    CFCPUNormMaint dialog;
    dialog.AdoConnectionRef(AdoConnectionRef());
    dialog.ConfigSettingsRef(ConfigSettingsRef());
    // False has two meanings, told apart by the message: with a text the read failed, with an
    // empty text the pair has no row.
    const bool shown = dialog.RefreshCpuNorm(systemId, workId);
    if (!shown && !dialog.LastErrorMessage().empty()) {
        // A factor that cannot be read is not offered in a dialog that
        // shows none; the list stays as it was read.
        MsgBox("Unable to edit CPU Normalization Factor: " + dialog.LastErrorMessage(),
               host::vbCritical);
        ui->lvwMain->setFocus();
        return;
    }
    if (shown) dialog.ShowForm(1);
    // A saved edit refills the list. After a cancelled edit the pair is looked up again: if it is
    // still stored the list stays as it is, otherwise the list is refilled. A pair that had no row
    // from the start takes the same second path, without the dialog.
    if (shown && !dialog.UserCancel()) {
        RefreshList();
    } else if (!process_.RequireCpuNormFactor(systemId, workId)) {
        // Another administrator removed the pair since the list was filled:
        // the list says so (the editor has said it when it was shown) and
        // shows the pairs as stored.
        if (!shown) MsgBox(process_.LastErrorMessage(), host::vbExclamation);
        RefreshList();
    }
    ui->lvwMain->setFocus();
}

void FCpuNormLstMaint::onRemove() {
    CKeyedList& list = *ui->lvwMain;
    const int row = list.SelectedRow();
    if (row < 0) return;
    const std::string systemId = list.Value(row, ValueSystemId);
    const std::string workId = list.Value(row, ValueWorkId);
    // The key is kept instead of the row number, so the row is looked up afresh after the question
    // has been answered.
    const QString key = list.Key(row);
    // The second button, No, is the default, so pressing Enter removes nothing.
    if (MsgBox("Do you want to remove the CPU Normalization Factor for System ID '" + systemId +
                   "', Application '" + workId + "'?",
               host::vbYesNo | host::vbQuestion | host::vbDefaultButton2,
               "Remove CPU Normalization Factor") == host::vbYes) {
        if (process_.RemoveCpuNormFactor(systemId, workId)) {
            list.RemoveRow(list.Row(key));
        } else {
            MsgBox("Unable to remove CPU normalization factor: " + process_.LastErrorMessage(),
                   host::vbCritical);
        }
    }
    list.setFocus();
}

}  // namespace tavo
