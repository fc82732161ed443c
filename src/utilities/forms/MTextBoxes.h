#pragma once

class QLineEdit;
class QString;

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

/// Gives the box `text` and a limit of `width` characters, the width of the
/// column its value is stored in. A longer text (stored before the limit
/// held) is shown whole and its length becomes the limit, so opening and
/// saving never cuts a stored value. A width of 0 (not known) leaves the
/// box's limit as it is.
void SetTextWithin(QLineEdit& box, const QString& text, int width);

}  // namespace tavo::MTextBoxes
