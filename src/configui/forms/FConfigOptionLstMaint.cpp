/*
 * Wires the form, a list controller and a View menu into one window that lists the options of a
 * scope. The constructor creates the controller early, because caption, help topic and labels are
 * taken from the scope it holds. Later fills go through Refresh, which passes the id to the
 * controller and lets it refill the list. The three derived classes only choose the scope.
 */
#include "configui/forms/FConfigOptionLstMaint.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "configui/forms/COptionListController.h"
#include "configui/forms/OptionScopeLabels.h"
#include "ui_FConfigOptionLstMaint.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {

COptionListWindow::COptionListWindow(EConfigOptionScope scope, QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FConfigOptionLstMaint>()) {
    ui->setupUi(this);
    // The controller takes references to the form's widgets, so it can only be made after setupUi
    // has created them.
    controller_ = new COptionListController(*this, scope, *ui->lvwMain, *ui->btnAdd,
                                            *ui->btnEdit, *ui->btnRemove,
                                            COptionListController::Mode::ListWindow());
    const CConfigOptionScope& s = controller_->Scope();
    setObjectName(s.ListWindowName());
    setWindowTitle(s.ListCaption());
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic(s.ListHelpTopic());
    ShowScopeLabels(s, *ui->lblScope, *ui->lblScopeID);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("mnuMain");
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    QAction* refresh = view->addAction("Refresh");
    refresh->setObjectName("mnuViewRefresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    connect(refresh, &QAction::triggered, this, [this] {
        // Passes the controller's own id back, so F5 rereads the same user or group, and names no
        // option to select.
        Refresh(controller_->Id(), "");
        if (isVisible()) ui->lvwMain->setFocus();
    });
    layout()->setMenuBar(menuBar);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    // The window is sized by the user; it remembers no placement.
    setSizeGripEnabled(true);
}

// Defined here, where the Ui class is complete; the header only declares it, and unique_ptr needs
// the full type to delete it.
COptionListWindow::~COptionListWindow() = default;

const CConfigOptionScope& COptionListWindow::Scope() const { return controller_->Scope(); }

bool COptionListWindow::Refresh(const std::string& id, const std::string& selectName) {
    if (Scope().Scope() != EConfigOptionScope::Global) {
        // Refill takes no id, so the controller must have the new one before the call below.
        controller_->Id(id);
        ui->lblScopeID->setText(QString::fromStdString(id));
    }
    return controller_->Refill(selectName);
}

FConfigOptionLstMaint::FConfigOptionLstMaint(QWidget* parent)
    : COptionListWindow(EConfigOptionScope::Global, parent) {}
FUserConfigOptionLstMaint::FUserConfigOptionLstMaint(QWidget* parent)
    : COptionListWindow(EConfigOptionScope::User, parent) {}
FGroupConfigOptLstMaint::FGroupConfigOptLstMaint(QWidget* parent)
    : COptionListWindow(EConfigOptionScope::Group, parent) {}

}  // namespace tavo
