/*
 * Asks for one line of text and reports through UserCancel how the box was left. OK, Cancel and
 * the close box only hide the window, so the caller can still read Value afterwards. An event
 * filter on the text box handles the selection at opening and the refusal of quotes, while the
 * whole number check waits for OK.
 */
#include "utilities/forms/FInputBox.h"

#include <algorithm>

#include <QKeyEvent>

#include "host/Host.h"
#include "ui_FInputBox.h"
#include "utilities/forms/MNumberBoxes.h"

namespace tavo {

FInputBox::FInputBox(QWidget* parent) : CFormWindow(parent), ui(std::make_unique<Ui::FInputBox>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    ui->txtValue->installEventFilter(this);
    connect(ui->btnOk, &QPushButton::clicked, this, &FInputBox::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FInputBox::onCancel);
}

FInputBox::~FInputBox() = default;

void FInputBox::MaxValueLength(long length) {
    // Clamped before the cast to int: 40000 becomes 32767, while 0 or a negative length leaves the
    // current limit.
    if (length > 0) ui->txtValue->setMaxLength(static_cast<int>(std::min(length, 32767L)));
}

void FInputBox::Prompt(const std::string& prompt) {
    ui->lblPrompt->setText(QString::fromStdString(prompt));
}

void FInputBox::Title(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
}

std::string FInputBox::Value() const {
    return ui->txtValue->text().toStdString();
}

void FInputBox::Value(const std::string& value) {
    ui->txtValue->setText(QString::fromStdString(value));
    ui->txtValue->end(false);
}

void FInputBox::WholeNumber(const std::string& caption) {
    numberCaption_ = caption;
    MNumberBoxes::AcceptNumbers(*ui->txtValue, MNumberBoxes::Form::Whole);
}

void FInputBox::FormActivate() {
    if (isVisible()) ui->txtValue->setFocus(Qt::ActiveWindowFocusReason);
}

void FInputBox::FormCloseBox() {
    UserCancel(true);
    hide();
}

void FInputBox::onOk() {
    // An empty caption means WholeNumber has not been asked for, and any text passes. A failed
    // check returns before UserCancel is set, with the box still open.
    if (!numberCaption_.empty() &&
        !MNumberBoxes::CheckNumbers({{ui->txtValue, numberCaption_, MNumberBoxes::Form::Whole}}))
        return;
    UserCancel(false);
    hide();
}

void FInputBox::onCancel() {
    UserCancel(true);
    hide();
}

bool FInputBox::RefuseQuote(const QString& typed) {
    if (HelpTopic() != "groups_add") return false;
    // Compares the whole text of the key press, so keys that produce no text, such as the arrows,
    // pass through.
    if (typed != QLatin1String("'") && typed != QLatin1String("\"")) return false;
    host::MsgBox("Sorry, Single quotes and Double quotes are not allowed", host::vbInformation,
                 "Invalid Character");
    return true;
}

void FInputBox::showEvent(QShowEvent* event) {
    // Set before the base class handles the event, so that focus arriving during that call already
    // finds it.
    selectOnFocus_ = true;
    CFormWindow::showEvent(event);
}

bool FInputBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->txtValue) {
        // Only the first focus after opening selects the text: focus that
        // comes back after a message leaves what was typed as it was.
        if (event->type() == QEvent::FocusIn && selectOnFocus_) {
            selectOnFocus_ = false;
            ui->txtValue->selectAll();
        }
        // Returning true keeps the refused key from the text box.
        if (event->type() == QEvent::KeyPress &&
            RefuseQuote(static_cast<QKeyEvent*>(event)->text()))
            return true;
    }
    return CFormWindow::eventFilter(watched, event);
}

}  // namespace tavo
