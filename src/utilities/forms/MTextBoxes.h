#pragma once

class QLineEdit;

/// Behaviour shared by the windows' text boxes.
namespace tavo::MTextBoxes {

/// When a box that takes the focus selects its text.
enum class SelectWhen {
    /// Once the focus change is over: a click that gave the box the focus has
    /// placed the cursor by then, so the whole text stays selected.
    AfterFocusChange,
    /// At once, as the focus arrives (a click then places the cursor).
    AtFocusIn,
};

/// Makes the box select its whole text whenever it receives the focus. The
/// filter that does it belongs to the box and goes with it.
void SelectAllOnFocus(QLineEdit& box, SelectWhen when = SelectWhen::AfterFocusChange);

}  // namespace tavo::MTextBoxes
