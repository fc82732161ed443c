/*
 * Shows the splash pictures, the version and a progress text, and uses that text as its only
 * state: dismissal is refused as long as the label still reads the starting text. Presses on the
 * pictures and labels come through the event filter, presses on the bare window and keys through
 * their own handlers, and all end in the same check.
 */
#include "FSplash.h"

#include <QEvent>
#include <QKeyEvent>

#include "MShellImages.h"
#include "MShellTexts.h"
#include "shell/CMainController.h"
#include "ui_FSplash.h"

namespace tavo {
namespace {
constexpr const char* Starting = "Starting...";
}

FSplash::FSplash(QWidget* parent) : CFormWindow(parent), ui(std::make_unique<Ui::FSplash>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(495, 293);
    ui->imgBackground->setPixmap(MShellImages::Background(size()));
    ui->imgGlobal->setPixmap(MShellImages::Banner(QSize(668, 190)));
    for (QWidget* part :
         {static_cast<QWidget*>(ui->imgBackground), static_cast<QWidget*>(ui->imgGlobal),
          static_cast<QWidget*>(ui->lblAction), static_cast<QWidget*>(ui->lblLegalNotice),
          static_cast<QWidget*>(ui->lblProductName), static_cast<QWidget*>(ui->lblVersion)})
        part->installEventFilter(this);
}

FSplash::~FSplash() = default;

// Loading puts the starting text back, so an action text set before the load is lost and the
// window is locked again.
void FSplash::FormLoad() {
    ui->lblVersion->setText(QString::fromStdString(CMainController::VersionText()));
    ui->lblLegalNotice->setText(MShellTexts::LegalNotice);
    ui->lblAction->setText(Starting);
}

void FSplash::ActionDescription(const std::string& text) {
    ui->lblAction->setText(QString::fromStdString(text));
}

std::string FSplash::ActionDescription() const {
    return ui->lblAction->text().toStdString();
}

void FSplash::CloseUnlessStarting() {
    if (ui->lblAction->text() != Starting) hide();
}

bool FSplash::eventFilter(QObject* watched, QEvent* event) {
    // The press is consumed even while the window must stay open, so it does not travel on to
    // mousePressEvent and run the check twice.
    if (event->type() == QEvent::MouseButtonPress) {
        CloseUnlessStarting();
        return true;
    }
    return CFormWindow::eventFilter(watched, event);
}

void FSplash::mousePressEvent(QMouseEvent*) {
    CloseUnlessStarting();
}

void FSplash::keyPressEvent(QKeyEvent*) {
    CloseUnlessStarting();
}

}  // namespace tavo
