#pragma once

#include <cstdint>
#include <memory>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FReportCycleLstMaint;
}

namespace tavo {

class CTableReportDistribution;

/// "Report Cycle List Maintenance": the distribution cycles by id (keys
/// "ID#" + nine digits), with Add (a name asked, the cycle added, its editor
/// opened), Edit, the removal walk (the list refilled after it, also after a
/// failed removal) and Close. F1 "report_cycle"; no remembered placement.
class FReportCycleLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FReportCycleLstMaint(QWidget* parent = nullptr);
    ~FReportCycleLstMaint() override;

    /// Refills the list keeping the current cycle; False (after the message)
    /// when the cycles cannot be read.
    bool RefreshList();

  private:
    void onAdd();
    void onEdit();
    void onRemove();
    void OpenEditor(int32_t cycleId);
    CTableReportDistribution& Store();

    std::unique_ptr<Ui::FReportCycleLstMaint> ui;
    std::unique_ptr<CTableReportDistribution> store_;
};

}  // namespace tavo
