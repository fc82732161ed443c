#pragma once

#include <cstdint>
#include <memory>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FReportPeriodMaint;
}

namespace tavo {

/// "Report Period Maintenance": a period's id, name, directory and dates,
/// all disabled; report periods are not kept by this product, so
/// `RefreshPeriod` says "Call commented out" and answers False. The close box
/// and Escape close it.
class FReportPeriodMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FReportPeriodMaint(QWidget* parent = nullptr);
    ~FReportPeriodMaint() override;

    bool RefreshPeriod(int32_t ReportPeriodID);

  protected:
    /// Escape closes the window although its Cancel button is disabled.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    std::unique_ptr<Ui::FReportPeriodMaint> ui;
};

}  // namespace tavo
