#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FCPUNormMaint;
}

namespace tavo {

/// "Edit CPU Normalization Factor" ("Add CPU Normalization Factor" in add
/// mode): one factor of a System ID and Work ID pair. OK adds or updates the
/// row and hides the dialog; a failure keeps it open with what was typed.
class FCPUNormMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FCPUNormMaint(QWidget* parent = nullptr);
    ~FCPUNormMaint() override;

    bool AddMode() const { return addMode_; }
    /// True also sets the add caption.
    void AddMode(bool addMode);
    /// Reads the pair's factor into the boxes; False (empty ids, factor
    /// "0.00") when the pair has no row or cannot be read. In edit mode the
    /// ids are locked.
    bool RefreshCpuNorm(const std::string& systemId, const std::string& workId);
    /// Why the last RefreshCpuNorm could not read; "" when it read, or found
    /// no row.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  private:
    void onOk();

    std::unique_ptr<Ui::FCPUNormMaint> ui;
    bool addMode_ = false;
    /// The ids of the row being edited, exactly as they were passed.
    std::string systemId_, workId_;
    /// The factor as read: OK writes it only when it was changed.
    double readFactor_ = 0;
    std::string lastErrorMessage_;
};

}  // namespace tavo
