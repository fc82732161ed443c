#pragma once

#include <QComboBox>

namespace tavo {

/// A drop-down list that says when it is about to open, so a window can fill
/// it then (the Load Archive window's source locations).
///
/// In a window's `.ui` it is the promoted widget `tavo::CDropDownComboBox`
/// (header "archive/forms/CDropDownComboBox.h") in place of a QComboBox.
class CDropDownComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit CDropDownComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

    /// Emits droppingDown, then opens the list.
    void showPopup() override;

  signals:
    /// The list is about to open; a handler may refill it.
    void droppingDown();
};

}  // namespace tavo
