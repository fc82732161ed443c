#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reports/CTableReportDistribution.h"
#include "utilities/forms/CFormWindow.h"

class QMenu;

namespace Ui {
class FReportCycleMaint;
}

namespace tavo {

/// "Report Cycle Maintenance": one cycle's e-mail settings (the body a plain
/// text, stored with CRLF line breaks) and its requests. OK asks first when
/// the e-mail carries no link for the link type (`CCycleEditorRules`), then
/// saves what its user changed (what another administrator changed meanwhile
/// elsewhere stays; a cycle removed meanwhile is not written again). Adding a
/// request saves the cycle first; from then on the editor
/// reports no cancel, since the cycle is stored. "Add variable..." inserts an
/// e-mail variable at the cursor of the subject or the body. A quote typed or
/// pasted into the name is dropped with a message. F1 "report_cycle_edit".
class FReportCycleMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FReportCycleMaint(QWidget* parent = nullptr);
    ~FReportCycleMaint() override;

    /// Fills the editor from the stored cycle and its requests; False, after
    /// a box that says why, when either cannot be read ("Unable to load
    /// report cycle: Report cycle <id> no longer exists." for a removed one).
    bool RefreshCycle(int32_t CycleID);
    /// Whether the last RefreshCycle failed because the cycle is no longer
    /// stored.
    bool Removed() const { return removed_; }

  protected:
    void FormCloseBox() override;

  private:
    enum class Target { EmailSubject, EmailBody };

    bool RefreshCycleRequests(int32_t CycleID);
    /// Enables Edit, Remove and OK only while the request list shows rows.
    void ShowRequestButtons();
    bool UpdateCycle();
    /// The cycle as the editor shows it, in the form OK writes it.
    CTableReportDistribution::ReportCycleValues Edited() const;
    void InsertEmailVariable(int number);
    void onOk();
    void onCancel();
    void onAddRequest();
    void onEditRequest();
    void onRemoveRequests();
    void onNameEdited(const QString& text);
    void onAddVariable(Target target);
    int32_t CycleID() const;
    int LinkType() const;
    CTableReportDistribution& Store();

    std::unique_ptr<Ui::FReportCycleMaint> ui;
    std::unique_ptr<CTableReportDistribution> store_;
    QMenu* variables_ = nullptr;
    Target target_ = Target::EmailBody;
    std::string lastSaveError_;
    /// Set once adding a request has stored the cycle.
    bool saved_ = false;
    /// The cycle as read or last saved here: what a save compares with.
    CTableReportDistribution::ReportCycleValues read_;
    bool removed_ = false;
};

}  // namespace tavo
