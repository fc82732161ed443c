#pragma once

#include <string>

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

/// Small pieces the client windows build their controls from.
namespace tavo::MClientForms {

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

/// The text of a box as the data classes take it.
std::string S(const QLineEdit* box);

/// A text box named `name` of at most `maxLength` characters that selects its
/// whole text when it gets the focus.
QLineEdit* NewTextBox(QWidget* parent, const char* name, int maxLength = 32767);

/// A button named `name` that Enter does not press unless it is the default.
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption);

}  // namespace tavo::MClientForms
