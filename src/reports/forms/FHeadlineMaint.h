#pragma once

#include <cstdint>
#include <memory>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FHeadlineMaint;
}

namespace tavo {

/// "Headline Maintenance": one headline's date, text and link. OK writes
/// them (texts trimmed) and hides, or shows why it could not and stays open
/// with the entries; Cancel, Escape and the close box leave without writing
/// and set `UserCancel`.
class FHeadlineMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FHeadlineMaint(QWidget* parent = nullptr);
    ~FHeadlineMaint() override;

    /// Fills the controls from the stored headline; False when it cannot be
    /// read (the controls keep what they showed).
    bool RefreshHeadline(int32_t HeadlineUID);

  protected:
    void FormCloseBox() override;

  private:
    void onOk();
    void onCancel();

    std::unique_ptr<Ui::FHeadlineMaint> ui;
};

}  // namespace tavo
