#pragma once

#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;

namespace tavo {

class CFormWindow;

/// What the feed load windows share.
namespace MFeedLoadWindow {

/// The controls every load window switches between its idle and loading
/// states: while loading, the choice frames and "Load Data" are disabled,
/// the progress frame takes the place of the file frame and the close
/// button reads "Cancel".
struct LoadControls {
    QWidget* typeFrame = nullptr;
    QWidget* fileFrame = nullptr;
    QWidget* progressFrame = nullptr;
    QPushButton* load = nullptr;
    QPushButton* close = nullptr;
    QStatusBar* status = nullptr;
    QProgressBar* bar = nullptr;
    QLabel* percent = nullptr;

    /// Switches the state; `IdleClose` is the close button's idle caption.
    void SetLoading(bool Loading, const char* IdleClose) const;
    /// The bar at 0 of 100 and an empty percentage.
    void ResetProgress() const;
    /// The bar and the label at `Percent`.
    void ShowPercent(long Percent) const;
    /// The status bar's text.
    void ShowStatus(const std::string& Msg) const;
};

/// Gives the window the menu "&View" with `ResetCaption`, which puts the
/// window back at its design placement.
void AddViewMenu(CFormWindow& Window, const char* ResetCaption);
/// The file-open dialog of a file-name box (single choice; starting in the
/// box's file when it names one, else the current folder; flags 6156): a
/// chosen file replaces the box's text. The box then takes the focus.
void SelectFile(CFormWindow& Window, QLineEdit& Box, const std::string& Title,
                const std::string& Filter);
/// Opens the box's file with the program associated with it, only when it
/// names an existing regular file that nobody may execute; a failure is
/// not reported.
void ViewFile(const QLineEdit& Box);

}  // namespace MFeedLoadWindow

}  // namespace tavo
