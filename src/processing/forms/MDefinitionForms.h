#pragma once

#include <string>

#include <QPushButton>
#include <QString>

namespace tavo::MDefinitionForms {

/// What the definition windows build their controls with.
inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

/// A push button under its object name that Enter does not press unless it
/// is made the default.
inline QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace tavo::MDefinitionForms
