/*
 * Two helpers for line edits: an event filter that selects the text on focus, and a setter that
 * adjusts the length limit before filling the box.
 */
#include "utilities/forms/MTextBoxes.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace tavo::MTextBoxes {

namespace {

class SelectAllFilter : public QObject {
  public:
    SelectAllFilter(QLineEdit& box, SelectWhen when) : QObject(&box), when_(when) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box == nullptr) return false;
        // The zero timer fires once control is back in the event loop; with the box as its
        // context, it is dropped if the box is destroyed first.
        if (when_ == SelectWhen::AtFocusIn)
            box->selectAll();
        else
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        return false;
    }

  private:
    SelectWhen when_;
};

}  // namespace

void SelectAllOnFocus(QLineEdit& box, SelectWhen when) {
    box.installEventFilter(new SelectAllFilter(box, when));
}

void SetTextWithin(QLineEdit& box, const QString& text, int width) {
    // The limit goes first because setText cuts to it: width 10 with 14 characters gives 14.
    if (width > 0) box.setMaxLength(std::max(width, static_cast<int>(text.size())));
    box.setText(text);
}

}  // namespace tavo::MTextBoxes
