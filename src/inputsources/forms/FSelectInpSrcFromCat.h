#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FSelectInpSrcFromCat;
}

namespace tavo {

/// "Select Input Source from Category": the category tree under "Root", each
/// category with those of its members that are registered on `TargetMachine`
/// (ids compared without regard to case), then its sub-categories. OK gives
/// the selected input source's id, "-1" for the root or a category, "" when
/// nothing is selected; Cancel sets UserCancelFlag. A machine whose register
/// cannot be reached says why in the status bar.
class FSelectInpSrcFromCat : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectInpSrcFromCat(QWidget* parent = nullptr);
    ~FSelectInpSrcFromCat() override;

    const std::string& InputSourceID() const { return inputSourceId_; }
    /// The machine whose registered input sources are shown; "" is this machine.
    void TargetMachine(const std::string& Machine) { targetMachine_ = Machine; }

    /// Rebuilds the tree from the tables and the machine's register.
    void RefreshCategoryTree();

  protected:
    void FormLoad() override;

  private:
    void onOK();
    void onCancel();

    std::unique_ptr<Ui::FSelectInpSrcFromCat> ui;
    std::string targetMachine_;
    std::string inputSourceId_;
};

}  // namespace tavo
