#pragma once

#include <memory>

#include "utilities/forms/CFormWindow.h"
#include "utilities/forms/MFormHelper.h"

namespace tavo {

/// Base of every window wrapper CF<Window>: it owns exactly one window
/// `TForm` (a CFormWindow), created with the wrapper and not yet loaded, and
/// unloads it on UnloadForm and on release. The wrapper keeps no copy of any
/// value: its members forward to the window. A wrapper publishes the shared
/// members its window has with `using` (AdoConnectionRef, ConfigSettingsRef,
/// UserCancel or UserCancelFlag). After UnloadForm there is no window: getters
/// give their empty value, refresh members return false.
template <class TForm>
class CFormWrapper {
  public:
    CFormWrapper() : form_(std::make_unique<TForm>()) {}
    virtual ~CFormWrapper() { MFormHelper::UnloadFormRef(form_); }
    CFormWrapper(const CFormWrapper&) = delete;
    CFormWrapper& operator=(const CFormWrapper&) = delete;

    /// Shows the window: Mode 1 (modal) returns when the window hides; Mode 0
    /// (modeless) returns at once, and the wrapper must then live as long as
    /// the window is to stay open. No owner centres the window on the screen;
    /// an owner puts it at the owner's top-left corner. Returns the mode used
    /// (1 when the host allows no modeless windows), 0 or 1; -1 after UnloadForm.
    int ShowForm(int mode = 1, QWidget* owner = nullptr) {
        if (!form_) return -1;
        return MFormHelper::ShowFormOver(*form_, mode, owner);
    }

    /// Hides (when visible), unloads and destroys the window; a second call
    /// does nothing.
    void UnloadForm() { MFormHelper::UnloadFormRef(form_); }

    /// The window as a widget (to find its controls in tests, or to own another
    /// window); nullptr after UnloadForm.
    QWidget* Widget() const { return form_.get(); }

  protected:
    /// The window without loading it; nullptr after UnloadForm.
    TForm* Window() const { return form_.get(); }
    /// The window with its load handler run; nullptr after UnloadForm.
    TForm* Loaded() {
        MFormHelper::LoadFormIfSet(form_.get());
        return form_.get();
    }

    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
        if (form_) form_->AdoConnectionRef(std::move(connection));
    }
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
        if (form_) form_->ConfigSettingsRef(std::move(settings));
    }
    /// True when the user left without saving; also true when there is no window.
    bool UserCancel() const { return !form_ || form_->UserCancel(); }
    bool UserCancelFlag() const { return UserCancel(); }

  private:
    std::unique_ptr<TForm> form_;
};

}  // namespace tavo
