#pragma once

#include <memory>
#include <string>

#include <QDialog>

class QAbstractButton;

namespace tavo {
namespace ado {
class Connection;
}
class CConfigSettings;
class CFormSettings;

/// Base of every window F<Window> of the library. A window is created with its
/// wrapper but not loaded: its load handler runs on first use (see
/// CFormWrapper::Loaded) or when it is shown. OK, Cancel and the close box only
/// hide it, so its values stay readable until the wrapper unloads it. F1 opens
/// the window's help topic. Escape clicks the cancel button the window names,
/// else its visible "Cancel" button, else its visible "Close" button; a window
/// with none of them (only OK) ignores it.
class CFormWindow : public QDialog {
    Q_OBJECT
  public:
    explicit CFormWindow(QWidget* parent = nullptr);
    ~CFormWindow() override;

    /// The lent connection and configuration object (never closed here).
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    const std::shared_ptr<ado::Connection>& AdoConnectionRef() const { return connection_; }
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);
    const std::shared_ptr<CConfigSettings>& ConfigSettingsRef() const { return settings_; }

    /// True when the user left the window without saving (editors and pickers).
    bool UserCancel() const { return userCancel_; }
    void UserCancel(bool cancel) { userCancel_ = cancel; }

    /// Topic that F1 opens.
    const std::string& HelpTopic() const { return helpTopic_; }
    void HelpTopic(std::string topic) { helpTopic_ = std::move(topic); }

    /// True once the load handler has run (and until the window is unloaded).
    bool IsLoaded() const { return loaded_; }
    /// Runs the load handler once; the kit keeps the window on its loaded list.
    void Load();
    /// Runs the unload handler of a loaded window and takes it off the list.
    void Unload();

    /// The remembered placement and values of a window that called
    /// RememberPlacement; nullptr for the others.
    CFormSettings* FormSettings() const { return formSettings_.get(); }

    /// Sees every key release in the window before its controls do (the kit
    /// sends them here): F1 opens the window's help topic, unless the window
    /// takes no input now (TakesInput). True when handled.
    virtual bool PreviewKeyRelease(QKeyEvent& e);

    /// False while the window takes no input, as behind a modal window or a
    /// program it waits for: its keys do nothing then. The window's enabled
    /// state unless a window says otherwise.
    virtual bool TakesInput() const { return isEnabled(); }

  protected:
    /// Load handler: fill what the window shows once.
    virtual void FormLoad() {}
    /// Activation handler: each time the window becomes the active window.
    virtual void FormActivate() {}
    /// Unload handler: save what the window keeps (placement, last choices).
    virtual void FormUnload() {}
    /// The close box (and reject()): hides the window. Editors override it to
    /// set their cancel result first.
    virtual void FormCloseBox() { hide(); }

    /// Makes the window remember its placement per user under `formName`
    /// (call it in the constructor): when the window is first shown the kit
    /// keeps its size and the place ShowForm gave it as its design placement,
    /// then puts it where the user left it; it saves the placement when the
    /// window unloads. "Reset Form Position to
    /// Default" calls FormSettings()->FormPositionInitial_Restore().
    void RememberPlacement(std::string formName);

    /// Escape clicks this button (shown or not) instead of the window's
    /// visible Cancel or Close button.
    void SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }

    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

  private:
    std::shared_ptr<ado::Connection> connection_;
    std::shared_ptr<CConfigSettings> settings_;
    std::string helpTopic_;
    bool userCancel_ = false;
    bool loaded_ = false;
    bool designKept_ = false;
    QAbstractButton* cancelButton_ = nullptr;
    std::unique_ptr<CFormSettings> formSettings_;
};

}  // namespace tavo
