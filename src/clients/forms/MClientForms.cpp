#include "clients/forms/MClientForms.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace tavo::MClientForms {

namespace {

/// Selects a box's whole text when it gets the focus.
class SelectAllOnFocus : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* box = qobject_cast<QLineEdit*>(watched)) box->selectAll();
        return false;
    }
};

}  // namespace

std::string S(const QLineEdit* box) {
    return box->text().toStdString();
}

QLineEdit* NewTextBox(QWidget* parent, const char* name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    box->installEventFilter(new SelectAllOnFocus(box));
    return box;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace tavo::MClientForms
