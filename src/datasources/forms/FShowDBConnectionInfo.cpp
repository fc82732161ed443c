/*
 * Shows the details of a database connection and lets a click on a caption unfold two more rows.
 * The constructor hides those rows and puts an event filter on the caption, which passes a left
 * click to ToggleDetails. FormLoad records the folded geometry in layout_, and folding again takes
 * its heights from there. The layout class calculates in twips, so sizes are converted on the way
 * in and back to pixels on the way out.
 */
#include "datasources/forms/FShowDBConnectionInfo.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "ui_FShowDBConnectionInfo.h"
#include "utilities/forms/MFormHelper.h"

namespace tavo {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

using MFormHelper::ToPixels;
using MFormHelper::ToTwips;

}  // namespace

FShowDBConnectionInfo::FShowDBConnectionInfo(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FShowDBConnectionInfo>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    // The rows must start hidden: FormLoad records the folded geometry, and ToggleDetails reads
    // the first of these widgets to tell which state it is in.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ui->lblDSNPWDTitle, ui->txtDSNPWD,
                                                           ui->lblDSNConnectionStringTitle,
                                                           ui->txtDSNConnectionString})
        hidden->hide();
    ui->lblDSNTitle->setCursor(Qt::PointingHandCursor);
    // A plain QLabel has no clicked signal, so the filter watches its mouse events instead.
    ui->lblDSNTitle->installEventFilter(this);
    // Read-only boxes on the button face: selectable, not editable.
    for (QWidget* box :
         std::initializer_list<QWidget*>{ui->txtDSNPWD, ui->txtDSNConnectionString}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        box->setPalette(palette);
    }
    connect(ui->btnOk, &QPushButton::clicked, this, &QWidget::hide);
}

FShowDBConnectionInfo::~FShowDBConnectionInfo() = default;

void FShowDBConnectionInfo::FormLoad() {
    layout_.emplace(ToTwips(height()), ToTwips(ui->btnOk->y()), ToTwips(ui->fraMain->height()));
}

bool FShowDBConnectionInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lblDSNTitle && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ToggleDetails();
        return true;
    }
    return CFormWindow::eventFilter(watched, event);
}

void FShowDBConnectionInfo::ToggleDetails() {
    // FormLoad is what fills layout_. Loading first means the optional holds a value before it is
    // dereferenced below, even if this is called before the window is shown.
    Load();
    CConnectionInfoLayout::Heights heights;
    // isHidden reports the widget's own hidden state. isVisible would also be false for a shown
    // row while the window itself is not on screen.
    const bool expand = ui->lblDSNPWDTitle->isHidden();
    if (expand) {
        const QWidget& box = *ui->txtDSNConnectionString;
        // Calculated from the current geometry, so it has to run before the frame, button and
        // window are resized below.
        heights = CConnectionInfoLayout::Expanded(
            ToTwips(ui->fraMain->y()), ToTwips(ui->fraMain->height()), ToTwips(ui->btnOk->y()),
            ToTwips(ui->btnOk->height()), ToTwips(height()), ToTwips(box.y()),
            ToTwips(box.height()));
    } else {
        heights = layout_->Collapsed();
    }
    for (QWidget* row : std::initializer_list<QWidget*>{ui->lblDSNPWDTitle, ui->txtDSNPWD,
                                                        ui->lblDSNConnectionStringTitle,
                                                        ui->txtDSNConnectionString})
        row->setVisible(expand);
    ui->fraMain->resize(ui->fraMain->width(), ToPixels(heights.frameHeight));
    ui->btnOk->move(ui->btnOk->x(), ToPixels(heights.okTop));
    resize(width(), ToPixels(heights.windowHeight));
}

void FShowDBConnectionInfo::InfoConnectionString(const std::string& text) {
    // Set as plain text so that characters such as < in a connection string are not read as
    // markup.
    ui->txtDSNConnectionString->setPlainText(Q(text));
}

void FShowDBConnectionInfo::InfoConnectionType(const std::string& text) {
    ui->lblDSNConnectionType->setText(Q(text));
}

void FShowDBConnectionInfo::InfoDataSourceName(const std::string& text) {
    ui->lblDSN->setText(Q(text));
}

void FShowDBConnectionInfo::InfoDatabaseFile(const std::string& text) {
    ui->lblDSNDatabase->setText(Q(text));
}

void FShowDBConnectionInfo::InfoDriver(const std::string& text) {
    ui->lblDSNDriver->setText(Q(text));
}

void FShowDBConnectionInfo::InfoParameters(const std::string& text) {
    ui->lblDSNParams->setText(Q(text));
}

void FShowDBConnectionInfo::InfoPassword(const std::string& text) {
    ui->txtDSNPWD->setText(Q(text));
}

void FShowDBConnectionInfo::InfoUserId(const std::string& text) {
    ui->lblDSNUID->setText(Q(text));
}

}  // namespace tavo
