#pragma once

#include <memory>
#include <string>

#include "configui/CConfigOptionScope.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FConfigOptionLstMaint;
}

namespace tavo {

class COptionListController;

/// The list window of the named configuration options of one scope: one row
/// per option (name, description, value), Add, Edit, Remove, "Refresh" (F5)
/// and "C&lose". One design serves the three scopes; each scope's class takes
/// its name, caption, texts, help topic and option table members from
/// `CConfigOptionScope`, and the user and group windows show their id beside
/// "User:" or "Group:". The window remembers no placement.
class COptionListWindow : public CFormWindow {
    Q_OBJECT
  public:
    ~COptionListWindow() override;

    const CConfigOptionScope& Scope() const;

  protected:
    COptionListWindow(EConfigOptionScope scope, QWidget* parent);

    /// Refills the list for the id (ignored at global scope), selecting the
    /// option `selectName` when given; false when the options cannot be read.
    bool Refresh(const std::string& id, const std::string& selectName);

  private:
    std::unique_ptr<Ui::FConfigOptionLstMaint> ui;
    COptionListController* controller_;
};

/// "Configuration Options List Maintenance": the global options that are
/// neither fixed properties nor named in the defaults file.
class FConfigOptionLstMaint : public COptionListWindow {
    Q_OBJECT
  public:
    explicit FConfigOptionLstMaint(QWidget* parent = nullptr);
    bool RefreshList(const std::string& SelectName = "") { return Refresh("", SelectName); }
};

/// "User Configuration Options List Maintenance": every option of one user.
class FUserConfigOptionLstMaint : public COptionListWindow {
    Q_OBJECT
  public:
    explicit FUserConfigOptionLstMaint(QWidget* parent = nullptr);
    bool RefreshList(const std::string& UserId, const std::string& SelectName = "") {
        return Refresh(UserId, SelectName);
    }
};

/// "Group Configuration Options List Maintenance": every option of one user group.
class FGroupConfigOptLstMaint : public COptionListWindow {
    Q_OBJECT
  public:
    explicit FGroupConfigOptLstMaint(QWidget* parent = nullptr);
    bool RefreshList(const std::string& GroupID, const std::string& SelectName = "") {
        return Refresh(GroupID, SelectName);
    }
};

}  // namespace tavo
