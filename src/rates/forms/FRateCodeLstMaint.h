#pragma once

#include <memory>
#include <string>

#include "rates/CTableRate.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FRateCodeLstMaint;
}

namespace tavo {

/// "Rate Code List Maintenance": the rate codes of one rate table or of all,
/// with the rate tables in a combo. Adds, removes and duplicates whole rate
/// tables (a table exists as the codes that carry its name), adds and removes
/// rate codes and removes a code's shifts. Every row keeps the exact rate
/// table and rate code it was read with, and every action passes those.
class FRateCodeLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FRateCodeLstMaint(QWidget* parent = nullptr);
    ~FRateCodeLstMaint() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and its CTableRate.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);

    /// Refills the combo and the list, selecting `rateTable` (or the only
    /// table); "" or "All" lists every table. False after a run-time error
    /// (shown as "Error#…"), or after saying with the reason that the rate
    /// tables or codes cannot be read: the combo and the list then keep the
    /// table and the codes they showed.
    bool RefreshList(const std::string& rateTable);

  private:
    void onAddRateCode();
    void onEditRateCode();
    void onEditRateShifts();
    void onAddRateTable();
    void onDuplicateRateTable();
    void onRemoveRateTable();
    void onRemoveRateCodes();
    void onRemoveRateShifts();

    /// The removal walk of Remove Rate and Remove Rate Shifts.
    struct Removal {
        const char* severalQuestion;
        const char* itemQuestion;  ///< before " '<code>' from rate table '<table>'?"
        const char* failure;
        bool (CTableRate::*remove)(const std::string&, const std::string&);
    };
    void RemoveSelected(const Removal& removal);
    /// The table chosen in the combo; "" while "All" (in any case) is chosen.
    std::string ChosenTable() const;
    /// Opens the rate code editor on the code; true when it was closed by OK.
    bool OpenEditor(const std::string& rateTable, const std::string& rateCode);
    /// The one selected row for Edit Rate and Edit Rate Shifts; false (after
    /// saying so when several are selected) otherwise.
    bool SingleSelection(int& row) const;
    void SetTableButtons();

    std::unique_ptr<Ui::FRateCodeLstMaint> ui;
    CTableRate rates_;
    bool refreshing_ = false;
    /// The combo entry of the codes the list shows.
    int shownTable_ = 0;
};

}  // namespace tavo
