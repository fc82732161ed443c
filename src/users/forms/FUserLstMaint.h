#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FUserLstMaint;
}

namespace tavo {

class CKeyedList;

/// "User List Maintenance": every user by id with the full name and the web
/// session id; users are added (the editor opens on the new user at once),
/// edited, removed one at a time, and their option lists opened. Each row
/// keeps the user id and full name as the store gave them.
class FUserLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FUserLstMaint(QWidget* parent = nullptr);
    ~FUserLstMaint() override;

    /// Refills the list, selecting the user selected before (else the first);
    /// False after showing why the list cannot be read.
    bool RefreshList();

  private:
    void onAdd();
    void onRemove();
    void onEdit();
    void onConfigOptions();
    void FocusList();

    std::unique_ptr<Ui::FUserLstMaint> ui;
};

}  // namespace tavo
