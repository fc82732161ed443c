/*
 * Runs one machine search after the window has appeared and fills the list while it goes on. A
 * timer started on load waits for the window to be visible, then Search calls the enumerator,
 * which reports each machine through onMachineFound. That method yields to the host between
 * machines and returns the state's answer as the cancel flag. Buttons, status text and hiding all
 * follow from state_, which updateState copies to the window after each change made by a button or
 * by the end of the search.
 */
#include "utilities/forms/FBrowseForMachines.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>

#include "host/Host.h"
#include "ui_FBrowseForMachines.h"
#include "utilities/forms/MListViewHelper.h"

namespace tavo {

FBrowseForMachines::FBrowseForMachines(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FBrowseForMachines>()) {
    ui->setupUi(this);
    // Has to follow setupUi, which gives the window the size that is frozen here.
    setFixedSize(size());
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    ui->imgBanner->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    timer_ = new QTimer(this);
    timer_->setObjectName("Timer1");
    machineEnumerator_.UseEnumeration(true);
    machineEnumerator_.MachineFound = [this](const std::string& name, const std::string& comment,
                                             bool& cancel) {
        cancel = onMachineFound(name, comment);
    };
    ui->lvwMain->installEventFilter(this);
    connect(timer_, &QTimer::timeout, this, &FBrowseForMachines::onTimer);
    connect(ui->btnOK, &QPushButton::clicked, this, &FBrowseForMachines::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FBrowseForMachines::onCancel);
    connect(ui->lvwMain, &QTreeWidget::itemClicked, this, &FBrowseForMachines::onListClick);
}

// Defined here, where the Ui class is complete, as the unique_ptr needs to delete it.
FBrowseForMachines::~FBrowseForMachines() = default;

void FBrowseForMachines::FormLoad() {
    timer_->setInterval(100);
    timer_->start();
}

// Ticks every 100 ms until the window is visible. The timer stops before the search, which yields,
// so that no later tick begins another one.
void FBrowseForMachines::onTimer() {
    if (!isVisible()) return;
    timer_->stop();
    Search();
}

// Row 0 holds the searching text while machines are appended below it. With three machines found,
// rows 1 to 3 become 0 to 2 once that row is removed, and the state's selected row counts in this
// final numbering. The selection must therefore come after the removal; a negative row selects
// nothing.
void FBrowseForMachines::Search() {
    SetBusy(true);
    state_.SearchStarted();
    ui->lvwMain->clear();
    auto* searching = new QTreeWidgetItem(ui->lvwMain);
    searching->setText(0, QString::fromUtf8(CMachineBrowserState::SearchingRow));
    MListViewHelper::AutoSizeColumns(*ui->lvwMain, true);
    host::Yield();
    machineEnumerator_.Refresh();
    state_.SearchEnded(ui->txtMachineName->text().toStdString());

    // Taking an item out of the tree hands its ownership to the caller, hence the delete.
    delete ui->lvwMain->takeTopLevelItem(0);
    if (state_.SelectedRow() >= 0) {
        ui->lvwMain->clearSelection();
        ui->lvwMain->setCurrentItem(ui->lvwMain->topLevelItem(state_.SelectedRow()));
    }
    SetBusy(false);
    updateState();
}

bool FBrowseForMachines::onMachineFound(const std::string& name, const std::string& comment) {
    auto* item = new QTreeWidgetItem(ui->lvwMain);
    item->setText(0, QString::fromStdString(name));
    item->setText(1, QString::fromStdString(comment));
    MListViewHelper::AutoSizeColumns(*ui->lvwMain, true);
    // Paints at once instead of waiting for the event loop, so the new row shows while the search
    // is still running.
    ui->lvwMain->repaint();
    host::Yield();
    return state_.MachineFound(name, comment);
}

// The list and the buttons get a cursor of their own, which overrides the window's. Unsetting it
// lets them inherit from the window again.
void FBrowseForMachines::SetBusy(bool busy) {
    if (busy) {
        setCursor(Qt::WaitCursor);
        for (QWidget* w : {static_cast<QWidget*>(ui->lvwMain), static_cast<QWidget*>(ui->btnOK),
                           static_cast<QWidget*>(ui->btnCancel)})
            w->setCursor(Qt::BusyCursor);
        return;
    }
    unsetCursor();
    for (QWidget* w : {static_cast<QWidget*>(ui->lvwMain), static_cast<QWidget*>(ui->btnOK),
                       static_cast<QWidget*>(ui->btnCancel)})
        w->unsetCursor();
}

void FBrowseForMachines::onListClick(QTreeWidgetItem* item) {
    if (item == nullptr) return;
    // During the search the first row only says that it runs.
    if (state_.Searching() && ui->lvwMain->indexOfTopLevelItem(item) == 0) return;
    ui->txtMachineName->setText(item->text(0));
}

void FBrowseForMachines::onOk() {
    state_.Ok(ui->txtMachineName->text().toStdString());
    updateState();
}

void FBrowseForMachines::onCancel() {
    state_.Cancel();
    updateState();
}

// The close box takes the same path as Cancel, so the window hides only when the state says so.
void FBrowseForMachines::FormCloseBox() {
    onCancel();
}

void FBrowseForMachines::updateState() {
    ui->btnOK->setEnabled(state_.OkEnabled());
    ui->btnCancel->setEnabled(state_.CancelEnabled());
    ui->StatusBar1->showMessage(QString::fromStdString(state_.StatusText()));
    if (state_.Hidden()) hide();
}

bool FBrowseForMachines::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lvwMain && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            // Makes each row current in turn, ending on the last one. The key then counts as
            // handled and does not reach the tree.
            for (int i = 0; i < ui->lvwMain->topLevelItemCount(); ++i)
                ui->lvwMain->setCurrentItem(ui->lvwMain->topLevelItem(i));
            return true;
        }
    }
    return CFormWindow::eventFilter(watched, event);
}

}  // namespace tavo
