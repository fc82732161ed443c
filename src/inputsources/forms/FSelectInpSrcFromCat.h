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

    /// Rebuilds the tree from the tables and the machine's register. A tree
    /// that cannot be read is said in a box and stays as it was: false.
    bool RefreshCategoryTree();
    /// Whether the tree built when the window loaded could be read; a picker
    /// whose tree could not is not to be shown, as it would offer nothing.
    bool TreeRead() const { return treeRead_; }

  protected:
    void FormLoad() override;

  private:
    void onOK();
    void onCancel();

    std::unique_ptr<Ui::FSelectInpSrcFromCat> ui;
    std::string targetMachine_;
    std::string inputSourceId_;
    bool treeRead_ = false;
};

}  // namespace tavo
