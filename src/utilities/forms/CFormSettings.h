#pragma once

#include <string>

#include <QPointer>
#include <QWidget>

namespace tavo {

/// A window's position and size in twips.
struct FormPlacement {
    double left = 0, top = 0, width = 0, height = 0;
};

/// What the user hive holds for a window.
struct SavedFormPlacement {
    FormPlacement placement;
    bool maximized = false;
    std::string lastAppVersion;
};

/// How a remembered placement is applied.
struct FormRestoreDecision {
    enum class Kind { Maximize, Place, Centre };
    Kind kind = Kind::Centre;
    /// Place: where and how large; Centre: the centred position at the size
    /// the window has (left and top only).
    FormPlacement placement;
};

/// The restore rule of a remembered placement: after a version change a saved
/// size smaller than the design size (in either direction) gives way to the
/// design placement and to the normal state; a maximised window is maximised;
/// otherwise a placement with a size above 0 and a position of at least 0 is
/// applied, moved back onto the available `screen` where it lies beyond its
/// right or bottom edge; any other placement centres the window at its
/// `current` size. A size larger than the available `screen` less the
/// window's `frame` (its borders and title bar: width and height only) is cut
/// to it, and a placed window is kept on the screen with its frame, so the
/// whole window fits. A size below the window's `minimum` counts as the
/// minimum, the size the window will have, before it is fitted and placed.
/// All values in twips.
FormRestoreDecision DecideFormRestore(const SavedFormPlacement& saved, const FormPlacement& design,
                                      const std::string& runningVersion,
                                      const FormPlacement& current, const FormPlacement& screen,
                                      const FormPlacement& frame = {},
                                      const FormPlacement& minimum = {});

/// Remembers per user where one window was and how large, under the user hive
/// key "SOFTWARE\TAVO\Admin\FormSettings\<FormName>", and keeps small values
/// of that window there. Registry failures are silent: a value that cannot be
/// read reads as "".
class CFormSettings {
  public:
    /// The library's version as major.minor.revision ("LastAppVersion").
    static std::string AppVersion();
    /// Number text of a stored size or position: invariant ("1234.5"); read
    /// also in the user's number format ("1234,5"); 0 for anything else.
    static double ParseNumber(const std::string& text);
    static std::string FormatNumber(double value);

    /// Name of the window's key; "Default" at creation.
    const std::string& FormName() const { return formName_; }
    void FormName(std::string name) { formName_ = std::move(name); }
    /// The window whose placement is handled (not owned).
    QWidget* FormReference() const { return form_; }
    void FormReference(QWidget* form) { form_ = form; }

    /// The text of a value under the window's key; "" when it is missing.
    std::string GetSettingValue(const std::string& valueName) const;
    /// True when the value is there and not "".
    bool SettingValueExists(const std::string& valueName) const;
    /// Writes a text value under the window's key, creating the key; false
    /// when the write fails.
    bool UpdateSettingValue(const std::string& valueName, const std::string& value);

    /// "Reset Form Position to Default": normal state, the design size, centred
    /// on the screen. Nothing is written.
    void FormPositionInitial_Restore();
    /// Keeps the window's current placement as its design placement.
    void FormPositionInitial_Save();
    /// Applies the saved placement (DecideFormRestore) once, or again when
    /// `allowMoreThanOneRestore` is true.
    void FormPositionSettings_Restore(bool allowMoreThanOneRestore = false);
    /// Saves the placement: a maximised window only "PosMaximized" = "Y";
    /// otherwise "PosMaximized" = "N", "PosHeight", "PosLeft", "PosTop",
    /// "PosWidth" and "LastAppVersion".
    void FormPositionSettings_Save();

  private:
    std::string Key() const;
    FormPlacement Current() const;
    /// The available area of the window's screen.
    FormPlacement Screen() const;
    /// The width and height the window's frame adds to its size.
    FormPlacement Frame() const;
    /// The least size the window takes: its minimum size or its layout's
    /// minimum, whichever is larger.
    FormPlacement Minimum() const;
    void Apply(const FormPlacement& placement);

    std::string formName_ = "Default";
    QPointer<QWidget> form_;
    FormPlacement design_;
    bool restored_ = false;
};

}  // namespace tavo
