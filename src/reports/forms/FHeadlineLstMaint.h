#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

class QMenu;
class QPoint;

namespace Ui {
class FHeadlineLstMaint;
}

namespace tavo {

class CTableHeadline;

/// "Web Reporting Headline Maintenance": the headlines newest first (keys
/// "H#" + id), with Add (a dated row written at once, then its editor; Cancel
/// or the editor's close box removes it again), Edit, the removal walk, F5
/// and the "Headlines" popup menu. No remembered placement.
class FHeadlineLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FHeadlineLstMaint(QWidget* parent = nullptr);
    ~FHeadlineLstMaint() override;

    /// Refills the list keeping the selected headline; False (after showing
    /// "Unable to load headline list: " and the reason) when it cannot be read.
    bool RefreshList();

  private:
    void onAdd();
    void onEdit();
    void onRemove();
    void onPopup(const QPoint& at);
    CTableHeadline& Store();

    std::unique_ptr<Ui::FHeadlineLstMaint> ui;
    std::unique_ptr<CTableHeadline> store_;
    QMenu* popup_ = nullptr;
};

}  // namespace tavo
