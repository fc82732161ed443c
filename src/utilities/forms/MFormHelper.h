#pragma once

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tavo {
class CFormWindow;
}

/// What every window wrapper shares: loading, placing and showing a window over
/// an owner, unloading it, and the kit's list of loaded windows.
namespace tavo::MFormHelper {

/// Twips per pixel of the design sizes and of the stored placements.
inline constexpr int TwipsPerPixel = 15;
inline constexpr int ToTwips(int pixels) {
    return pixels * TwipsPerPixel;
}
/// Pixels of a twips value, rounded to the nearest pixel.
int ToPixels(double twips);

/// True while the host lets the library show modeless windows (the default).
bool AllowModeless();
void SetAllowModeless(bool allow);

/// Called with every window that ShowFormOver shows, once it is visible (for a
/// modal window from inside its modal loop). Tests answer nested windows
/// through it; nullptr removes it.
using ShowHook = std::function<void(CFormWindow&)>;
void SetShowHook(ShowHook hook);

/// The loaded windows, in the order they were loaded.
std::vector<CFormWindow*> LoadedForms();

/// True when a loaded window bears the same object name as `form` (any loaded
/// instance of that window counts).
bool IsFormLoaded(const CFormWindow& form);

/// Runs the window's load handler unless it has run already; nothing for none.
void LoadFormIfSet(CFormWindow* form);

/// Loads the window, places it and shows it. Mode 0 (modeless) becomes 1 when
/// the host allows no modeless windows. Without an owner the window is centred
/// on the screen at its current size; with one, its top-left corner goes to the
/// owner's (no check against the screen) and the owner becomes its transient
/// parent. Mode 1 returns when the window is hidden. Returns the mode used.
int ShowFormOver(CFormWindow& form, int mode, QWidget* owner);

/// Hides the window when it is loaded and visible, runs its unload handler when
/// it is loaded and takes it off the loaded list. The caller then destroys it.
void UnloadForm(CFormWindow& form);

/// UnloadForm, then destroys the window and empties the reference; nothing for
/// an empty reference.
template <class TForm>
void UnloadFormRef(std::unique_ptr<TForm>& form) {
    if (!form) return;
    UnloadForm(*form);
    form.reset();
}

/// Gives a window its own taskbar button: a window shown over an owner becomes
/// a top-level window of its own, at the same place and size, shown normally.
void ShowInTaskbar(QWidget& form);

/// Kit-internal: passes every key release in a CFormWindow to the window's
/// PreviewKeyRelease before its controls see it (installed once).
void InstallKeyPreview();

/// Kit-internal: CFormWindow registers its loading and its destruction here.
void RegisterLoaded(CFormWindow& form);
void Forget(CFormWindow& form);

}  // namespace tavo::MFormHelper
