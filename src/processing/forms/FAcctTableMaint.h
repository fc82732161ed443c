#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

class QAction;

namespace Ui {
class FAcctTableMaint;
}

namespace tavo {

class CAcctConversionTable;

/// "Account Code Conversion Table Maintenance": the entries of an account
/// code conversion table file (low and high identification code, account code
/// value) in an editable grid, stored as typed. The "Tools" menu re-numbers
/// the values' field references ("@0" to "@9") to start at zero or at one;
/// OK writes the file, Cancel writes nothing. F1 opens the help.
class FAcctTableMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FAcctTableMaint(QWidget* parent = nullptr);
    ~FAcctTableMaint() override;

    /// Shows the entries of `acctTableFilename` (none when the file does not
    /// exist; lines with three empty fields are no entries); False, after its
    /// message box, when the file cannot be read.
    bool LoadTable(const std::string& acctTableFilename);

  private:
    void onAddEntry();
    void onInsertEntry();
    void onRemoveEntry();
    void onOk();
    /// Runs a re-numbering command over the grid's entries and shows the
    /// result when it changed them.
    void Renumber(bool (CAcctConversionTable::*command)());

    std::unique_ptr<Ui::FAcctTableMaint> ui;
    QAction* zeroRelative_ = nullptr;
    QAction* oneRelative_ = nullptr;
};

}  // namespace tavo
