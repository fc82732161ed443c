/*
 * Creates named text boxes and buttons with the same focus and Enter behaviour for the client
 * windows.
 */
#include "clients/forms/MClientForms.h"

#include <QLineEdit>
#include <QPushButton>

#include "utilities/forms/MTextBoxes.h"

namespace tavo::MClientForms {

std::string S(const QLineEdit* box) {
    return box->text().toStdString();
}

QLineEdit* NewTextBox(QWidget* parent, const char* name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    MTextBoxes::SelectAllOnFocus(*box, MTextBoxes::SelectWhen::AtFocusIn);
    return box;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Qt makes a dialog's push buttons auto-default, which would let a focused button take Enter
    // from the default one.
    button->setAutoDefault(false);
    return button;
}

}  // namespace tavo::MClientForms
