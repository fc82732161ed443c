/*
 * Builds the About box, fills its texts and handles its buttons and its key combination. The
 * constructor sets what stays the same, while FormActivate writes the title, version and details
 * anew from the connection and configuration held at that moment. Both must therefore be set
 * before the box is shown.
 */
#include "FAbout.h"

#include <QKeyEvent>

#include "CFSplash.h"
#include "MShellImages.h"
#include "MShellTexts.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "shell/MAboutText.h"
#include "ui_FAbout.h"
#include "utilities/forms/MFormHelper.h"

namespace tavo {
namespace {
// The pictures' width and the margin that widening adds (3375 + 500 twips).
constexpr int PictureWidth = 225;
// At 15 twips to the pixel, 3375 twips give 225 and 500 give 33, rounded down.
constexpr int WidenMargin = 33;
}  // namespace

FAbout::FAbout(QWidget* parent) : CFormWindow(parent), ui(std::make_unique<Ui::FAbout>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    ui->picIcon->setPixmap(MShellImages::AppIcon());
    ui->Image1->setPixmap(MShellImages::Banner(QSize(PictureWidth, 209)));
    ui->Image2->setPixmap(MShellImages::Background(QSize(PictureWidth, 201)));
    ui->Image1->setFixedWidth(PictureWidth);
    ui->Image2->setFixedWidth(PictureWidth);
    ui->Image1->hide();
    ui->Image2->hide();
    ui->lblDisclaimer->setText(MShellTexts::Disclaimer);
    SetCancelButton(ui->cmdOK);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FAbout::hide);
    connect(ui->cmdSysInfo, &QPushButton::clicked, this, &FAbout::onSysInfo);
    connect(ui->cmdSplashScreen, &QPushButton::clicked, this, &FAbout::onSplashScreen);
}

FAbout::~FAbout() = default;

void FAbout::FormActivate() {
    const std::string title = host::AppTitle;
    setWindowTitle(QString::fromStdString("About " + title));
    ui->lblVersion->setText(QString::fromStdString(MAboutText::VersionAndBuild()));
    ui->lblTitle->setText(QString::fromStdString(title));
    const auto& settings = ConfigSettingsRef();
    // With no configuration object the date is NoDate, and Description is also told that the
    // settings are absent.
    const vb::Date lastUpdate = settings ? settings->LastUpdateDate() : vb::Date::NoDate();
    ui->lblDescription->setPlainText(QString::fromStdString(
        MAboutText::Description(AdoConnectionRef(), settings != nullptr, lastUpdate)));
}

void FAbout::keyPressEvent(QKeyEvent* event) {
    const auto all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // All three modifiers must be down together; any other key goes to the base class, which would
    // otherwise never see it.
    if (event->key() != Qt::Key_L || (event->modifiers() & all) != all) {
        CFormWindow::keyPressEvent(event);
        return;
    }
    widened_ = !widened_;
    if (widened_) {
        // Taken at each widening, so a box the user has resized returns to that size: 400 becomes
        // 400 + 33 + 225 = 658, then 400 again.
        normalWidth_ = width();
        ui->Image1->show();
        ui->Image2->show();
        resize(normalWidth_ + WidenMargin + PictureWidth, height());
        return;
    }
    ui->Image1->hide();
    ui->Image2->hide();
    // A minimum width above the old width would stop the resize below from reaching it.
    setMinimumWidth(0);
    resize(normalWidth_, height());
}

void FAbout::onSysInfo() {
    if (!MAboutText::StartSystemInformation())
        host::MsgBox("System Information Is Unavailable At This Time", host::vbOKOnly);
}

void FAbout::onSplashScreen() {
    CFSplash splash;
    // Setting the text loads the splash, so the text is in place before ShowForm shows it.
    splash.ActionDescription("Click on form to remove...");
    splash.ShowForm(1);
}

}  // namespace tavo
