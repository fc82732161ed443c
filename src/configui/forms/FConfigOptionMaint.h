#pragma once

#include <memory>
#include <string>

#include "configui/CConfigOptionScope.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FConfigOptionMaint;
}

namespace tavo {

/// The edit window of one named configuration option: its value, description
/// and data type. One design serves the three scopes; each scope's class takes
/// its name, caption, texts, help topic and option table members from
/// `CConfigOptionScope`, and the user and group windows show their id beside
/// "User:" or "Group:". Values are shown and read in the user's regional
/// format. OK writes what its user changed of the option and hides the
/// window (a refused save, and one into an option removed meanwhile, keeps it
/// open); Cancel hides it with `UserCancel` True; the close box writes nothing
/// and leaves `UserCancel` as it was.
class COptionEditWindow : public CFormWindow {
    Q_OBJECT
  public:
    ~COptionEditWindow() override;

    const CConfigOptionScope& Scope() const { return scope_; }
    /// Why the last refresh could not read the option; "" after one that
    /// read it, or that found it gone.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  protected:
    COptionEditWindow(EConfigOptionScope scope, QWidget* parent);

    /// Fills the window from the stored option (the id is ignored at global
    /// scope); false with the fields emptied when it is gone or cannot be
    /// read (LastErrorMessage then tells which).
    bool Refresh(const std::string& id, const std::string& name);

  private:
    void onOk();
    void onCancel();
    /// The option as the window shows it, in the form OK writes it.
    CTableConfigOptions::OptionInformation Edited() const;

    const CConfigOptionScope& scope_;
    std::unique_ptr<Ui::FConfigOptionMaint> ui;
    std::string id_;
    /// The option as read: OK writes only what differs from it.
    CTableConfigOptions::OptionInformation read_;
    std::string lastErrorMessage_;
};

/// "Configuration Option Maintenance": a global option.
class FConfigOptionMaint : public COptionEditWindow {
    Q_OBJECT
  public:
    explicit FConfigOptionMaint(QWidget* parent = nullptr);
    bool RefreshConfigOption(const std::string& PropertyName) { return Refresh("", PropertyName); }
};

/// "User Configuration Option Maintenance": an option of one user.
class FUserConfigOptionMaint : public COptionEditWindow {
    Q_OBJECT
  public:
    explicit FUserConfigOptionMaint(QWidget* parent = nullptr);
    bool RefreshUserConfigOption(const std::string& UserId, const std::string& PropertyName) {
        return Refresh(UserId, PropertyName);
    }
};

/// "Group Configuration Option Maintenance": an option of one user group.
class FGroupConfigOptMaint : public COptionEditWindow {
    Q_OBJECT
  public:
    explicit FGroupConfigOptMaint(QWidget* parent = nullptr);
    bool RefreshGroupConfigOption(const std::string& GroupID, const std::string& PropertyName) {
        return Refresh(GroupID, PropertyName);
    }
};

}  // namespace tavo
