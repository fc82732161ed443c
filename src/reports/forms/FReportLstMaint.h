#pragma once

#include <cstdint>
#include <memory>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FReportLstMaint;
}

namespace tavo {

class CTableReport;

/// "Report List Maintenance": every report of the catalogue by name, with its
/// id in nine digits (keys "ID#" + the digits), description, report type and
/// definition file. Add asks a name, adds the report and opens its editor;
/// Edit (or a double click) opens the editor of the current report; Remove
/// walks the selected reports with the confirmation questions. The list is
/// refilled after Add whatever the editor answers, after an Edit left with
/// OK, and after every removal walk that got past its first question, also
/// one stopped by a failed removal. No remembered placement.
class FReportLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FReportLstMaint(QWidget* parent = nullptr);
    ~FReportLstMaint() override;

    /// Refills the list from the catalogue, keeping the selected reports;
    /// False (after showing "Unable to load report list: " and the reason)
    /// when it cannot be read.
    bool RefreshList();

  private:
    void onAdd();
    void onEdit();
    void onRemove();
    /// Opens the editor of the report; True when the list is to be refilled:
    /// the editor was left with OK, or the report is no longer stored.
    bool EditReport(int32_t reportId);
    CTableReport& Store();

    std::unique_ptr<Ui::FReportLstMaint> ui;
    std::unique_ptr<CTableReport> store_;
};

}  // namespace tavo
