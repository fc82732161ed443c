#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reports/CTableHeadline.h"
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
    /// read (the controls keep what they showed), the reason in
    /// RefreshError.
    bool RefreshHeadline(int32_t HeadlineUID);
    /// Why the last RefreshHeadline failed; "" after one that succeeded.
    const std::string& RefreshError() const { return refreshError_; }
    /// Whether the last RefreshHeadline failed because the headline is no
    /// longer stored.
    bool Removed() const { return removed_; }

  protected:
    void FormCloseBox() override;

  private:
    void onOk();
    void onCancel();
    /// The headline as the window shows it, in the form OK writes it.
    CTableHeadline::HeadlineValues Edited() const;

    std::unique_ptr<Ui::FHeadlineMaint> ui;
    /// The headline as read: OK writes only what differs from it.
    CTableHeadline::HeadlineValues read_;
    std::string refreshError_;
    bool removed_ = false;
};

}  // namespace tavo
