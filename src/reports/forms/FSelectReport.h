#pragma once

#include <memory>

#include "utilities/forms/CFormWindow.h"
#include "vb/Variant.h"

namespace Ui {
class FSelectReport;
}

namespace tavo {

class CTableReport;

/// "Select Report": the catalogue by name with id and description, from which
/// a caller picks one report or, with `MultiSelect`, several. OK hands the
/// chosen reports over in `List` (rows 1 to 4 by report: id as a whole number,
/// name, description, empty) and `ListCount`; Cancel and the close box leave
/// them as they were and set `UserCancelFlag`.
class FSelectReport : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectReport(QWidget* parent = nullptr);
    ~FSelectReport() override;

    /// Whether several rows can be chosen; takes effect at the next RefreshList.
    void MultiSelect(bool multiSelect) { multiSelect_ = multiSelect; }
    bool MultiSelect() const { return multiSelect_; }
    /// A copy of the chosen reports, (row 1..4, report 1..ListCount).
    vb::Variant List() const { return list_; }
    long ListCount() const { return listCount_; }
    bool UserCancelFlag() const { return UserCancel(); }

    /// Fills the list from the catalogue; False (after showing why) when it
    /// cannot be read.
    bool RefreshList();

  protected:
    void FormCloseBox() override;

  private:
    void onOk();
    void onCancel();
    CTableReport& Store();

    std::unique_ptr<Ui::FSelectReport> ui;
    std::unique_ptr<CTableReport> store_;
    bool multiSelect_ = false;
    vb::Variant list_;
    long listCount_ = 0;
};

}  // namespace tavo
