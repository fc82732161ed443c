#pragma once

#include <memory>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FReportPeriodLstMaint;
}

namespace tavo {

class CTableReport;

/// "Report Period List Maintenance": report periods are not kept by this
/// product, so the list has its four columns and never a row; a refresh says
/// "Call commented out.", Add "Call commented out", and Edit and Remove act
/// on a selected row, of which there is none. F1 "tavo_admin".
class FReportPeriodLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FReportPeriodLstMaint(QWidget* parent = nullptr);
    ~FReportPeriodLstMaint() override;

    /// Empties the list to its four columns after the message; True.
    bool RefreshList();

  private:
    void onAdd();
    void onEdit();
    void onRemove();
    CTableReport& Store();

    std::unique_ptr<Ui::FReportPeriodLstMaint> ui;
    std::unique_ptr<CTableReport> store_;
};

}  // namespace tavo
