#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FProrationTableMaint;
}

namespace tavo {

/// "Proration Table Maintenance": the entries of a proration table file
/// (original and new account code, percentage, rate code) in an editable
/// grid. OK trims the account codes, drops entries missing either, puts
/// "100" and "All" where the percentage or rate code is not usable and
/// writes the file; Cancel writes nothing.
class FProrationTableMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FProrationTableMaint(QWidget* parent = nullptr);
    ~FProrationTableMaint() override;

    /// Shows the entries of `tableFilename` (none when the file does not
    /// exist); False, after its message box, when the file cannot be read.
    bool LoadTable(const std::string& tableFilename);

  private:
    void onAddEntry();
    void onInsertEntry();
    void onRemoveEntry();
    void onOk();

    std::unique_ptr<Ui::FProrationTableMaint> ui;
};

}  // namespace tavo
