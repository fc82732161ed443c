#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/forms/CParmGridRules.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FReportDistParms;
}

namespace tavo {

class CTableReportDistribution;

/// "Report Distribution Request Parameters": the parameters of a request's
/// report with their values, request 0 for the defaults of all users, any
/// other request for its overrides (`CParmGridRules`). Only the values are
/// edited (the cursor moves from a name to its value; 255 characters; values
/// trimmed). OK writes the rows in one transaction, only those changed since
/// the grid was filled and those not stored: a refused row leaves every stored
/// value as it was and the window open. Remove All removes the stored values
/// at once after its question and reloads the grid.
class FReportDistParms : public CFormWindow {
    Q_OBJECT
  public:
    explicit FReportDistParms(QWidget* parent = nullptr);
    ~FReportDistParms() override;

    /// Fills the window; False (after showing why) when the report or its
    /// parameters cannot be read, and the window is then not to be shown.
    bool RefreshParms(int32_t CycleID, int32_t RequestID, int32_t ReportID);

  private:
    void onOk();
    void onCancel();
    void onRemoveAll();
    void onCurrentCellChanged(int row, int column);
    CTableReportDistribution& Store();
    /// The grid's rows as (name, value).
    std::vector<CParmGridRules::Row> GridRows() const;

    std::unique_ptr<Ui::FReportDistParms> ui;
    std::unique_ptr<CTableReportDistribution> store_;
    int32_t cycle_ = 0;
    int32_t request_ = 0;
    int32_t report_ = 0;
    /// The reason of the last failed refresh.
    std::string refreshError_;
    /// The stored values of the grid's parameters, as the grid was filled
    /// with them: OK writes only the values changed since and those not
    /// stored.
    std::vector<CParmGridRules::Row> read_;
};

}  // namespace tavo
